#pragma once

#include <QString>

#include "core/table_file.h"

namespace kirlator::ui {

// The whole story of a start-up load that did not go as usual, for a message box: the
// file, the line and what is wrong with it (in the words of the table checker), the
// backup's name and folder, and which table the program now uses. Empty when the file
// was read, or was missing and has been written (a first start says nothing).
QString TableNoticeText(const TableLoadReport& report);

}  // namespace kirlator::ui
