// The junk engine: one cleanable location (TJunkItem), the scanner that holds them all
// (TBriskoObject) and the settings file's path (IniFileName).
//
// Everything here runs on one thread. Handlers are called synchronously and may let the caller's
// window run its pending events, so a handler can call back into the engine in the middle of a
// run; the engine refuses, with EJunkBusy, anything that would free or refill an item being worked
// on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "ChunkedStore.h"
#include "CleanRules.h"
#include "Icon.h"
#include "platform/FileSystem.h"

namespace brisko {

// Called with the full path of each file being measured or deleted. An empty function is unset.
using TJunkFoundEvent = std::function<void(const std::string& path)>;
// Called now and then during a long run so that the caller can let its window's events run.
using TProcessMessagesEvent = std::function<void()>;

// Thrown when a call would change a list, or start a run, while a run is walking it.
class EJunkBusy : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

// An ordered list of paths packed into large blocks: a million full paths cost their bytes and
// twelve more each, and the list never copies itself while it grows.
class TPathList {
 public:
  std::size_t Count() const { return spans_.size(); }
  bool Empty() const { return spans_.empty(); }
  std::string_view operator[](std::size_t i) const { return text_.View(spans_[i]); }
  void Add(std::string_view path) { spans_.push_back(text_.Append(path)); }
  // Adds prefix + name as one path, without building it first.
  void Add(std::string_view prefix, std::string_view name) { spans_.push_back(text_.Append(prefix, name)); }
  void Clear() {
    text_.clear();
    spans_.clear();
  }
  std::vector<std::string> ToVector() const;

 private:
  ChunkedText text_;
  ChunkedVector<ChunkedText::Span> spans_;
};

// One cleanable location: a display name, a folder, an optional filter on the names of the
// folder's immediate subfolders, and an icon.
//
// Analyze lists the files that cleaning would delete and the folders it would remove and totals
// the files' sizes in kilobytes; Clean deletes those files and removes those folders. Each file is
// reported through OnJunkFound.
//
// Clean never deletes anything outside the location:
//   - A Path that is not absolute stands for no folder: it would be resolved against the folder the
//     program was started from.
//   - In an elevated run (FileSystem::IsElevated) the folder is opened only when no other user can
//     change where its path leads (FileSystem::OpenTrustedFolder), at Analyze and again at Clean.
//   - Analyze keeps the folder it searched open until the next Analyze or the item's end, so that
//     its identity cannot pass to another folder; Clean works only when the path still leads to
//     that very folder, and works from it, resolving every stored path again one folder at a time
//     without following links or entering mount points.
//   - Nothing is removed in the root folder of a file system.
class TJunkItem {
 public:
  // Strings empty, SizeKB 0, lists empty, no handler, IconRect (0, 0, 32, 32), Icon showing the
  // program's own icon.
  TJunkItem();
  ~TJunkItem();
  TJunkItem(const TJunkItem&) = delete;
  TJunkItem& operator=(const TJunkItem&) = delete;

  // Display name, written directly by the creator.
  std::string Name;
  // Empty: the location is the whole folder. Otherwise: the immediate subfolders of Path whose
  // names begin with this text, letters compared ignoring case.
  std::string Filter;

  const std::string& Path() const { return path_; }
  void SetPath(const std::string& path);

  // What may be cleaned here beyond the folder's mere content (CleanRules.h), written directly by
  // the creator. None for a location from the settings file. Rules changed during a run take
  // effect at the next one.
  TCleanRules Rules;
  // Names of icons in the desktop's icon theme that show what the location cleans, best first
  // ("user-trash"); a window draws the first it finds, and the location's Icon when it finds none.
  std::vector<std::string> IconNames;

  // Storing a file name draws that file's first icon over the current picture when the file
  // exists (a folder does not count); otherwise the picture stays as it is.
  const std::string& IconSource() const { return iconSource_; }
  void SetIconSource(const std::string& source);

  // A handler or hook set while Analyze or Clean runs (from inside the running one, say) takes
  // effect at the next run: the running one keeps calling what it started with.
  const TJunkFoundEvent& OnJunkFound() const { return onJunkFound_; }
  void SetOnJunkFound(TJunkFoundEvent handler) { onJunkFound_ = std::move(handler); }

