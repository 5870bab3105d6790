#include "BriskoUtils.h"

#include <algorithm>
#include <utility>

#include "AsciiText.h"
#include "FolderChain.h"
#include "IniStore.h"
#include "SettingsLocation.h"

namespace brisko {

using platform::EntryList;
using platform::FolderGuard;
using platform::FolderHandle;
using platform::Fs;

namespace {

// How many entries a walk handles between two calls of the caller's ProcessMessages hook.
constexpr unsigned kEntriesPerTick = 32;

using TSubfolders = TCleanRules::TSubfolders;

// Whether `name` is an item's description: the item's name followed by the suffix.
bool IsDescription(std::string_view name, const TCleanRules::TDescribedItems& described) {
  const std::string& suffix = described.Suffix;
  return name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Thrown inside a run when RequestStop was called; caught where the run began.
struct RunStopped {};

bool EndsWithDelimiter(std::string_view path) {
  return !path.empty() && platform::IsPathDelimiter(path.back());
}

// The folder's path followed by exactly one delimiter: what goes before a child's name.
std::string ChildPrefix(std::string_view folder) {
  std::string prefix(folder);
  if (!EndsWithDelimiter(prefix)) prefix += platform::kPathDelimiter;
  return prefix;
}

std::string ReplaceAll(std::string_view text, std::string_view what, std::string_view with) {
  if (what.empty()) return std::string(text);
  std::string result;
  std::size_t at = 0;
  for (std::size_t found; (found = text.find(what, at)) != std::string_view::npos; at = found + what.size()) {
    result.append(text, at, found - at);
    result.append(with);
  }
  result.append(text.substr(at));
  return result;
}

// The first `count` characters of a UTF-8 text (bytes that do not begin a character count with
// the character before them).
std::string FirstCharacters(const std::string& text, std::size_t count) {
  std::size_t end = 0, seen = 0;
  while (end < text.size()) {
    bool begins = (static_cast<unsigned char>(text[end]) & 0xC0) != 0x80;
    if (begins && seen++ == count) break;
    ++end;
  }
  return text.substr(0, end);
}

// The program's own icon, drawn once into a bitmap that every new item copies.
const TIconBitmap& ProgramIconBitmap() {
  static const TIconBitmap bitmap = [] {
    TIconBitmap b;
    b.Draw(ProgramIcon(), {0, 0, TIconBitmap::kSize, TIconBitmap::kSize});
    return b;
  }();
  return bitmap;
}

std::string iniFileName;

}  // namespace

std::vector<std::string> TPathList::ToVector() const {
  std::vector<std::string> result;
  result.reserve(Count());
  for (std::size_t i = 0; i < Count(); ++i) result.emplace_back((*this)[i]);
  return result;
}

// Marks an item busy for the length of one run and refuses a second one. The run calls its own
// copies of the handler and the hook: replacing the item's from inside a call would otherwise
// destroy the function that is running.
class TJunkItem::RunGuard {
 public:
  explicit RunGuard(TJunkItem& item) : rules(item.Rules), item_(item) {
    if (item.busy_) throw EJunkBusy("This location is being analysed or cleaned; try again when that has finished.");
    report = item.onJunkFound_;
    pump = item.processMessages_;
    item.busy_ = true;
    item.stopRequested_ = false;
    item.ticks_ = 0;
    item.run_ = this;
  }
  ~RunGuard() {
    item_.busy_ = false;
    item_.run_ = nullptr;
  }
  RunGuard(const RunGuard&) = delete;
  RunGuard& operator=(const RunGuard&) = delete;

  TJunkFoundEvent report;
  TProcessMessagesEvent pump;
  // The rules as they stood when the run began, and their judge once the location's folder is
  // open (none for a location without rules, which cleans exactly as a plain folder).
  const TCleanRules rules;
  void StartJudging() {
    if (rules.Any()) judge_.emplace(rules);
  }
  const TRuleJudge* Judge() const { return judge_ ? &*judge_ : nullptr; }

