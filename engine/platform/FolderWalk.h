// The folder walk: folders opened by handle, their entries listed, measured, judged and deleted
// relative to them. Analyze and Clean reach the file system through this part alone.
//
// Meanings on POSIX (the Windows layer gives the same words their Win32 meaning):
//   - an entry whose name begins with "." is hidden;
//   - there is no system attribute;
//   - a link is a symbolic link, and it is never followed, not even to tell what it points to: a
//     link into a network mount whose server does not answer would hang the walk, and following one
//     as root can make the system mount what another user chose;
//   - a folder on another device than its parent (a mount point) is treated like a link: the file
//     search does not enter it, and a folder removal never descends into it.
// Names are UTF-8 byte strings as FileSystem.h describes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Paths.h"

namespace brisko::platform {

// A folder opened for listing and for work relative to it: a file descriptor on POSIX, a HANDLE
// on Windows. Owned by whoever opened it, released with FolderWalk::CloseFolder (or FolderGuard).
using FolderHandle = std::intptr_t;
inline constexpr FolderHandle kNoFolder = -1;

// What tells one folder from every other on the system while it exists: device and inode on
// POSIX; volume serial number and the 128-bit file ID on Windows (`fileHigh` is 0 on NTFS). An
// identity may be handed to a new folder once the old one is gone and no handle holds it open, so
// comparing identities proves sameness only against a folder that is still held open.
struct FileIdentity {
  std::uint64_t volume = 0;
  std::uint64_t file = 0;
  std::uint64_t fileHigh = 0;
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

enum EntryFlag : std::uint8_t {
  // A folder. On Windows also a directory link (a junction, a directory symbolic link), which is a
  // folder itself; a POSIX symbolic link is a link alone, whatever it points to.
  kEntryFolder = 1,
  kEntryLink = 2,  // a symbolic link, junction or other reparse point: never entered
  kEntryHidden = 4,
  kEntrySystem = 8,
};

// The entries of one folder, "." and ".." left out, in the order the system lists them. Names are
// packed into one buffer, each followed by a NUL byte, so that a walk over a million files does
// not allocate per entry. A name's view stays valid until the list is cleared or added to.
class EntryList {
 public:
  void Clear() {
    names_.clear();
    slots_.clear();
  }
  void Add(std::string_view name, std::uint8_t flags);
  std::size_t Count() const { return slots_.size(); }
  std::string_view Name(std::size_t i) const { return {names_.data() + slots_[i].offset, slots_[i].length}; }
  // The same name as a NUL-terminated string, for calls relative to the listed folder.
  const char* CName(std::size_t i) const { return names_.data() + slots_[i].offset; }
  std::uint8_t Flags(std::size_t i) const { return slots_[i].flags; }
  bool Has(std::size_t i, EntryFlag flag) const { return (slots_[i].flags & flag) != 0; }

 private:
  struct Slot {
    std::size_t offset;
    std::uint32_t length;
    std::uint8_t flags;
  };
  std::string names_;
  std::vector<Slot> slots_;
};

// What the file search takes of a file it lists.
struct MeasuredFile {
  std::int64_t bytes = 0;
  // The last change of the file's content, in seconds since 1970-01-01 UTC.
  std::int64_t modified = 0;
  // The entry measured: what Clean deletes must still be this one.
  std::optional<FileIdentity> identity;
};

// What an entry is, seen as itself (a link is not followed).
enum class EntryKind : std::uint8_t {
  kNone,    // nothing has that name
  kFile,    // a regular file
  kFolder,  // a real folder
  kLink,    // a symbolic link, junction or other reparse point
  kOther,   // a socket, a FIFO, a device
};

// What a deletion of one entry came to. Anything but kDeleted leaves the entry as it was.
enum class DeleteResult : std::uint8_t {
  kDeleted,    // this call deleted it
  kGone,       // nothing has that name (any more): someone else deleted or moved it first
  kDenied,     // the system refused: the entry or its folder belongs to another user, or their
               // permissions forbid it
  kReadOnly,   // the entry is marked read-only (Windows), or its file system is
  kInUse,      // another program holds it open without sharing its deletion (Windows), or it is
               // busy (a mount point)
  kNotEmpty,   // a folder that still holds entries
  kWrongKind,  // not what the call deletes: a folder for DeleteEntry, anything else for
               // RemoveEmptyFolder
  kChanged,    // the name now holds another entry than the one that was to be deleted
  kFailed,     // any other failure
};

// The facts about one entry that the cleaning rules of a location judge by.
struct EntryFacts {
  EntryKind kind = EntryKind::kNone;
  // Owned by the user on whose behalf the program runs: on POSIX the real user, or for root the
  // user that SUDO_UID or PKEXEC_UID names; on Windows the process token's user.
  bool ownedByInvokingUser = false;
  // The latest moment, in seconds since 1970-01-01 UTC, at which the entry was used: the newest of
  // its modification and status-change times, and on POSIX its access time.
  std::int64_t lastUsed = 0;
  FileIdentity identity;
};

// Whether a regular file is in use: held open by a process (this one included), or mapped into one.
enum class FileUse : std::uint8_t {
  kUnused,
  kInUse,
  kUnknown,  // the system cannot tell; a cleaner keeps such a file
};

// What became of a file that was to be deleted only if no process used it.
enum class UnusedDeletion : std::uint8_t {
  kDeleted,
  kInUse,       // a process holds it open or has it mapped, or was opening it
  kChanged,     // the name no longer holds the file that was judged: gone, or another entry now
  kUnknownUse,  // whether it is in use cannot be told: it stays
  kFailed,      // the system refused to delete it
};

class FolderWalk {
 public:
  virtual ~FolderWalk() = default;

