#include "Icon.h"

#include <algorithm>
#include <cstddef>
#include <span>

#include "IconReader.h"

// The program's own .ico file, compiled into the engine by the build.
extern const unsigned char kBriskoProgramIcon[];
extern const std::size_t kBriskoProgramIconSize;

namespace brisko {
namespace {

// Images with a side longer than this are not drawn; it keeps every sum below within 64 bits.
constexpr int kMaxDrawnSide = 1 << 16;

// How one axis of the rectangle takes its pixels from the image. Shrinking averages areas:
// destination pixel d covers the source interval [d * source / dest, (d + 1) * source / dest),
// and each source pixel counts by how much of it lies inside (in units of 1 / dest of a pixel).
// Enlarging takes the nearest pixel, the one under the destination pixel's centre. Both are
// exact integer arithmetic, so the result does not depend on the machine.
struct Axis {
  std::int64_t source;
  std::int64_t dest;

  bool Shrinks() const { return source >= dest; }
  std::int64_t First(std::int64_t d) const { return Shrinks() ? d * source / dest : (2 * d + 1) * source / (2 * dest); }
  std::int64_t Last(std::int64_t d) const { return Shrinks() ? ((d + 1) * source - 1) / dest : First(d); }
  std::int64_t Weight(std::int64_t d, std::int64_t i) const {
    if (!Shrinks()) return 1;
    return std::min((d + 1) * source, (i + 1) * dest) - std::max(d * source, i * dest);
  }
  // The sum of the weights of one destination pixel.
  std::int64_t Total() const { return Shrinks() ? source : 1; }
};

std::uint32_t Channel(std::uint32_t pixel, int shift) { return (pixel >> shift) & 0xFFu; }

// Blends the image's pixels that make destination pixel (dx, dy) over `dst` (0xRRGGBB). Colours
// are weighted by their alpha, so the colour of a fully transparent pixel never bleeds in.
std::uint32_t Blend(const platform::Image& image, const Axis& ax, const Axis& ay, std::int64_t dx, std::int64_t dy,
                    std::uint32_t dst) {
  std::uint64_t alpha = 0, red = 0, green = 0, blue = 0;
  for (std::int64_t iy = ay.First(dy); iy <= ay.Last(dy); ++iy) {
    const std::uint32_t* row = image.pixels.data() + iy * image.width;
    for (std::int64_t ix = ax.First(dx); ix <= ax.Last(dx); ++ix) {
      auto weight = static_cast<std::uint64_t>(ax.Weight(dx, ix) * ay.Weight(dy, iy));
      std::uint32_t p = row[ix];
      std::uint64_t a = Channel(p, 24) * weight;
      alpha += a;
      red += a * Channel(p, 16);
      green += a * Channel(p, 8);
      blue += a * Channel(p, 0);
    }
  }
  // result = source * coverage + destination * (1 - coverage), rounded half up.
  auto whole = static_cast<std::uint64_t>(255 * ax.Total() * ay.Total());
  auto mix = [&](std::uint64_t source, int shift) {
    std::uint64_t sum = source + Channel(dst, shift) * (whole - alpha);
    return static_cast<std::uint32_t>((2 * sum + whole) / (2 * whole)) << shift;
  };
  return mix(red, 16) | mix(green, 8) | mix(blue, 0);
}

bool Drawable(const platform::Image& image) {
  return image.width > 0 && image.height > 0 && image.width <= kMaxDrawnSide && image.height <= kMaxDrawnSide &&
         image.pixels.size() == static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height);
}

}  // namespace

void TIconBitmap::Draw(const platform::Image& image, const TRect& rect) {
  if (!Drawable(image)) return;
  std::int64_t left = rect.Left, top = rect.Top, right = rect.Right, bottom = rect.Bottom;
  if (right <= left || bottom <= top) return;
  Axis ax{image.width, right - left}, ay{image.height, bottom - top};
  for (std::int64_t y = std::max<std::int64_t>(top, 0); y < std::min<std::int64_t>(bottom, kSize); ++y) {
    for (std::int64_t x = std::max<std::int64_t>(left, 0); x < std::min<std::int64_t>(right, kSize); ++x) {
      // A pixel that comes out pure black turns transparent: black is the bitmap's transparent
      // colour, also where an icon paints it.
      std::uint32_t& pixel = pixels_[static_cast<std::size_t>(y * kSize + x)];
      pixel = Blend(image, ax, ay, x - left, y - top, pixel);
    }
  }
}

const platform::Image& ProgramIcon() {
  static const platform::Image image = [] {
    platform::Image decoded;  // stays empty (0 x 0) should the built-in icon ever fail to decode
    ReadFirstIcon(std::span(kBriskoProgramIcon, kBriskoProgramIconSize), decoded, TIconBitmap::kSize);
    return decoded;
  }();
  return image;
}

}  // namespace brisko