 private:
  std::optional<TRuleJudge> judge_;
  TJunkItem& item_;
};

TJunkItem::TJunkItem() : icon_(ProgramIconBitmap()) {}

TJunkItem::~TJunkItem() = default;

void TJunkItem::SetPath(const std::string& path) {
  if (path != path_) path_ = path;
}

void TJunkItem::SetIconSource(const std::string& source) {
  iconSource_ = source;
  if (!Fs().IsExistingFile(source)) return;
  platform::Image image;
  if (Fs().ExtractFirstIcon(source, image)) icon_.Draw(image, iconRect_);
}

void TJunkItem::Tick() {
  if (stopRequested_) throw RunStopped{};
  if (++ticks_ % kEntriesPerTick == 0 && run_->pump) {
    run_->pump();
    if (stopRequested_) throw RunStopped{};
  }
}

// Opens the folder of a location's path for Analyze or Clean, or says why it may not be used.
platform::FolderHandle TJunkItem::OpenLocation(const std::string& path) {
  if (path.empty()) return platform::kNoFolder;
  if (!platform::IsAbsolutePath(path)) {
    skipReason_ = "\"" + path + "\" is not an absolute path";
    return platform::kNoFolder;
  }
  if (!Fs().IsElevated()) return Fs().OpenFolder(path);
  std::string changeable;
  FolderHandle folder = Fs().OpenTrustedFolder(path, changeable);
  if (folder == platform::kNoFolder && !changeable.empty()) skipReason_ = changeable + " can be changed by another user";
  return folder;
}

void TJunkItem::Analyze() {
  RunGuard guard(*this);
  sizeKB_ = 0;
  analysed_ = false;
  files_.Clear();
  folders_.Clear();
  fileFacts_.clear();
  describedFrom_ = kNotDescribed;
  analysedPath_.clear();
  analysedIdentity_.reset();
  analysedRoot_.Reset();
  skipReason_.clear();
  try {
    if (!MustLeaveAlone(guard.rules, skipReason_)) {
      FolderGuard root(OpenLocation(path_));
      std::optional<platform::FileIdentity> identity;
      if (root.IsOpen()) identity = Fs().Identity(root.Get());
      if (identity) {
        // Held from here on: the lists below name what is in this folder and nowhere else.
        analysedPath_ = path_;
        analysedIdentity_ = identity;
        analysedRoot_ = std::move(root);
        guard.StartJudging();
        const bool removeSubfolders = guard.rules.Subfolders == TSubfolders::kRemove;
        if (guard.rules.DescribedItems) {
          CollectDescribedItems(analysedRoot_.Get());
        } else if (Filter.empty()) {
          CollectFiles(analysedRoot_.Get(), ChildPrefix(path_), removeSubfolders);
        } else {
          CollectFilteredFolders(analysedRoot_.Get());
        }
      }
    }
    if (describedFrom_ == kNotDescribed) describedFrom_ = files_.Count();
    MeasureFiles();
  } catch (const RunStopped&) {
    // The program is closing: the lists hold what was found so far.
    if (describedFrom_ == kNotDescribed) describedFrom_ = files_.Count();
  }
  analysed_ = true;
}

void TJunkItem::CollectFilteredFolders(FolderHandle root) {
  const TCleanRules& rules = run_->rules;
  const TRuleJudge* judge = run_->Judge();
  EntryList entries;
  if (!Fs().ListFolder(root, entries)) return;
  std::string prefix = ChildPrefix(path_);
  for (std::size_t i = 0; i < entries.Count(); ++i) {
    if (!entries.Has(i, platform::kEntryFolder)) continue;
    std::string fullPath = prefix + std::string(entries.Name(i));
    if (!StartsWithIgnoringAsciiCase(ReplaceAll(fullPath, path_, ""), Filter)) continue;
    if (judge && !judge->FolderNameAllowed(entries.Name(i))) continue;
    if (!rules.KeepMatchedFolders) folders_.Add(fullPath);
    // A matching subfolder that is a link is kept for removal as a link, but not searched.
    FolderChain chain(root);
    if (!chain.Push(entries.CName(i)) || !MayEnter(chain.Top())) continue;
    CollectFiles(chain.Top(), ChildPrefix(fullPath),
                 rules.KeepMatchedFolders && rules.Subfolders == TSubfolders::kRemove);
  }
}

// The items of a location that keeps them in one subfolder, each described by a file in another:
// the items as an unfiltered location's files and folders, then the descriptions, which Clean
// deletes last.
void TJunkItem::CollectDescribedItems(FolderHandle root) {
  const TCleanRules::TDescribedItems& described = *run_->rules.DescribedItems;
  const std::string prefix = ChildPrefix(path_);
  {
    FolderChain chain(root);
    if (chain.Push(described.ItemsFolder.c_str()) && MayEnter(chain.Top()))
      CollectFiles(chain.Top(), prefix + described.ItemsFolder + platform::kPathDelimiter,
                   run_->rules.Subfolders == TSubfolders::kRemove);
  }
  describedFrom_ = files_.Count();
  FolderChain chain(root);
  if (!chain.Push(described.DescriptionsFolder.c_str()) || !MayEnter(chain.Top())) return;
  EntryList entries;
  if (!Fs().ListFolder(chain.Top(), entries)) return;
  const std::string descriptionPrefix = prefix + described.DescriptionsFolder + platform::kPathDelimiter;
  for (std::size_t i = 0; i < entries.Count(); ++i) {
    Tick();
    std::string_view name = entries.Name(i);
    if (entries.Has(i, platform::kEntryFolder) || !IsDescription(name, described)) continue;
    files_.Add(descriptionPrefix, name);
    AddMeasure(chain.Top(), entries.CName(i));
  }
}

bool TJunkItem::MayEnter(FolderHandle folder) {
  const TRuleJudge* judge = run_->Judge();
  if (!judge || !judge->JudgesFolders()) return true;
  std::optional<platform::EntryFacts> facts = Fs().Facts(folder, "");
  return facts && judge->FolderMayBeEntered(*facts);
}

bool TJunkItem::LeafMayGo(FolderHandle folder, const char* name) {
  const TRuleJudge* judge = run_->Judge();
  if (!judge) return true;
  if (!judge->NameMayGo(name)) return false;
  if (!judge->NeedsFacts()) return true;
  std::optional<platform::EntryFacts> facts = Fs().Facts(folder, name);
  return facts && judge->FactsMayGo(*facts);
}

// The file search: a folder's own files in listing order, then each subfolder's whole subtree,
// depth first. Hidden and system subfolders, links and mount points are not entered. Each file's
// size and modification time are taken here, relative to its open folder, and the size is counted
// later in MeasureFiles. With `collectFolders`, every immediate subfolder of `folder` (hidden ones
// and links to folders too) goes to Folders from the same listing. The location's rules leave out
// what may not go.
void TJunkItem::CollectFiles(FolderHandle folder, std::string prefix, bool collectFolders) {
  struct Frame {
    EntryList subfolders;
    std::size_t next = 0;
    std::size_t prefixLength = 0;
  };
  const TRuleJudge* judge = run_->Judge();
  const bool searchSubfolders = run_->rules.Subfolders != TSubfolders::kIgnore;
  FolderChain chain(folder);
  std::vector<Frame> frames;
  EntryList entries;

  auto enter = [&] {
    frames.emplace_back();
    Frame& frame = frames.back();
    frame.prefixLength = prefix.size();
    if (!Fs().ListFolder(chain.Top(), entries)) return;
    for (std::size_t i = 0; i < entries.Count(); ++i) {
      Tick();
      std::uint8_t flags = entries.Flags(i);
      if (flags & platform::kEntryFolder) {
        if (judge && !judge->FolderNameAllowed(entries.Name(i))) continue;
        bool collect = collectFolders && frames.size() == 1;
        if (collect && judge && judge->JudgesFolders()) {
          // Another user's folder is never removed, nor one that was changed too recently.
          std::optional<platform::EntryFacts> facts = Fs().Facts(chain.Top(), entries.CName(i));
          if (!facts || (run_->rules.OwnerOnly && !facts->ownedByInvokingUser)) continue;
          collect = judge->FolderIsOldEnough(*facts);
        }
        if (collect) folders_.Add(prefix, entries.Name(i));
        if (searchSubfolders && !(flags & (platform::kEntryLink | platform::kEntryHidden | platform::kEntrySystem)))
          frame.subfolders.Add(entries.Name(i), flags);
        continue;
      }
      if (judge && !LeafMayGo(chain.Top(), entries.CName(i))) continue;
      files_.Add(prefix, entries.Name(i));
      AddMeasure(chain.Top(), entries.CName(i));
    }
  };

  enter();
  while (!frames.empty()) {
    Frame& frame = frames.back();
    if (frame.next == frame.subfolders.Count() || chain.Broken()) {
      std::size_t parentPrefix = frames.size() > 1 ? frames[frames.size() - 2].prefixLength : 0;
      frames.pop_back();
      if (!frames.empty()) {
        chain.Pop();
        prefix.resize(parentPrefix);
      }
      continue;
    }
    std::size_t i = frame.next++;
    if (!chain.Push(frame.subfolders.CName(i))) continue;  // gone, or swapped for a link
    if (!MayEnter(chain.Top())) {
      chain.Pop();
      continue;
    }
    prefix.resize(frame.prefixLength);
    prefix.append(frame.subfolders.Name(i));
    prefix += platform::kPathDelimiter;
    enter();
  }
}

// Takes the size and modification time of the file just added to Files.
void TJunkItem::AddMeasure(FolderHandle folder, const char* name) {
  std::optional<platform::MeasuredFile> measured = Fs().MeasureReadableFile(folder, name);
  fileFacts_.push_back(measured ? TFileFacts{measured->bytes, measured->modified} : TFileFacts{-1, 0});
}

void TJunkItem::MeasureFiles() {
  const TJunkFoundEvent& report = run_->report;
  std::string path;
  for (std::size_t i = 0; i < files_.Count(); ++i) {
    Tick();
    if (report) {
      path.assign(files_[i]);
      try {
        report(path);
      } catch (...) {
        continue;  // a failing report costs the file its size, nothing more
      }
    }
    if (fileFacts_[i].bytes > 0) sizeKB_ += fileFacts_[i].bytes / 1024;
  }
}

void TJunkItem::Clean() {
  RunGuard guard(*this);
  try {
    FolderHandle root = platform::kNoFolder;
    if (analysedRoot_.IsOpen()) {
      skipReason_.clear();
      if (!MustLeaveAlone(guard.rules, skipReason_)) {
        // The path must still lead to the folder that Analyze searched, by the same rules. It may
        // have been replaced since (a link swapped in, the folder renamed away): then the lists
        // describe another place, and nothing is touched. The comparison is sound because the
        // searched folder has been held open: its identity cannot have passed to a new folder.
        FolderGuard now(OpenLocation(analysedPath_));
        bool same = now.IsOpen() && Fs().Identity(now.Get()) == analysedIdentity_;
        if (!same && skipReason_.empty() && now.IsOpen())
          skipReason_ = analysedPath_ + " is no longer the folder that was analysed";
        if (same && Fs().IsRootFolder(analysedRoot_.Get()))
          skipReason_ = analysedPath_ + " is the root folder of the system";
        else if (same)
          root = analysedRoot_.Get();
      }
    }
    // Judged again now: a file that became newer, changed hands or was opened since Analyze stays.
    if (root != platform::kNoFolder) guard.StartJudging();
    std::vector<bool> changedRecently;
    if (root != platform::kNoFolder) changedRecently = FoldersChangedRecently(root);
    DeleteFiles(root, std::min(describedFrom_, files_.Count()));
    if (root != platform::kNoFolder) RemoveFolders(root, changedRecently);
    DeleteDescriptions(root);
  } catch (const RunStopped&) {
  }
}

namespace {

// Moves a FolderChain from one stored folder path to the next, reusing the folders that the two
// share, so that deleting a folder's files costs one open for the folder, not one per file.
class ChainCursor {
 public:
  // `accept` (when set) is asked about every folder the cursor enters; a folder it refuses is not
  // entered.
  explicit ChainCursor(FolderChain& chain, std::function<bool(FolderHandle)> accept = {})
      : chain_(chain), accept_(std::move(accept)) {}

