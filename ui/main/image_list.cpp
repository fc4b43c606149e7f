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
  // Each size is drawn for itself (the small ones pixel by pixel), so Qt is given each
  // picture rather than one to scale. The vector drawing is left out of this icon:
  // Qt's SVG icon engine keeps only one added picture, and would render the small
  // sizes from the vector instead of showing their own pictures.
  QIcon drawn;
  for (const int size : kProgramIconSizes)
    drawn.addFile(QStringLiteral(":/kirlator/program-icon/kirlator-%1.png").arg(size),
                  QSize(size, size));
  // An installed copy finds the same drawings, the vector one among them, in the icon
  // theme, where an icon theme of the user's may also replace them.
  return QIcon::fromTheme(QStringLiteral("kirlator"), drawn);
}

}  // namespace kirlator::ui
