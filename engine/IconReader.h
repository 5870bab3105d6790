// A reader for icon files and for the icons inside Windows executables, written for hostile input:
// it never reads outside the bytes it is given, never crashes, and bounds its time and memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/Image.h"

namespace brisko {

// Decodes the first icon of `bytes` the way the Windows shell takes icon index 0:
//   - an .ico file: the image of its directory that best fits want x want;
//   - a PE file (.exe, .dll): the first RT_GROUP_ICON resource, image chosen the same way.
// Images stored as device-independent bitmaps (1, 4, 8, 24 and 32 bits, with their AND mask) and
// as PNG are read. Returns false, leaving `out` unchanged, for anything else (an ELF program, a
// text file, a damaged or truncated file).
bool ReadFirstIcon(std::span<const std::uint8_t> bytes, platform::Image& out, int want = 32);

}  // namespace brisko
