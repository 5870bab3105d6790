#include "Pictures.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <stdexcept>

#include "PngImage.h"
#include "ResourceIds.h"

namespace brisko::ui::win32 {
namespace {

platform::Image Decode(HINSTANCE instance, int id) {
  HRSRC found = FindResourceW(instance, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(10) /* RT_RCDATA */);
  HGLOBAL loaded = found != nullptr ? LoadResource(instance, found) : nullptr;
  const auto* data = loaded != nullptr ? static_cast<const std::uint8_t*>(LockResource(loaded)) : nullptr;
  platform::Image image;
  if (data == nullptr || !DecodePng(std::span(data, SizeofResource(instance, found)), image, 256))
    throw ETextError(Text("A picture is missing from the program."));
  return image;
}

// Scales `source` to `size` x `size` by averaging the source pixels that each target pixel
// covers, weighted by how much of each it covers, in premultiplied alpha so that transparent
// pixels lend no colour to their neighbours.
platform::Image Resample(const platform::Image& source, int size) {
  platform::Image target;
  target.width = target.height = size;
  target.pixels.resize(static_cast<std::size_t>(size) * static_cast<std::size_t>(size));
  const double sx = static_cast<double>(source.width) / size;
  const double sy = static_cast<double>(source.height) / size;
  for (int ty = 0; ty < size; ++ty)
    for (int tx = 0; tx < size; ++tx) {
      const double x0 = tx * sx, x1 = (tx + 1) * sx, y0 = ty * sy, y1 = (ty + 1) * sy;
      double a = 0, r = 0, g = 0, b = 0, area = 0;
      for (int y = static_cast<int>(y0); y < source.height && y < y1; ++y)
        for (int x = static_cast<int>(x0); x < source.width && x < x1; ++x) {
          const double w = (std::min<double>(x + 1, x1) - std::max<double>(x, x0)) *
                           (std::min<double>(y + 1, y1) - std::max<double>(y, y0));
          const std::uint32_t p = source.pixels[static_cast<std::size_t>(y * source.width + x)];
          const double alpha = (p >> 24) / 255.0;
          a += w * alpha;
          r += w * alpha * ((p >> 16) & 0xFF);
          g += w * alpha * ((p >> 8) & 0xFF);
          b += w * alpha * (p & 0xFF);
          area += w;
        }
      std::uint32_t pixel = 0;
      if (a > 0) {
        auto channel = [](double v) { return static_cast<std::uint32_t>(std::clamp(v + 0.5, 0.0, 255.0)); };
        pixel = channel(255.0 * a / area) << 24 | channel(r / a) << 16 | channel(g / a) << 8 | channel(b / a);
      }
      target.pixels[static_cast<std::size_t>(ty * size + tx)] = pixel;
    }
  return target;
}

// The image list's pictures, in its order.
constexpr int kImageListPictures[] = {IDP_UNCHECKED_16, IDP_CHECKED_16, IDP_ADD_16, IDP_REMOVE_16};
constexpr int kPictureSize = 16;

}  // namespace

platform::Image LoadPicture(HINSTANCE instance, int id16, int size) {
  if (size == 16) return Decode(instance, id16);
  if (size == 32) return Decode(instance, id16 + 1);
  return Resample(Decode(instance, size < 16 ? id16 : id16 + 1), size);
}

TBitmap PremultipliedBitmap(const platform::Image& picture) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = picture.width;
  info.bmiHeader.biHeight = -picture.height;  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  TBitmap bitmap(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!bitmap) throw ETextError(Text("No room for a picture."));
  auto* out = static_cast<std::uint32_t*>(bits);
  for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
    const std::uint32_t p = picture.pixels[i];
    const std::uint32_t a = p >> 24;
    auto pre = [a](std::uint32_t c) { return (c * a + 127) / 255; };
    out[i] = a << 24 | pre((p >> 16) & 0xFF) << 16 | pre((p >> 8) & 0xFF) << 8 | pre(p & 0xFF);
  }
  GdiFlush();
  return bitmap;
}

TImageList MakeImageList(const std::vector<platform::Image>& pictures, int size) {
  TImageList list(ImageList_Create(size, size, ILC_COLOR32, static_cast<int>(pictures.size()), 0));
  if (!list) throw ETextError(Text("No room for the pictures."));
  for (const platform::Image& picture : pictures) {
    TBitmap bitmap = PremultipliedBitmap(picture);
    ImageList_Add(list.get(), bitmap.get(), nullptr);
  }
  return list;
}

void TWindowPictures::MakeFor(int dpi) {
  const int size = Scale(kPictureSize, dpi);
  std::vector<platform::Image> pictures;
  for (int picture : kImageListPictures) pictures.push_back(LoadPicture(instance_, picture, size));
  list_ = MakeImageList(pictures, size);
  unchecked_ = PremultipliedBitmap(pictures[0]);
  checked_ = PremultipliedBitmap(pictures[1]);
}

}  // namespace brisko::ui::win32
