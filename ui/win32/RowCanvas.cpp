#include "RowCanvas.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <variant>

#include "Icon.h"

namespace brisko::ui::win32 {
namespace {

COLORREF ToColorRef(const TColour& colour) { return RGB(colour.red, colour.green, colour.blue); }

RECT ToRect(const TRect& rect) { return RECT{rect.Left, rect.Top, rect.Right, rect.Bottom}; }

void Fill(HDC dc, const TRect& rect, const TColour& colour) {
  const RECT area = ToRect(rect);
  SetDCBrushColor(dc, ToColorRef(colour));
  FillRect(dc, &area, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
}


}  // namespace

TRowCanvas::TRowCanvas() {
  buffer_ = CreateCompatibleDC(nullptr);
  source_ = CreateCompatibleDC(nullptr);
  icon_ = MakeTopDownDib(TIconBitmap::kSize, TIconBitmap::kSize, &iconBits_);
}

TRowCanvas::~TRowCanvas() {
  if (bufferDefault_ != nullptr) SelectObject(buffer_, bufferDefault_);
  if (bufferBitmap_ != nullptr) DeleteObject(bufferBitmap_);
  if (icon_ != nullptr) DeleteObject(icon_);
  DeleteDC(source_);
  DeleteDC(buffer_);
}

void TRowCanvas::Reserve(int width, int height) {
  if (width <= width_ && height <= height_ && bufferBitmap_ != nullptr) return;
  width_ = std::max(width, width_);
  height_ = std::max(height, height_);
  void* bits = nullptr;
  HBITMAP bigger = MakeTopDownDib(width_, height_, &bits);
  if (bigger == nullptr) return;
  HGDIOBJ previous = SelectObject(buffer_, bigger);
  if (bufferDefault_ == nullptr) bufferDefault_ = previous;
  if (bufferBitmap_ != nullptr) DeleteObject(bufferBitmap_);
  bufferBitmap_ = bigger;
}

void TRowCanvas::Paint(HDC target, const RECT& row, const std::vector<TDrawStep>& steps, HBITMAP checked,
                       HBITMAP unchecked, HFONT font) {
  const int width = row.right - row.left;
  const int height = row.bottom - row.top;
  if (width <= 0 || height <= 0) return;
  Reserve(width, height);
  // The steps are in the list's coordinates; the buffer's origin is the row's top-left corner.
  SetViewportOrgEx(buffer_, -row.left, -row.top, nullptr);
  for (const TDrawStep& step : steps) {
    std::visit(
        [&](const auto& s) {
          using T = std::decay_t<decltype(s)>;
          if constexpr (std::is_same_v<T, TFillStep>) {
            Fill(buffer_, s.rect, s.colour);
          } else if constexpr (std::is_same_v<T, TGradientStep>) {
            ForEachGradientLine(s, [&](const TRect& line, const TColour& colour) { Fill(buffer_, line, colour); });
          } else if constexpr (std::is_same_v<T, TGlyphStep>) {
            HBITMAP glyph = s.checked ? checked : unchecked;
            BITMAP size{};
            if (glyph == nullptr || GetObjectW(glyph, sizeof size, &size) == 0) return;
            HGDIOBJ old = SelectObject(source_, glyph);
            const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
            AlphaBlend(buffer_, s.rect.Left, s.rect.Top, s.rect.Right - s.rect.Left, s.rect.Bottom - s.rect.Top,
                       source_, 0, 0, size.bmWidth, size.bmHeight, blend);
            SelectObject(source_, old);
          } else if constexpr (std::is_same_v<T, TIconStep>) {
            const platform::Image& icon = *s.icon;
            if (icon_ == nullptr || icon.width != TIconBitmap::kSize || icon.height != TIconBitmap::kSize) return;
            // Transparent pixels are black with alpha 0; black is the colour that the copy leaves out.
            auto* bits = static_cast<std::uint32_t*>(iconBits_);
            for (std::size_t i = 0; i < icon.pixels.size(); ++i) bits[i] = icon.pixels[i] >> 24 == 0 ? 0 : icon.pixels[i] & 0xFFFFFF;
            GdiFlush();
            HGDIOBJ old = SelectObject(source_, icon_);
            TransparentBlt(buffer_, s.rect.Left, s.rect.Top, s.rect.Right - s.rect.Left, s.rect.Bottom - s.rect.Top,
                           source_, 0, 0, icon.width, icon.height, RGB(0, 0, 0));
            SelectObject(source_, old);
          } else {
            const std::wstring text = Wide(s.text);
            HGDIOBJ old = SelectObject(buffer_, font);
            SetBkMode(buffer_, TRANSPARENT);
            SetTextColor(buffer_, ToColorRef(s.colour));
            SetTextAlign(buffer_, TA_LEFT | TA_TOP | TA_NOUPDATECP);
            TextOutW(buffer_, s.left, s.top, text.c_str(), static_cast<int>(text.size()));
            SelectObject(buffer_, old);
          }
        },
        step);
  }
  SetViewportOrgEx(buffer_, 0, 0, nullptr);
  BitBlt(target, row.left, row.top, width, height, buffer_, 0, 0, SRCCOPY);
}

HBITMAP MakeTopDownDib(int width, int height, void** bits) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  return CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, bits, nullptr, 0);
}

}  // namespace brisko::ui::win32
