// The details of a location as the shared layer gives them to both faces: the rows of a small
// fixture (paths, sizes, times, subfolders), their sorting, the filter and the totals; the details
// window's life beside the main window's runs and rebuilds; and the tooltip of every kind of line.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <set>

#include "AsciiText.h"
#include "BriskoUtils.h"
#include "FakeViews.h"
#include "platform/ForwardingFileSystem.h"

namespace brisko::ui::test {
namespace {

using TTexts = std::vector<std::string>;
using brisko::test::kSep;

// Local time is UTC while it exists, so that times have one text everywhere.
class TUtcTime {
 public:
  TUtcTime() {
    const char* old = std::getenv("TZ");
    if (old != nullptr) old_ = old;
    Set("UTC0");
  }
  ~TUtcTime() { Set(old_ ? old_->c_str() : nullptr); }
  TUtcTime(const TUtcTime&) = delete;
  TUtcTime& operator=(const TUtcTime&) = delete;

 private:
  static void Set(const char* value) {
#ifdef _WIN32
    _putenv_s("TZ", value != nullptr ? value : "");
    _tzset();
#else
    if (value != nullptr)
      setenv("TZ", value, 1);
    else
      unsetenv("TZ");
    tzset();
#endif
  }
  std::optional<std::string> old_;
};

// The location "loc": four files of known sizes and times in three folders, and two subfolders,
// one of them empty.
struct TFile {
  const char* path;
  std::size_t bytes;
  std::int64_t modified;
};
const TFile kFiles[] = {{"loc/big.bin", 5000, 1700000000},
                        {"loc/Small.txt", 100, 1600000000},
                        {"loc/sub/mid.log", 2048, 1650000000},
                        {"loc/sub/deeper/tiny", 1, 1500000000}};

void WriteLocation(const TLogicFixture& fixture) {
  for (const TFile& file : kFiles) {
    fixture.WriteFile(file.path, file.bytes);
    brisko::test::SetModified(fixture.Path(file.path), file.modified);
  }
  fixture.MakeFolder("loc/empty");
}

std::string Native(const std::string& relative) { return brisko::test::Native(relative); }

// The rows' texts in one column, top to bottom.
TTexts Column(const TLocationDetails& rows, TDetailsColumn column) {
  TTexts texts;
  for (std::size_t row = 0; row < rows.RowCount(); ++row) texts.push_back(rows.CellText(row, column));
  return texts;
}

struct TAnalysedLocation {
  explicit TAnalysedLocation(const TLogicFixture& fixture) {
    WriteLocation(fixture);
    item.Name = "Loc";
    item.SetPath(fixture.Path("loc"));
    item.Analyze();
  }
  TJunkItem item;
};

TEST(LocationDetails, ListsFilesBySizeLargestFirstThenTheSubfoldersWithTheirTotals) {
  TUtcTime utc;
  TLogicFixture fixture;
  TAnalysedLocation location(fixture);
  TLocationDetails rows;
  rows.Load(location.item);

  ASSERT_EQ(rows.RowCount(), 6u);
  EXPECT_EQ(rows.SortColumn(), TDetailsColumn::kSize);
  EXPECT_TRUE(rows.SortDescending());
  const TTexts paths = Column(rows, TDetailsColumn::kPath);
  EXPECT_EQ(TTexts(paths.begin(), paths.begin() + 4),
            (TTexts{"big.bin", Native("sub/mid.log"), "Small.txt", Native("sub/deeper/tiny")}));
  EXPECT_EQ(std::set<std::string>(paths.begin() + 4, paths.end()), (std::set<std::string>{"sub" + kSep, "empty" + kSep}));
  EXPECT_EQ(Column(rows, TDetailsColumn::kSize), (TTexts{"4.9 KB", "2.0 KB", "100 bytes", "1 byte", "folder", "folder"}));
  EXPECT_EQ(Column(rows, TDetailsColumn::kModified),
            (TTexts{"2023-11-14 22:13", "2022-04-15 05:20", "2020-09-13 12:26", "2017-07-14 02:40", "", ""}));
  EXPECT_EQ(rows.FullPath(0), fixture.Path("loc/big.bin"));

  // The kilobytes are counted as Analyze counts them, so they match the main window's line.
  const TLocationDetails::TTotals totals = rows.ShownTotals();
  EXPECT_EQ(totals.files, 4u);
  EXPECT_EQ(totals.folders, 2u);
  EXPECT_EQ(totals.bytes, 5000 + 100 + 2048 + 1);
  EXPECT_EQ(totals.kb, location.item.SizeKB());
  EXPECT_EQ(rows.Summary(), "4 files, 6 kb; 2 subfolders, removed whole");

  EXPECT_EQ(rows.PathsOf({0, 4, 99}), fixture.Path("loc/big.bin") + (kSep == "\\" ? "\r\n" : "\n") +
                                          std::string(rows.FullPath(4)));
}

TEST(LocationDetails, SortsByEachColumnBothWays) {
  TLogicFixture fixture;
  TAnalysedLocation location(fixture);
  TLocationDetails rows;
  rows.Load(location.item);
  const std::string sub = "sub" + kSep;
  static const struct {
    TDetailsColumn column;
    bool descending;
    TTexts paths;
  } cases[] = {
      {TDetailsColumn::kPath, false,
       {"big.bin", "empty" + kSep, "Small.txt", sub, Native("sub/deeper/tiny"), Native("sub/mid.log")}},
      {TDetailsColumn::kPath, true,
       {Native("sub/mid.log"), Native("sub/deeper/tiny"), sub, "Small.txt", "empty" + kSep, "big.bin"}},
      {TDetailsColumn::kModified, true, {"big.bin", Native("sub/mid.log"), "Small.txt", Native("sub/deeper/tiny")}},
      {TDetailsColumn::kModified, false, {Native("sub/deeper/tiny"), "Small.txt", Native("sub/mid.log"), "big.bin"}},
      {TDetailsColumn::kSize, false, {Native("sub/deeper/tiny"), "Small.txt", Native("sub/mid.log"), "big.bin"}},
      {TDetailsColumn::kSize, true, {"big.bin", Native("sub/mid.log"), "Small.txt", Native("sub/deeper/tiny")}},
  };
  for (const auto& row : cases) {
    rows.SortBy(row.column, row.descending);
    const TTexts paths = Column(rows, TDetailsColumn::kPath);
    if (row.paths.size() == 6) {
      EXPECT_EQ(paths, row.paths) << static_cast<int>(row.column) << row.descending;
    } else {
      // By size or time the subfolders, which have neither, come after the files either way, in
      // the order of the location's list.
      EXPECT_EQ(TTexts(paths.begin(), paths.begin() + 4), row.paths) << static_cast<int>(row.column) << row.descending;
      EXPECT_EQ(rows.CellText(4, TDetailsColumn::kSize), "folder");
      EXPECT_EQ(rows.CellText(5, TDetailsColumn::kSize), "folder");
      EXPECT_EQ(rows.FullPath(4), location.item.Folders()[0]);
    }
  }
  EXPECT_TRUE(DescendingByDefault(TDetailsColumn::kSize));
  EXPECT_TRUE(DescendingByDefault(TDetailsColumn::kModified));
  EXPECT_FALSE(DescendingByDefault(TDetailsColumn::kPath));
}

// A file system that gives chosen sizes and times: far apart (more than 4 GiB, more than 136
// years) or close together.
struct TMeasured : platform::ForwardingFolderWalk {
  std::int64_t sizeStep = 1;
  std::int64_t timeStep = 1;
  std::optional<platform::MeasuredFile> MeasureReadableFile(platform::FolderHandle parent, const char* name) override {
    std::optional<platform::MeasuredFile> measured = ForwardingFolderWalk::MeasureReadableFile(parent, name);
    if (!measured) return std::nullopt;
    // A few equal values, so that ties are met too.
    const std::int64_t n = static_cast<std::int64_t>(std::hash<std::string>{}(name) % 97);
    return platform::MeasuredFile{n * sizeStep, 1000000000 + (n % 13) * timeStep, measured->identity};
  }
};

// The folded path as the oracle compares it.
std::string Folded(std::string_view path) {
  std::string folded(path);
  for (char& c : folded) c = AsciiLower(c);
  return folded;
}

TEST(LocationDetails, SortsManyRowsAsAPlainStableSortWould) {
  TLogicFixture fixture;
  // Names that share long beginnings, differ in case and length, in nested folders.
  const char* const stems[] = {"a", "B", "ab", "Ab-", "b", "abc", "A_b", "zz", "Z"};
  // A folder whose name begins a file's name beside it ("b" and "b0": "b/..." sorts before "b0").
  std::vector<std::string> folders = {"", "d/", "d/D2/", "E/", "e0/", "b/", "b/b/"};
#ifndef _WIN32
  // Folders whose names are equal but for case, where the file system tells them apart: the paths
  // below them interleave.
  for (const char* twin : {"x/", "X/", "x/Y/", "X/y/", "X/Y/"}) folders.emplace_back(twin);
#endif
  int n = 0;
  for (const std::string& folder : folders)
    for (const char* stem : stems)
      for (int i = 0; i < 4; ++i) fixture.WriteFile("loc/" + folder + stem + std::to_string(i * 7 + n++ % 3), 1);
#ifndef _WIN32
  // Names equal but for case, where the file system tells them apart.
  fixture.WriteFile("loc/Same", 1);
  fixture.WriteFile("loc/same", 1);
  fixture.WriteFile("loc/SAME", 1);
  fixture.WriteFile("loc/x/Y/same", 1);
  fixture.WriteFile("loc/X/y/Same", 1);
  fixture.WriteFile("loc/X/Y/same", 1);
#endif
  for (const auto& [sizeStep, timeStep] : {std::pair<std::int64_t, std::int64_t>{1, 1},
                                          {std::int64_t{1} << 30, std::int64_t{1} << 30}}) {
    TMeasured fs;
    fs.sizeStep = sizeStep;
    fs.timeStep = timeStep;
    platform::ScopedFileSystem scoped(fs);
    TJunkItem item;
    item.SetPath(fixture.Path("loc"));
    item.Analyze();
    TLocationDetails rows;
    rows.Load(item);
    const std::size_t files = item.Files().Count();
    ASSERT_GT(files, 100u);
    std::vector<std::size_t> order(files + item.Folders().Count());
    auto pathOf = [&](std::size_t i) { return i < files ? item.Files()[i] : item.Folders()[i - files]; };
    for (const auto& [column, descending] : {std::pair{TDetailsColumn::kSize, true}, {TDetailsColumn::kSize, false},
                                             {TDetailsColumn::kModified, true}, {TDetailsColumn::kModified, false},
                                             {TDetailsColumn::kPath, false}, {TDetailsColumn::kPath, true}}) {
      rows.SortBy(column, descending);
      for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
      if (column == TDetailsColumn::kPath) {
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
          const std::string fa = Folded(pathOf(a)), fb = Folded(pathOf(b));
          if (fa != fb) return descending ? fb < fa : fa < fb;
          return descending ? pathOf(b) < pathOf(a) : pathOf(a) < pathOf(b);
        });
      } else {
        auto key = [&](std::size_t i) { return column == TDetailsColumn::kSize ? item.FileBytes(i) : item.FileModified(i); };
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
          if (a >= files || b >= files) return a < files && b >= files;
          return descending ? key(a) > key(b) : key(a) < key(b);
        });
      }
      std::vector<std::string> expected, actual;
      for (std::size_t row = 0; row < order.size(); ++row) {
        expected.emplace_back(pathOf(order[row]));
        actual.emplace_back(rows.FullPath(row));
      }
      EXPECT_EQ(actual, expected) << "column " << static_cast<int>(column) << (descending ? " down" : " up")
                                  << ", steps " << sizeStep;
    }
    // The filter against the path below the folder, also where the text runs from a folder's name
    // into the next name.
    const std::string prefix = fixture.Path("loc") + kSep;
    TTexts parts{"b", "B" + kSep + "b", "d" + kSep + "D2" + kSep + "A", "2" + kSep + "a", "ab-", "zz1", "loc"};
