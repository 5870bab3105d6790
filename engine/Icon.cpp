#include "Icon.h"

namespace brisko {

void TIconBitmap::Draw(const platform::Image&, const TRect&) {
  // TODO(icons): scale and blend.
}

const platform::Image& ProgramIcon() {
  static const platform::Image image;
  return image;
}

}  // namespace brisko