  // Opens the folder at a full path, following links on the way (the path is the user's or the
  // system's setting). kNoFolder when it does not exist, is not a folder or cannot be opened.
  virtual FolderHandle OpenFolder(const std::string& path) = 0;
  // Opens the folder at an absolute path as OpenFolder does, but only when no one except the system
  // and the user who started the program can change where the path leads: every folder on the way
  // and the folder itself, and every link followed on the way, belong to such an owner (root or
  // that user on POSIX; SYSTEM, TrustedInstaller, Administrators or that user on Windows), and no
  // folder above the folder itself lets anyone else rename, remove or replace its entries. The
  // folder itself may be writable by everyone (a temporary folder is): what lies in it is the
  // walk's to handle, and the walk never follows links. Used for the locations of every run: a path
  // through another user's folder would let that user point the cleaner anywhere, at the system's
  // files in an elevated run and at the running user's own in an ordinary one.
  // kNoFolder when the path does not lead to a folder; when it does but is refused, kNoFolder with
  // `changeable` set to the full path of the first folder or link on the way that another user
  // can change (empty otherwise).
  virtual FolderHandle OpenTrustedFolder(const std::string& path, std::string& changeable) = 0;
  // Opens the entry `name` of `parent` as a folder without following a link: kNoFolder when it is
  // a link, not a folder, on another device than `parent` (POSIX), gone, or not openable.
  virtual FolderHandle OpenSubfolder(FolderHandle parent, const char* name) = 0;
  // Opens the folder that holds `folder` now (its ".."), for a walk that had to close it on the
  // way down. The caller checks that its identity is still the one it recorded.
  virtual FolderHandle OpenParent(FolderHandle folder) = 0;
  // Opens the folder `levels` (at least 1) folders above `folder` as the folders stand now
  // (OpenParent repeated `levels` times), for a walk that climbs back past many folders it closed.
  // kNoFolder when a folder on the way cannot be opened. The caller checks the identity of what it
  // reached. By default one OpenParent after the other.
  virtual FolderHandle OpenAncestor(FolderHandle folder, std::size_t levels);
  virtual void CloseFolder(FolderHandle folder) = 0;

  // Replaces `out` with the folder's entries. A handle is listed once, right after it was opened
  // (listing it again may give nothing). False when the folder cannot be listed; `out` may then
  // hold what was read before the failure.
  virtual bool ListFolder(FolderHandle folder, EntryList& out) = 0;

  // The size in bytes and the modification time of the file `name` in `parent`, when the file could
  // be opened for reading while others read and write it. A link is measured as itself, never
  // through it: no bytes of its own, its own modification time. nullopt when it is gone, cannot be
  // opened for reading, or is a folder.
  virtual std::optional<MeasuredFile> MeasureReadableFile(FolderHandle parent, const char* name) = 0;

  virtual std::optional<FileIdentity> Identity(FolderHandle folder) = 0;
  // Whether the folder `folder`, just opened as an entry of the open folder `parent`, stands where
  // only the system and the user who started the program could have put it (the owners that
  // OpenTrustedFolder trusts). A run that holds rights over other users' files enters no other
  // folder and removes none: a folder that another user moved into a location, or renamed there,
  // would make it delete what that user could not delete. It holds when
  //   POSIX: no one else may write `parent` (create, rename or remove its entries: its owner is
  //     root or that user, and neither its mode nor its access list lets anyone else write it); or
  //     `parent` is sticky and belongs to root or that user (no one else may rename or remove an
  //     entry they do not own) and no one else may write `folder` (a folder moved from one parent
  //     to another must be writable by whoever moves it).
  //   Windows: no one else may remove or rename the entries of `parent` (its owner is trusted, and
  //     no one else holds FILE_DELETE_CHILD, WRITE_DAC or WRITE_OWNER on it); and either no one
  //     else may add a folder to `parent` (FILE_ADD_SUBDIRECTORY), or no one else may move
  //     `folder` (its owner is trusted, and no one else holds DELETE, WRITE_DAC or WRITE_OWNER on
  //     it).
  // False when it cannot be told.
  virtual bool PlacedByTrustedUsers(FolderHandle parent, FolderHandle folder) = 0;
  // True when the folder is the root of a whole name space, where a cleaner must never remove
  // anything: on POSIX the running system's "/" (also where it is mounted again elsewhere) or a
  // folder that is its own parent; on Windows any volume's root, also when reached through a folder
  // the volume is mounted in or a "\\?\Volume{...}" path. True when it cannot be told.
  virtual bool IsRootFolder(FolderHandle folder) = 0;