#ifndef _WIN32
    parts.insert(parts.end(), {kSep + "y" + kSep + "S", "x" + kSep});
#endif
    for (const std::string& part : parts) {
      rows.SetFilter(part);
      std::vector<std::string> expected, actual;
      for (std::size_t row = 0; row < order.size(); ++row) {
        std::string below = pathOf(order[row]).substr(prefix.size());
        std::string folded = Folded(below);
        if (folded.find(Folded(part)) != std::string::npos) expected.push_back(std::move(below));
      }
      for (std::size_t row = 0; row < rows.RowCount(); ++row) {
        std::string text = rows.CellText(row, TDetailsColumn::kPath);
        if (rows.CellText(row, TDetailsColumn::kSize) == "folder") text.pop_back();  // its delimiter
        actual.push_back(text);
      }
      EXPECT_EQ(actual, expected) << "filter " << part;
      EXPECT_FALSE(part != "loc" && actual.empty()) << "filter " << part << " finds nothing: a weak case";
    }
    rows.SetFilter("");
  }
}

TEST(LocationDetails, FilterKeepsRowsWhosePathBelowTheFolderHoldsThePartIgnoringCase) {
  TLogicFixture fixture;
  TAnalysedLocation location(fixture);
  TLocationDetails rows;
  rows.Load(location.item);

  rows.SetFilter("SUB");
  EXPECT_EQ(Column(rows, TDetailsColumn::kPath), (TTexts{Native("sub/mid.log"), Native("sub/deeper/tiny"), "sub" + kSep}));
  EXPECT_EQ(rows.Summary(), "2 of 4 files, 2 kb; 1 of 2 subfolders, removed whole");
  EXPECT_EQ(rows.ShownTotals().bytes, 2048 + 1);

  // Narrowed, widened, emptied: the rows follow each text, in the sort order.
  rows.SetFilter("e");
  EXPECT_EQ(Column(rows, TDetailsColumn::kPath), (TTexts{Native("sub/deeper/tiny"), "empty" + kSep}));
  rows.SetFilter("ee");
  EXPECT_EQ(Column(rows, TDetailsColumn::kPath), (TTexts{Native("sub/deeper/tiny")}));
  rows.SetFilter("l");
  EXPECT_EQ(Column(rows, TDetailsColumn::kPath), (TTexts{Native("sub/mid.log"), "Small.txt"}));
  rows.SortBy(TDetailsColumn::kPath, false);
  EXPECT_EQ(Column(rows, TDetailsColumn::kPath), (TTexts{"Small.txt", Native("sub/mid.log")}));
  EXPECT_EQ(rows.Filter(), "l");

  // The location's own folder is not part of what the filter looks at.
  rows.SetFilter("loc");
  EXPECT_EQ(rows.RowCount(), 0u);
  EXPECT_EQ(rows.Summary(), "0 of 4 files, 0 kb; 0 of 2 subfolders, removed whole");
  rows.SetFilter("");
  EXPECT_EQ(rows.RowCount(), 6u);
  EXPECT_EQ(rows.Summary(), "4 files, 6 kb; 2 subfolders, removed whole");

  // The filter and the order stay when the rows are loaded again.
  rows.SetFilter("SMALL");
  rows.Load(location.item);
  EXPECT_EQ(Column(rows, TDetailsColumn::kPath), (TTexts{"Small.txt"}));
}