  const TProcessMessagesEvent& ProcessMessages() const { return processMessages_; }
  void SetProcessMessages(TProcessMessagesEvent hook) { processMessages_ = std::move(hook); }

  const TRect& IconRect() const { return iconRect_; }
  const TIconBitmap& Icon() const { return icon_; }

  // Kilobytes of the files found by the last Analyze, each file's size divided by 1024 and
  // truncated before it is added.
  std::int64_t SizeKB() const { return sizeKB_; }
  // Full paths of the files found by the last Analyze, in search order.
  const TPathList& Files() const { return files_; }
  // Full paths of the folders that Clean removes, as found by the last Analyze.
  const TPathList& Folders() const { return folders_; }
  // What the last Analyze took of file i of Files (i < Files().Count()): its size in bytes, -1
  // when it could not be opened for reading, and the last change of its content in seconds since
  // 1970-01-01 UTC, 0 when not known.
  std::int64_t FileBytes(std::size_t i) const { return fileFacts_[i].bytes; }
  std::int64_t FileModified(std::size_t i) const { return fileFacts_[i].modified; }
  // True once an Analyze has run to its end: the lists describe it. False for a new item, and
  // from the start of each Analyze until it ends.
  bool Analysed() const { return analysed_; }
  // Why the last Analyze or Clean left the location's folder alone, as a sentence for the user
  // ("/tmp/x can be changed by another user", "Firefox is running"); empty when it did not. An
  // empty Path, or a folder that does not exist, is no reason: there is simply nothing to clean.
  const std::string& SkipReason() const { return skipReason_; }

  // Replaces Files, Folders and SizeKB. Reports each file before counting it; a file that cannot
  // be opened for reading, or whose report throws, adds nothing and stays listed. What the Rules
  // keep is not listed.
  // Throws EJunkBusy when this item is already running.
  void Analyze();
  // Deletes the files in Files and removes the folders in Folders with everything in them, as
  // the last Analyze left them. Files that cannot be deleted are skipped; a folder's removal stops
  // at its first entry that cannot be removed. An exception from the handler ends Clean and passes
  // on. Files, Folders and SizeKB stay as they were. Throws EJunkBusy when already running.
  // The Rules are applied again to every entry just before it would go: what no longer passes
  // them stays (and so do the folders that hold it), and the removal goes on with the next entry.
  void Clean();

  // True while Analyze or Clean runs.
  bool Busy() const { return busy_; }
  // Asks the running Analyze or Clean to return as soon as it can (the program is closing). The
  // lists then describe only what was found before the stop.
  void RequestStop() { stopRequested_ = true; }

 private:
  class RunGuard;
  friend class RunGuard;

  platform::FolderHandle OpenLocation(const std::string& path);
  void CollectFilteredFolders(platform::FolderHandle root);
  void CollectDescribedItems(platform::FolderHandle root);
  void CollectFiles(platform::FolderHandle folder, std::string prefix, bool collectFolders);
  bool MayEnter(platform::FolderHandle folder);
  bool LeafMayGo(platform::FolderHandle folder, const char* name);
  void AddMeasure(platform::FolderHandle folder, const char* name);
  void MeasureFiles();
  void DeleteFiles(platform::FolderHandle root, std::size_t count);
  std::vector<bool> FoldersChangedRecently(platform::FolderHandle root);
  void RemoveFolders(platform::FolderHandle root, const std::vector<bool>& changedRecently);
  void DeleteDescriptions(platform::FolderHandle root);
  bool RemoveTree(platform::FolderHandle parent, const char* name);
  bool RemoveLeaf(platform::FolderHandle parent, const char* name);
  void Tick();