  // The facts of the entry `name` of `parent`, a link taken as itself; of `parent` itself when
  // `name` is empty. kind kNone when nothing has that name; nullopt when they cannot be had.
  virtual std::optional<EntryFacts> Facts(FolderHandle parent, const char* name) = 0;

  // Reads the regular file `name` of `parent` whole into `bytes` (replacing its content), never
  // through a link, never a FIFO or a device. False when it is not such a file, cannot be read, or
  // is larger than `limit` bytes.
  virtual bool ReadSmallFile(FolderHandle parent, const char* name, std::string& bytes, std::size_t limit) = 0;
  // Whether the regular file `name` of `parent` is in use now, as the system tells it without
  // reading any list of processes: Linux grants a write lease on a file (F_SETLEASE) only while no
  // other open file and no mapping refers to it; Windows opens a file with no sharing at all only
  // while no one else has it open. kUnknown for anything but a regular file (a link is not
  // followed), and where the system will not say (a file system without leases; on Linux a file
  // of another owner, without CAP_LEASE). The answer may be stale the moment it is given: a
  // deletion decides with DeleteFileIfUnused.
  virtual FileUse UseOf(FolderHandle parent, const char* name) = 0;
  // Deletes the regular file `name` of `parent` only if it is still the file `identity` and no
  // process holds it open or has it mapped, decided at the moment of the deletion: on Linux under
  // a write lease taken through an open of the file itself, checked to be held by the file that the
  // name still names, right before the unlink and released right after it (a process that opens
  // the file meanwhile waits for the lease, and the deletion is abandoned when one began to); on
  // Windows through an open with no sharing at all, which refuses while anyone has the file open
  // and keeps everyone out until it is deleted through that very handle.
  virtual UnusedDeletion DeleteFileIfUnused(FolderHandle parent, const char* name, const FileIdentity& identity) = 0;
  // Deletes the entry `name` of `parent` when it is a file or a link of any kind (a link goes as a
  // link, its target stays). Never follows a link. kDeleted when it did, else why not. With `same`,
  // only when the entry is still that one, compared on the very entry that is deleted (kChanged
  // when it is another): on Windows on the handle it is deleted through; on POSIX on the entry
  // that the held folder names, the moment before it is unlinked.
  virtual DeleteResult DeleteEntry(FolderHandle parent, const char* name, const FileIdentity* same = nullptr) = 0;
  // Removes the entry `name` of `parent` when it is an empty folder (not a link). kDeleted when it
  // did, else why not.
  virtual DeleteResult RemoveEmptyFolder(FolderHandle parent, const char* name) = 0;
};

// The installed walk: the native one unless a test installed another (ScopedFileSystem).
FolderWalk& Walk();
// Installs `walk` (not owned; nullptr puts the native one back) and returns the one it replaces.
FolderWalk* Install(FolderWalk* walk);

// Closes a folder handle when it goes out of scope, through the walk that opened it.
class FolderGuard {
 public:
  explicit FolderGuard(FolderHandle handle = kNoFolder, FolderWalk& walk = Walk()) : walk_(&walk), handle_(handle) {}
  FolderGuard(const FolderGuard&) = delete;
  FolderGuard& operator=(const FolderGuard&) = delete;
  FolderGuard(FolderGuard&& other) noexcept : walk_(other.walk_), handle_(other.Release()) {}
  FolderGuard& operator=(FolderGuard&& other) noexcept {
    Reset(other.Release());
    walk_ = other.walk_;
    return *this;
  }
  ~FolderGuard() { Reset(); }

  FolderHandle Get() const { return handle_; }
  bool IsOpen() const { return handle_ != kNoFolder; }
  FolderHandle Release() {
    FolderHandle h = handle_;
    handle_ = kNoFolder;
    return h;
  }
  void Reset(FolderHandle handle = kNoFolder) {
    if (handle_ != kNoFolder) walk_->CloseFolder(handle_);
    handle_ = handle;
  }

 private:
  FolderWalk* walk_;
  FolderHandle handle_;
};

}  // namespace brisko::platform