// A file system on which chosen files cannot be opened for reading.
struct TUnreadable : platform::ForwardingFolderWalk {
  std::set<std::string> names;
  std::optional<platform::MeasuredFile> MeasureReadableFile(platform::FolderHandle parent, const char* name) override {
    if (names.count(name) != 0) return std::nullopt;
    return ForwardingFolderWalk::MeasureReadableFile(parent, name);
  }
};

TEST(LocationDetails, AFileThatCannotBeReadIsListedWithoutASizeAndCounted) {
  TLogicFixture fixture;
  TUnreadable fs;
  fs.names = {"big.bin"};
  platform::ScopedFileSystem scoped(fs);
  TAnalysedLocation location(fixture);
  TLocationDetails rows;
  rows.Load(location.item);
  EXPECT_EQ(Column(rows, TDetailsColumn::kSize),
            (TTexts{"2.0 KB", "100 bytes", "1 byte", "cannot be read", "folder", "folder"}));
  EXPECT_EQ(rows.CellText(3, TDetailsColumn::kModified), "");
  EXPECT_EQ(rows.Summary(), "4 files, 2 kb (1 cannot be read); 2 subfolders, removed whole");
}

TEST(LocationDetails, AnEmptyLocationAndTexts) {
  TLogicFixture fixture;
  fixture.MakeFolder("nothing");
  TJunkItem item;
  item.SetPath(fixture.Path("nothing"));
  item.Analyze();
  TLocationDetails rows;
  rows.Load(item);
  EXPECT_EQ(rows.RowCount(), 0u);
  EXPECT_EQ(rows.Summary(), "0 files, 0 kb; 0 subfolders");

  static const struct {
    std::int64_t bytes;
    const char* size;
  } sizes[] = {{0, "0 bytes"},          {1, "1 byte"},         {1023, "1,023 bytes"},
               {1024, "1.0 KB"},        {1536, "1.5 KB"},      {1048575, "1024.0 KB"},
               {1048576, "1.0 MB"},     {5368709120, "5.0 GB"}};
  for (const auto& row : sizes) EXPECT_EQ(SizeText(row.bytes), row.size) << row.bytes;
  EXPECT_EQ(GroupedNumber(0), "0");
  EXPECT_EQ(GroupedNumber(999), "999");
  EXPECT_EQ(GroupedNumber(1000), "1,000");
  EXPECT_EQ(GroupedNumber(-1234567), "-1,234,567");
  EXPECT_EQ(LocalTimeText(0), "");
}

