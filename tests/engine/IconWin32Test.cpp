// Icons on Windows: Explorer's, those of an executable and of icon files as the shell draws them,
// and none from devices, pipes or folders.
//
// Run under Wine as well as on Windows. Where the system lacks a feature that a test needs, the
// test finds out at run time and is skipped with a message that names the feature.
#include <string>
#include <vector>

#include "BriskoUtils.h"
#include "BuiltinLocations.h"
#include "IconBuilders.h"
#include "TestSupport.h"
#include "Win32Fixtures.h"
#include "platform/win32/Win32Internal.h"
#include "platform/win32/Win32Text.h"

namespace brisko {
namespace {

using platform::Fs;
using platform::win32::Narrow;
using test::MakeFolder;
using test::TempDir;
using namespace test::win32;

// Whether a Windows executable holds at least one group icon, as the system's loader sees it.
bool HoldsGroupIcon(const std::string& path) {
  HMODULE module = LoadLibraryExW(LongPath(path).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  if (module == nullptr) return false;
  bool found = false;
  EnumResourceNamesW(
      module, MAKEINTRESOURCEW(14),
      [](HMODULE, LPCWSTR, LPWSTR, LONG_PTR flag) -> BOOL {
        *reinterpret_cast<bool*>(flag) = true;
        return FALSE;
      },
      reinterpret_cast<LONG_PTR>(&found));
  FreeLibrary(module);
  return found;
}

TEST(Win32, ExplorerGivesThePicture) {
  if (!Fs().IsExistingFile(kBuiltinIconSource)) GTEST_SKIP() << kBuiltinIconSource << " does not exist here";
  if (!HoldsGroupIcon(kBuiltinIconSource))
    GTEST_SKIP() << kBuiltinIconSource << " exists but holds no icon group (RT_GROUP_ICON), as Wine's does not";
  platform::Image image;
  ASSERT_TRUE(Fs().ExtractFirstIcon(kBuiltinIconSource, image));
  EXPECT_EQ(image.width, 32);
  EXPECT_EQ(image.height, 32);
  TJunkItem item, fresh;
  item.SetIconSource(kBuiltinIconSource);
  EXPECT_FALSE(item.Icon() == fresh.Icon()) << "the location shows Explorer's icon";
}

TEST(Win32, IconsOfAnExecutableAndOfIconFiles) {
  TempDir dir;
  // An executable whose first group icon holds a green 32 x 32 image with an alpha channel.
  test::ByteVector large = test::SolidDib(32, 32, 0xFF00FF00u);
  test::ByteVector group = test::MakeGroupIcon({{32, 32, 32, static_cast<std::uint32_t>(large.size()), 7}});
  test::ByteVector pe =
      test::MakePe(true, {{test::kRtGroupIcon, u"", 1, 0x409, group}, {test::kRtIcon, u"", 7, 0x409, large}}).bytes;
  test::WriteText(dir / "tool.exe", std::string(pe.begin(), pe.end()));
  // A 24-bit icon without alpha: its AND mask makes the left half transparent (where, as icons
  // store it, the colour is black; a masked pixel with a colour would invert the background).
  std::vector<std::uint32_t> blue(32 * 32, 0x0000FFu);
  std::vector<bool> mask(32 * 32);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 16; ++x) {
      mask[static_cast<std::size_t>(y * 32 + x)] = true;
      blue[static_cast<std::size_t>(y * 32 + x)] = 0;
    }
  test::ByteVector ico = test::MakeIco({{32, 32, 24, test::MakeDib(32, 32, 24, blue, mask)}});
  test::WriteText(dir / "masked.ico", std::string(ico.begin(), ico.end()));

  // A half-transparent red icon: drawn by the shell, its straight colour comes back.
  test::ByteVector translucent = test::MakeIco({{32, 32, 32, test::SolidDib(32, 32, 0x80FF0000u)}});
  test::WriteText(dir / "translucent.ico", std::string(translucent.begin(), translucent.end()));

  platform::Image image;
  ASSERT_TRUE(Fs().ExtractFirstIcon(dir / "translucent.ico", image));
  ASSERT_EQ(image.pixels.size(), 32u * 32u);
  const std::uint32_t pixel = image.pixels[10 * 32 + 10];
  EXPECT_NEAR(static_cast<int>(pixel >> 24), 0x80, 2) << std::hex << pixel;
  EXPECT_NEAR(static_cast<int>((pixel >> 16) & 0xFF), 0xFF, 3) << std::hex << pixel;
  EXPECT_EQ(pixel & 0xFFFF, 0u) << std::hex << pixel;

  ASSERT_TRUE(Fs().ExtractFirstIcon(dir / "tool.exe", image));
  ASSERT_EQ(image.pixels.size(), 32u * 32u);
  EXPECT_EQ(image.pixels[0], 0xFF00FF00u);
  EXPECT_EQ(image.pixels[32 * 32 - 1], 0xFF00FF00u);

  ASSERT_TRUE(Fs().ExtractFirstIcon(dir / "masked.ico", image));
  ASSERT_EQ(image.pixels.size(), 32u * 32u);
  EXPECT_EQ(image.pixels[5 * 32 + 3] >> 24, 0u) << "left half: transparent by the mask";
  EXPECT_EQ(image.pixels[5 * 32 + 20], 0xFF0000FFu) << "right half: opaque blue";
}

TEST(Win32, IconsAreNeverTakenFromDevicesPipesOrFolders) {
  TempDir dir;
  MakeFolder(dir / "folder.ico");
  const std::wstring pipeName = L"\\\\.\\pipe\\brisko-test-" + std::to_wstring(GetCurrentProcessId());
  Handle pipe(CreateNamedPipeW(pipeName.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE, 1, 0, 0, 0, nullptr));
  ASSERT_TRUE(pipe.IsOpen());
  for (const std::string& path : {std::string("NUL"), dir / "NUL", Narrow(pipeName), dir / "folder.ico",
                                  dir / "missing.ico", std::string()}) {
    platform::Image image{1, 1, {0x12345678u}};
    EXPECT_FALSE(Fs().ExtractFirstIcon(path, image)) << path;
    EXPECT_EQ(image.pixels, std::vector<std::uint32_t>{0x12345678u}) << path;
    EXPECT_FALSE(Fs().IsExistingFile(path)) << path;
  }
}

}  // namespace
}  // namespace brisko
