// Feeds arbitrary bytes to the icon reader: it must never crash, read outside its input or hang;
// a picture it accepts must be whole and drawable, and a refused input must leave the picture
// it was given untouched.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "Icon.h"
#include "IconReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  for (int want : {32, 16}) {
    brisko::platform::Image image{1, 1, {0x12345678u}};
    if (!brisko::ReadFirstIcon(std::span(data, size), image, want)) {
      if (image.width != 1 || image.height != 1 || image.pixels.size() != 1 || image.pixels[0] != 0x12345678u)
        std::abort();
      continue;
    }
    bool sane = image.width >= 1 && image.height >= 1 && image.width <= 256 && image.height <= 256;
    if (!sane || image.pixels.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height))
      std::abort();
    brisko::TIconBitmap bitmap;
    bitmap.Draw(image, {0, 0, brisko::TIconBitmap::kSize, brisko::TIconBitmap::kSize});
  }
  return 0;
}
