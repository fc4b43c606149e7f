#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>

namespace kirlator::ui {

inline constexpr int kImageListCount = 10;

// ImageList1: the ten 16 x 16 toolbar pictures, numbered from 1 (blank sheet, open
// folder, floppy disk, Л, К, dark blue square, scissors, two sheets, clipboard, door
// with an arrow). A null pixmap outside 1 to 10.
QPixmap ImageListPicture(int number);

// The same picture drawn at 32 x 32, for screens with two device pixels to a pixel.
QPixmap ImageListPicture32(int number);

// The toolbar's icon for picture `number`, for text of colour `ink` on `ground` (the
// palette's window text and window): both sizes, so that Qt draws the 32 x 32 one at a
// device pixel ratio of 2 instead of doubling the pixels of the small one. The letters
// Л and К (pictures 4 and 5) are drawn in `ink`, so that they stay readable on a dark
// palette; the other pictures keep their colours. A null icon outside 1 to 10.
QIcon ImageListIcon(int number, const QColor& ink, const QColor& ground);

// The sizes at which the program's icon is drawn, in pixels.
inline constexpr int kProgramIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

// The program's icon: the picture drawn at each of kProgramIconSizes up to `largest`
// pixels, the same ones the package installs in the icon theme.
QIcon ProgramIcon(int largest = 256);

// The largest size a window gets before its first frame: a title-bar icon. The X11 window system is
// handed every size an icon has, decoded (a quarter of a megabyte for the 256-pixel one), and the
// window manager reads them all before it maps the window; the large ones follow once the window is
// painted.
inline constexpr int kFirstFrameIconSize = 32;

}  // namespace kirlator::ui