  // Makes the chain's top the folder `folders` ("a/b/c" below the chain's root, "" for the root).
  // False when a folder on the way cannot be opened as a real subfolder of the one before it.
  bool MoveTo(std::string_view folders) {
    constexpr char kD = platform::kPathDelimiter;
    std::size_t common = static_cast<std::size_t>(
        std::mismatch(at_.begin(), at_.begin() + static_cast<std::ptrdiff_t>(std::min(at_.size(), folders.size())),
                      folders.begin())
            .first -
        at_.begin());
    bool boundary = (common == at_.size() || at_[common] == kD) && (common == folders.size() || folders[common] == kD);
    if (!boundary) {
      std::size_t delimiter = common == 0 ? std::string::npos : at_.rfind(kD, common - 1);
      common = delimiter == std::string::npos ? 0 : delimiter;
    }
    if (at_.size() > common) {
      std::size_t levels = static_cast<std::size_t>(std::count(at_.begin() + static_cast<std::ptrdiff_t>(common), at_.end(), kD));
      if (common == 0) ++levels;
      while (levels-- > 0) chain_.Pop();
      at_.resize(common);
    }
    if (chain_.Broken()) return false;
    for (std::size_t from = common; from < folders.size();) {
      if (folders[from] == kD) ++from;
      std::size_t end = std::min(folders.find(kD, from), folders.size());
      name_.assign(folders.substr(from, end - from));
      if (!chain_.Push(name_.c_str())) return false;
      if (accept_ && !accept_(chain_.Top())) {
        chain_.Pop();
        return false;
      }
      if (!at_.empty()) at_ += kD;
      at_ += name_;
      from = end;
    }
    return true;
  }

