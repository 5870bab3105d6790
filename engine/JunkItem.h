// One cleanable location (TJunkItem): what its Analyze found there, and its Clean.
//
// Everything here runs on one thread. Handlers are called synchronously and may let the caller's
// window run its pending events, so a handler can call back into the engine in the middle of a
// run; the engine refuses, with EJunkBusy, anything that would free or refill an item being worked
// on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "ChunkedStore.h"
#include "CleanRules.h"
#include "Icon.h"
#include "NotDeleted.h"
#include "PathList.h"
#include "platform/FolderWalk.h"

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

// What the last Analyze of a location found there, and the folder it searched, which Clean works
// from. Written by a run (JunkItemRun) only; read through the item.
struct TJunkFindings {
  // What the search took of each file of `files`, in the same order.
  struct TFileFacts {
    std::int64_t bytes;  // -1: could not be opened for reading
    std::int64_t modified;
  };
  static constexpr std::size_t kNotDescribed = static_cast<std::size_t>(-1);

  TJunkFindings() = default;
  TJunkFindings(const TJunkFindings&) = delete;
  TJunkFindings& operator=(const TJunkFindings&) = delete;

  std::int64_t sizeKB = 0;
  // The folders that the lists' entries lie in, the searched folder first.
  TFolderTable folderTable;
  TPathList files{folderTable};
  TPathList folders{folderTable};
  ChunkedVector<TFileFacts> fileFacts;
  bool analysed = false;
  // Files from this index on are descriptions of items (TCleanRules::DescribedItems), deleted last.
  std::size_t describedFrom = 0;
  // With described items: the rule that the search followed, and what each description said of its
  // item, as (item name, text) sorted by item name.
  std::optional<TCleanRules::TDescribedItems> described;
  std::vector<std::pair<std::string, std::string>> descriptions;
  // The folder that the search worked in: its path then, its identity, and the folder itself, held
  // open so that no other folder can take its identity before Clean compares it.
  std::string analysedPath;
  std::optional<platform::FileIdentity> analysedIdentity;
  platform::FolderGuard analysedRoot;

  // Forgets everything, as a new Analyze begins.
  void Clear();
  // The bytes that the lists, the folder table and the files' facts hold.
  std::size_t HeldBytes() const {
    return folderTable.HeldBytes() + files.HeldBytes() + folders.HeldBytes() + fileFacts.HeldBytes();
  }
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
//   - A location of the settings file never cleans a folder that holds the system, a home folder, a
//     user's standard folder, the program or its settings file (ProtectedFolders.h).
//   - The folder is opened only when no other user can change where its path leads
//     (FolderWalk::OpenTrustedFolder), at Analyze and again at Clean, in an elevated run and in an
//     ordinary one alike.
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
  // The settings file that the location comes from, written directly by the creator; empty for a
  // built-in location. Such a location is cleaned whole, so its runs leave alone, and say why, a
  // folder that holds the system, a home folder, a user's standard folder, the program or the
  // settings file (ProtectedFolders.h).
  std::string SettingsFile;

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
  // exists (a folder does not count); otherwise the picture stays as it is. The file is asked of
  // the installed PathFiles and IconFiles.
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
  std::int64_t SizeKB() const { return found_.sizeKB; }
  // The files found by the last Analyze, in search order: Files()[i] is the full path of the i-th,
  // put together when asked for; Folder(i) and Name(i) say where it lies in the folder table.
  const TPathList& Files() const { return found_.files; }
  // The folders that Clean removes, as found by the last Analyze, likewise.
  const TPathList& Folders() const { return found_.folders; }
  // The bytes that what the last Analyze found holds in memory: its lists, their folders' table
  // and the files' sizes and times.
  std::size_t FindingsBytes() const { return found_.HeldBytes(); }
  // What the last Analyze took of file i of Files (i < Files().Count()): its size in bytes, -1
  // when it could not be opened for reading, and the last change of its content in seconds since
  // 1970-01-01 UTC, 0 when not known.
  std::int64_t FileBytes(std::size_t i) const { return found_.fileFacts[i].bytes; }
  std::int64_t FileModified(std::size_t i) const { return found_.fileFacts[i].modified; }
  // True once an Analyze has run to its end: the lists describe it. False for a new item, and
  // from the start of each Analyze until it ends.
  bool Analysed() const { return found_.analysed; }
  // What the last Analyze read of the item that a path of Files lies in or describes, for a location
  // whose items are described (TCleanRules::DescribedItems): where the item was before it was
  // thrown away ("/home/ann/report.odt"), and whether the path is the description itself. Empty
  // text for other paths and locations, and where the description said nothing readable.
  struct TItemDescription {
    std::string_view text;
    bool isDescription = false;
  };
  TItemDescription DescriptionOf(std::string_view path) const;
  // What the last Clean came to and could not delete, with why: the files of Files and the
  // folders of Folders that stayed, and the descriptions of described items that stayed although
  // their items went. Something that was gone already is not among them. Empty until a Clean has
  // run, when a Clean left the whole folder alone (SkipReason), and from the start of each Analyze
  // and Clean.
  const TNotDeleted& NotDeleted() const { return notDeleted_; }
  // Hands NotDeleted over and leaves it empty: for a window that still shows it after the Analyze
  // that measures the location again.
  TNotDeleted TakeNotDeleted();
  // Why the last Analyze or Clean left the location's folder alone, or a part of it, as a sentence
  // for the user ("/tmp/x can be changed by another user", "Firefox is running", "needs root"), in
  // English; empty when it did not. An empty Path, or a folder that does not exist, is no reason:
  // there is simply nothing to clean.
  std::string SkipReason() const { return skipReason_.English(); }
  // The same sentence, to be shown in either language.
  const TText& SkipReasonText() const { return skipReason_; }

  // Analyze and Clean work through the installed FolderWalk and SystemFacts (JunkItemRun).
  //
  // Replaces Files, Folders and SizeKB. Reports each file before counting it; a file that cannot
  // be opened for reading, or whose report throws, adds nothing and stays listed. What the Rules
  // keep is not listed.
  // Throws EJunkBusy when this item is already running.
  void Analyze();
  // Deletes the files in Files and removes the folders in Folders with everything in them, as
  // the last Analyze left them. Files that cannot be deleted are skipped; a folder's removal stops
  // at its first entry that cannot be removed. What stays is written down in NotDeleted. An exception from the handler ends Clean and passes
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
  friend class JunkItemRun;

  TJunkFoundEvent onJunkFound_;
  TProcessMessagesEvent processMessages_;
  TRect iconRect_{0, 0, 32, 32};
  std::string iconSource_;
  TIconBitmap icon_;
  std::string path_;
  TJunkFindings found_;
  TNotDeleted notDeleted_;
  TText skipReason_;
  // Set by a running Analyze or Clean for its length.
  bool busy_ = false;
  bool stopRequested_ = false;
};

// The immediate subfolders of `folder` (hidden and system ones, and links to folders, included),
// as full paths in listing order. A folder that does not exist or cannot be listed gives an empty
// list. The caller owns the result.
std::vector<std::string> GetSubFolders(const std::string& folder);

}  // namespace brisko
