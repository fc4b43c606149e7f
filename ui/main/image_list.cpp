#include "ui/main/image_list.h"

#include <QString>
#include <array>

namespace kirlator::ui {

QPixmap ImageListPicture(int number) {
  static const std::array<const char*, kImageListCount> kNames = {
      "new", "open", "save", "latin", "cyrillic", "stop", "cut", "copy", "paste", "exit"};
  if (number < 1 || number > kImageListCount) return {};
  return QPixmap(QStringLiteral(":/kirlator/icons/%1.xpm").arg(QLatin1String(kNames[number - 1])));
}

QIcon ProgramIcon() {
  QIcon icon;
  icon.addFile(QStringLiteral(":/kirlator/icons/kirlator32.xpm"), QSize(32, 32));
  icon.addFile(QStringLiteral(":/kirlator/icons/kirlator16.xpm"), QSize(16, 16));
  return icon;
}

}  // namespace kirlator::ui
