// The Win32 face's canvas for the junk list's rows: carries out a row's drawing steps
// (JunkRowPainting.h) with GDI, through a buffer of the row's size so that a row never flickers.
#pragma once

#include <vector>

#include "JunkRowPainting.h"
#include "Win32Ui.h"

namespace brisko::ui::win32 {

// A 32-bit bitmap of `width` x `height` whose first row is the top one; `bits` receives its
// pixels, which stay valid as long as the bitmap.
HBITMAP MakeTopDownDib(int width, int height, void** bits);

class TRowCanvas {
 public:
  TRowCanvas();
  ~TRowCanvas();
  TRowCanvas(const TRowCanvas&) = delete;
  TRowCanvas& operator=(const TRowCanvas&) = delete;

  // Paints `steps` (in the list's client coordinates) for the row `row` onto `target`. The glyph
  // steps draw `checked` or `unchecked` (premultiplied 32-bit bitmaps of the steps' glyph size);
  // the text steps draw in `font`.
  void Paint(HDC target, const RECT& row, const std::vector<TDrawStep>& steps, HBITMAP checked, HBITMAP unchecked,
             HFONT font);

 private:
  // Makes the buffer at least `width` x `height`.
  void Reserve(int width, int height);

  HDC buffer_ = nullptr;  // the row is painted here first
  HDC source_ = nullptr;  // holds a glyph or the icon while it is copied
  HBITMAP bufferBitmap_ = nullptr;
  HGDIOBJ bufferDefault_ = nullptr;
  int width_ = 0;
  int height_ = 0;
  HBITMAP icon_ = nullptr;  // 32-bit, the size of a location's icon
  void* iconBits_ = nullptr;
};

}  // namespace brisko::ui::win32
