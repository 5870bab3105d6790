/*
 * Renders what a run found and did, either as one JSON document or as aligned tables, behind the
 * common TReport interface. A run calls Begin, then for each location Listing, if its entries are
 * wanted, followed by Location, and last End. The JSON report writes each location as it arrives,
 * while the table report has to keep the records until End, because column widths depend on all
 * rows. Both add up the same TTotals, and both call beforeOutput_ ahead of each write, so that a
 * progress line can be cleared first.
 */
#include "Report.h"

#include <algorithm>
#include <utility>

#include <nlohmann/json.hpp>

#include "Terminal.h"
#include "Text.h"

namespace brisko::cli {
namespace {

using Json = nlohmann::ordered_json;

// The words of "No folder on this system" that the window shows for such a location.
constexpr const char* kNoFolder = Msg("No folder on this system");

// Compact JSON, every text as valid UTF-8: a byte that is not (POSIX names are bytes) becomes
// U+FFFD, where a strict writer would stop the whole document.
std::string Dump(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

// No measure becomes null, which a reader can tell from a measure of zeros.
Json MeasureJson(const std::optional<TMeasure>& measure) {
  if (!measure) return nullptr;
  return Json{{"files", measure->files}, {"folders", measure->folders}, {"bytes", measure->bytes}, {"kb", measure->kb}};
}

// An absent measure leaves the sum alone, and the sum itself stays absent until the first real
// one. So two unmeasured locations add up to nothing rather than to zero, which the table can show
// as "-".
void Add(std::optional<TMeasure>& sum, const std::optional<TMeasure>& measure) {
  if (!measure) return;
  if (!sum) sum.emplace();
  sum->files += measure->files;
  sum->folders += measure->folders;
  sum->bytes += measure->bytes;
  sum->kb += measure->kb;
}

// What every report adds up over the locations it was given.
struct TTotals {
  std::int64_t locations = 0;
  std::int64_t skipped = 0;
  std::optional<TMeasure> found;
  std::optional<TMeasure> after;
  std::int64_t deletedFiles = 0;
  std::int64_t deletedBytes = 0;
  std::int64_t notDeleted = 0;

  void Add(const TLocationRecord& record) {
    ++locations;
    if (!record.skipReason.empty()) ++skipped;
    cli::Add(found, record.found);
    cli::Add(after, record.after);
    deletedFiles += record.deletedFiles;
    deletedBytes += record.deletedBytes;
    notDeleted += static_cast<std::int64_t>(record.notDeleted.size());
  }
};

// ---------------------------------------------------------------------------------------------

class TJsonReport final : public TReport {
 public:
  TJsonReport(const TCommandLine& line, std::string settingsFile, std::function<void()> beforeOutput)
      : line_(line), settingsFile_(std::move(settingsFile)), beforeOutput_(std::move(beforeOutput)) {}

  void Begin() override {
    Json head{{"format", 1},
              {"program", "brisko-cli"},
              {"version", BRISKO_VERSION},
              {"command", CommandWord(line_.command)},
              {"dry_run", line_.dryRun},
              {"settings_file", settingsFile_.empty() ? Json(nullptr) : Json(settingsFile_)}};
    // Dump returns a closed object. Without its last brace it stays open for the locations array,
    // and End writes the missing brackets.
    std::string text = Dump(head);
    text.pop_back();  // the locations follow, one by one as they are done
    Write(text + ",\"locations\":[");
  }

  // Only builds text and writes nothing. Location splices this text into its own object, which is
  // why it starts with a comma and why Listing has to run before Location for the same record.
  void Listing(const TLocationRecord&, const TListing& listing) override {
    const TJunkItem& item = *listing.item;
    const std::size_t files = item.Files().Count();
    // The flags in gone cover the files first and the folders after them: with 3 files, the second
    // folder (i = 1) is at index 3 + 1 = 4. Without flags, as in an analysis or a dry run, the
    // value is null.
    auto deleted = [&](std::size_t i) { return listing.gone ? Json((*listing.gone)[i]) : Json(nullptr); };
    std::string text = ",\"file_list\":[";
    for (std::size_t i = 0; i < files; ++i) {
      const std::int64_t bytes = item.FileBytes(i);
      const std::int64_t modified = item.FileModified(i);
      if (i > 0) text += ',';
      // A negative size and a modification time of 0 are written as null rather than as numbers; a
      // size of 0 is a real size and stays.
      text += Dump(Json{{"path", std::string(item.Files()[i])},
                        {"bytes", bytes < 0 ? Json(nullptr) : Json(bytes)},
                        {"modified", modified == 0 ? Json(nullptr) : Json(modified)},
                        {"deleted", deleted(i)}});
    }
    text += "],\"folder_list\":[";
    for (std::size_t i = 0; i < item.Folders().Count(); ++i) {
      if (i > 0) text += ',';
      text += Dump(Json{{"path", std::string(item.Folders()[i])}, {"deleted", deleted(files + i)}});
    }
    // Not empty once set, even for a location without entries, so Location can take an empty
    // listing_ to mean that no listing was made.
    listing_ = text + "]";
  }

  void Location(const TLocationRecord& record) override {
    const bool clean = line_.command == TCommand::kClean;
    Json location{{"name", record.name},
                  {"builtin", record.builtin},
                  {"folder", record.folder.empty() ? Json(nullptr) : Json(record.folder)},
                  {"filter", record.filter},
                  {"folder_exists", record.folderExists},
                  {"skipped", !record.skipReason.empty()},
                  {"skip_reason", record.skipReason.empty() ? Json(nullptr) : Json(record.skipReason.English())},
                  {"interrupted", record.interrupted}};
    const Json found = MeasureJson(record.found);
    for (const char* key : {"files", "folders", "bytes", "kb"}) location[key] = found.is_null() ? Json(nullptr) : found[key];
    location["deleted_files"] = record.cleaned ? Json(record.deletedFiles) : Json(nullptr);
    location["deleted_bytes"] = record.cleaned ? Json(record.deletedBytes) : Json(nullptr);
    Json notDeleted = nullptr;
    // An empty array says that Clean was run and reported no entry it could not delete; null says
    // that it was not run.
    if (record.cleaned) {
      notDeleted = Json::array();
      for (const TNotDeletedEntry& entry : record.notDeleted)
        notDeleted.push_back(Json{{"path", entry.path}, {"kind", entry.folder ? "folder" : "file"}, {"reason", entry.reason}});
    }
    location["not_deleted"] = std::move(notDeleted);
    // Also null for a dry run, or for a clean interrupted before its second measurement was done,
    // because record.after is then still empty.
    location["after"] = clean ? MeasureJson(record.after) : Json(nullptr);
    std::string text;
    if (listing_.empty()) {
      location["file_list"] = nullptr;
      location["folder_list"] = nullptr;
      text = Dump(location);
    } else {
      text = Dump(location);
      // Dropping the closing brace reopens the object so that the lists can be appended as its
      // last keys. Clearing listing_ afterwards keeps the next location from inheriting these
      // entries.
      text.pop_back();
      text += listing_ + "}";
      listing_.clear();
    }
    // totals_.locations is still the number of locations already written, so the first one gets no
    // comma. Adding the record before this line would put a comma at the head of the array.
    Write((totals_.locations == 0 ? "" : ",") + text);
    totals_.Add(record);
  }

  void End(bool interrupted, std::size_t, std::size_t) override {
    const bool measured = line_.command != TCommand::kList;
    const bool cleaned = line_.command == TCommand::kClean && !line_.dryRun;
    // A measuring command without a single measured location totals to zeros; for list, the same
    // keys are null.
    const Json found = MeasureJson(totals_.found.value_or(TMeasure{}));
    Json totals{{"locations", totals_.locations}, {"skipped", totals_.skipped}};
    for (const char* key : {"files", "folders", "bytes", "kb"}) totals[key] = measured ? found[key] : Json(nullptr);
    totals["deleted_files"] = cleaned ? Json(totals_.deletedFiles) : Json(nullptr);
    totals["deleted_bytes"] = cleaned ? Json(totals_.deletedBytes) : Json(nullptr);
    totals["not_deleted"] = cleaned ? Json(totals_.notDeleted) : Json(nullptr);
    totals["after"] = cleaned ? MeasureJson(totals_.after.value_or(TMeasure{})) : Json(nullptr);
    // Closes the locations array and the outer object that Begin left open. This is needed after
    // an interruption too, or the output would not parse.
    Write("],\"totals\":" + Dump(totals) + ",\"interrupted\":" + (interrupted ? "true" : "false") + "}\n");
  }

 private:
  void Write(const std::string& text) {
    beforeOutput_();
    WriteOut(text);
  }

  const TCommandLine& line_;
  const std::string settingsFile_;
  const std::function<void()> beforeOutput_;
  std::string listing_;
  TTotals totals_;
};

// ---------------------------------------------------------------------------------------------

// Rows of cells printed in aligned columns, two spaces apart; the last column is not padded.
class TTable {
 public:
  explicit TTable(std::vector<bool> rightAligned) : right_(std::move(rightAligned)) {}
  void Add(std::vector<std::string> cells) { rows_.push_back(std::move(cells)); }

  // The first pass finds the widest cell of each column, in display width rather than bytes; the
  // second pads to it. No row may have more cells than right_ has entries, since widths and right_
  // are indexed by column.
  std::string Text() const {
    std::vector<std::size_t> widths(right_.size(), 0);
    for (const auto& row : rows_)
      for (std::size_t c = 0; c < row.size(); ++c) widths[c] = std::max(widths[c], DisplayWidth(row[c]));
    std::string text;
    for (const auto& row : rows_) {
      std::string line;
      for (std::size_t c = 0; c < row.size(); ++c) {
        // Cannot go below zero, as widths[c] is the maximum over these same cells.
        const std::string padding(widths[c] - DisplayWidth(row[c]), ' ');
        if (c > 0) line += "  ";
        line += right_[c] ? padding + row[c] : row[c] + (c + 1 < row.size() ? padding : "");
      }
      while (!line.empty() && line.back() == ' ') line.pop_back();
      text += line + "\n";
    }
    return text;
  }

 private:
  std::vector<bool> right_;
  std::vector<std::vector<std::string>> rows_;
};

// Listings are written at once, above the table, while the table itself waits for End. An
// interrupted run still gets a table of the locations it reached, provided End is called.
class TTableReport final : public TReport {
 public:
  TTableReport(const TCommandLine& line, std::function<void()> beforeOutput)
      : line_(line), beforeOutput_(std::move(beforeOutput)) {}

  void Begin() override {}

  void Listing(const TLocationRecord& record, const TListing& listing) override {
    const TJunkItem& item = *listing.item;
    const std::size_t files = item.Files().Count();
    const std::string notDeleted = "  " + Tr("(not deleted)");
    // An entry is marked only if flags were given and say that it remains; without them no line is
    // marked.
    auto stayed = [&](std::size_t i) { return listing.gone && !(*listing.gone)[i] ? notDeleted : std::string(); };
    std::string text = Printable(record.name) + "  " + FolderText(record) + "\n";
    for (std::size_t i = 0; i < files; ++i) {
      const std::int64_t bytes = item.FileBytes(i);
      text += Column(bytes < 0 ? "?" : HumanSize(bytes)) + "  " + Printable(item.Files()[i]) + stayed(i) + "\n";
    }
    for (std::size_t i = 0; i < item.Folders().Count(); ++i)
      text += Column(Tr("folder")) + "  " + Printable(item.Folders()[i]) + stayed(files + i) + "\n";
    Write(text + "\n");
  }

  void Location(const TLocationRecord& record) override {
    totals_.Add(record);
    records_.push_back(record);
  }

  void End(bool interrupted, std::size_t reached, std::size_t chosen) override {
    std::string text;
    if (line_.command == TCommand::kList) {
      TTable table({false, false, false});
      table.Add({Tr("LOCATION"), Tr("FOLDER"), Tr("NOTE")});
      for (const TLocationRecord& r : records_) table.Add({Printable(r.name), FolderText(r), Note(r)});
      text = table.Text();
    } else if (line_.command == TCommand::kAnalyze || line_.dryRun) {
      TTable table({false, true, true, true, false});
      table.Add({Tr("LOCATION"), Tr("FILES"), Tr("FOLDERS"), Tr("SIZE"), Tr("NOTE")});
      for (const TLocationRecord& r : records_) {
        const TMeasure m = r.found.value_or(TMeasure{});
        table.Add({Printable(r.name), Count(m.files), Count(m.folders), HumanSize(m.bytes), Note(r)});
      }
      const TMeasure sum = totals_.found.value_or(TMeasure{});
      table.Add({Tr("Total"), Count(sum.files), Count(sum.folders), HumanSize(sum.bytes), ""});
      text = table.Text();
      if (line_.dryRun) text += Tr("Dry run: nothing was deleted.") + "\n";
    } else {
      TTable table({false, true, true, true, true, false});
      table.Add({Tr("LOCATION"), Tr("FOUND"), Tr("DELETED"), Tr("FREED"), Tr("LEFT"), Tr("NOTE")});
      for (const TLocationRecord& r : records_) {
        const TMeasure m = r.found.value_or(TMeasure{});
        // The dash marks a location that was not measured again, for example after an
        // interruption; a size of 0 would claim that nothing is left.
        table.Add({Printable(r.name), Count(m.files), Count(r.deletedFiles), HumanSize(r.deletedBytes),
                   r.after ? HumanSize(r.after->bytes) : "-", Note(r)});
      }
      const TMeasure sum = totals_.found.value_or(TMeasure{});
      table.Add({Tr("Total"), Count(sum.files), Count(totals_.deletedFiles), HumanSize(totals_.deletedBytes),
                 totals_.after ? HumanSize(totals_.after->bytes) : "-", ""});
      text = table.Text();
      if (totals_.notDeleted > 0) {
        // Appended piece by piece: "\n" + text makes GCC 12 at -O3 see an overlapping copy.
        text += '\n';
        text += Tr("Not deleted:");
        text += '\n';
        for (const TLocationRecord& r : records_)
          for (const TNotDeletedEntry& entry : r.notDeleted) {
            text += "  ";
            text += Printable(entry.path);
            text += ' ';
            // TRANSLATORS: %1 is why a file or folder was not deleted ("in use").
            text += entry.folder ? Tr("(folder: %1)", {Tr(entry.reason)}) : Tr("(%1)", {Tr(entry.reason)});
            text += '\n';
          }
      }
    }
    if (interrupted) {
      text += '\n';
      // The plural form is chosen by the second number, not by reached, because the noun follows
      // it: "1 of 3 locations".
      text += TrN("Interrupted: stopped between two files, after %1 of %2 location.",
                  "Interrupted: stopped between two files, after %1 of %2 locations.", chosen,
                  {std::to_string(reached), std::to_string(chosen)});
      text += '\n';
    }
    Write(text);
  }

 private:
  void Write(const std::string& text) {
    beforeOutput_();
    WriteOut(text);
  }

  static std::string Count(std::int64_t n) { return std::to_string(n); }
  // Right-aligns to 11 display columns, so "folder" gets 5 spaces in front. Wider text is left
  // whole and shifts the rest of its line; comparing first keeps the unsigned subtraction from
  // wrapping.
  static std::string Column(const std::string& text) {
    constexpr std::size_t kWidth = 11;
    const std::size_t width = DisplayWidth(text);
    return std::string(width < kWidth ? kWidth - width : 0, ' ') + text;
  }
  // The filter is shown as a prefix pattern: folder "/tmp/" with filter "ab" gives "/tmp/ab*". No
  // separator is inserted between the two.
  static std::string FolderText(const TLocationRecord& r) {
    if (r.folder.empty() || !r.folderExists) return Tr(kNoFolder);
    return Printable(r.folder + (r.filter.empty() ? "" : r.filter + "*"));
  }
  // Up to three parts joined by "; ", as a clean can both leave entries behind and be interrupted.
  std::string Note(const TLocationRecord& r) const {
    std::string note;
    auto add = [&](const std::string& part) { note += (note.empty() ? "" : "; ") + part; };
    // TRANSLATORS: %1 is why a location was left alone.
    if (!r.skipReason.empty()) add(Tr("skipped: %1", {Printable(r.skipReason.Local())}));
    // TRANSLATORS: English says "not deleted" after every number.
    if (!r.notDeleted.empty())
      add(TrN("%1 not deleted", "%1 not deleted", r.notDeleted.size(), {std::to_string(r.notDeleted.size())}));
    if (r.interrupted) add(Tr("interrupted"));
    return note;
  }

  const TCommandLine& line_;
  const std::function<void()> beforeOutput_;
  std::vector<TLocationRecord> records_;
  TTotals totals_;
};

}  // namespace

// Reads the lists that the item holds now, so it belongs right after an Analyze. Files with a
// negative size are counted but add no bytes: sizes 100, -1 and 50 give 3 files and 150 bytes. kb
// is the item's own figure and is not worked out from bytes.
TMeasure MeasureOf(const TJunkItem& item) {
  TMeasure measure;
  measure.files = static_cast<std::int64_t>(item.Files().Count());
  measure.folders = static_cast<std::int64_t>(item.Folders().Count());
  for (std::size_t i = 0; i < item.Files().Count(); ++i)
    if (item.FileBytes(i) > 0) measure.bytes += item.FileBytes(i);
  measure.kb = item.SizeKB();
  return measure;
}

// Only the JSON report names the settings file. Either report keeps a reference to line, which
// must outlive it, and calls beforeOutput without testing it, so an empty function would throw at
// the first write.
std::unique_ptr<TReport> MakeReport(const TCommandLine& line, const std::string& settingsFile,
                                    std::function<void()> beforeOutput) {
  if (line.json) return std::make_unique<TJsonReport>(line, settingsFile, std::move(beforeOutput));
  return std::make_unique<TTableReport>(line, std::move(beforeOutput));
}

}  // namespace brisko::cli
