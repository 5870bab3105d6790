// PNG images inside icon files, decoded by libpng.
#pragma once

#include <cstdint>
#include <span>

#include "platform/Image.h"

namespace brisko {

// True when `bytes` begin with the PNG signature.
bool IsPng(std::span<const std::uint8_t> bytes);

// Decodes a PNG of at most maxSide x maxSide pixels into `out`, 8 bits a channel with alpha,
// whatever its colour type, bit depth and interlacing. Only the pixels and their transparency
// (tRNS) are read: colour-management, text and other ancillary chunks are skipped unread, as icons
// are drawn without them. False for a damaged or truncated file, one whose image data is short
// or too long, or a palette index past the palette; `out` is then unchanged.
bool DecodePng(std::span<const std::uint8_t> bytes, platform::Image& out, int maxSide);

}  // namespace brisko
