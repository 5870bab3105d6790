// The 32 x 32 picture that stands for a junk location.
#pragma once

#include <array>
#include <cstdint>

#include "platform/Image.h"

namespace brisko {

struct TRect {
  std::int32_t Left = 0;
  std::int32_t Top = 0;
  std::int32_t Right = 0;
  std::int32_t Bottom = 0;
  friend bool operator==(const TRect&, const TRect&) = default;
};

// A 32 x 32 bitmap with a fixed transparent colour: every pure black pixel (0x000000) is left out
// when the bitmap is painted. A new bitmap is all black, so all of it is transparent until an icon
// is drawn on it.
class TIconBitmap {
 public:
  static constexpr int kSize = 32;
  static constexpr std::uint32_t kTransparentColour = 0x000000;

  // 0xRRGGBB; x and y in 0..31.
  std::uint32_t Pixel(int x, int y) const { return pixels_[static_cast<std::size_t>(y * kSize + x)]; }
  bool IsTransparent(int x, int y) const { return Pixel(x, y) == kTransparentColour; }

  // Draws `image` scaled into `rect` (right and bottom exclusive, clipped to the bitmap), blending
  // each pixel over the current one by the image's alpha, so that where the image is transparent
  // the earlier picture stays.
  void Draw(const platform::Image& image, const TRect& rect);

  friend bool operator==(const TIconBitmap&, const TIconBitmap&) = default;

 private:
  std::array<std::uint32_t, kSize * kSize> pixels_{};
};

// The program's own icon (the picture built into the engine), decoded once.
const platform::Image& ProgramIcon();

}  // namespace brisko
