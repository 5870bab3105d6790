// How the Windows walk opens what it meets: every entry as itself, never what a link points to;
// a held folder again only as the very same folder; its parent by file ID; and never so that
// another process's oplock can keep the run waiting.
//
// Wine has neither oplocks nor volumes of other machines, and opens the target of its links even
// when asked for the link itself. Where a test needs what Wine lacks, the native calls are played
// (win32::Native()) as Microsoft documents Windows to answer them; the rest runs on the system as
// it is, under Wine as on Windows.
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "BriskoUtils.h"
#include "TestSupport.h"
#include "Win32Fixtures.h"
#include "platform/win32/Win32Internal.h"
#include "platform/win32/Win32Text.h"

namespace brisko {
namespace {

using platform::FileIdentity;
using platform::Fs;
using platform::win32::NativeCalls;
using platform::win32::NtIoStatusBlock;
using platform::win32::NtObjectAttributes;
using platform::win32::NtStatus;
using test::Exists;
using test::MakeFolder;
using test::Recorded;
using test::Snapshot;
using test::TempDir;
using test::WriteFile;
using namespace test::win32;

// Puts back the native calls that a test replaced.
class ScopedNativeCalls {
 public:
  ScopedNativeCalls() : saved_(platform::win32::Native()) {}
  ~ScopedNativeCalls() { platform::win32::Native() = saved_; }
  ScopedNativeCalls(const ScopedNativeCalls&) = delete;
  ScopedNativeCalls& operator=(const ScopedNativeCalls&) = delete;
  const NativeCalls& Real() const { return saved_; }

 private:
  NativeCalls saved_;
};

FileIdentity IdentityAt(const std::string& path) {
  Handle entry = OpenItself(path, FILE_READ_ATTRIBUTES);
  std::optional<FileIdentity> identity = entry.IsOpen() ? platform::win32::IdentityOf(entry.Get()) : std::nullopt;
  if (!identity) throw std::runtime_error("no identity for " + path);
  return *identity;
}

// The size that the last Analyze measured for the file it listed as `path`.
std::int64_t BytesListed(const TJunkItem& item, const std::string& path) {
  for (std::size_t i = 0; i < item.Files().Count(); ++i)
    if (item.Files()[i] == path) return item.FileBytes(i);
  throw std::runtime_error(path + " was not listed");
}

// NtCreateFile as Windows answers it while another process holds a batch oplock on one file and
// never acknowledges its break. Every open of that file that asks for more than its attributes
// breaks the oplock (opens for FILE_READ_ATTRIBUTES, FILE_WRITE_ATTRIBUTES and SYNCHRONIZE alone
// do not) and then waits for the acknowledgement, with no time limit, unless it passed
// FILE_COMPLETE_IF_OPLOCKED: that one returns at once with STATUS_OPLOCK_BREAK_IN_PROGRESS and a
// valid handle. Every call goes on to the system, and each is recorded.
struct OplockState {
  platform::win32::NtCreateFileCall real = nullptr;
  std::optional<FileIdentity> oplocked;
  int waits = 0;         // opens that Windows would have kept waiting for ever
  int throughLinks = 0;  // opens that would have gone on to a reparse point's target
};
OplockState* oplockState = nullptr;

NtStatus NTAPI OplockedCreate(PHANDLE file, ACCESS_MASK access, NtObjectAttributes* attributes, NtIoStatusBlock* io,
                              PLARGE_INTEGER allocation, ULONG fileAttributes, ULONG share, ULONG disposition,
                              ULONG options, PVOID ea, ULONG eaLength) {
  OplockState& state = *oplockState;
  if (!(options & platform::win32::kOpenReparsePoint)) ++state.throughLinks;
  NtStatus status =
      state.real(file, access, attributes, io, allocation, fileAttributes, share, disposition, options, ea, eaLength);
  if (status < 0 || !state.oplocked || platform::win32::IdentityOf(*file) != state.oplocked) return status;
  constexpr ACCESS_MASK kAttributesOnly = FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES | SYNCHRONIZE;
  if ((access & ~kAttributesOnly) == 0) return status;
  if (options & platform::win32::kCompleteIfOplocked) return platform::win32::kOplockBreakInProgress;
  ++state.waits;  // here Windows would wait; the test lets the open go on to see what follows
  return status;
}

// The native calls with OplockedCreate in place of NtCreateFile for the scope.
class ScopedOplock {
 public:
  explicit ScopedOplock(std::optional<FileIdentity> oplocked) {
    state_.real = calls_.Real().createFile;
    state_.oplocked = oplocked;
    oplockState = &state_;
    platform::win32::Native().createFile = &OplockedCreate;
  }
  ~ScopedOplock() {
    platform::win32::Native().createFile = state_.real;
    oplockState = nullptr;
  }
  const OplockState& State() const { return state_; }

