#include "Inflate.h"

#include <array>

namespace brisko {
namespace {

constexpr int kMaxCodeBits = 15;
constexpr int kMaxLiteralCodes = 288;
constexpr int kMaxDistanceCodes = 30;
constexpr int kLengthCodes = 29;

constexpr std::array<std::uint16_t, kLengthCodes> kLengthBase = {
    3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 15, 17, 19, 23, 27, 31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<std::uint8_t, kLengthCodes> kLengthExtra = {
    0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<std::uint16_t, kMaxDistanceCodes> kDistanceBase = {
    1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<std::uint8_t, kMaxDistanceCodes> kDistanceExtra = {
    0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
// The order in which a dynamic block lists the code lengths of its code-length code.
constexpr std::array<std::uint8_t, 19> kCodeLengthOrder = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

// Reads the stream's bits, least significant first; every read fails cleanly at the end.
class BitReader {
 public:
  explicit BitReader(std::span<const std::uint8_t> in) : in_(in) {}

  // Takes n bits (0..16) into `value`; false when the stream ends first.
  bool Bits(int n, std::uint32_t& value) {
    std::uint32_t buffer = buffer_;
    while (count_ < n) {
      if (pos_ >= in_.size()) return false;
      buffer |= static_cast<std::uint32_t>(in_[pos_++]) << count_;
      count_ += 8;
    }
    value = buffer & ((1u << n) - 1u);
    buffer_ = buffer >> n;
    count_ -= n;
    return true;
  }

  // Drops the bits left of the current byte, as a stored block begins on a byte boundary.
  void AlignToByte() {
    buffer_ = 0;
    count_ = 0;
  }

  // Takes the next n whole bytes; false when fewer are left.
  bool Bytes(std::size_t n, std::span<const std::uint8_t>& bytes) {
    if (n > in_.size() - pos_) return false;
    bytes = in_.subspan(pos_, n);
    pos_ += n;
    return true;
  }

 private:
  std::span<const std::uint8_t> in_;
  std::size_t pos_ = 0;
  std::uint32_t buffer_ = 0;
  int count_ = 0;
};

// The decompressed bytes, never more than the limit; back-references reach only into them.
class Output {
 public:
  Output(std::vector<std::uint8_t>& bytes, std::size_t limit) : bytes_(bytes), limit_(limit) { bytes_.clear(); }

  bool Put(std::uint8_t byte) {
    if (bytes_.size() >= limit_) return false;
    bytes_.push_back(byte);
    return true;
  }
  bool Append(std::span<const std::uint8_t> bytes) {
    if (bytes.size() > limit_ - bytes_.size()) return false;
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    return true;
  }
  // Repeats `length` bytes from `distance` back; the two ranges may overlap.
  bool Copy(std::size_t distance, std::size_t length) {
    if (distance == 0 || distance > bytes_.size() || length > limit_ - bytes_.size()) return false;
    for (std::size_t i = 0; i < length; ++i) bytes_.push_back(bytes_[bytes_.size() - distance]);
    return true;
  }

 private:
  std::vector<std::uint8_t>& bytes_;
  std::size_t limit_;
};

// A canonical Huffman code: how many codes each length has, and the symbols ordered by code.
struct Huffman {
  std::array<std::uint16_t, kMaxCodeBits + 1> count{};
  std::array<std::uint16_t, kMaxLiteralCodes> symbol{};
};

// Builds the code from the symbols' code lengths (0 = unused). Returns how many codes of the
// longest length are left unused (0 for a complete code), or -1 when the lengths ask for more
// codes than exist.
int Build(Huffman& code, const std::uint8_t* lengths, int n) {
  code.count.fill(0);
  for (int s = 0; s < n; ++s) ++code.count[lengths[s]];
  int left = 1;
  for (int len = 1; len <= kMaxCodeBits; ++len) {
    left = (left << 1) - code.count[len];
    if (left < 0) return -1;
  }
  std::array<std::uint16_t, kMaxCodeBits + 2> offset{};
  for (int len = 1; len <= kMaxCodeBits; ++len) offset[len + 1] = static_cast<std::uint16_t>(offset[len] + code.count[len]);
  for (int s = 0; s < n; ++s)
    if (lengths[s] != 0) code.symbol[offset[lengths[s]]++] = static_cast<std::uint16_t>(s);
  return left;
}

// Reads one symbol bit by bit; false at the end of the stream or on a code the table lacks (an
// incomplete code's unused patterns).
bool Decode(BitReader& bits, const Huffman& code, int& symbol) {
  int value = 0, first = 0, index = 0;
  for (int len = 1; len <= kMaxCodeBits; ++len) {
    std::uint32_t bit;
    if (!bits.Bits(1, bit)) return false;
    value |= static_cast<int>(bit);
    int count = code.count[len];
    if (value - first < count) {
      symbol = code.symbol[index + value - first];
      return true;
    }
    index += count;
    first = (first + count) << 1;
    value <<= 1;
  }
  return false;
}

bool InflateStored(BitReader& bits, Output& out) {
  bits.AlignToByte();
  std::span<const std::uint8_t> header, content;
  if (!bits.Bytes(4, header)) return false;
  unsigned length = header[0] | header[1] << 8u;
  unsigned check = header[2] | header[3] << 8u;
  if (length != (~check & 0xFFFFu)) return false;
  return bits.Bytes(length, content) && out.Append(content);
}

bool InflateCodes(BitReader& bits, const Huffman& literals, const Huffman& distances, Output& out) {
  for (;;) {
    int symbol;
    if (!Decode(bits, literals, symbol)) return false;
    if (symbol < 256) {
      if (!out.Put(static_cast<std::uint8_t>(symbol))) return false;
      continue;
    }
    if (symbol == 256) return true;
    symbol -= 257;
    if (symbol >= kLengthCodes) return false;
    std::uint32_t extra;
    if (!bits.Bits(kLengthExtra[symbol], extra)) return false;
    std::size_t length = kLengthBase[symbol] + extra;
    if (!Decode(bits, distances, symbol) || symbol >= kMaxDistanceCodes) return false;
    if (!bits.Bits(kDistanceExtra[symbol], extra)) return false;
    if (!out.Copy(kDistanceBase[symbol] + extra, length)) return false;
  }
}

struct FixedCodes {
  Huffman literals;
  Huffman distances;
  FixedCodes() {
    std::array<std::uint8_t, kMaxLiteralCodes> lengths{};
    for (int s = 0; s < kMaxLiteralCodes; ++s) lengths[s] = s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8;
    Build(literals, lengths.data(), kMaxLiteralCodes);
    lengths.fill(5);
    Build(distances, lengths.data(), kMaxDistanceCodes);
  }
};

bool InflateFixed(BitReader& bits, Output& out) {
  static const FixedCodes codes;
  return InflateCodes(bits, codes.literals, codes.distances, out);
}

// Reads the literal/length and distance code lengths of a dynamic block, themselves coded with
// the block's code-length code.
bool ReadCodeLengths(BitReader& bits, const Huffman& lengthCode, std::uint8_t* lengths, int total) {
  for (int index = 0; index < total;) {
    int symbol;
    if (!Decode(bits, lengthCode, symbol)) return false;
    if (symbol < 16) {
      lengths[index++] = static_cast<std::uint8_t>(symbol);
      continue;
    }
    std::uint8_t repeated = 0;
    std::uint32_t times;
    if (symbol == 16) {
      if (index == 0 || !bits.Bits(2, times)) return false;
      repeated = lengths[index - 1];
      times += 3;
    } else if (symbol == 17) {
      if (!bits.Bits(3, times)) return false;
      times += 3;
    } else {
      if (!bits.Bits(7, times)) return false;
      times += 11;
    }
    if (times > static_cast<std::uint32_t>(total - index)) return false;
    while (times-- > 0) lengths[index++] = repeated;
  }
  return true;
}

bool InflateDynamic(BitReader& bits, Output& out) {
  std::uint32_t literalCount, distanceCount, lengthCodeCount;
  if (!bits.Bits(5, literalCount) || !bits.Bits(5, distanceCount) || !bits.Bits(4, lengthCodeCount)) return false;
  literalCount += 257;
  distanceCount += 1;
  lengthCodeCount += 4;
  if (literalCount > 286 || distanceCount > kMaxDistanceCodes) return false;

  std::array<std::uint8_t, kMaxLiteralCodes + kMaxDistanceCodes> lengths{};
  for (std::uint32_t i = 0; i < lengthCodeCount; ++i) {
    std::uint32_t length;
    if (!bits.Bits(3, length)) return false;
    lengths[kCodeLengthOrder[i]] = static_cast<std::uint8_t>(length);
  }
  Huffman lengthCode;
  if (Build(lengthCode, lengths.data(), 19) != 0) return false;  // must be complete

  lengths.fill(0);
  int total = static_cast<int>(literalCount + distanceCount);
  if (!ReadCodeLengths(bits, lengthCode, lengths.data(), total)) return false;
  if (lengths[256] == 0) return false;  // a block without an end could never finish

  Huffman literals, distances;
  if (Build(literals, lengths.data(), static_cast<int>(literalCount)) < 0) return false;
  if (Build(distances, lengths.data() + literalCount, static_cast<int>(distanceCount)) < 0) return false;
  return InflateCodes(bits, literals, distances, out);
}

bool ValidZlibHeader(std::span<const std::uint8_t> in) {
  if (in.size() < 2) return false;
  unsigned cmf = in[0], flg = in[1];
  bool deflate = (cmf & 0x0Fu) == 8 && (cmf >> 4) <= 7;
  bool checked = ((cmf << 8) | flg) % 31 == 0;
  bool noDictionary = (flg & 0x20u) == 0;
  return deflate && checked && noDictionary;
}

}  // namespace

bool ZlibInflate(std::span<const std::uint8_t> in, std::size_t limit, std::vector<std::uint8_t>& out) {
  Output output(out, limit);
  if (!ValidZlibHeader(in)) return false;
  BitReader bits(in.subspan(2));
  // Every block consumes input, so the loop ends when the input does.
  for (std::uint32_t last = 0; last == 0;) {
    std::uint32_t type;
    if (!bits.Bits(1, last) || !bits.Bits(2, type)) return false;
    bool ok = type == 0 ? InflateStored(bits, output)
            : type == 1 ? InflateFixed(bits, output)
            : type == 2 ? InflateDynamic(bits, output)
                        : false;
    if (!ok) return false;
  }
  return true;
}

}  // namespace brisko