TEST(LocationDetails, ATrashedItemSaysWhereItWasAndItsDescriptionWhichItemItTellsOf) {
  TLogicFixture fixture;
  fixture.WriteFile("trash/files/report.odt", 300);
  fixture.WriteFile("trash/files/Old Project/notes.txt", 200);
  fixture.WriteFile("trash/files/lost.txt", 100);
  brisko::test::WriteText(fixture.Path("trash/info/report.odt.trashinfo"),
                          "[Trash Info]\nPath=/home/ann/report.odt\nDeletionDate=2024-01-02T10:00:00\n");
  brisko::test::WriteText(fixture.Path("trash/info/Old Project.trashinfo"),
                          "[Trash Info]\nPath=/home/ann/Old%20Project\nDeletionDate=2024-01-02T10:00:00\n");
  brisko::test::WriteText(fixture.Path("trash/info/lost.txt.trashinfo"), "not a description");
  TJunkItem item;
  item.SetPath(fixture.Path("trash"));
  item.Rules.DescribedItems = TCleanRules::TDescribedItems{
      "files", "info", ".trashinfo", "", "", TCleanRules::TDescribedItems::TFormat::kTrashInfo};
  item.Analyze();
  TLocationDetails rows;
  rows.Load(item);
  rows.SortBy(TDetailsColumn::kPath, false);
  EXPECT_EQ(Column(rows, TDetailsColumn::kPath),
            (TTexts{Native("files/lost.txt"),
                    Native("files/Old Project/") + "  (from /home/ann/Old Project)",
                    Native("files/Old Project/notes.txt") + "  (from /home/ann/Old Project)",
                    Native("files/report.odt") + "  (from /home/ann/report.odt)",
                    Native("info/lost.txt.trashinfo"),
                    Native("info/Old Project.trashinfo") + "  (describes /home/ann/Old Project)",
                    Native("info/report.odt.trashinfo") + "  (describes /home/ann/report.odt)"}));
}

// A started program whose face opens details windows and keeps them, as a face does.
struct TProgram {
  explicit TProgram(TLogicFixture&) {
    view.onShowDetails = [this](int line) {
      auto window = std::make_unique<TDetailsWindow>();
      window->logic = std::make_unique<TDetailsFormLogic>(logic, line, window->view);
      window->logic->Shown();
      windows.push_back(std::move(window));
    };
    logic.Shown();
  }
  TFakeDetailsView& Last() { return windows.back()->view; }
  const TLocationDetails& LastRows() { return windows.back()->logic->Rows(); }

