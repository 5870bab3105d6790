// The settings file where POSIX shapes the outcome: permission bits, owners, the umask and special
// files, and permissions enforced for an ordinary user.
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "IniStoreTestSupport.h"

namespace brisko {
namespace {

using test::Apply;
using test::ErrorOf;
using test::Exists;
using test::Message;
using test::Op;
using test::ReadText;
using test::SettingsFile;
using test::Snapshot;
using test::TempDir;
using test::WriteText;

// These tests set up a settings file's mode, owner, link or file type, or the umask, run
// TIniStore, ClearSectionHeader or RemoveEntry, and then compare bytes, mode bits or error text.
// Several also count the folder's entries to catch a leftover temporary file. The
// IniStoreUnprivileged cases call RequireOrdinaryUser first, because root passes the permission
// checks they depend on. ModeOf follows links, and its 0 for a failed stat looks the same as a
// real mode of 0.
unsigned ModeOf(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

TEST(IniStore, PermissionsAreKept) {
  SettingsFile file;
  WriteText(file.path, "[A]\nPath=1\n");
  // Common umasks do not produce 0604 (022 gives 0644, 077 gives 0600), so a replacement file left
  // with default permissions would show.
  ASSERT_EQ(chmod(file.path.c_str(), 0604), 0);
  TIniStore(file.path).WriteValue("A", "Path", "2");
  EXPECT_EQ(ModeOf(file.path), 0604u);
  ClearSectionHeader(file.path, "A");
  EXPECT_EQ(ModeOf(file.path), 0604u);
}

TEST(IniStore, LinkedSettingsFileStaysALinkAndItsTargetIsRewritten) {
  TempDir dir;
  WriteText(dir / "dotfiles/brisko.ini", "[A]\r\nPath=1\r\n");
  ASSERT_EQ(symlink("dotfiles/brisko.ini", (dir / "brisko.ini").c_str()), 0);
  TIniStore(dir / "brisko.ini").WriteValue("B", "Path", "2");
  RemoveEntry(dir / "brisko.ini", "A");
  struct stat st;
  ASSERT_EQ(lstat((dir / "brisko.ini").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  // After the write the target holds A, an empty line and B. Removing A drops its key and blanks
  // its header, so that blank line and the separator make the two leading CR LFs.
  EXPECT_EQ(ReadText(dir / "dotfiles/brisko.ini"), "\r\n\r\n[B]\r\nPath=2\r\n");
  EXPECT_EQ(Snapshot(dir / "dotfiles").size(), 1u) << "no temporary file left beside the target";
}

TEST(IniStore, NewFileTakesTheUmask) {
  SettingsFile file;
  // The umask belongs to the whole process, so it is put back before the check. A new file gets
  // 0666 without the bits of 027, which is 0640.
  mode_t previous = umask(027);
  TIniStore(file.path).WriteValue("A", "Path", "1");
  umask(previous);
  EXPECT_EQ(ModeOf(file.path), 0640u);
}

TEST(IniStore, RootKeepsTheOwner) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
  SettingsFile file;
  WriteText(file.path, "[A]\nPath=1\n");
  ASSERT_EQ(chown(file.path.c_str(), 4242, 4343), 0);
  TIniStore(file.path).WriteValue("A", "Path", "2");
  struct stat st;
  ASSERT_EQ(stat(file.path.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 4242u);
  EXPECT_EQ(st.st_gid, 4343u);
}

TEST(IniStore, UnreadableEntryFailsToOpen) {
  // A FIFO is never opened (reading it would block), so it cannot be read even by root.
  SettingsFile file;
  ASSERT_EQ(mkfifo(file.path.c_str(), 0666), 0);
  std::string expected = Message("Unable to open file", file.path);
  // Nothing is called on the store: the constructor does the reading and has to throw by itself.
  EXPECT_EQ(ErrorOf([&] { TIniStore store(file.path); }), expected);
  EXPECT_EQ(ErrorOf([&] { ClearSectionHeader(file.path, "A"); }), expected);
  EXPECT_EQ(ErrorOf([&] { RemoveEntry(file.path, "A"); }), expected);
}

// --- As an ordinary user, where permissions hold -----------------------------------------------

TEST(IniStoreUnprivileged, UnreadableFileFailsToOpen) {
  test::RequireOrdinaryUser();
  SettingsFile file;
  WriteText(file.path, "[A]\nPath=1\n");
  ASSERT_EQ(chmod(file.path.c_str(), 0), 0);
  std::string expected = Message("Unable to open file", file.path);
  EXPECT_EQ(ErrorOf([&] { TIniStore store(file.path); }), expected);
  EXPECT_EQ(ErrorOf([&] { ClearSectionHeader(file.path, "A"); }), expected);
  EXPECT_EQ(ErrorOf([&] { RemoveEntry(file.path, "A"); }), expected);
}

TEST(IniStoreUnprivileged, ReadOnlyFileIsNotReplaced) {
  test::RequireOrdinaryUser();
  // DeleteValue belongs here only because the file has the key: with nothing to delete it would
  // write nothing and report no error.
  static const struct {
    const char* label;
    Op op;
  } kOps[] = {{"WriteValue", Op::kWrite}, {"DeleteValue", Op::kDelete}, {"ClearSectionHeader", Op::kClear},
              {"RemoveEntry", Op::kRemove}};
  for (const auto& row : kOps) {
    SettingsFile file;  // its folder is writable: a rename would go through
    WriteText(file.path, "[A]\nPath=1\n");
    // Mode 0444 still lets the file be read, so the failure comes from the write step and carries
    // its message, not "Unable to open file".
    ASSERT_EQ(chmod(file.path.c_str(), 0444), 0);
    EXPECT_EQ(ErrorOf([&] { Apply(row.op, file.path, "A", "Path", "2"); }), Message("Unable to create file", file.path))
        << row.label;
    EXPECT_EQ(ReadText(file.path), "[A]\nPath=1\n") << row.label;
    EXPECT_EQ(ModeOf(file.path), 0444u) << row.label;
    EXPECT_EQ(Snapshot(file.dir.Path()).size(), 1u) << row.label;
  }
}

TEST(IniStoreUnprivileged, ReadOnlyFolderTakesNoTemporaryFile) {
  test::RequireOrdinaryUser();
  SettingsFile file;
  WriteText(file.path, "[A]\nPath=1\n");
  std::string missing = file.dir / "missing.ini";
  // Mode 0555 lets files in the folder be opened but none be added. The settings file itself stays
  // writable, so the unchanged bytes below also rule out falling back to overwriting it in place.
  ASSERT_EQ(chmod(file.dir.Path().c_str(), 0555), 0);
  EXPECT_EQ(ErrorOf([&] { TIniStore(file.path).WriteValue("A", "Path", "2"); }),
            Message("Unable to create file", file.path));
  EXPECT_EQ(ErrorOf([&] { TIniStore(missing).WriteValue("A", "Path", "2"); }),
            Message("Unable to create file", missing));
  EXPECT_EQ(ReadText(file.path), "[A]\nPath=1\n");
  EXPECT_EQ(Snapshot(file.dir.Path()).size(), 1u);
}

TEST(IniStoreUnprivileged, FolderInAReadOnlyFolderCannotBeCreated) {
  test::RequireOrdinaryUser();
  TempDir dir;
  ASSERT_EQ(chmod(dir.Path().c_str(), 0555), 0);
  // The message names the folder that could not be made, not the settings file.
  EXPECT_EQ(ErrorOf([&] { TIniStore(dir / "sub/brisko.ini").WriteValue("A", "Path", "x"); }),
            Message("Could not create directory", dir / "sub"));
}

}  // namespace
}  // namespace brisko
