#include "BriskoUtils.h"
#include "TestSupport.h"

namespace brisko {
namespace {

TEST(JunkItem, StartsEmpty) {
  TJunkItem item;
  EXPECT_EQ(item.SizeKB(), 0);
}

}  // namespace
}  // namespace brisko
