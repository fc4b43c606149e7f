#pragma once

#include <QIcon>
#include <QPixmap>

namespace kirlator::ui {

inline constexpr int kImageListCount = 10;

// ImageList1: the ten 16 x 16 toolbar pictures, numbered from 1 (blank sheet, open
// folder, floppy disk, Л, К, dark blue square, scissors, two sheets, clipboard, door
// with an arrow). A null pixmap outside 1 to 10.
QPixmap ImageListPicture(int number);

// The sizes at which the program's icon is drawn, in pixels.
inline constexpr int kProgramIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

// The program's icon: the one the icon theme holds for the program when installed,
// else the picture drawn at each of kProgramIconSizes.
QIcon ProgramIcon();

}  // namespace kirlator::ui
