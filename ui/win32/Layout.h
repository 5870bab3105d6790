// A window's layout, read from its dialog template in the program's resources. The template's
// coordinates are pixels at 96 dots per inch (not dialog units): the client area is the
// template's width and height, and each control stands at its own rectangle, all scaled to the
// window's resolution.
#pragma once

#include <map>

#include "Win32Ui.h"

namespace brisko::ui::win32 {

struct TLayout {
  SIZE client{};
  std::map<int, RECT> controls;  // by control id: left, top, right, bottom
};

// The layout of dialog template `templateId`; throws std::runtime_error when the module has no
// such template or it cannot be read.
TLayout ReadLayout(HINSTANCE instance, int templateId);

// `rect` (pixels at 96 dots per inch) at `dpi`.
RECT Scaled(const RECT& rect, int dpi);

// Sizes `window`'s client area and places each of its controls as the layout says, at `dpi`. The
// window keeps its place unless `at` gives a new top-left corner for its frame.
void ApplyLayout(HWND window, const TLayout& layout, int dpi, const POINT* at = nullptr);

// The width, in pixels at 96 dots per inch, that push button `button` needs for its caption and
// picture in its font at `dpi`, as the system lays them out (BCM_GETIDEALSIZE), rounded up.
int NeededWidth(HWND button, int dpi);
// The width of control `id` in `layout`.
inline int WidthOf(const TLayout& layout, int id) {
  const RECT& rect = layout.controls.at(id);
  return rect.right - rect.left;
}

}  // namespace brisko::ui::win32