  TJunkFoundEvent onJunkFound_;
  TProcessMessagesEvent processMessages_;
  TRect iconRect_{0, 0, 32, 32};
  std::string iconSource_;
  TIconBitmap icon_;
  std::string path_;
  std::int64_t sizeKB_ = 0;
  TPathList files_;
  TPathList folders_;
  // What the search took of each file in files_, in the same order.
  struct TFileFacts {
    std::int64_t bytes;  // -1: could not be opened for reading
    std::int64_t modified;
  };
  ChunkedVector<TFileFacts> fileFacts_;
  bool analysed_ = false;
  // Files from this index on are descriptions of items (TCleanRules::DescribedItems), deleted last.
  static constexpr std::size_t kNotDescribed = static_cast<std::size_t>(-1);
  std::size_t describedFrom_ = 0;
  // The folder that the last Analyze searched: its path then, its identity, and the folder itself,
  // held open so that no other folder can take its identity before Clean compares it.
  std::string analysedPath_;
  std::optional<platform::FileIdentity> analysedIdentity_;
  platform::FolderGuard analysedRoot_;
  std::string skipReason_;
  // The running operation's own copies of the handler and the hook.
  RunGuard* run_ = nullptr;
  bool busy_ = false;
  bool stopRequested_ = false;
  unsigned ticks_ = 0;
};

// The immediate subfolders of `folder` (hidden and system ones, and links to folders, included),
// as full paths in listing order. A folder that does not exist or cannot be listed gives an empty
// list. The caller owns the result.
std::vector<std::string> GetSubFolders(const std::string& folder);

// The scanner's owning list of locations. Items are only appended, and the list is only cleared
// as a whole; both are refused while a run is walking it.
class TJunkItemList {
 public:
  int Count() const { return static_cast<int>(items_.size()); }
  // Appends the item, which the list owns from then on, and returns its index.
  int Add(std::unique_ptr<TJunkItem> item);
  // Throws std::out_of_range outside 0 .. Count - 1.
  TJunkItem& operator[](int index) const;
  void Clear();

 private:
  friend class TBriskoObject;
  explicit TJunkItemList(const class TBriskoObject& owner) : owner_(owner) {}
  const TBriskoObject& owner_;
  std::vector<std::unique_ptr<TJunkItem>> items_;
};

// The junk scanner: holds every location and analyses them all in one run.
class TBriskoObject {
 public:
  TBriskoObject();
  ~TBriskoObject();
  TBriskoObject(const TBriskoObject&) = delete;
  TBriskoObject& operator=(const TBriskoObject&) = delete;

  TJunkItemList& Items() { return items_; }
  const TJunkItemList& Items() const { return items_; }

  // Every item receives this handler at the next Analyze.
  const TJunkFoundEvent& OnJunkFound() const { return onJunkFound_; }
  void SetOnJunkFound(TJunkFoundEvent handler) { onJunkFound_ = std::move(handler); }

  // Lets the window's pending events run; called after each item of Analyze and handed to every
  // item for its long walks. Empty by default. Changed during a run, it takes effect at the next.
  TProcessMessagesEvent ProcessMessages;

  // Clears Items and appends one location per section of the settings file at `fileName`: its
  // "Path" with "C:" and "USERNAME" replaced, its "Application" as icon source. Errors of the
  // settings file pass on; items appended before the error stay. EJunkBusy during a run.
  void LoadCustomPaths(const std::string& fileName);
  // Analyses every item in list order, handing each the scanner's handler and hook first.
  // EJunkBusy during a run.
  void Analyze();

  // True while the scanner's Analyze or any item's Analyze or Clean runs.
  bool Busy() const;
  // Asks every running operation to return as soon as it can.
  void RequestStop();

 private:
  TJunkFoundEvent onJunkFound_;
  TJunkItemList items_;
  bool analysing_ = false;
  bool stopRequested_ = false;
};

// The settings file's full path, fixed by InitializeIniFileName before any window exists.
const std::string& IniFileName();
// Fixes IniFileName for the running program: beside the executable, or in the user's
// configuration folder when the executable's folder cannot take it (SettingsLocation.h).
void InitializeIniFileName();
// Fixes IniFileName beside an executable at `executablePath` (IniFileNameFor), whatever that
// folder allows, so that a test can keep its settings file in a folder of its own.
void InitializeIniFileName(const std::string& executablePath);
// Clears IniFileName, as the engine does when the program ends.
void FinalizeIniFileName();
// The settings file that belongs to an executable: its whole path with the last extension
// replaced by ".ini" ("my.tool" gives "my.ini"; a name without extension gets ".ini" appended).
std::string IniFileNameFor(const std::string& executablePath);

}  // namespace brisko
