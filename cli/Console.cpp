#include "Console.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <string_view>

#include "IniStore.h"
#include "Locations.h"
#include "Report.h"
#include "Terminal.h"
#include "Text.h"
#include "platform/FileSystem.h"

namespace brisko::cli {
namespace {

using platform::Fs;

void Complain(const std::string& message) { WriteErr("brisko-cli: " + Printable(message) + "\n"); }

// `text` (valid UTF-8) cut to `width` characters, "..." included, when it is wider.
std::string Shortened(const std::string& text, std::size_t width) {
  if (DisplayWidth(text) <= width) return text;
  std::size_t end = 0;
  for (std::size_t chars = 0; end < text.size() && chars + 3 < width; ++chars) {
    ++end;
    while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
  }
  return text.substr(0, end) + "...";
}

// One line on standard error that says which location is being worked on and how many files it
// has met, redrawn in place at most ten times a second; only on a terminal.
class TProgress {
 public:
  explicit TProgress(bool shown) : shown_(shown) {}
  ~TProgress() { Clear(); }

  void Start(std::size_t number, std::size_t count, const std::string& name, const char* doing) {
    if (!shown_) return;
    const std::string shortName = Shortened(Printable(name), kNameWidth);
    // The progress line is appended piece by piece: GCC 12 at -O3 warns wrongly of overlapping
    // copies in "[" + std::string.
    head_.assign(1, '[');
    head_ += std::to_string(number);
    head_ += '/';
    head_ += std::to_string(count);
    head_ += "] ";
    head_ += shortName;
    head_ += ": ";
    head_ += doing;
    files_ = 0;
    Draw();
  }
  void Count() {
    ++files_;
    Refresh();
  }
  void Refresh() {
    if (shown_ && std::chrono::steady_clock::now() - drawn_ >= std::chrono::milliseconds(100)) Draw();
  }
  void Clear() {
    if (!shown_ || drawnWidth_ == 0) return;
    std::string blank(1, '\r');
    blank.append(drawnWidth_, ' ');
    blank += '\r';
    WriteErr(blank);
    drawnWidth_ = 0;
  }

 private:
  static constexpr std::size_t kNameWidth = 40;

  void Draw() {
    std::string line(1, '\r');
    line += head_;
    if (files_ > 0) {
      line += ", ";
      line += std::to_string(files_);
      line += " files";
    } else {
      line += "...";
    }
    const std::size_t width = DisplayWidth(line) - 1;
    if (width < drawnWidth_) line.append(drawnWidth_ - width, ' ');
    WriteErr(line);
    drawnWidth_ = std::max(width, drawnWidth_);
    drawn_ = std::chrono::steady_clock::now();
  }

  const bool shown_;
  std::string head_;
  std::size_t files_ = 0;
  std::size_t drawnWidth_ = 0;
  std::chrono::steady_clock::time_point drawn_;
};

// Runs one Analyze or Clean of `item` with its files counted as progress, and an interruption
// turned into the engine's own stop, which comes between two files. Returns how many files the
// run reported: Clean reports each file of Files, in order, just before it deletes it.
std::size_t Watched(TJunkItem& item, void (TJunkItem::*run)(), TProgress& progress) {
  std::size_t reported = 0;
  item.SetOnJunkFound([&item, &progress, &reported](const std::string&) {
    ++reported;
    progress.Count();
    if (Interrupted()) item.RequestStop();
  });
  item.SetProcessMessages([&item, &progress] {
    progress.Refresh();
    if (Interrupted()) item.RequestStop();
  });
  if (Interrupted()) item.RequestStop();
  try {
    (item.*run)();
  } catch (...) {
    item.SetOnJunkFound({});
    item.SetProcessMessages({});
    throw;
  }
  item.SetOnJunkFound({});
  item.SetProcessMessages({});
  return reported;
}

// Tells whether entries are still there after Clean, each seen as itself (a link is not
// followed), from the folder that holds it; consecutive entries of one folder share its handle.
class TPresence {
 public:
  bool StillThere(std::string_view path) {
    const std::string entry(path);
    const std::string folder = platform::FolderOfPath(entry);
    std::size_t cut = entry.size();
    while (cut > 0 && !platform::IsPathDelimiter(entry[cut - 1])) --cut;
    const std::string name = entry.substr(cut);
    if (folder != folderPath_) {
      folderPath_ = folder;
      folder_.Reset(folder.empty() ? platform::kNoFolder : Fs().OpenFolder(folder));
    }
    if (!folder_.IsOpen() || name.empty()) return Fs().IsExistingFile(entry) || Fs().IsExistingFolder(entry);
    const std::optional<platform::EntryFacts> facts = Fs().Facts(folder_.Get(), name.c_str());
    return !facts || facts->kind != platform::EntryKind::kNone;  // what cannot be told counts as there
  }

