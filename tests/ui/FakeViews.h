// Windows without a GUI library for the shared layer's tests: the main and the settings window's
// views keep what the logic shows them in plain fields and log every call; a fixture gives each
// test its own settings file, user profile and Windows folder, its dialogs answered from a script
// (ScriptedDialogs.h).
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "BuiltinFolders.h"
#include "DetailsFormLogic.h"
#include "MainFormLogic.h"
#include "ProgramEnd.h"
#include "ScriptedDialogs.h"
#include "SettingsFormLogic.h"
#include "TestSupport.h"
#include "platform/ForwardingFileSystem.h"

namespace brisko::ui::test {

// Counts the program ends that the error box's "Exit Brisko" asks for (ProgramEnd.h) while it
// exists.
struct TProgramEnds {
  int count = 0;
  TProgramEnds() { SetProgramEnd([this] { ++count; }); }
  ~TProgramEnds() { SetProgramEnd({}); }
  TProgramEnds(const TProgramEnds&) = delete;
  TProgramEnds& operator=(const TProgramEnds&) = delete;
};

struct TLine {
  std::string text;
  bool checked = false;
  std::string tip;
  friend bool operator==(const TLine&, const TLine&) = default;
};

// The main window's controls as plain fields, in the state of a window just created.
class TFakeMainView final : public IMainFormView {
 public:
  std::string title = "Brisko";
  std::string label = "Items";
  std::string status;
  bool analyzeEnabled = true;
  bool cleanEnabled = false;
  bool marquee = false;
  std::vector<TLine> lines;
  bool closed = false;
  int eventRuns = 0;
  // Every call that changed something, in order ("title PLEASE WAIT...", "add X 0 kb", "tick 0",
  // "events", ...), for the tests that check the order of a command's steps.
  std::vector<std::string> log;

  // One action per event run, taken in order: the user's moves while Analyze or Clean lets the
  // window's events run. An event run with none left does nothing.
  std::deque<std::function<void()>> atEvents;
  // The user's moves while the settings window is shown.
  std::function<void()> whileSettingsShown;
  // The pictures of the desktop's icon theme, by name.
  std::map<std::string, platform::Image> themeIcons;
  // Opens a details window for a line, as the face would; unset, ShowDetails only logs.
  std::function<void(int line)> onShowDetails;

  std::vector<std::string> Texts() const;
  std::vector<bool> Ticks() const;

  TDialogOwner Owner() override { return {this}; }
  void SetTitle(const std::string& text) override;
  void SetCurrentItemText(const std::string& text) override;
  void SetStatusText(const std::string& text) override;
  void SetAnalyzeEnabled(bool enabled) override;
  void SetCleanEnabled(bool enabled) override;
  void SetMarquee(bool on) override;
  int LineCount() const override { return static_cast<int>(lines.size()); }
  void ClearLines() override;
  void AddLine(const std::string& text) override;
  void SetLineText(int line, const std::string& text) override;
  void SetLineTip(int line, const std::string& text) override;
  bool LineChecked(int line) const override;
  void SetLineChecked(int line, bool checked) override;
  bool ThemeIcon(const std::vector<std::string>& names, platform::Image& out) override;
  void ProcessMessages() override;
  void ShowSettings() override;
  void ShowDetails(int line) override;
  void Close() override;
};

// A details window's controls as plain fields.
class TFakeDetailsView final : public IDetailsFormView {
 public:
  std::string title;
  std::string folder;
  bool canOpen = false;
  std::string notice;
  std::string summary;
  TDetailsColumn sortColumn = TDetailsColumn::kPath;
  bool descending = false;
  int resets = 0;
  std::vector<std::string> copied;
  std::vector<std::string> opened;
  int raised = 0;
  bool closed = false;

  TDialogOwner Owner() override { return {this}; }
  void SetTitle(const std::string& text) override { title = text; }
  void SetFolder(const std::string& text, bool open) override {
    folder = text;
    canOpen = open;
  }
  void SetNotice(const std::string& text) override { notice = text; }
  void RowsReset() override { ++resets; }
  void SetSortIndicator(TDetailsColumn column, bool down) override {
    sortColumn = column;
    descending = down;
  }
  void SetSummary(const std::string& text) override { summary = text; }
  void CopyText(const std::string& text) override { copied.push_back(text); }
  void OpenFolder(const std::string& path) override { opened.push_back(path); }
  void BringToFront() override { ++raised; }
  void Close() override { closed = true; }
};

// A details window as a face keeps one: its controls and its logic.
struct TDetailsWindow {
  TFakeDetailsView view;
  std::unique_ptr<TDetailsFormLogic> logic;
};

struct TRow {
  std::string name;
  std::string folder;
  friend bool operator==(const TRow&, const TRow&) = default;
};
void PrintTo(const TRow& row, std::ostream* out);

// The settings window's list as plain fields.
class TFakeSettingsView final : public ISettingsFormView {
 public:
  std::vector<TRow> rows;
  int selected = -1;
  int refills = 0;  // how often the rows were cleared

  TDialogOwner Owner() override { return {this}; }
  void ClearRows() override;
  void AddRow(const std::string& name, const std::string& folder) override;
  int SelectedRow() const override { return selected; }
};

// A temporary folder holding the settings file (IniFileName points there) and the folders of the
// built-in locations (TBuiltinFolders); every dialog goes to `dialogs` meanwhile.
class TLogicFixture {
 public:
  TLogicFixture();
  ~TLogicFixture();

  brisko::test::TempDir dir;
  TScriptedDialogs dialogs;

  // `relative` under the folder, "/" written for the platform's delimiter.
  std::string Path(const std::string& relative) const { return dir / relative; }
  std::string IniPath() const;
  void WriteFile(const std::string& relative, std::size_t size) const;
  void MakeFolder(const std::string& relative) const;
  bool Exists(const std::string& relative) const;
  void WriteIni(const std::string& bytes) const;
  // The settings file's bytes; nullopt when it does not exist.
  std::optional<std::string> ReadIni() const;

 private:
  brisko::test::TBuiltinFolders builtins_;
};

// An elevated run whose file system calls the folders in `refused` changeable by another user.
struct TElevatedRefusing : platform::ForwardingSystemFacts, platform::ForwardingFolderWalk {
  std::set<std::string> refused;
  bool IsElevated() override { return true; }
  platform::FolderHandle OpenTrustedFolder(const std::string& path, std::string& changeable) override;
};

// The locations that the window tests share: two custom ones ("A" with 3 KB, "X" empty), files in
// every built-in location, and a file of the Windows folder that no location covers.
void WriteSharedLocations(const TLogicFixture& fixture);
// A file's path in built-in location `line`'s folder, below the fixture's folder.
std::string Junk(int line, const std::string& relative);
// The size line of built-in location `line`.
std::string Sized(int line, int kb);
// The lines that Analyze gives for WriteSharedLocations' locations.
std::vector<std::string> AnalysedLines();
std::vector<std::string> Plus(std::vector<std::string> a, const std::vector<std::string>& b);

}  // namespace brisko::ui::test
