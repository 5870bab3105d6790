// The program's pictures (button glyphs, the image list's four pictures), read from its resources
// and made at the size that a resolution asks for, as 32-bit bitmaps with alpha.
#pragma once

#include <vector>

#include "Win32Ui.h"
#include "platform/FileSystem.h"

namespace brisko::ui::win32 {

// Picture `id16` (a PNG of 16 pixels, with `id16` + 1 the same picture at 32) at `size` pixels
// square, resampled from the larger of the two when the size is neither. Throws
// std::runtime_error when the resources do not hold a readable picture.
platform::Image LoadPicture(HINSTANCE instance, int id16, int size);

// A 32-bit top-down bitmap of `picture` with its alpha premultiplied, as AlphaBlend and image
// lists take it.
TBitmap PremultipliedBitmap(const platform::Image& picture);

// An image list of 32-bit pictures with alpha, all of `size` pixels square, in the given order.
TImageList MakeImageList(const std::vector<platform::Image>& pictures, int size);

}  // namespace brisko::ui::win32