 private:
  std::string folderPath_;
  platform::FolderGuard folder_;
};

class TRun {
 public:
  TRun(const TCommandLine& line, const std::string& settingsFile, TBriskoObject& scanner, int customCount)
      : line_(line),
        scanner_(scanner),
        customCount_(customCount),
        progress_(ErrIsTerminal()),
        report_(MakeReport(line, settingsFile, [this] { progress_.Clear(); })) {}

  int Over(const std::vector<int>& chosen) {
    report_->Begin();
    std::size_t reached = 0;
    bool incomplete = false;
    for (std::size_t k = 0; k < chosen.size() && !Interrupted(); ++k) {
      TJunkItem& item = scanner_.Items()[chosen[k]];
      TLocationRecord record = Describe(item, chosen[k] < customCount_);
      ++reached;
      try {
        if (line_.command == TCommand::kList) {
          record.skipReason = ForeseenSkipReason(item);
        } else {
          progress_.Start(k + 1, chosen.size(), item.Name, "analysing");
          Watched(item, &TJunkItem::Analyze, progress_);
          record.found = MeasureOf(item);
          record.skipReason = item.SkipReason();
          if (Interrupted()) record.interrupted = true;
          if (line_.command == TCommand::kClean && !line_.dryRun && !record.interrupted && record.skipReason.empty())
            Clean(item, record, k + 1, chosen.size());
          else if (line_.files || line_.dryRun)
            report_->Listing(record, TListing{&item, nullptr});
        }
      } catch (const std::exception& error) {
        // A location that fails is left as it is; the others are still worked on.
        Complain(item.Name + ": " + error.what());
        if (record.skipReason.empty()) record.skipReason = error.what();
      }
      progress_.Clear();
      incomplete = incomplete || !record.skipReason.empty() || !record.notDeleted.empty();
      report_->Location(record);
    }
    progress_.Clear();
    const bool interrupted = Interrupted();
    report_->End(interrupted, reached, chosen.size());
    if (interrupted) {
      Complain("interrupted");
      return kInterruptedExitCode;
    }
    return incomplete ? kIncomplete : kAllDone;
  }

 private:
  static TLocationRecord Describe(const TJunkItem& item, bool custom) {
    TLocationRecord record;
    record.name = item.Name;
    record.builtin = !custom;
    record.folder = item.Path();
    record.filter = item.Filter;
    record.folderExists = platform::IsAbsolutePath(item.Path()) && Fs().IsExistingFolder(item.Path());
    return record;
  }

  // Cleans the location that Analyze has just listed, finds out what went, and measures it again.
  void Clean(TJunkItem& item, TLocationRecord& record, std::size_t number, std::size_t count) {
    progress_.Start(number, count, item.Name, "cleaning");
    const std::size_t attempted = Watched(item, &TJunkItem::Clean, progress_);
    const bool stopped = Interrupted();
    record.cleaned = true;
    const std::size_t files = item.Files().Count();
    const std::size_t folders = item.Folders().Count();
    std::vector<bool> gone(files + folders, false);
    if (!item.SkipReason().empty()) {
      // Clean left the folder alone (it is no longer the one Analyze searched): nothing went.
      record.skipReason = item.SkipReason();
    } else {
      // The engine's account: every entry that Clean came to went, or was gone already, unless it
      // is among those it could not delete. Those come in the order of the lists, files and
      // folders each.
      const TNotDeleted& stayed = item.NotDeleted();
      std::size_t next = 0;
      auto stays = [&](std::string_view path, bool folder) {
        while (next < stayed.Count() && stayed.IsFolder(next) != folder) ++next;
        if (next == stayed.Count() || stayed.Path(next) != path) return false;
        ++next;
        return true;
      };
      for (std::size_t i = 0; i < stayed.Count(); ++i)
        record.notDeleted.push_back(
            {std::string(stayed.Path(i)), stayed.IsFolder(i), NotDeletedReasonText(stayed.Reason(i))});
      for (std::size_t i = 0; i < files && i < attempted; ++i) {
        gone[i] = !stays(item.Files()[i], false);
        if (gone[i]) {
          ++record.deletedFiles;
          if (item.FileBytes(i) > 0) record.deletedBytes += item.FileBytes(i);
        }
      }
      // Folders are removed after the files; an interrupted Clean may not have come to them, and
      // whether it did is seen on the disk.
      next = 0;
      TPresence presence;
      for (std::size_t i = 0; i < folders; ++i)
        gone[files + i] = stopped ? !presence.StillThere(item.Folders()[i]) : !stays(item.Folders()[i], true);
    }
    if (line_.files) report_->Listing(record, TListing{&item, &gone});
    if (stopped) {
      record.interrupted = true;
      return;
    }
    progress_.Start(number, count, item.Name, "measuring");
    Watched(item, &TJunkItem::Analyze, progress_);
    if (Interrupted()) {
      record.interrupted = true;
      return;
    }
    record.after = MeasureOf(item);
    if (record.skipReason.empty()) record.skipReason = item.SkipReason();
  }

