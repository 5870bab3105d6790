// A zlib (deflate) decompressor for pictures inside icon files, written for hostile input: it
// never reads outside the bytes it is given and never writes more than the caller allows, so its
// time and memory are bounded by the two.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace brisko {

// Replaces `out` with the decompressed content of the zlib stream `in` (stored, fixed and dynamic
// Huffman blocks). False when the stream is damaged, ends before its last block, asks for a preset
// dictionary, or would produce more than `limit` bytes; `out` then holds an unspecified prefix.
// The trailing Adler-32 checksum is not checked: the caller validates what it decoded.
bool ZlibInflate(std::span<const std::uint8_t> in, std::size_t limit, std::vector<std::uint8_t>& out);

}  // namespace brisko