  TFakeMainView view;
  TMainFormLogic logic{view};
  std::vector<std::unique_ptr<TDetailsWindow>> windows;
};

// "Loc" on the fixture's location, a second custom location "Other", and the built-in ones.
void WriteSettings(const TLogicFixture& fixture) {
  WriteLocation(fixture);
  fixture.WriteFile("other/o", 10);
  fixture.WriteIni("[Loc]\r\nPath=" + fixture.Path("loc") + "\r\n\r\n[Other]\r\nPath=" + fixture.Path("other") +
                   "\r\n");
}

TEST(DetailsFormLogic, BeforeTheFirstAnalyzeTheWindowSaysSoAndAfterItListsTheRows) {
  TLogicFixture fixture;
  WriteSettings(fixture);
  TProgram program(fixture);
  program.logic.DetailsClicked(0);
  ASSERT_EQ(program.windows.size(), 1u);
  TFakeDetailsView& details = program.Last();
  EXPECT_EQ(details.title, "Loc");
  EXPECT_EQ(details.folder, fixture.Path("loc"));
  EXPECT_TRUE(details.canOpen);
  EXPECT_EQ(details.notice, TDetailsFormLogic::kNotAnalysed);
  EXPECT_EQ(program.LastRows().RowCount(), 0u);
  EXPECT_EQ(details.summary, "");

  program.logic.AnalyzeClicked();
  EXPECT_EQ(details.notice, "");
  EXPECT_EQ(program.LastRows().RowCount(), 6u);
  EXPECT_EQ(details.summary, "4 files, 6 kb; 2 subfolders, removed whole");
  EXPECT_EQ(details.sortColumn, TDetailsColumn::kSize);
  EXPECT_TRUE(details.descending);
  EXPECT_EQ(program.view.Texts()[0], "Loc 6 kb");

  // The same line again brings that window to the front; another line opens its own.
  program.logic.DetailsClicked(0);
  EXPECT_EQ(program.windows.size(), 1u);
  EXPECT_EQ(details.raised, 1);
  program.logic.DetailsClicked(1);
  ASSERT_EQ(program.windows.size(), 2u);
  EXPECT_EQ(program.Last().title, "Other");
  EXPECT_EQ(program.Last().summary, "1 file, 0 kb; 0 subfolders");
  // No line, no window.
  program.logic.DetailsClicked(99);
  program.logic.DetailsClicked(-1);
  EXPECT_EQ(program.windows.size(), 2u);
  EXPECT_TRUE(fixture.dialogs.asked.empty());
}

TEST(DetailsFormLogic, DuringAnalyzeTheWindowShowsTheLocationIsWorkedOnAndRefreshesAfter) {
  TLogicFixture fixture;
  WriteSettings(fixture);
  TProgram program(fixture);
  program.logic.AnalyzeClicked();
  program.logic.DetailsClicked(0);
  TFakeDetailsView& details = program.Last();
  program.windows.back()->logic->FilterChanged("SUB");
  program.windows.back()->logic->SortClicked(TDetailsColumn::kPath);
  EXPECT_EQ(details.summary, "2 of 4 files, 2 kb; 1 of 2 subfolders, removed whole");

  fixture.WriteFile("loc/sub/new", 4096);
  TFakeDetailsView seen;
  std::size_t rowsSeen = 99;
  program.view.atEvents = {[&] {
    seen = details;
    rowsSeen = program.LastRows().RowCount();
  }};
  program.logic.AnalyzeClicked();
  EXPECT_EQ(seen.notice, TDetailsFormLogic::kBeingWorkedOn);
  EXPECT_EQ(seen.summary, "");
  EXPECT_EQ(rowsSeen, 0u);
  // Afterwards: the new file, in the filter and the order chosen before.
  EXPECT_EQ(details.notice, "");
  EXPECT_EQ(Column(program.LastRows(), TDetailsColumn::kPath),
            (TTexts{"sub" + kSep, Native("sub/deeper/tiny"), Native("sub/mid.log"), Native("sub/new")}));
  EXPECT_EQ(details.sortColumn, TDetailsColumn::kPath);
  EXPECT_FALSE(details.descending);
}

TEST(DetailsFormLogic, CleanEmptiesTheListOfACleanedLocationAndOpeningDuringItWaits) {
  TLogicFixture fixture;
  WriteSettings(fixture);
  TProgram program(fixture);
  program.logic.AnalyzeClicked();
  program.logic.DetailsClicked(1);  // "Other", left unticked
  program.view.lines[1].checked = false;
  TFakeDetailsView opened;
  program.view.atEvents = {[&] {
    program.logic.DetailsClicked(0);
    opened = program.Last();
  }};
  program.logic.CleanClicked();
  EXPECT_EQ(opened.title, "Loc");
  EXPECT_EQ(opened.notice, TDetailsFormLogic::kBeingWorkedOn);
  ASSERT_EQ(program.windows.size(), 2u);
  EXPECT_EQ(program.Last().notice, "");
  EXPECT_EQ(program.Last().summary, "0 files, 0 kb; 0 subfolders");
  EXPECT_EQ(program.windows[0]->logic->Rows().RowCount(), 1u);
  EXPECT_TRUE(fixture.Exists("other/o"));
}

