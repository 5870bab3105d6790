// A decoded picture, as the icon reader gives it and the engine and the windows draw it.
#pragma once

#include <cstdint>
#include <vector>

namespace brisko::platform {

// A picture in 32-bit ARGB, straight (not premultiplied) alpha, rows top to bottom.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;  // width * height, 0xAARRGGBB
};

}  // namespace brisko::platform