 private:
  FolderChain& chain_;
  std::function<bool(FolderHandle)> accept_;
  std::string at_;  // the folder the chain's top stands for, relative to its root
  std::string name_;
};

// Splits a stored path below the location's folder into the folders on the way ("a/b") and the
// entry's own name; false when it does not lie below `rootPrefix`.
bool SplitBelow(std::string_view path, std::string_view rootPrefix, std::string_view& folders, std::string& name) {
  if (path.compare(0, rootPrefix.size(), rootPrefix) != 0) return false;
  std::string_view relative = path.substr(rootPrefix.size());
  std::size_t slash = relative.rfind(platform::kPathDelimiter);
  folders = slash == std::string_view::npos ? std::string_view() : relative.substr(0, slash);
  name.assign(slash == std::string_view::npos ? relative : relative.substr(slash + 1));
  return !name.empty();
}

}  // namespace

// Deletes the first `count` files of Files by resolving each stored path again, one folder at a
// time from the location's folder, so that a folder replaced by a link since Analyze cannot
// redirect it. `root` is kNoFolder when nothing may be deleted; the files are still reported.
void TJunkItem::DeleteFiles(FolderHandle root, std::size_t count) {
  std::optional<FolderChain> chain;
  std::optional<ChainCursor> cursor;
  if (root != platform::kNoFolder) {
    chain.emplace(root);
    cursor.emplace(*chain, [this](FolderHandle folder) { return MayEnter(folder); });
  }
  const TJunkFoundEvent& report = run_->report;
  const std::string rootPrefix = ChildPrefix(analysedPath_);
  std::string path, name;
  for (std::size_t i = 0; i < count; ++i) {
    Tick();
    path.assign(files_[i]);
    if (report) report(path);
    std::string_view folders;
    if (!cursor || !SplitBelow(path, rootPrefix, folders, name)) continue;
    if (cursor->MoveTo(folders)) {
      if (LeafMayGo(chain->Top(), name.c_str())) Fs().DeleteEntry(chain->Top(), name.c_str());
    } else if (chain->Broken()) {
      cursor.reset();  // lost the way back up: leave the remaining files alone
    }
  }
}

// Which folders of Folders were changed more recently than the location's minimum age allows, seen
// before Clean deletes anything in them (deleting their files changes them too). Empty when the
// location has no minimum age.
std::vector<bool> TJunkItem::FoldersChangedRecently(FolderHandle root) {
  std::vector<bool> recent;
  const TRuleJudge* judge = run_->Judge();
  if (!judge || run_->rules.MinimumAgeSeconds <= 0) return recent;
  recent.assign(folders_.Count(), true);
  FolderChain chain(root);
  ChainCursor cursor(chain);
  const std::string rootPrefix = ChildPrefix(analysedPath_);
  std::string name;
  for (std::size_t i = 0; i < folders_.Count(); ++i) {
    std::string_view folders;
    if (!SplitBelow(folders_[i], rootPrefix, folders, name) || !cursor.MoveTo(folders)) continue;
    std::optional<platform::EntryFacts> facts = Fs().Facts(chain.Top(), name.c_str());
    recent[i] = !facts || !judge->FolderIsOldEnough(*facts);
  }
  return recent;
}

// Removes each folder of Folders with everything in it, depth first, working on folder handles.
// Links are removed as links and never followed; mount points are never entered. The first entry
// that cannot be removed ends the removal of that folder, and the next one follows. A folder marked
// in `changedRecently` stays.
void TJunkItem::RemoveFolders(FolderHandle root, const std::vector<bool>& changedRecently) {
  FolderChain chain(root);
  ChainCursor cursor(chain, [this](FolderHandle folder) { return MayEnter(folder); });
  const std::string rootPrefix = ChildPrefix(analysedPath_);
  std::string name;
  for (std::size_t i = 0; i < folders_.Count(); ++i) {
    if (i < changedRecently.size() && changedRecently[i]) continue;
    std::string_view folders;
    if (!SplitBelow(folders_[i], rootPrefix, folders, name)) continue;
    if (!cursor.MoveTo(folders)) {
      if (chain.Broken()) return;
      continue;
    }
    RemoveTree(chain.Top(), name.c_str());
  }
}

// Deletes the descriptions that the last Analyze listed after the items, each only when the item
// it describes is no longer there. Reports each.
void TJunkItem::DeleteDescriptions(FolderHandle root) {
  const TJunkFoundEvent& report = run_->report;
  const std::optional<TCleanRules::TDescribedItems>& described = run_->rules.DescribedItems;
  std::optional<FolderChain> items, descriptions;
  bool itemsGone = false;
  if (root != platform::kNoFolder && described) {
    items.emplace(root);
    if (!items->Push(described->ItemsFolder.c_str()) || !MayEnter(items->Top())) {
      std::optional<platform::EntryFacts> facts = Fs().Facts(root, described->ItemsFolder.c_str());
      itemsGone = facts && facts->kind == platform::EntryKind::kNone;
      items.reset();
    }
    descriptions.emplace(root);
    if (!descriptions->Push(described->DescriptionsFolder.c_str()) || !MayEnter(descriptions->Top()))
      descriptions.reset();
  }
  const std::string prefix =
      described ? ChildPrefix(analysedPath_) + described->DescriptionsFolder + platform::kPathDelimiter : "";
  std::string path;
  for (std::size_t i = describedFrom_; i < files_.Count(); ++i) {
    Tick();
    path.assign(files_[i]);
    if (report) report(path);
    if (!descriptions || path.compare(0, prefix.size(), prefix) != 0) continue;
    std::string name = path.substr(prefix.size());
    if (name.find(platform::kPathDelimiter) != std::string::npos || !IsDescription(name, *described)) continue;
    bool itemGone = itemsGone;
    if (items) {
      std::string item = name.substr(0, name.size() - described->Suffix.size());
      std::optional<platform::EntryFacts> facts = Fs().Facts(items->Top(), item.c_str());
      itemGone = facts && facts->kind == platform::EntryKind::kNone;
    }
    if (itemGone) Fs().DeleteEntry(descriptions->Top(), name.c_str());
  }
}

bool TJunkItem::RemoveLeaf(FolderHandle parent, const char* name) {
  Tick();
  // Not entered as a folder: a file, a link, a mount point, or a folder that cannot be opened
  // (which can still go when it is empty).
  return Fs().DeleteEntry(parent, name) || Fs().RemoveEmptyFolder(parent, name);
}

// Removes the folder `name` of `parent` with everything in it. Under a location's rules, an entry
// that may not go is left where it is and the removal goes on; the folders holding it stay, as they
// are not empty. False when the folder stays.
bool TJunkItem::RemoveTree(FolderHandle parent, const char* name) {
  struct Frame {
    EntryList entries;
    std::size_t next = 0;
    bool keptSome = false;  // an entry stayed by the rules: this folder cannot be removed
  };
  const TRuleJudge* judge = run_->Judge();
  if (judge && !judge->FolderNameAllowed(name)) return false;
  // Most folders are empty by now (their files went first): one call removes them, without
  // opening and listing them. Rules that judge folders by their owner see each one opened first.
  const bool judged = judge && judge->JudgesFolders();
  if (!judged && Fs().RemoveEmptyFolder(parent, name)) return true;
  FolderChain chain(parent);
  if (!chain.Push(name)) return LeafMayGo(parent, name) && RemoveLeaf(parent, name);
  if (!MayEnter(chain.Top())) return false;
  std::vector<Frame> frames(1);
  if (!Fs().ListFolder(chain.Top(), frames.back().entries)) return false;
  std::vector<std::string> names{name};
  while (!frames.empty()) {
    Frame& frame = frames.back();
    if (frame.next == frame.entries.Count()) {
      bool kept = frame.keptSome;
      frames.pop_back();
      if (!chain.Pop()) return false;
      if (kept) {
        if (frames.empty()) return false;
        frames.back().keptSome = true;
        names.pop_back();
        continue;
      }
      Tick();
      if (!Fs().RemoveEmptyFolder(chain.Top(), names.back().c_str())) return false;
      names.pop_back();
      continue;
    }
    std::size_t i = frame.next++;
    const char* entry = frame.entries.CName(i);
    bool realFolder = frame.entries.Has(i, platform::kEntryFolder) && !frame.entries.Has(i, platform::kEntryLink);
    if (realFolder) {
      if (judge && !judge->FolderNameAllowed(entry)) {
        frame.keptSome = true;
        continue;
      }
      Tick();
      if (!judged && Fs().RemoveEmptyFolder(chain.Top(), entry)) continue;
    }
    if (realFolder && chain.Push(entry)) {
      if (!MayEnter(chain.Top())) {
        chain.Pop();
        frame.keptSome = true;
        continue;
      }
      names.emplace_back(entry);
      frames.emplace_back();
      if (!Fs().ListFolder(chain.Top(), frames.back().entries)) return false;
      continue;
    }
    if (!LeafMayGo(chain.Top(), entry)) {
      frame.keptSome = true;
      continue;
    }
    if (!RemoveLeaf(chain.Top(), entry)) return false;
  }
  return true;
}

std::vector<std::string> GetSubFolders(const std::string& folder) {
  std::vector<std::string> result;
  if (!platform::IsAbsolutePath(folder)) return result;
  FolderGuard handle(Fs().OpenFolder(folder));
  EntryList entries;
  if (!handle.IsOpen() || !Fs().ListFolder(handle.Get(), entries)) return result;
  std::string prefix = ChildPrefix(folder);
  for (std::size_t i = 0; i < entries.Count(); ++i)
    if (entries.Has(i, platform::kEntryFolder)) result.push_back(prefix + std::string(entries.Name(i)));
  return result;
}

// ---------------------------------------------------------------------------------------------

int TJunkItemList::Add(std::unique_ptr<TJunkItem> item) {
  if (owner_.Busy()) throw EJunkBusy("The list of locations cannot change while it is being analysed or cleaned.");
  items_.push_back(std::move(item));
  return Count() - 1;
}

TJunkItem& TJunkItemList::operator[](int index) const {
  if (index < 0 || index >= Count())
    throw std::out_of_range("List index (" + std::to_string(index) + ") out of bounds");
  return *items_[static_cast<std::size_t>(index)];
}

void TJunkItemList::Clear() {
  if (owner_.Busy()) throw EJunkBusy("The list of locations cannot change while it is being analysed or cleaned.");
  items_.clear();
}

TBriskoObject::TBriskoObject() : items_(*this) {}

TBriskoObject::~TBriskoObject() = default;

bool TBriskoObject::Busy() const {
  if (analysing_) return true;
  for (const auto& item : items_.items_)
    if (item->Busy()) return true;
  return false;
}

void TBriskoObject::RequestStop() {
  stopRequested_ = true;
  for (const auto& item : items_.items_) item->RequestStop();
}

void TBriskoObject::LoadCustomPaths(const std::string& fileName) {
  items_.Clear();
  std::string temp = Fs().GetEnv("TEMP");
  if (temp.empty()) temp = Fs().GetEnv("TMP");
  std::string drive = temp.empty() ? std::string() : FirstCharacters(ChildPrefix(temp), 2);
  std::string user = Fs().GetEnv("USERNAME");

  TIniStore store(fileName);
  std::vector<std::string> names;
  store.ReadSectionNames(names);
  for (const std::string& name : names) {
    auto item = std::make_unique<TJunkItem>();
    item->Name = name;
    std::string path = store.ReadValue(name, "Path", "");
    item->SetPath(ReplaceAll(ReplaceAll(path, "C:", drive), "USERNAME", user));
    item->SetIconSource(store.ReadValue(name, "Application", ""));
    items_.Add(std::move(item));
  }
}

void TBriskoObject::Analyze() {
  if (Busy()) throw EJunkBusy("The locations are already being analysed or cleaned.");
  analysing_ = true;
  stopRequested_ = false;
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{analysing_};
  // The run's own copies: a handler may replace the scanner's while it runs.
  const TJunkFoundEvent report = onJunkFound_;
  const TProcessMessagesEvent pump = ProcessMessages;
  int count = items_.Count();
  for (int i = 0; i < count && !stopRequested_; ++i) {
    TJunkItem& item = items_[i];
    item.SetOnJunkFound(report);
    item.SetProcessMessages(pump);
    item.Analyze();
    if (pump) pump();
  }
}

// ---------------------------------------------------------------------------------------------

const std::string& IniFileName() { return iniFileName; }

void InitializeIniFileName() { iniFileName = SettingsFileOfRunningProgram(); }

void InitializeIniFileName(const std::string& executablePath) { iniFileName = IniFileNameFor(executablePath); }

void FinalizeIniFileName() { iniFileName.clear(); }

std::string IniFileNameFor(const std::string& executablePath) {
  std::size_t last = executablePath.find_last_of(".\\/:");
  std::string base = executablePath;
  if (last != std::string::npos && executablePath[last] == '.') base.resize(last);
  return base + ".ini";
}

}  // namespace brisko