TEST(DetailsFormLogic, ARebuildOfTheListClosesEveryDetailsWindowAtOnceOrWhenTheRunHasEnded) {
  TLogicFixture fixture;
  WriteSettings(fixture);
  TProgram program(fixture);
  program.logic.AnalyzeClicked();
  program.logic.DetailsClicked(0);
  program.logic.SettingsClicked();
  EXPECT_TRUE(program.Last().closed);
  EXPECT_EQ(program.windows.back()->logic->Location(), -1);
  EXPECT_EQ(program.LastRows().RowCount(), 0u);

  // The rebuilt location has not been analysed.
  program.logic.DetailsClicked(0);
  ASSERT_EQ(program.windows.size(), 2u);
  EXPECT_EQ(program.Last().notice, TDetailsFormLogic::kNotAnalysed);

  // Settings closed while Analyze runs: the window closes when the list is rebuilt after the run.
  bool closedDuringRun = true;
  program.view.atEvents = {[&] { program.logic.SettingsClicked(); },
                           [&] { closedDuringRun = program.Last().closed; }};
  program.logic.AnalyzeClicked();
  EXPECT_FALSE(closedDuringRun);
  EXPECT_TRUE(program.Last().closed);
  EXPECT_EQ(program.view.Texts()[0], "Loc");
}

TEST(DetailsFormLogic, ClosingTheMainWindowClosesEveryDetailsWindowAtOnceOrWhenTheRunHasStopped) {
  TLogicFixture fixture;
  WriteSettings(fixture);
  TProgram program(fixture);
  program.logic.AnalyzeClicked();
  program.logic.DetailsClicked(0);
  EXPECT_TRUE(program.logic.QueryClose());
  EXPECT_TRUE(program.Last().closed);

  // Closed while Analyze runs: the run stops first; its details window must not stay behind
  // showing that its location is being worked on.
  program.logic.DetailsClicked(0);
  ASSERT_FALSE(program.Last().closed);
  bool closedAtOnce = true;
  program.view.atEvents = {[&] { closedAtOnce = program.logic.QueryClose(); }};
  program.logic.AnalyzeClicked();
  EXPECT_FALSE(closedAtOnce);
  EXPECT_TRUE(program.view.closed);
  EXPECT_TRUE(program.Last().closed);
}

// A run with or without administrator rights, whoever runs the test.
struct TElevation : platform::ForwardingSystemFacts {
  explicit TElevation(bool elevated) : elevated_(elevated) {}
  bool IsElevated() override { return elevated_; }

 private:
  bool elevated_;
};

TEST(DetailsFormLogic, CopiesFullPathsAndOpensTheFolder) {
  TLogicFixture fixture;
  WriteSettings(fixture);
  TElevation ordinary(false);
  platform::ScopedFileSystem scoped(ordinary);
  TProgram program(fixture);
  program.logic.AnalyzeClicked();
  program.logic.DetailsClicked(0);
  TDetailsFormLogic& logic = *program.windows.back()->logic;
  logic.SortClicked(TDetailsColumn::kSize);  // now the smallest first
  EXPECT_FALSE(program.Last().descending);
  logic.SortClicked(TDetailsColumn::kSize);
  logic.CopyClicked({0, 1});
  logic.CopyClicked({});
  const std::string lineBreak = kSep == "\\" ? "\r\n" : "\n";
  EXPECT_EQ(program.Last().copied, TTexts{fixture.Path("loc/big.bin") + lineBreak + fixture.Path("loc/sub/mid.log")});

  logic.OpenFolderClicked();
  EXPECT_EQ(program.Last().opened, TTexts{fixture.Path("loc")});
  EXPECT_TRUE(fixture.Exists("loc/big.bin"));  // nothing here deletes
}

TEST(DetailsFormLogic, AnElevatedProgramStartsNoFileManagerWhereItWouldRunElevated) {
  TLogicFixture fixture;
  WriteSettings(fixture);
  TElevation elevated(true);
  platform::ScopedFileSystem scoped(elevated);
  TProgram program(fixture);
  program.logic.DetailsClicked(0);
  program.windows.back()->logic->OpenFolderClicked();
#ifdef _WIN32
  // The shell shows the folder in the user's own Explorer.
  EXPECT_EQ(program.Last().opened, TTexts{fixture.Path("loc")});
  EXPECT_TRUE(fixture.dialogs.asked.empty());
#else
  EXPECT_TRUE(program.Last().opened.empty());
  ASSERT_EQ(fixture.dialogs.asked.size(), 1u);
  EXPECT_EQ(fixture.dialogs.asked[0].kind, "Information");
  EXPECT_EQ(fixture.dialogs.asked[0].text, TDetailsFormLogic::ElevatedOpenMessage(fixture.Path("loc")));
#endif
}

