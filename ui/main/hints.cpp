#include "ui/main/hints.h"

namespace kirlator::ui {

namespace {

// The buttons that run a command; the separators between them have no hint.
constexpr std::array<int, 10> kHintedButtons{1, 2, 3, 5, 6, 7, 9, 10, 11, 13};

}  // namespace

QString ButtonHint(int index) {
  switch (index) {
    case 1:
      return QStringLiteral("Очистить текстовые окна");
    case 2:
      return QStringLiteral("Открыть файл с исходным текстом");
    case 3:
      return QStringLiteral("Сохранить файл с перекодированным текстом");
    case 5:
      return QStringLiteral("Перекодировать исходный текст в латиницу");
    case 6:
      return QStringLiteral("Перекодировать исходный текст в кириллицу");
    case 7:
      return QStringLiteral("Остановить процесс перекодирования");
    case 9:
      return QStringLiteral("Переместить выделенный фрагмент текста в буфер обмена");
    case 10:
      return QStringLiteral("Копировать выделенный фрагмент текста в буфер обмена");
    case 11:
      return QStringLiteral("Вставить текст из буфера обмена");
    case 13:
      return QStringLiteral("Выйти из программы");
    default:
      return QString();
  }
}

int ToolbarHintButton(float x, const ToolbarSpans& buttons) {
  for (const int index : kHintedButtons) {
    const TwipsSpan& b = buttons[static_cast<std::size_t>(index - 1)];
    const float right = static_cast<float>(static_cast<double>(b.Left) + b.Width);
    if (b.Left <= x && x <= right) return index;
  }
  return 0;
}

bool InFontListZone(float x, TwipsSpan font_list) {
  const float low = static_cast<float>(static_cast<double>(font_list.Left) - 100.0);
  const float high =
      static_cast<float>(static_cast<double>(font_list.Width) + font_list.Left + 100.0);
  return low <= x && x <= high;
}

QString ToolbarHint(float x, const ToolbarSpans& buttons, TwipsSpan font_list) {
  if (const int index = ToolbarHintButton(x, buttons); index != 0) return ButtonHint(index);
  if (InFontListZone(x, font_list)) return QStringLiteral("Выберите размер шрифта");
  return QStringLiteral("Готов к работе");
}

}  // namespace kirlator::ui
