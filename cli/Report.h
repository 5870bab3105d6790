// What the console program tells about each location, and the two ways it tells it: one JSON
// document for programs, an aligned table for people. Both write to standard output as the run
// goes, one location at a time.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "BriskoUtils.h"
#include "CommandLine.h"

namespace brisko::cli {

// A measurement of a location, from its last Analyze.
struct TMeasure {
  std::int64_t files = 0;    // Files().Count()
  std::int64_t folders = 0;  // Folders().Count(): the subfolders that Clean removes whole
  std::int64_t bytes = 0;    // the files' sizes added up (a file that could not be read adds 0)
  std::int64_t kb = 0;       // SizeKB(), the figure the window shows
};
TMeasure MeasureOf(const TJunkItem& item);

// An entry that Clean came to and could not delete (TJunkItem::NotDeleted).
struct TNotDeletedEntry {
  std::string path;
  bool folder = false;
  std::string reason;  // in the window's words: "read-only", "in use", ...
};

struct TLocationRecord {
  std::string name;
  bool builtin = false;
  std::string folder;  // the location's path; empty when it has none
  std::string filter;  // the start of the names of the subfolders it stands for; usually empty
  bool folderExists = false;
  std::string skipReason;  // why the location was (list: would be) left alone; empty when it was not
  bool interrupted = false;  // the run stopped while working on this location
  std::optional<TMeasure> found;  // analyze, clean: what Analyze found
  bool cleaned = false;           // clean (not --dry-run) worked on the location's files
  std::int64_t deletedFiles = 0;
  std::int64_t deletedBytes = 0;
  std::vector<TNotDeletedEntry> notDeleted;
  std::optional<TMeasure> after;  // clean: what the measurement after cleaning found
};

// The files and folders of one location as its last Analyze listed them, for --files and
// --dry-run; with `gone` (clean) telling which of them were deleted: Files first, then Folders.
struct TListing {
  const TJunkItem* item = nullptr;
  const std::vector<bool>* gone = nullptr;
};

class TReport {
 public:
  virtual ~TReport() = default;
  virtual void Begin() = 0;
  // The listing of the location that the next Location call reports.
  virtual void Listing(const TLocationRecord& record, const TListing& listing) = 0;
  virtual void Location(const TLocationRecord& record) = 0;
  // `reached` of `chosen` locations were worked on.
  virtual void End(bool interrupted, std::size_t reached, std::size_t chosen) = 0;
};

// The report that the command line asks for. `beforeOutput` is called before anything is written
// to standard output (it clears the progress line).
std::unique_ptr<TReport> MakeReport(const TCommandLine& line, const std::string& settingsFile,
                                    std::function<void()> beforeOutput);

}  // namespace brisko::cli
