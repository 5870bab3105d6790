// Reads the resources of a program built with app/brisko.rc back from its file: the version
// information, the manifest, the "MAINICON" icon group and, with the Win32 face built, the window
// layouts and the pictures.
//
//   brisko_resource_tests [program]   default: resource_probe.exe beside this test
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#ifdef BRISKO_WIN32_FACE
#include "Layout.h"
#include "Pictures.h"
#include "ResourceIds.h"
#endif

namespace {

std::wstring programPath;

std::wstring BesideThisTest(const wchar_t* name) {
  std::wstring path(32768, L'\0');
  path.resize(GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
  return path.substr(0, path.find_last_of(L"\\/") + 1) + name;
}

// The program loaded as data: its resources, none of its code.
class Program {
 public:
  Program()
      : module_(LoadLibraryExW(programPath.c_str(), nullptr,
                               LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE)) {}
  ~Program() {
    if (module_ != nullptr) FreeLibrary(module_);
  }
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;
  bool Loaded() const { return module_ != nullptr; }

  HMODULE Module() const { return module_; }

  // The bytes of one resource; empty when there is none.
  std::string Resource(const wchar_t* name, const wchar_t* type) const {
    HRSRC found = FindResourceW(module_, name, type);
    if (found == nullptr) return {};
    HGLOBAL loaded = LoadResource(module_, found);
    const void* data = loaded != nullptr ? LockResource(loaded) : nullptr;
    if (data == nullptr) return {};
    return std::string(static_cast<const char*>(data), SizeofResource(module_, found));
  }

 private:
  HMODULE module_;
};

// The program's version information block.
std::vector<unsigned char> VersionInfo() {
  DWORD ignored = 0;
  DWORD size = GetFileVersionInfoSizeW(programPath.c_str(), &ignored);
  std::vector<unsigned char> block(size);
  if (size == 0 || !GetFileVersionInfoW(programPath.c_str(), 0, size, block.data())) block.clear();
  return block;
}

// A string of the string table, without its terminating NUL; nullopt when it is not there.
std::optional<std::wstring> VersionString(std::vector<unsigned char>& block, const std::wstring& name) {
  void* value = nullptr;
  UINT length = 0;
  if (!VerQueryValueW(block.data(), (L"\\StringFileInfo\\040904E4\\" + name).c_str(), &value, &length))
    return std::nullopt;
  std::wstring text(static_cast<const wchar_t*>(value), length);
  while (!text.empty() && text.back() == L'\0') text.pop_back();
  return text;
}

// The start tag of the first element `name` in an XML text, attributes included; empty if none.
std::string StartTag(const std::string& xml, const std::string& name) {
  std::size_t at = xml.find("<" + name + " ");
  if (at == std::string::npos) return {};
  return xml.substr(at, xml.find('>', at) - at + 1);
}

TEST(Resources, VersionInformation) {
  std::vector<unsigned char> block = VersionInfo();
  ASSERT_FALSE(block.empty()) << "no version information";
  void* value = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", &value, &length));
  ASSERT_EQ(length, sizeof(VS_FIXEDFILEINFO));
  VS_FIXEDFILEINFO fixed;
  std::memcpy(&fixed, value, sizeof fixed);
  EXPECT_EQ(fixed.dwSignature, 0xFEEF04BDu);
  EXPECT_EQ(fixed.dwFileVersionMS, 0x00020000u) << "2.0";
  EXPECT_EQ(fixed.dwFileVersionLS, 0x00000000u) << ".0.0";
  EXPECT_EQ(fixed.dwProductVersionMS, 0x00020000u);
  EXPECT_EQ(fixed.dwProductVersionLS, 0x00000000u);
  EXPECT_EQ(fixed.dwFileType, static_cast<DWORD>(VFT_APP));

  ASSERT_TRUE(VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", &value, &length));
  ASSERT_EQ(length, 4u) << "one language";
  WORD translation[2];
  std::memcpy(translation, value, sizeof translation);
  EXPECT_EQ(translation[0], 0x0409) << "U.S. English";
  EXPECT_EQ(translation[1], 1252) << "code page 1252";

  EXPECT_EQ(VersionString(block, L"FileVersion"), L"2.0.0.0");
  for (const wchar_t* name : {L"CompanyName", L"FileDescription", L"InternalName", L"LegalCopyright",
                              L"LegalTrademarks", L"OriginalFilename", L"ProductName", L"ProductVersion",
                              L"Comments"}) {
    std::optional<std::wstring> text = VersionString(block, name);
    EXPECT_TRUE(!text || text->empty()) << "\"" << testing::PrintToString(std::wstring(name)) << "\" must be empty";
  }
  EXPECT_FALSE(VerQueryValueW(block.data(), L"\\StringFileInfo\\040904B0\\FileVersion", &value, &length))
      << "the string table is 040904E4 alone";
}

TEST(Resources, Manifest) {
  Program program;
  ASSERT_TRUE(program.Loaded()) << "cannot load the program as data";
  std::string manifest = program.Resource(MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
  ASSERT_FALSE(manifest.empty()) << "no manifest (RT_MANIFEST 1)";

  std::string level = StartTag(manifest, "requestedExecutionLevel");
  EXPECT_NE(level.find("level=\"highestAvailable\""), std::string::npos) << level;
  EXPECT_NE(level.find("uiAccess=\"false\""), std::string::npos) << level;

  std::size_t dependency = manifest.find("<dependentAssembly>");
  ASSERT_NE(dependency, std::string::npos) << "no dependency";
  std::string controls = StartTag(manifest.substr(dependency), "assemblyIdentity");
  EXPECT_NE(controls.find("name=\"Microsoft.Windows.Common-Controls\""), std::string::npos) << controls;
  EXPECT_NE(controls.find("version=\"6.0.0.0\""), std::string::npos) << controls;
  EXPECT_NE(controls.find("publicKeyToken=\"6595b64144ccf1df\""), std::string::npos) << controls;

  // Sharp on every display: the program scales its windows itself, per monitor.
  const std::size_t awareness = manifest.find("<dpiAwareness");
  ASSERT_NE(awareness, std::string::npos) << "no DPI awareness";
  const std::string value = manifest.substr(awareness, manifest.find("</dpiAwareness>", awareness) - awareness);
  EXPECT_NE(value.find(">PerMonitorV2"), std::string::npos) << value;
}

TEST(Resources, MainIconGroupHoldsFourImages) {
  Program program;
  ASSERT_TRUE(program.Loaded());
  std::string group = program.Resource(L"MAINICON", MAKEINTRESOURCEW(14));
  ASSERT_GE(group.size(), 6u) << "no icon group \"MAINICON\"";
  auto word = [&](std::size_t at) {
    return static_cast<unsigned>(static_cast<unsigned char>(group[at]) | static_cast<unsigned char>(group[at + 1]) << 8);
  };
  EXPECT_EQ(word(0), 0u);
  EXPECT_EQ(word(2), 1u) << "icons";
  ASSERT_EQ(word(4), 4u) << "images";
  ASSERT_EQ(group.size(), 6u + 4u * 14u);
  static const unsigned kSides[] = {128, 48, 32, 16};
  for (unsigned i = 0; i < 4; ++i) {
    std::size_t entry = 6 + i * 14;
    unsigned side = static_cast<unsigned char>(group[entry]);
    EXPECT_EQ(side, kSides[i]) << "image " << i;
    EXPECT_EQ(static_cast<unsigned char>(group[entry + 1]), kSides[i]) << "image " << i;
    EXPECT_EQ(word(entry + 6), 32u) << "image " << i << " has 32 bits a pixel";
    std::uint32_t size = word(entry + 8) | word(entry + 10) << 16;
    std::string image = program.Resource(MAKEINTRESOURCEW(word(entry + 12)), MAKEINTRESOURCEW(3));
    EXPECT_EQ(image.size(), size) << "image " << i << ": its RT_ICON resource";
  }
}

#ifdef BRISKO_WIN32_FACE
TEST(Resources, WindowLayoutsInPixels) {
  Program program;
  ASSERT_TRUE(program.Loaded());
  static const struct {
    int id;
    LONG width, height;
    std::size_t controls;
  } kLayouts[] = {{IDD_MAINFORM, 529, 372, 9}, {IDD_SETTINGSFORM, 497, 309, 3}, {IDD_INPUTTEXT, 320, 101, 4},
                     {IDD_DETAILSFORM, 640, 420, 8}};
  for (const auto& expected : kLayouts) {
    const brisko::ui::win32::TLayout layout = brisko::ui::win32::ReadLayout(program.Module(), expected.id);
    EXPECT_EQ(layout.client.cx, expected.width) << expected.id;
    EXPECT_EQ(layout.client.cy, expected.height) << expected.id;
    EXPECT_EQ(layout.controls.size(), expected.controls) << expected.id;
  }
  const RECT list = brisko::ui::win32::ReadLayout(program.Module(), IDD_MAINFORM).controls.at(IDC_chkJunkItems);
  EXPECT_EQ(list.left, 112);
  EXPECT_EQ(list.top, 48);
  EXPECT_EQ(list.right, 112 + 406);
  EXPECT_EQ(list.bottom, 48 + 292);
}

TEST(Resources, PicturesAtSixteenAndThirtyTwoPixels) {
  Program program;
  ASSERT_TRUE(program.Loaded());
  for (int id = IDP_ANALYZE_16; id <= IDP_REMOVE_16; id += 2)
    for (int size : {16, 32, 24}) {
      const brisko::platform::Image picture = brisko::ui::win32::LoadPicture(program.Module(), id, size);
      EXPECT_EQ(picture.width, size) << id;
      EXPECT_EQ(picture.height, size) << id;
      EXPECT_EQ(picture.pixels.size(), static_cast<std::size_t>(size * size)) << id;
    }
}
#endif

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  programPath = argc > 1 ? std::wstring(argv[1], argv[1] + std::strlen(argv[1])) : BesideThisTest(L"resource_probe.exe");
  return RUN_ALL_TESTS();
}
