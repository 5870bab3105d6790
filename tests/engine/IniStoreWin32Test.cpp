// The settings file on Windows: beside the executable, its hidden attribute kept by a rewrite, read
// while others are kept from writing it, and the folders it may be written in.
//
// Run under Wine as well as on Windows. Where the system lacks a feature that a test needs, the
// test finds out at run time and is skipped with a message that names the feature.
#include <string>

#include "BriskoUtils.h"
#include "IniStore.h"
#include "IniStoreTestSupport.h"
#include "TestSupport.h"
#include "Win32Fixtures.h"
#include "platform/win32/Win32Internal.h"
#include "platform/win32/Win32Text.h"

namespace brisko {
namespace {

using platform::Fs;
using test::MakeFolder;
using test::TempDir;
using namespace test::win32;

TEST(Win32, SettingsFileBesideTheExecutable) {
  const std::string executable = Fs().ExecutablePath();
  const std::string suffix = "\\brisko_engine_tests.exe";
  ASSERT_GT(executable.size(), suffix.size());
  ASSERT_EQ(executable.substr(executable.size() - suffix.size()), suffix);
  EXPECT_TRUE(Fs().IsExistingFile(executable));

  InitializeIniFileName();
  const std::string settings = IniFileName();
  FinalizeIniFileName();
  EXPECT_EQ(settings, executable.substr(0, executable.size() - 4) + ".ini");
  if (Fs().IsExistingFile(settings)) GTEST_SKIP() << settings << " exists already; it is left alone";
  struct Remove {
    std::string path;
    ~Remove() { Fs().RemoveFile(path); }
  } remove{settings};
  TIniStore(settings).WriteValue("Logs", "Path", "D:\\Logs");
  TIniStore(settings).WriteValue("Cache", "Path", "E:\\Cache");
  EXPECT_EQ(test::ReadText(settings), "[Logs]\r\nPath=D:\\Logs\r\n\r\n[Cache]\r\nPath=E:\\Cache\r\n");
  RemoveEntry(settings, "Logs");
  EXPECT_EQ(test::ReadText(settings), "\r\n\r\n[Cache]\r\nPath=E:\\Cache\r\n");
}

TEST(Win32, SettingsFileKeepsItsHiddenAttributeAndIsReadDenyingWriters) {
  TempDir dir;
  const std::string settings = dir / "brisko.ini";
  TIniStore(settings).WriteValue("A", "Path", "1");
  if (!AddAttributes(settings, FILE_ATTRIBUTE_HIDDEN))
    GTEST_SKIP() << "this file system does not keep the hidden attribute (SetFileAttributesW)";
  TIniStore(settings).WriteValue("A", "Path", "2");
  EXPECT_EQ(test::ReadText(settings), "[A]\r\nPath=2\r\n");
  EXPECT_TRUE(AttributesOf(settings) & FILE_ATTRIBUTE_HIDDEN) << "the rewrite keeps the attribute";

  // Held open for writing by another: the store can neither read it nor replace it.
  Handle writer(CreateFileW(LongPath(settings).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(writer.IsOpen());
  EXPECT_EQ(test::ErrorOf([&] { TIniStore store(settings); }), "Unable to open file \"" + settings + "\"");
}

TEST(Win32, CanWriteFolderAnswersForFoldersOnly) {
  TempDir dir;
  test::WriteText(dir / "file", "x");
  MakeFolder(dir / "read-only");
  AddAttributes(dir / "read-only", FILE_ATTRIBUTE_READONLY);
  static const struct {
    const char* label;
    std::string path;
    bool expected;
  } cases[] = {
      {"a folder of ours", dir.Path(), true},
      {"a folder with the read-only attribute, which does not keep files out", dir / "read-only", true},
      {"a file", dir / "file", false},
      {"nothing", dir / "missing", false},
      {"a device", "NUL", false},
      {"an empty path", "", false},
  };
  for (const auto& row : cases) EXPECT_EQ(Fs().CanWriteFolder(row.path), row.expected) << row.label;
}

}  // namespace
}  // namespace brisko
