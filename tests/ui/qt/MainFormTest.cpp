// The main window driven as the user drives it: start-up, Analyze, Clean, Settings, About, and
// commands given while Analyze or Clean is still running.
#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "BriskoUtils.h"
#include "MainFormU.h"
#include "SettingsFormU.h"
#include "UiTestSupport.h"

using namespace brisko::ui::test;

namespace {

const QStringList kBuiltinNames = TUiFixture::BuiltinNames();

// The size line of built-in location `line`.
QString Sized(int line, int kb) { return kBuiltinNames[line] + QString(" %1 kb").arg(kb); }

// Two custom locations ("A" with 3 KB, "X" empty) and files in every built-in location.
void WriteLocations(TUiFixture& fixture) {
  fixture.WriteFile("a/one", 1024);
  fixture.WriteFile("a/sub/two", 2 * 1024 + 1000);
  fixture.MakeFolder("x");
  fixture.WriteIni("[A]\r\nPath=" + QFile::encodeName(fixture.Root()) + "/a\r\n\r\n[X]\r\nPath=" +
                   QFile::encodeName(fixture.Root()) + "/x\r\n");
  for (int i = 0; i < 3; ++i) fixture.WriteFile(TUiFixture::Junk(0, QString("doc%1.lnk").arg(i)), 4096);
  fixture.WriteFile(TUiFixture::Junk(1, "page.htm"), 1500);
  fixture.WriteFile(TUiFixture::Junk(2, "Temp/t1.tmp"), 5 * 1024);
  fixture.WriteFile(TUiFixture::Junk(2, "TEMP2/deep/t2.tmp"), 1024);
  fixture.WriteFile("windows/System/kept.dll", 9 * 1024);
}

const QStringList kAnalysedLines = {"A 3 kb", "X 0 kb", Sized(0, 12), Sized(1, 1), Sized(2, 6), Sized(3, 0)};

// Runs `action` from the first event run that happens after the next one, which is inside the
// engine's walk when the next one is the run's own start.
void InsideTheWalk(std::function<void()> action) {
  QTimer::singleShot(0, [action] { QTimer::singleShot(0, action); });
}

}  // namespace

class MainFormTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { QApplication::setQuitOnLastWindowClosed(false); }

  void startUpShowsTheMainWindowWithTheLocations() {
    TUiFixture fixture;
    WriteLocations(fixture);
    fixture.CreateWindows();
    QCOMPARE(MainForm, &fixture.Main());
    QCOMPARE(SettingsForm, &fixture.Settings());
    fixture.Main().show();
    QVERIFY(QTest::qWaitForWindowExposed(&fixture.Main()));

    QVERIFY(!fixture.Settings().isVisible());
    QPoint offCentre = fixture.Main().geometry().center() - fixture.Main().screen()->availableGeometry().center();
    // Centred as a frame whose size the window cannot know before it is shown.
    QVERIFY2(offCentre.manhattanLength() <= 8, qPrintable(QString("%1,%2").arg(offCentre.x()).arg(offCentre.y())));
    QCOMPARE(fixture.Main().windowTitle(), QString("Brisko"));
    QCOMPARE(fixture.Main().size(), QSize(529, 372));
    QCOMPARE(fixture.Settings().size(), QSize(497, 309));
    QVERIFY(!fixture.Main().windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(fixture.Main().windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!fixture.Settings().windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(fixture.Button("btnAnalyze").isEnabled());
    QVERIFY(!fixture.Button("btnClean").isEnabled());
    QCOMPARE(fixture.Label().text(), QString("Items"));
    QCOMPARE(fixture.Progress().maximum(), 100);
    QCOMPARE(fixture.Progress().value(), 0);
    const char* tabOrder[] = {"btnAnalyze", "btnClean", "chkJunkItems", "btnAbout", "btnSettings"};
    for (std::size_t i = 0; i + 1 < std::size(tabOrder); ++i) {
      QWidget* next = fixture.Main().findChild<QWidget*>(tabOrder[i])->nextInFocusChain();
      while (next->focusPolicy() == Qt::NoFocus) next = next->nextInFocusChain();
      QCOMPARE(next->objectName(), QString(tabOrder[i + 1]));
    }
    QCOMPARE(fixture.Lines(), QStringList({"A", "X"}) + kBuiltinNames);
    QCOMPARE(fixture.Ticks(), std::vector<bool>(6, false));
    QCOMPARE(fixture.Main().Scanner().Items().Count(), 6);
  }

  void withoutASettingsFileOnlyTheBuiltinLocationsAreListed() {
    TUiFixture fixture;
    fixture.StartProgram();
    QCOMPARE(fixture.Lines(), kBuiltinNames);
    QVERIFY(!fixture.IniExists());
  }

  void settingsToolbarShowsTheImageListPictures() {
    TUiFixture fixture;
    fixture.CreateWindows();
    static const struct {
      const char* action;
      int image;
    } cases[] = {{"btnAdd", 2}, {"btnRemove", 3}};
    for (const auto& row : cases) {
      auto* action = fixture.Settings().findChild<QAction*>(row.action);
      QVERIFY2(action != nullptr, row.action);
      QImage shown = action->icon().pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
      QCOMPARE(shown, fixture.Images().Image(row.image));
    }
  }

  void analyzeFillsSizeLinesAllTicked() {
    TUiFixture fixture;
    WriteLocations(fixture);
    fixture.StartProgram();
    QTest::mouseClick(&fixture.Button("btnAnalyze"), Qt::LeftButton);

    QCOMPARE(fixture.Lines(), kAnalysedLines);
    QCOMPARE(fixture.Ticks(), std::vector<bool>(6, true));
    QCOMPARE(fixture.Main().windowTitle(), QString("Brisko 2.0"));
    QCOMPARE(fixture.Label().text(), QString("Items"));
    QVERIFY(fixture.Button("btnClean").isEnabled());
    QVERIFY(fixture.Button("btnAnalyze").isEnabled());
    QCOMPARE(fixture.Progress().maximum(), 100);
  }

  void skippedLocationIsNamedInTheStatusBarAndItsTooltip() {
    TUiFixture fixture;
    WriteLocations(fixture);
    fixture.WriteIni("[A]\r\nPath=" + QFile::encodeName(fixture.Root()) + "/a\r\n\r\n[Rel]\r\nPath=logs\r\n");
    fixture.StartProgram();
    QCOMPARE(fixture.List().item(0)->toolTip(), fixture.Root() + "/a");
    QTest::mouseClick(&fixture.Button("btnAnalyze"), Qt::LeftButton);
    const QString reason = "\"logs\" is not an absolute path";
    QCOMPARE(fixture.Lines().at(1), QString("Rel 0 kb"));
    QCOMPARE(fixture.List().item(1)->toolTip(), reason);
    auto* status = fixture.Main().findChild<QStatusBar*>("StatusBar1");
    QVERIFY(status != nullptr);
    QCOMPARE(status->currentMessage(), "1 location skipped: " + reason + ". Total of the ticked lines: 22 kb");
    QTest::mouseClick(&fixture.Button("btnClean"), Qt::LeftButton);
    QCOMPARE(status->currentMessage(), "1 location skipped: " + reason + ". Total of the ticked lines: 0 kb");
  }

  void analyzeShowsItsWorkWhileItRuns() {
    TUiFixture fixture;
    WriteLocations(fixture);
    fixture.StartProgram();
    QString title, label;
    bool analyzeEnabled = true, cleanEnabled = true;
    int progressMaximum = -1;
    InsideTheWalk([&] {
      title = fixture.Main().windowTitle();
      label = fixture.Label().text();
      analyzeEnabled = fixture.Button("btnAnalyze").isEnabled();
      cleanEnabled = fixture.Button("btnClean").isEnabled();
      progressMaximum = fixture.Progress().maximum();
    });
    QTest::mouseClick(&fixture.Button("btnAnalyze"), Qt::LeftButton);
    QCOMPARE(title, QString("PLEASE WAIT WHILE SEARCHING..."));
    QVERIFY2(label.startsWith("Current Item: " + fixture.Root() + "/a/"), qPrintable(label));
    QVERIFY(!analyzeEnabled);
    QVERIFY(!cleanEnabled);
    QCOMPARE(progressMaximum, 0);  // marquee
  }

  void secondAnalyzeTicksEveryLineAgain() {
    TUiFixture fixture;
    WriteLocations(fixture);
    fixture.StartProgram();
    QTest::mouseClick(&fixture.Button("btnAnalyze"), Qt::LeftButton);
    fixture.List().SetChecked(0, false);
    fixture.List().SetChecked(3, false);
    fixture.WriteFile("x/new", 2048);
    QTest::mouseClick(&fixture.Button("btnAnalyze"), Qt::LeftButton);
    QCOMPARE(fixture.Lines(), QStringList({"A 3 kb", "X 2 kb", Sized(0, 12), Sized(1, 1), Sized(2, 6), Sized(3, 0)}));
    QCOMPARE(fixture.Ticks(), std::vector<bool>(6, true));
  }

  void cleanDeletesOnlyTickedLocationsAndKeepsTicks() {
    TUiFixture fixture;
    WriteLocations(fixture);
    fixture.StartProgram();
    QTest::mouseClick(&fixture.Button("btnAnalyze"), Qt::LeftButton);
    fixture.List().SetChecked(0, false);  // A
    fixture.List().SetChecked(2, false);  // the first built-in location
    QTest::mouseClick(&fixture.Button("btnClean"), Qt::LeftButton);

    QCOMPARE(fixture.Lines(), QStringList({"A 3 kb", "X 0 kb", Sized(0, 12), Sized(1, 0), Sized(2, 0), Sized(3, 0)}));
    QCOMPARE(fixture.Ticks(), std::vector<bool>({false, true, false, true, true, true}));
    QVERIFY(fixture.Exists("a/one"));
    QVERIFY(fixture.Exists("a/sub/two"));
    QVERIFY(fixture.Exists(TUiFixture::Junk(0, "doc0.lnk")));
    QVERIFY(!fixture.Exists(TUiFixture::Junk(1, "page.htm")));
    QVERIFY(fixture.Exists(TUiFixture::Junk(1, "")));
    QVERIFY(!fixture.Exists(TUiFixture::Junk(2, "Temp/t1.tmp")));
    QVERIFY(!fixture.Exists(TUiFixture::Junk(2, "TEMP2/deep/t2.tmp")));
    QVERIFY(fixture.Exists("windows/System/kept.dll"));
    QVERIFY(!fixture.Button("btnClean").isEnabled());
    QCOMPARE(fixture.Label().text(), QString("Items"));
  }

  void cleanWithNothingTickedRewritesEveryLine() {
    TUiFixture fixture;
    WriteLocations(fixture);
    fixture.StartProgram();
    QTest::mouseClick(&fixture.Button("btnAnalyze"), Qt::LeftButton);
    for (int i = 0; i < fixture.List().count(); ++i) fixture.List().SetChecked(i, false);
    fixture.List().SetRowText(1, "scribbled");
    QTest::mouseClick(&fixture.Button("btnClean"), Qt::LeftButton);
    QCOMPARE(fixture.Lines(), kAnalysedLines);
    QVERIFY(fixture.Exists(TUiFixture::Junk(2, "Temp/t1.tmp")));
    QVERIFY(!fixture.Button("btnClean").isEnabled());
  }

  void closingSettingsTurnsLinesIntoNamesAndLeavesClean() {
    TUiFixture fixture;
    WriteLocations(fixture);
    fixture.StartProgram();
    QTest::mouseClick(&fixture.Button("btnAnalyze"), Qt::LeftButton);
    QTimer::singleShot(0, &fixture.Settings(), &QDialog::reject);
    QTest::mouseClick(&fixture.Button("btnSettings"), Qt::LeftButton);

    QCOMPARE(fixture.Lines(), QStringList({"A", "X"}) + kBuiltinNames);
    QCOMPARE(fixture.Ticks(), std::vector<bool>(6, false));
    QVERIFY(fixture.Button("btnClean").isEnabled());
    QCOMPARE(fixture.Main().windowTitle(), QString("Brisko 2.0"));

    // The rebuilt locations have not been measured: Clean deletes nothing and shows zeros.
    QTest::mouseClick(&fixture.Button("btnClean"), Qt::LeftButton);
    QCOMPARE(fixture.Lines(), QStringList({"A 0 kb", "X 0 kb", Sized(0, 0), Sized(1, 0), Sized(2, 0), Sized(3, 0)}));
    QVERIFY(fixture.Exists(TUiFixture::Junk(2, "Temp/t1.tmp")));
  }

  void settingsChangesShowAfterTheWindowCloses() {
    TUiFixture fixture;
    WriteLocations(fixture);
    fixture.StartProgram();
    QTimer::singleShot(0, [&] {
      fixture.WriteIni("[Only]\r\nPath=/nowhere\r\n");
      fixture.Settings().reject();
    });
    QTest::mouseClick(&fixture.Button("btnSettings"), Qt::LeftButton);
    QCOMPARE(fixture.Lines(), QStringList({"Only"}) + kBuiltinNames);
  }

  void aboutShowsTheInformationBox() {
    TUiFixture fixture;
    fixture.StartProgram();
    QTest::mouseClick(&fixture.Button("btnAbout"), Qt::LeftButton);
    const std::string text =
        "Brisko 2.0\r\n===========================\r\n 1.Click \"Analyze\"\r\n 2. Wait...\r\n"
        " 2. Click \"Clean\"\r\n===========================";
    QCOMPARE(fixture.dialogs.asked.size(), std::size_t{1});
    QCOMPARE(fixture.dialogs.asked[0], (TAsked{"Information", "Information", text, "", 32}));
    QCOMPARE(fixture.Lines(), kBuiltinNames);
  }

  void analyzeAndCleanClickedDuringAnalyzeAreIgnored() {
    TUiFixture fixture;
    WriteLocations(fixture);
    fixture.StartProgram();
    bool busy = false;
    InsideTheWalk([&] {
      busy = fixture.Main().Scanner().Busy();
      // Both are disabled while Analyze runs; enable them to reach the handlers' own refusal.
      for (const char* name : {"btnAnalyze", "btnClean"}) {
        fixture.Button(name).setEnabled(true);
        QTest::mouseClick(&fixture.Button(name), Qt::LeftButton);
      }
    });
    QTest::mouseClick(&fixture.Button("btnAnalyze"), Qt::LeftButton);
    QVERIFY(busy);
    QCOMPARE(fixture.Lines(), kAnalysedLines);
    QCOMPARE(fixture.Ticks(), std::vector<bool>(6, true));
    QVERIFY(fixture.dialogs.asked.empty());
  }

  void settingsClosedDuringAnalyzeRebuildsWhenItEnds() {
    TUiFixture fixture;
    WriteLocations(fixture);
    fixture.StartProgram();
    bool busy = false;
    InsideTheWalk([&] {
      busy = fixture.Main().Scanner().Busy();
      QTimer::singleShot(0, [&] {
        fixture.WriteIni("[New]\r\nPath=/nowhere\r\n");
        fixture.Settings().reject();
      });
      QTest::mouseClick(&fixture.Button("btnSettings"), Qt::LeftButton);
      // The outer Analyze still walks the old locations.
      QCOMPARE(fixture.Main().Scanner().Items().Count(), 6);
    });
    QTest::mouseClick(&fixture.Button("btnAnalyze"), Qt::LeftButton);

    QVERIFY(busy);
    QVERIFY(fixture.dialogs.asked.empty());
    QCOMPARE(fixture.Lines(), QStringList({"New"}) + kBuiltinNames);
    QCOMPARE(fixture.Main().Scanner().Items().Count(), 5);
    QCOMPARE(fixture.Ticks(), std::vector<bool>(5, false));
    QCOMPARE(fixture.Main().windowTitle(), QString("Brisko 2.0"));
    QVERIFY(fixture.Button("btnAnalyze").isEnabled());
    QVERIFY(!fixture.Main().Running());
  }

  void commandsDuringCleanAreIgnoredOrDeferred() {
    TUiFixture fixture;
    WriteLocations(fixture);
    fixture.StartProgram();
    QTest::mouseClick(&fixture.Button("btnAnalyze"), Qt::LeftButton);
    bool busy = false;
    QTimer::singleShot(0, [&] {
      busy = fixture.Main().Scanner().Busy();
      QTimer::singleShot(0, &fixture.Settings(), &QDialog::reject);
      QTest::mouseClick(&fixture.Button("btnSettings"), Qt::LeftButton);
      QTest::mouseClick(&fixture.Button("btnAnalyze"), Qt::LeftButton);
      QTest::mouseClick(&fixture.Button("btnClean"), Qt::LeftButton);
    });
    QTest::mouseClick(&fixture.Button("btnClean"), Qt::LeftButton);

    QVERIFY(busy);
    QVERIFY(fixture.dialogs.asked.empty());
    QVERIFY(!fixture.Exists("a/one"));
    QVERIFY(!fixture.Exists(TUiFixture::Junk(2, "Temp/t1.tmp")));
    // The list was rebuilt once Clean had returned.
    QCOMPARE(fixture.Lines(), QStringList({"A", "X"}) + kBuiltinNames);
    QCOMPARE(fixture.Main().Scanner().Items().Count(), 6);
    QVERIFY(!fixture.Button("btnClean").isEnabled());
  }

  void closingDuringAnalyzeStopsItAndCloses() {
    TUiFixture fixture;
    WriteLocations(fixture);
    for (int i = 0; i < 600; ++i) fixture.WriteFile(QString("a/many/f%1").arg(i), 10);
    fixture.StartProgram();
    bool closedAtOnce = true;
    InsideTheWalk([&] { closedAtOnce = fixture.Main().close(); });
    QTest::mouseClick(&fixture.Button("btnAnalyze"), Qt::LeftButton);

    QVERIFY(!closedAtOnce);  // held while the run was still working
    QVERIFY(!fixture.Main().isVisible());
    QVERIFY(!fixture.Main().Running());
    // The locations after the first were never reached.
    const brisko::TJunkItemList& items = fixture.Main().Scanner().Items();
    for (int i = 1; i < items.Count(); ++i) QCOMPARE(items[i].Files().Count(), std::size_t{0});
  }

  void closingDuringCleanStopsItAndCloses() {
    TUiFixture fixture;
    WriteLocations(fixture);
    fixture.StartProgram();
    QTest::mouseClick(&fixture.Button("btnAnalyze"), Qt::LeftButton);
    bool closedAtOnce = true;
    QTimer::singleShot(0, [&] { closedAtOnce = fixture.Main().close(); });
    QTest::mouseClick(&fixture.Button("btnClean"), Qt::LeftButton);

    QVERIFY(!closedAtOnce);
    QVERIFY(!fixture.Main().isVisible());
    QVERIFY(fixture.Exists(TUiFixture::Junk(2, "Temp/t1.tmp")));  // a later location was never cleaned
  }

  void closingWhenIdleClosesAtOnce() {
    TUiFixture fixture;
    fixture.StartProgram();
    QVERIFY(fixture.Main().close());
    QVERIFY(!fixture.Main().isVisible());
  }
};

QTEST_MAIN(MainFormTest)
#include "MainFormTest.moc"