  const TCommandLine& line_;
  TBriskoObject& scanner_;
  const int customCount_;
  TProgress progress_;
  std::unique_ptr<TReport> report_;
};

std::string Quoted(const std::string& name) { return "\"" + name + "\""; }

// The indexes of the locations that `names` name, in list order, each once; the names that name
// none go to `unknown`.
std::vector<int> Choose(const TBriskoObject& scanner, const std::vector<std::string>& names,
                        std::vector<std::string>& unknown) {
  const TJunkItemList& items = scanner.Items();
  std::vector<bool> chosen(static_cast<std::size_t>(items.Count()), names.empty());
  for (const std::string& name : names) {
    bool found = false;
    for (int i = 0; i < items.Count(); ++i) {
      if (SameNameIgnoringCase(items[i].Name, name)) {
        chosen[static_cast<std::size_t>(i)] = true;
        found = true;
      }
    }
    if (!found) unknown.push_back(name);
  }
  std::vector<int> indexes;
  for (int i = 0; i < items.Count(); ++i)
    if (chosen[static_cast<std::size_t>(i)]) indexes.push_back(i);
  return indexes;
}

}  // namespace

int RunConsole(const std::vector<std::string>& args, const std::string& settingsFile) {
  TCommandLine line;
  const std::string wrong = ParseCommandLine(args, line);
  if (!wrong.empty()) {
    Complain(wrong + "; see brisko-cli --help");
    return kBadCommandLine;
  }
  if (line.command == TCommand::kHelp) {
    WriteOut(HelpText(Printable(settingsFile)));
    return kAllDone;
  }
  if (line.command == TCommand::kVersion) {
    WriteOut("brisko-cli " BRISKO_VERSION "\n");
    return kAllDone;
  }

  CatchInterruptions();
  TBriskoObject scanner;
  int customCount = 0;
  try {
    customCount = LoadJunkLocations(scanner, settingsFile);
  } catch (const EIniStoreError& error) {
    Complain(error.what());
    return kSettingsUnreadable;
  } catch (const std::exception& error) {
    Complain(error.what());
    return kIncomplete;
  }

  std::vector<std::string> unknown;
  const std::vector<int> chosen = Choose(scanner, line.names, unknown);
  if (!unknown.empty()) {
    std::string message = (unknown.size() == 1 ? "no location is named " : "no locations are named ");
    for (std::size_t i = 0; i < unknown.size(); ++i) message += (i == 0 ? "" : ", ") + Quoted(unknown[i]);
    const TJunkItemList& items = scanner.Items();
    if (items.Count() == 0) {
      message += "; there are no locations";
    } else {
      message += "; the locations are ";
      for (int i = 0; i < items.Count(); ++i) message += (i == 0 ? "" : ", ") + Quoted(items[i].Name);
    }
    Complain(message + (line.command == TCommand::kClean ? "; nothing was cleaned" : ""));
    return kBadCommandLine;
  }

  try {
    return TRun(line, settingsFile, scanner, customCount).Over(chosen);
  } catch (const std::exception& error) {
    Complain(error.what());
    return kIncomplete;
  }
}

}  // namespace brisko::cli