TEST(DetailsFormLogic, ALocationWithoutAFolderHasNothingToOpen) {
  TLogicFixture fixture;
  fixture.WriteIni("[Gone]\r\nPath=" + fixture.Path("gone") + "\r\n\r\n[None]\r\nPath=\r\n");
  TProgram program(fixture);
  program.logic.DetailsClicked(0);
  EXPECT_EQ(program.Last().folder, fixture.Path("gone"));
  EXPECT_FALSE(program.Last().canOpen);
  program.logic.DetailsClicked(1);  // a location whose Path is empty
  EXPECT_EQ(program.Last().folder, TDetailsFormLogic::kNoFolder);
  EXPECT_FALSE(program.Last().canOpen);
  program.windows.back()->logic->OpenFolderClicked();
  EXPECT_TRUE(program.Last().opened.empty());
}

TEST(DetailsFormLogic, AWindowOutlivingTheMainWindowReadsNothing) {
  TLogicFixture fixture;
  WriteSettings(fixture);
  TFakeMainView view;
  auto main = std::make_unique<TMainFormLogic>(view);
  main->Shown();
  main->AnalyzeClicked();
  TFakeDetailsView detailsView;
  auto details = std::make_unique<TDetailsFormLogic>(*main, 0, detailsView);
  details->Shown();
  EXPECT_EQ(details->Rows().RowCount(), 6u);
  main.reset();
  EXPECT_EQ(details->Location(), -1);
  EXPECT_EQ(details->Rows().RowCount(), 0u);
  details->Shown();
  details->OpenFolderClicked();
  details->CopyClicked({0});
  EXPECT_TRUE(detailsView.copied.empty());
  details.reset();
}

TEST(MainFormLogic, EveryKindOfLineHasItsTooltip) {
  TLogicFixture fixture;
  fixture.MakeFolder("here");
  fixture.MakeFolder("refused");
  fixture.WriteIni("[Here]\r\nPath=" + fixture.Path("here") + "\r\n\r\n[Gone]\r\nPath=" + fixture.Path("gone") +
                   "\r\n\r\n[Empty]\r\nPath=\r\n\r\n[Relative]\r\nPath=here\r\n\r\n[Refused]\r\nPath=" +
                   fixture.Path("refused") + "\r\n");
  TElevatedRefusing fs;
  fs.refused = {fixture.Path("refused")};
  platform::ScopedFileSystem scoped(fs);
  TProgram program(fixture);
  const std::string noFolder = TDetailsFormLogic::kNoFolder;
  EXPECT_EQ(noFolder, "No folder on this system");
  const std::string relative = "\"here\" is not an absolute path";
  const std::string refused = fixture.Path("refused") + " can be changed by another user";
  static const struct {
    const char* stage;
    bool analyse;
  } stages[] = {{"before Analyze", false}, {"after Analyze", true}};
  for (const auto& stage : stages) {
    if (stage.analyse) program.logic.AnalyzeClicked();
    std::vector<std::string> tips;
    for (const TLine& line : program.view.lines) tips.push_back(line.tip);
    // Before Analyze nothing has been refused or judged yet; a path that is not absolute is shown
    // as it stands.
    TTexts expected{fixture.Path("here"), noFolder, noFolder, stage.analyse ? relative : "here",
                    stage.analyse ? refused : fixture.Path("refused")};
    // The built-in locations, each in its folder of the fixture.
    const TJunkItemList& items = program.logic.Scanner().Items();
    for (int i = 5; i < items.Count(); ++i) expected.push_back(items[i].Path());
    EXPECT_EQ(tips, expected) << stage.stage;
  }
}

// A walk that cannot delete any entry named "stuck": another program holds it.
struct TStuckWalk final : platform::ForwardingFolderWalk {
  platform::DeleteResult DeleteEntry(platform::FolderHandle parent, const char* name,
                           const platform::FileIdentity* same = nullptr) override {
    if (std::string_view(name) == "stuck") return platform::DeleteResult::kInUse;
    return ForwardingFolderWalk::DeleteEntry(parent, name, same);
  }
};

// "Loc" with two files that Clean cannot delete, one of them in a subfolder, and a relative path
// that is skipped.
void WriteStuckLocation(const TLogicFixture& fixture) {
  for (const char* file : {"loc/free.log", "loc/stuck", "loc/sub/stuck", "loc/sub/free.log"})
    fixture.WriteFile(file, 1024);
  fixture.WriteIni("[Loc]\r\nPath=" + fixture.Path("loc") + "\r\n\r\n[Rel]\r\nPath=logs\r\n");
}

