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
  explicit RunGuard(TJunkItem& item) : item_(item) {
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

 private:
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
  analysedPath_.clear();
  analysedIdentity_.reset();
  analysedRoot_.Reset();
  skipReason_.clear();
  try {
    FolderGuard root(OpenLocation(path_));
    std::optional<platform::FileIdentity> identity;
    if (root.IsOpen()) identity = Fs().Identity(root.Get());
    if (identity) {
      // Held from here on: the lists below name what is in this folder and nowhere else.
      analysedPath_ = path_;
      analysedIdentity_ = identity;
      analysedRoot_ = std::move(root);
      if (Filter.empty()) {
        CollectFiles(analysedRoot_.Get(), ChildPrefix(path_), /*collectFolders=*/true);
      } else {
        CollectFilteredFolders(analysedRoot_.Get());
      }
    }
    MeasureFiles();
  } catch (const RunStopped&) {
    // The program is closing: the lists hold what was found so far.
  }
  analysed_ = true;
}

void TJunkItem::CollectFilteredFolders(FolderHandle root) {
  EntryList entries;
  if (!Fs().ListFolder(root, entries)) return;
  std::string prefix = ChildPrefix(path_);
  for (std::size_t i = 0; i < entries.Count(); ++i) {
    if (!entries.Has(i, platform::kEntryFolder)) continue;
    std::string fullPath = prefix + std::string(entries.Name(i));
    if (!StartsWithIgnoringAsciiCase(ReplaceAll(fullPath, path_, ""), Filter)) continue;
    folders_.Add(fullPath);
    // A matching subfolder that is a link is kept for removal as a link, but not searched.
    FolderChain chain(root);
    if (chain.Push(entries.CName(i))) CollectFiles(chain.Top(), ChildPrefix(fullPath), /*collectFolders=*/false);
  }
}

// The file search: a folder's own files in listing order, then each subfolder's whole subtree,
// depth first. Hidden and system subfolders, links and mount points are not entered. Each file's
// size and modification time are taken here, relative to its open folder, and the size is counted
// later in MeasureFiles. With `collectFolders`, every immediate subfolder of `folder` (hidden ones
// and links to folders too) goes to Folders from the same listing.
void TJunkItem::CollectFiles(FolderHandle folder, std::string prefix, bool collectFolders) {
  struct Frame {
    EntryList subfolders;
    std::size_t next = 0;
    std::size_t prefixLength = 0;
  };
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
        if (collectFolders && frames.size() == 1) folders_.Add(prefix, entries.Name(i));
        if (!(flags & (platform::kEntryLink | platform::kEntryHidden | platform::kEntrySystem)))
          frame.subfolders.Add(entries.Name(i), flags);
        continue;
      }
      files_.Add(prefix, entries.Name(i));
      std::optional<platform::MeasuredFile> measured = Fs().MeasureReadableFile(chain.Top(), entries.CName(i));
      fileFacts_.push_back(measured ? TFileFacts{measured->bytes, measured->modified} : TFileFacts{-1, 0});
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
    prefix.resize(frame.prefixLength);
    prefix.append(frame.subfolders.Name(i));
    prefix += platform::kPathDelimiter;
    enter();
  }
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
    DeleteFiles(root);
    if (root != platform::kNoFolder) RemoveFolders(root);
  } catch (const RunStopped&) {
  }
}

namespace {

// Moves a FolderChain from one stored folder path to the next, reusing the folders that the two
// share, so that deleting a folder's files costs one open for the folder, not one per file.
class ChainCursor {
 public:
  explicit ChainCursor(FolderChain& chain) : chain_(chain) {}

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
      if (!at_.empty()) at_ += kD;
      at_ += name_;
      from = end;
    }
    return true;
  }

 private:
  FolderChain& chain_;
  std::string at_;  // the folder the chain's top stands for, relative to its root
  std::string name_;
};

}  // namespace

