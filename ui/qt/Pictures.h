// The pictures built into the program: button glyphs, check glyphs, toolbar pictures and the
// program's icon.
#pragma once

#include <QIcon>

namespace brisko::ui {

// Registers the pictures with Qt's resource system; safe to call more than once. Every window
// calls it before it loads its layout.
void InitPictures();

// The program's icon in its four sizes (16, 32, 48 and 128 pixels).
QIcon ApplicationIcon();

}  // namespace brisko::ui