TEST(MainFormLogic, WhatCleanCouldNotDeleteIsCountedInTheStatusBarAndNamedInTheTooltip) {
  TLogicFixture fixture;
  WriteStuckLocation(fixture);
  TStuckWalk walk;
  platform::ScopedFileSystem use(walk);
  TProgram program(fixture);
  program.logic.AnalyzeClicked();
  const std::string relative = "1 location skipped: \"logs\" is not an absolute path";
  EXPECT_EQ(program.view.status, relative + ". Total of the ticked lines: 4 kb");

  program.logic.CleanClicked();
  EXPECT_EQ(program.view.status,
            relative + ". 2 files and 1 folder could not be deleted. Total of the ticked lines: 2 kb");
  EXPECT_EQ(program.view.lines[0].tip, fixture.Path("loc") + "\n2 files and 1 folder could not be deleted:\nstuck (in use)\n" +
                                           Native("sub/stuck") + " (in use)\n" + "sub" + kSep + " (not empty)");
  EXPECT_EQ(program.view.Texts()[0], "Loc 2 kb") << "what is left";
  EXPECT_EQ(program.view.lines[1].tip, "\"logs\" is not an absolute path");

  // An Analyze of its own measures anew: the account of the Clean is old news.
  program.logic.AnalyzeClicked();
  EXPECT_EQ(program.view.status, relative + ". Total of the ticked lines: 2 kb");
  EXPECT_EQ(program.view.lines[0].tip, fixture.Path("loc"));

  // Nothing skipped: what was left, then the total.
  fixture.WriteIni("[Loc]\r\nPath=" + fixture.Path("loc") + "\r\n");
  program.logic.SettingsClicked();
  program.logic.AnalyzeClicked();
  program.logic.CleanClicked();
  EXPECT_EQ(program.view.status, "2 files and 1 folder could not be deleted. Total of the ticked lines: 2 kb");
}

TEST(MainFormLogic, TheTooltipNamesTheFirstFewOfWhatCleanCouldNotDelete) {
  brisko::test::TempDir dir;
  TJunkItem item;
  item.SetPath(dir.Path());
  TNotDeleted left;
  const std::string prefix = dir.Path() + kSep;
  for (const char* name : {"a", "b", "c", "d", "e", "f", "g"}) left.Add(prefix, name, false, TNotDeletedReason::kDenied);
  left.Add(prefix, "folder", true, TNotDeletedReason::kNotEmpty);
  EXPECT_EQ(TMainFormLogic::LineTip(item, "", &left),
            dir.Path() + "\n7 files and 1 folder could not be deleted:\na (no permission)\nb (no permission)\n"
                         "c (no permission)\nd (no permission)\ne (no permission)\nand 3 more (see Details)");
  EXPECT_EQ(TMainFormLogic::LineTip(item, "Firefox is running", &left).substr(0, 19), "Firefox is running\n");
  const TNotDeleted none;
  EXPECT_EQ(TMainFormLogic::LineTip(item, "", &none), dir.Path());
  EXPECT_EQ(TMainFormLogic::NotDeletedSummary(0, 0), "");
  EXPECT_EQ(TMainFormLogic::NotDeletedSummary(1, 0), "1 file could not be deleted");
  EXPECT_EQ(TMainFormLogic::NotDeletedSummary(0, 1), "1 folder could not be deleted");
  EXPECT_EQ(TMainFormLogic::NotDeletedSummary(2, 3), "2 files and 3 folders could not be deleted");
}

TEST(DetailsFormLogic, AfterCleanTheRowsSayWhatCouldNotBeDeletedAndWhy) {
  TLogicFixture fixture;
  WriteStuckLocation(fixture);
  TStuckWalk walk;
  platform::ScopedFileSystem use(walk);
  TProgram program(fixture);
  program.logic.AnalyzeClicked();
  program.logic.DetailsClicked(0);
  TFakeDetailsView& details = program.Last();
  EXPECT_EQ(details.summary, "4 files, 4 kb; 1 subfolder, removed whole");
  EXPECT_EQ(Column(program.LastRows(), TDetailsColumn::kNotDeleted), TTexts(5, ""));

  program.logic.CleanClicked();
  // What is left: the two files and the folder that holds one; none of them went.
  EXPECT_EQ(details.summary, "2 files, 2 kb; 1 subfolder. Clean could not delete 2 files and 1 folder");
  program.windows.back()->logic->SortClicked(TDetailsColumn::kPath);
  EXPECT_EQ(Column(program.LastRows(), TDetailsColumn::kPath), (TTexts{"stuck", "sub" + kSep, Native("sub/stuck")}));
  EXPECT_EQ(Column(program.LastRows(), TDetailsColumn::kNotDeleted), (TTexts{"in use", "not empty", "in use"}));

  // Sorted by the reason: in the order of the reasons, and the other way round on a second click.
  program.windows.back()->logic->SortClicked(TDetailsColumn::kNotDeleted);
  EXPECT_EQ(details.sortColumn, TDetailsColumn::kNotDeleted);
  EXPECT_TRUE(details.descending);
  EXPECT_EQ(Column(program.LastRows(), TDetailsColumn::kPath), (TTexts{"stuck", Native("sub/stuck"), "sub" + kSep}));
  program.windows.back()->logic->SortClicked(TDetailsColumn::kNotDeleted);
  EXPECT_EQ(Column(program.LastRows(), TDetailsColumn::kNotDeleted), (TTexts{"not empty", "in use", "in use"}));

  // The next Analyze of its own tells what Clean would do again.
  program.logic.AnalyzeClicked();
  EXPECT_EQ(details.summary, "2 files, 2 kb; 1 subfolder, removed whole");
  EXPECT_EQ(Column(program.LastRows(), TDetailsColumn::kNotDeleted), TTexts(3, ""));
}

}  // namespace
}  // namespace brisko::ui::test
