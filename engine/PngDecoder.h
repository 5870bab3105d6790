// A small PNG decoder for icon images, written for hostile input.
#pragma once

#include <cstdint>
#include <span>

#include "platform/FileSystem.h"

namespace brisko {

// True when `bytes` begin with the PNG signature.
bool IsPng(std::span<const std::uint8_t> bytes);

// Decodes a non-interlaced PNG of bit depth 8 (grey, grey with alpha, RGB, RGBA, and palette
// images with their tRNS transparency) of at most maxSide x maxSide pixels into `out`. False for
// anything else (other depths, interlacing, a damaged or truncated file); `out` is then unchanged.
// Chunk CRCs are not checked.
bool DecodePng(std::span<const std::uint8_t> bytes, platform::Image& out, int maxSide);

}  // namespace brisko