// Deletes each file of Files by resolving its stored path again, one folder at a time from the
// location's folder, so that a folder replaced by a link since Analyze cannot redirect it.
// `root` is kNoFolder when nothing may be deleted; the files are still reported.
void TJunkItem::DeleteFiles(FolderHandle root) {
  std::optional<FolderChain> chain;
  std::optional<ChainCursor> cursor;
  if (root != platform::kNoFolder) {
    chain.emplace(root);
    cursor.emplace(*chain);
  }
  const TJunkFoundEvent& report = run_->report;
  const std::string rootPrefix = ChildPrefix(analysedPath_);
  std::string path, name;
  for (std::size_t i = 0; i < files_.Count(); ++i) {
    Tick();
    path.assign(files_[i]);
    if (report) report(path);
    if (!cursor || path.compare(0, rootPrefix.size(), rootPrefix) != 0) continue;
    std::string_view relative = std::string_view(path).substr(rootPrefix.size());
    std::size_t slash = relative.rfind(platform::kPathDelimiter);
    std::string_view folders = slash == std::string_view::npos ? std::string_view() : relative.substr(0, slash);
    name.assign(slash == std::string_view::npos ? relative : relative.substr(slash + 1));
    if (cursor->MoveTo(folders)) {
      Fs().DeleteEntry(chain->Top(), name.c_str());
    } else if (chain->Broken()) {
      cursor.reset();  // lost the way back up: leave the remaining files alone
    }
  }
}

// Removes each folder of Folders with everything in it, depth first, working on folder handles.
// Links are removed as links and never followed; mount points are never entered. The first entry
// that cannot be removed ends the removal of that folder, and the next one follows.
void TJunkItem::RemoveFolders(FolderHandle root) {
  std::string rootPrefix = ChildPrefix(analysedPath_);
  for (std::size_t i = 0; i < folders_.Count(); ++i) {
    std::string_view path = folders_[i];
    if (path.compare(0, rootPrefix.size(), rootPrefix) != 0) continue;
    std::string name(path.substr(rootPrefix.size()));
    if (name.empty() || name.find(platform::kPathDelimiter) != std::string::npos) continue;
    RemoveTree(root, name.c_str());
  }
}

bool TJunkItem::RemoveLeaf(FolderHandle parent, const char* name) {
  Tick();
  // Not entered as a folder: a file, a link, a mount point, or a folder that cannot be opened
  // (which can still go when it is empty).
  return Fs().DeleteEntry(parent, name) || Fs().RemoveEmptyFolder(parent, name);
}

bool TJunkItem::RemoveTree(FolderHandle parent, const char* name) {
  struct Frame {
    EntryList entries;
    std::size_t next = 0;
  };
  // Most folders are empty by now (their files went first): one call removes them, without
  // opening and listing them.
  if (Fs().RemoveEmptyFolder(parent, name)) return true;
  FolderChain chain(parent);
  if (!chain.Push(name)) return RemoveLeaf(parent, name);
  std::vector<Frame> frames(1);
  if (!Fs().ListFolder(chain.Top(), frames.back().entries)) return false;
  std::vector<std::string> names{name};
  while (!frames.empty()) {
    Frame& frame = frames.back();
    if (frame.next == frame.entries.Count()) {
      frames.pop_back();
      if (!chain.Pop()) return false;
      Tick();
      if (!Fs().RemoveEmptyFolder(chain.Top(), names.back().c_str())) return false;
      names.pop_back();
      continue;
    }
    std::size_t i = frame.next++;
    const char* entry = frame.entries.CName(i);
    bool realFolder = frame.entries.Has(i, platform::kEntryFolder) && !frame.entries.Has(i, platform::kEntryLink);
    if (realFolder) {
      Tick();
      if (Fs().RemoveEmptyFolder(chain.Top(), entry)) continue;
    }
    if (realFolder && chain.Push(entry)) {
      names.emplace_back(entry);
      frames.emplace_back();
      if (!Fs().ListFolder(chain.Top(), frames.back().entries)) return false;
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
