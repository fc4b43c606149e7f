#pragma once

#include <array>

namespace kirlator::ui {

// One entry of the toolbar, numbered by index from 1 at the left. A separator has no
// picture, tooltip, hint or command.
struct ToolbarEntry {
  int index;
  int picture;              // number in ImageList1; 0 for a separator
  const char16_t* tooltip;  // shown by the button itself
  const char16_t* hint;     // shown in the status bar while the pointer is over it
  const char* command;      // object name of the menu entry the button runs
  bool IsSeparator() const { return picture == 0; }
};

// Every fact about a toolbar entry lives in this row: the toolbar takes its pictures
// and tooltips from it, the status bar its hints, the window its dispatch.
inline constexpr std::array<ToolbarEntry, 13> kToolbarEntries = {{
    {1, 1, u"Очистить окна", u"Очистить текстовые окна", "MnuEditClearAll"},
    {2, 2, u"Открыть исходный текст", u"Открыть файл с исходным текстом", "MnuFileOpen"},
    {3, 3, u"Сохранить перекодированный текст", u"Сохранить файл с перекодированным текстом",
     "MnuFileSaveAs"},
    {4, 0, nullptr, nullptr, nullptr},
    {5, 4, u"Кодировать в латиницу", u"Перекодировать исходный текст в латиницу", "MnuKodCyrLat"},
    {6, 5, u"Кодировать в кириллицу", u"Перекодировать исходный текст в кириллицу", "MnuKodLatCyr"},
    {7, 6, u"Остановить кодирование", u"Остановить процесс перекодирования", "MnuKodStop"},
    {8, 0, nullptr, nullptr, nullptr},
    {9, 7, u"Вырезать", u"Переместить выделенный фрагмент текста в буфер обмена", "MnuEditCut"},
    {10, 8, u"Копировать", u"Копировать выделенный фрагмент текста в буфер обмена", "MnuEditCopy"},
    {11, 9, u"Вставить", u"Вставить текст из буфера обмена", "MnuEditPaste"},
    {12, 0, nullptr, nullptr, nullptr},
    {13, 10, u"Выход", u"Выйти из программы", "MnuFileExit"},
}};

// The entry with this index, or nullptr outside 1 to 13.
constexpr const ToolbarEntry* FindToolbarEntry(int index) {
  if (index < 1 || index > static_cast<int>(kToolbarEntries.size())) return nullptr;
  return &kToolbarEntries[static_cast<std::size_t>(index - 1)];
}

static_assert(
    [] {
      for (std::size_t i = 0; i < kToolbarEntries.size(); ++i)
        if (kToolbarEntries[i].index != static_cast<int>(i) + 1) return false;
      return true;
    }(),
    "the toolbar rows are in index order");

}  // namespace kirlator::ui
