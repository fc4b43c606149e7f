#pragma once

#include <QIcon>
#include <QPixmap>

namespace kirlator::ui {

inline constexpr int kImageListCount = 10;

// ImageList1: the ten 16 x 16 toolbar pictures, numbered from 1 (blank sheet, open
// folder, floppy disk, Л, К, dark blue square, scissors, two sheets, clipboard, door
// with an arrow). A null pixmap outside 1 to 10.
QPixmap ImageListPicture(int number);

// The program's icon, a 32 x 32 and a 16 x 16 picture.
QIcon ProgramIcon();

}  // namespace kirlator::ui