 private:
  ScopedNativeCalls calls_;
  OplockState state_;
};

TEST(Win32Opens, AnOplockThatIsNeverAcknowledgedKeepsNoOpenWaiting) {
  static const struct {
    const char* label;
    bool judged;  // with a rule that reads every file's facts, so that Facts opens it too
  } cases[] = {{"a custom location", false}, {"a location whose rules read each file's facts", true}};
  for (const auto& row : cases) {
    TempDir dir;
    WriteFile(dir / "loc/held.tmp", 5000);
    WriteFile(dir / "loc/plain.tmp", 3000);
    WriteFile(dir / "loc/sub/inner.tmp", 1000);
    ScopedOplock oplock(IdentityAt(dir / "loc/held.tmp"));
    Recorded r(dir / "loc");
    if (row.judged) r.item.Rules.RegularFilesOnly = true;
    r.item.Analyze();
    EXPECT_EQ(BytesListed(r.item, dir / "loc/held.tmp"), -1) << row.label << ": left unmeasured, as unreadable";
    EXPECT_EQ(r.item.SizeKB(), 2) << row.label;
    r.item.Clean();
    EXPECT_EQ(oplock.State().waits, 0) << row.label << ": an open waited on another process's oplock";
    EXPECT_TRUE(Exists(dir / "loc/held.tmp")) << row.label << ": the oplocked file is left where it is";
    EXPECT_FALSE(Exists(dir / "loc/plain.tmp")) << row.label;
    EXPECT_FALSE(Exists(dir / "loc/sub")) << row.label;
  }
}

TEST(Win32Opens, EveryEntryIsOpenedAsItself) {
  // Analyze, Clean and the rules open each entry, folder or file, as itself
  // (FILE_OPEN_REPARSE_POINT): an open without it would go on to what a link of that name points
  // to, on this machine or on another one.
  for (bool judged : {false, true}) {
    TempDir dir;
    WriteFile(dir / "loc/a.tmp", 5000);
    WriteFile(dir / "loc/sub/b.tmp", 3000);
    WriteFile(dir / "loc/sub/deeper/c.tmp", 1000);
    ScopedOplock recorder(std::nullopt);
    Recorded r(dir / "loc");
    if (judged) {
      r.item.Rules.RegularFilesOnly = true;
      r.item.Rules.Subfolders = TCleanRules::TSubfolders::kKeep;
    }
    r.item.Analyze();
    EXPECT_EQ(r.item.SizeKB(), 6);
    r.item.Clean();
    EXPECT_EQ(recorder.State().throughLinks, 0) << (judged ? "with rules" : "without rules");
    EXPECT_FALSE(Exists(dir / "loc/a.tmp"));
  }
}

TEST(Win32Opens, ALinkToAFileIsMeasuredAsItself) {
  // The link is listed and counted as a file of its own size; what it points to is not measured
  // (on Windows it is not even opened), and stays whole.
  TempDir dir, elsewhere;
  WriteFile(elsewhere / "target.bin", 5000);
  WriteFile(dir / "loc/plain.bin", 2048);
  if (!MakeFileLink(elsewhere / "target.bin", dir / "loc/link.bin"))
    GTEST_SKIP() << "this system cannot make a symbolic link to a file here (CreateSymbolicLinkW needs "
                    "Developer Mode or the privilege to make links; under Wine, ln)";
  const bool opensLinks = OpensLinksThemselves(dir / "loc/link.bin");
  Recorded r(dir / "loc");
  r.item.Analyze();
  ASSERT_EQ(test::Sorted(test::ToVector(r.item.Files())), test::Sorted({dir / "loc/link.bin", dir / "loc/plain.bin"}));
  EXPECT_LT(BytesListed(r.item, dir / "loc/link.bin"), 1024) << "not the target's size";
  EXPECT_EQ(r.item.SizeKB(), 2);
  r.item.Clean();
  EXPECT_TRUE(Exists(elsewhere / "target.bin"));
  EXPECT_EQ(Snapshot(elsewhere.Path()).at("target.bin"), "file:5000");
  SKIP_UNLESS_LINKS_CAN_GO(opensLinks);
  EXPECT_FALSE(Exists(dir / "loc/link.bin")) << "the link goes as a link";
}

// NtCreateFile as Windows answers it once a reparse point has been set on the location's folder
// ("loc") right after the trusted walk opened and checked it: a later open of that folder that
// does not ask for the folder itself (FILE_OPEN_REPARSE_POINT) is taken to where the reparse point
// leads, here the sentinel folder. Wine cannot set one; the open is played from the moment the
// check is over. Every other call goes on to the system.
struct RedirectState {
  platform::win32::NtCreateFileCall real = nullptr;
  std::wstring target;  // the NT path that the reparse point names
  bool checked = false;
  int redirected = 0;
};
RedirectState* redirectState = nullptr;

NtStatus NTAPI RedirectingCreate(PHANDLE file, ACCESS_MASK access, NtObjectAttributes* attributes, NtIoStatusBlock* io,
                                 PLARGE_INTEGER allocation, ULONG fileAttributes, ULONG share, ULONG disposition,
                                 ULONG options, PVOID ea, ULONG eaLength) {
  RedirectState& state = *redirectState;
  const std::wstring_view name(attributes->objectName->buffer, attributes->objectName->length / sizeof(wchar_t));
  // An empty name relative to a handle opens that handle's file again: after the check, the
  // location's folder is the only one that the walk holds.
  if (state.checked && name.empty() && !(options & platform::win32::kOpenReparsePoint)) {
    ++state.redirected;
    platform::win32::NtUnicodeString target{static_cast<USHORT>(state.target.size() * sizeof(wchar_t)),
                                            static_cast<USHORT>(state.target.size() * sizeof(wchar_t)),
                                            state.target.data()};
    NtObjectAttributes elsewhere{sizeof(NtObjectAttributes), nullptr, &target, 0, nullptr, nullptr};
    return state.real(file, access, &elsewhere, io, allocation, fileAttributes, share, disposition, options, ea,
                      eaLength);
  }
  NtStatus status =
      state.real(file, access, attributes, io, allocation, fileAttributes, share, disposition, options, ea, eaLength);
  if (status >= 0 && name == L"loc") state.checked = true;
  return status;
}

TEST(Win32Trust, TheFolderThatWasCheckedIsTheFolderThatIsOpened) {
  TempDir dir, sentinel;
  WriteFile(sentinel / "victim", 100);
  WriteFile(dir / "loc/a", 100);
  const FileIdentity real = IdentityAt(dir / "loc");
  ScopedNativeCalls calls;
  RedirectState state;
  state.real = calls.Real().createFile;
  state.target = L"\\??\\" + LongPath(sentinel.Path()).substr(4);  // "\\?\C:\..." as an NT path
  redirectState = &state;
  platform::win32::Native().createFile = &RedirectingCreate;
  std::string changeable;
  platform::FolderGuard folder(Fs().OpenTrustedFolder(dir / "loc", changeable));
  platform::win32::Native().createFile = state.real;
  redirectState = nullptr;
  ASSERT_TRUE(state.checked);
  ASSERT_TRUE(folder.IsOpen()) << "a folder of the user's own, in a folder of the user's own";
  EXPECT_EQ(Fs().Identity(folder.Get()), real) << "the folder that was checked";
  platform::EntryList entries;
  ASSERT_TRUE(Fs().ListFolder(folder.Get(), entries));
  ASSERT_EQ(entries.Count(), 1u);
  EXPECT_EQ(entries.Name(0), "a") << "not the reparse point's target";
}

// NtQueryInformationFile as NTFS answers FileHardLinkInformation for a folder named "child" in the
// folder of ID parentId, where the system itself does not answer it; every other call goes on.
platform::win32::NtQueryInformationCall realQuery = nullptr;
std::int64_t parentId = 0;

NtStatus NTAPI LinksOfAChild(HANDLE file, NtIoStatusBlock* io, PVOID buffer, ULONG length, ULONG informationClass) {
  constexpr ULONG kFileHardLinkInformation = 46;
  NtStatus status = realQuery(file, io, buffer, length, informationClass);
  if (informationClass != kFileHardLinkInformation || status >= 0) return status;
  // FILE_LINKS_INFORMATION: BytesNeeded, EntriesReturned, then one entry: NextEntryOffset (and 4
  // bytes of padding), ParentFileId, FileNameLength in characters, the name.
  const wchar_t name[] = L"child";
  const ULONG nameBytes = sizeof name - sizeof(wchar_t), size = 16 + 8 + 4 + nameBytes;
  if (length < size) return static_cast<NtStatus>(0x80000005L);  // STATUS_BUFFER_OVERFLOW
  auto* bytes = static_cast<unsigned char*>(buffer);
  std::memset(bytes, 0, size);
  const ULONG entries = 1, nameLength = nameBytes / sizeof(wchar_t);
  std::memcpy(bytes, &size, 4);
  std::memcpy(bytes + 4, &entries, 4);
  std::memcpy(bytes + 16, &parentId, 8);
  std::memcpy(bytes + 24, &nameLength, 4);
  std::memcpy(bytes + 28, name, nameBytes);
  io->status = 0;
  io->information = size;
  return 0;
}

TEST(Win32Opens, TheParentIsOpenedByItsFileIdWhereTheFileSystemGivesIt) {
  // NTFS names a folder's parent by file ID (FileHardLinkInformation); Wine does not, and is played
  // here. The folder's own path no longer leads to its parent: the parent was renamed away and a
  // link to another folder put in its name.
  TempDir dir, sentinel;
  MakeFolder(dir / "parent/child");
  const FileIdentity parentIdentity = IdentityAt(dir / "parent");
  platform::FolderGuard child(Fs().OpenFolder(dir / "parent/child"));
  ASSERT_TRUE(child.IsOpen());
  ASSERT_TRUE(MoveFileW(LongPath(dir / "parent").c_str(), LongPath(dir / "moved").c_str()));
  if (!MakeDirectoryLink(LinkKind::kSymbolicLink, sentinel.Path(), dir / "parent") &&
      !MakeDirectoryLink(LinkKind::kJunction, sentinel.Path(), dir / "parent"))
    GTEST_SKIP() << "this system can make neither kind of directory link here";

  ScopedNativeCalls calls;
  realQuery = calls.Real().queryInformation;
  parentId = static_cast<std::int64_t>(parentIdentity.file);
  platform::win32::Native().queryInformation = &LinksOfAChild;
  platform::FolderGuard parent(Fs().OpenParent(child.Get()));
  ASSERT_TRUE(parent.IsOpen()) << "OpenFileById";
  // Wine gives a folder opened by ID no volume serial number: the ID and the content tell.
  std::optional<FileIdentity> reached = Fs().Identity(parent.Get());
  ASSERT_TRUE(reached.has_value());
  EXPECT_EQ(reached->file, parentIdentity.file) << "the parent itself, wherever it went";
  EXPECT_EQ(reached->fileHigh, parentIdentity.fileHigh);
  platform::EntryList entries;
  ASSERT_TRUE(Fs().ListFolder(parent.Get(), entries));
  ASSERT_EQ(entries.Count(), 1u);
  EXPECT_EQ(entries.Name(0), "child");
}

// NtQueryVolumeInformationFile answering FileFsDeviceInformation as `device` says.
struct {
  ULONG type, characteristics;
  bool fails;
} device{};

NtStatus NTAPI PlayedDevice(HANDLE, NtIoStatusBlock* io, PVOID buffer, ULONG length, ULONG) {
  if (device.fails || length < 8) return static_cast<NtStatus>(0xC0000010L);  // STATUS_INVALID_DEVICE_REQUEST
  std::memcpy(buffer, &device.type, 4);
  std::memcpy(static_cast<unsigned char*>(buffer) + 4, &device.characteristics, 4);
  io->status = 0;
  io->information = 8;
  return 0;
}

TEST(Win32Opens, LinksReadFromAnotherMachinesVolumeAreNotFollowedThere) {
  // A link's absolute target ("\??\D:\...") read from a share or from a removable medium was written
  // for another machine's volumes. Which volumes count as another machine's is asked of the system
  // (FileFsDeviceInformation); Wine's answers for its own drive are played with others here.
  TempDir dir;
  Handle folder = OpenItself(dir.Path(), FILE_READ_ATTRIBUTES);
  ASSERT_TRUE(folder.IsOpen());
  EXPECT_FALSE(platform::win32::OnForeignVolume(folder.Get())) << "the temporary folder is on this machine";

  static const struct {
    const char* label;
    ULONG type, characteristics;
    bool fails;
    bool foreign;
  } cases[] = {
      {"a fixed disk", 0x8, 0x20, false, false},
      {"a share (FILE_REMOTE_DEVICE)", 0x8, 0x10, false, true},
      {"a network file system", 0x14, 0, false, true},
      {"a removable medium (FILE_REMOVABLE_MEDIA)", 0x8, 0x1 | 0x20, false, true},
      {"a volume that does not say", 0, 0, true, true},
  };
  ScopedNativeCalls calls;
  platform::win32::Native().queryVolumeInformation = &PlayedDevice;
  for (const auto& row : cases) {
    device = {row.type, row.characteristics, row.fails};
    EXPECT_EQ(platform::win32::OnForeignVolume(folder.Get()), row.foreign) << row.label;
  }
}

}  // namespace
}  // namespace brisko
