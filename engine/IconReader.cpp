#include "IconReader.h"

namespace brisko {

bool ReadFirstIcon(std::span<const std::uint8_t>, platform::Image&, int) { return false; }

}  // namespace brisko
