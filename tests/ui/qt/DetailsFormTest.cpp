// The details window as the user drives it: opened from a line by a double click, Enter or the
// line's context menu, without touching the ticks; its list, sort order, filter, totals and copy;
// and what it shows while Analyze runs and after the list has been rebuilt.
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include "BriskoUtils.h"
#include "DetailsFormLogic.h"
#include "DetailsFormU.h"
#include "MainFormU.h"
#include "SettingsFormU.h"
#include "UiTestSupport.h"

using namespace brisko::ui::test;
using brisko::ui::TDetailsFormLogic;

namespace {

// "A" holds 3 KB in two files, one in a subfolder; "X" is empty.
void WriteLocations(TUiFixture& fixture) {
  fixture.WriteFile("a/one", 1024);
  // 3048 bytes is just under 3 KB, which separates the two ways sizes are shown. The table rounds
  // 2.98 to "3.0 KB", while the summary cuts 4072 bytes for both files to "3 kb".
  fixture.WriteFile("a/sub/two", 2 * 1024 + 1000);
  fixture.MakeFolder("x");
  fixture.WriteIni("[A]\r\nPath=" + QFile::encodeName(fixture.Root()) + "/a\r\n\r\n[X]\r\nPath=" +
                   QFile::encodeName(fixture.Root()) + "/x\r\n");
}

// The visibility check matters because a closed form stays a child of the main window until its
// deferred deletion runs, so findChildren can still return it.
QList<TDetailsForm*> OpenDetails(TUiFixture& fixture) {
  QList<TDetailsForm*> open;
  for (TDetailsForm* form : fixture.Main().findChildren<TDetailsForm*>())
    if (form->isVisible()) open << form;
  return open;
}

// These helpers dereference the lookup directly, so the object names here have to match those the
// form gives its widgets.
QTableView& Table(TDetailsForm& form) { return *form.findChild<QTableView*>("lvFiles"); }
QLabel& Summary(TDetailsForm& form) { return *form.findChild<QLabel*>("lblSummary"); }
QLabel& Notice(TDetailsForm& form) { return *form.findChild<QLabel*>("lblNotice"); }

// The texts of one column as the table's model gives them.
QStringList Column(TDetailsForm& form, int column) {
  // This is the model the view itself uses, so rows come back in the current sort order and
  // without those the filter hides.
  QAbstractItemModel& model = *Table(form).model();
  QStringList texts;
  for (int row = 0; row < model.rowCount(); ++row) texts << model.index(row, column).data().toString();
  return texts;
}

bool NoticeShown(TDetailsForm& form) {
  // The label's text alone doesn't tell whether the user sees it. The notice and the table share a
  // stack, and the current page decides.
  return form.findChild<QStackedWidget*>()->currentWidget() == &Notice(form);
}

// The result is in viewport coordinates, so clicks built from it have to be sent to the list's
// viewport.
int Top(TUiFixture& fixture, int row) { return fixture.List().visualItemRect(fixture.List().item(row)).top(); }

// Runs `action` from the first event run that happens after the next one, which is inside the
// engine's walk when the next one is the run's own start.
void InsideTheWalk(std::function<void()> action) {
  // Call this before the click that starts the run, since the click returns after the run has
  // ended. The action is copied into both timers, but whatever it captures by reference must
  // outlive them.
  QTimer::singleShot(0, [action] { QTimer::singleShot(0, action); });
}

}  // namespace

// Each test builds its own fixture and writes the INI before StartProgram, so the first lines of
// the list are the test's own locations. The forms are reached as children of the main window, and
// modal loops are driven by timers queued beforehand.
class DetailsFormTest : public QObject {
  Q_OBJECT

 private slots:
  // Runs before each test and each data row, so that closing a window in a test doesn't ask the
  // application to quit.
  void init() { QApplication::setQuitOnLastWindowClosed(false); }

  void aLineOpensItsDetailsWithoutChangingTicks_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("opens");
    QTest::newRow("double click on the text") << "text" << true;
    QTest::newRow("double click in the tick square") << "square" << false;
    QTest::newRow("Enter") << "enter" << true;
    QTest::newRow("context menu") << "menu" << true;
  }

  void aLineOpensItsDetailsWithoutChangingTicks() {
    QFETCH(QString, how);
    QFETCH(bool, opens);
    TUiFixture fixture;
    WriteLocations(fixture);
    fixture.StartProgram();
    QTest::mouseClick(&fixture.Button("btnAnalyze"), Qt::LeftButton);
    fixture.List().SetChecked(0, false);
    const std::vector<bool> ticks = fixture.Ticks();
    QWidget* viewport = fixture.List().viewport();
    if (how == "text") {
      // x = 150 falls on the line's text and x = 10, in the next branch, on its tick square.
      // Adding 16 to the top moves the point down into the row.
      QTest::mouseDClick(viewport, Qt::LeftButton, {}, QPoint(150, Top(fixture, 1) + 16));
    } else if (how == "square") {
      QTest::mouseDClick(viewport, Qt::LeftButton, {}, QPoint(10, Top(fixture, 1) + 16));
    } else if (how == "enter") {
      fixture.List().setCurrentRow(1);
      QTest::keyClick(&fixture.List(), Qt::Key_Return);
    } else {
      // Queued before the menu is requested, because the menu's own event loop holds up the emit
      // below until the menu closes. A failed check in here leaves just the lambda, but still
      // fails the test.
      QTimer::singleShot(0, [] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(menu != nullptr);
        QCOMPARE(menu->actions().size(), 1);
        QCOMPARE(menu->actions()[0]->text(), QString("Details"));
        menu->setActiveAction(menu->actions()[0]);
        QTest::keyClick(menu, Qt::Key_Return);
      });
      emit fixture.List().customContextMenuRequested(QPoint(150, Top(fixture, 1) + 16));
    }
    // A double click in the square toggles twice: the tick ends as it was.
    QCOMPARE(fixture.Ticks(), ticks);
    const QList<TDetailsForm*> open = OpenDetails(fixture);
    QCOMPARE(open.size(), opens ? 1 : 0);
    // No window exists in the square case, so open[0] must not be reached.
    if (!opens) return;
    QCOMPARE(open[0]->windowTitle(), QString("X"));
    QCOMPARE(open[0]->Location(), 1);
    // The form is a separate, non-modal window, yet the main window is its parent, which is how
    // OpenDetails finds it.
    QVERIFY(open[0]->isWindow());
    QCOMPARE(open[0]->parentWidget(), &fixture.Main());
    QVERIFY(!open[0]->isModal());
  }

  void theWindowListsSortsFiltersAndCopies() {
    TUiFixture fixture;
    WriteLocations(fixture);
    fixture.StartProgram();
    QTest::mouseClick(&fixture.Button("btnAnalyze"), Qt::LeftButton);
    QTest::mouseDClick(fixture.List().viewport(), Qt::LeftButton, {}, QPoint(150, Top(fixture, 0) + 16));
    QCOMPARE(OpenDetails(fixture).size(), 1);
    TDetailsForm& form = *OpenDetails(fixture)[0];
    // The header positions and the grabbed image used below need a window that has been laid out
    // and shown.
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTableView& table = Table(form);
    QCOMPARE(form.windowTitle(), QString("A"));
    QCOMPARE(form.findChild<QLabel*>("lblFolder")->text(), fixture.Root() + "/a");
    QVERIFY(form.findChild<QPushButton*>("btnOpenFolder")->isEnabled());
    QVERIFY(!NoticeShown(form));
    QCOMPARE(table.model()->columnCount(), 4);
    QCOMPARE(table.model()->headerData(0, Qt::Horizontal).toString(), QString("Path"));
    // The initial order is by size, largest first: 3048 bytes, 1024 bytes, then the folder, which
    // has no size of its own.
    QCOMPARE(Column(form, 0), QStringList({"sub/two", "one", "sub/"}));
    QCOMPARE(Column(form, 1), QStringList({"3.0 KB", "1.0 KB", "folder"}));
    QCOMPARE(Summary(form).text(), QString("2 files, 3 kb; 1 subfolder, removed whole"));
    QCOMPARE(table.horizontalHeader()->sortIndicatorSection(), 1);
    QCOMPARE(table.horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
    QCOMPARE(table.verticalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
    QVERIFY(!table.verticalHeader()->isVisible());

    // The list paints its rows: dark text on the first row.
    QCoreApplication::processEvents();
    const QImage image = table.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const int rowHeight = table.rowHeight(0);
    bool text = false;
    // Gray values run from 0 to 255. One pixel under 100 in the left half of the first row counts
    // as text and ends both loops.
    for (int y = 0; y < rowHeight && !text; ++y)
      for (int x = 0; x < image.width() / 2 && !text; ++x) text = qGray(image.pixel(x, y)) < 100;
    QVERIFY(text);

    // A click on the Path header sorts by path, A to Z; a second one, Z to A.
    QHeaderView& header = *table.horizontalHeader();
    // Ten pixels in from the section's left edge, so that the press sorts the column and doesn't
    // grab the resize handle.
    const QPoint pathHeader(header.sectionViewportPosition(0) + 10, header.height() / 2);
    QTest::mouseClick(header.viewport(), Qt::LeftButton, {}, pathHeader);
    QCOMPARE(Column(form, 0), QStringList({"one", "sub/", "sub/two"}));
    QCOMPARE(header.sortIndicatorSection(), 0);
    QCOMPARE(header.sortIndicatorOrder(), Qt::AscendingOrder);
    QTest::mouseClick(header.viewport(), Qt::LeftButton, {}, pathHeader);
    QCOMPARE(Column(form, 0), QStringList({"sub/two", "sub/", "one"}));
    QCOMPARE(header.sortIndicatorOrder(), Qt::DescendingOrder);

    auto& filter = *form.findChild<QLineEdit*>("edtFilter");
    // Capitals are typed on purpose: "TW" has to match "sub/two" whatever the case. Neither "one"
    // nor "sub/" contains it, so the summary counts 0 of 1 subfolder and 3048 bytes as "2 kb".
    QTest::keyClicks(&filter, "TW");
    QCOMPARE(Column(form, 0), QStringList({"sub/two"}));
    QCOMPARE(Summary(form).text(), QString("1 of 2 files, 2 kb; 0 of 1 subfolder, removed whole"));
    filter.clear();
    QCOMPARE(table.model()->rowCount(), 3);

    table.setFocus();
    table.selectAll();
    QTest::keyClick(&table, Qt::Key_C, Qt::ControlModifier);
    // Copied paths are absolute and follow the order on screen, still Z to A by path. The folder
    // loses its trailing slash, and no newline follows the last path.
    QCOMPARE(QApplication::clipboard()->text(),
             fixture.Root() + "/a/sub/two\n" + fixture.Root() + "/a/sub\n" + fixture.Root() + "/a/one");
    QApplication::clipboard()->clear();
    // Row 2 is "one" under the Z to A order. The Rows flag extends the selection from the single
    // cell to its whole row.
    table.selectionModel()->select(table.model()->index(2, 0),
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    QTest::mouseClick(form.findChild<QPushButton*>("btnCopy"), Qt::LeftButton);
    QCOMPARE(QApplication::clipboard()->text(), fixture.Root() + "/a/one");
    QVERIFY(fixture.Exists("a/one"));

    // The same line again: still one window.
    QTest::keyClick(&fixture.List(), Qt::Key_Return);
    QCOMPARE(OpenDetails(fixture).size(), 1);
  }

  void beforeAnalyzeDuringItAndAfterARebuildTheWindowShowsNoStaleRows() {
    TUiFixture fixture;
    WriteLocations(fixture);
    fixture.StartProgram();
    fixture.List().setCurrentRow(0);
    // The keypad's Enter is a different key code from Key_Return, which the other tests send, and
    // has to open the window too.
    QTest::keyClick(&fixture.List(), Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(OpenDetails(fixture).size(), 1);
    // The form is deleted during this test, and QPointer turns null when that happens, where a
    // plain pointer would dangle.
    QPointer<TDetailsForm> form = OpenDetails(fixture)[0];
    QVERIFY(NoticeShown(*form));
    QCOMPARE(Notice(*form).text(), QString(TDetailsFormLogic::kNotAnalysed));
    QCOMPARE(Table(*form).model()->rowCount(), 0);

    QString notice;
    // Starting values that the checks below reject, so the test fails if the action never ran
    // during the walk.
    int rowsDuringRun = -1;
    bool noticeDuringRun = false;
    // Values are recorded here and compared after the click, because a failing check inside the
    // lambda would not end the test function.
    InsideTheWalk([&] {
      notice = Notice(*form).text();
      noticeDuringRun = NoticeShown(*form);
      rowsDuringRun = Table(*form).model()->rowCount();
      Table(*form).viewport()->repaint();  // painting now must read nothing of the location
    });
    QTest::mouseClick(&fixture.Button("btnAnalyze"), Qt::LeftButton);
    QCOMPARE(notice, QString(TDetailsFormLogic::kBeingWorkedOn));
    QVERIFY(noticeDuringRun);
    QCOMPARE(rowsDuringRun, 0);
    QVERIFY(!NoticeShown(*form));
    // The window opened before the run fills in by itself: two files and one subfolder make three
    // rows.
    QCOMPARE(Table(*form).model()->rowCount(), 3);

    // Clean empties the location; the window shows it.
    QTest::mouseClick(&fixture.Button("btnClean"), Qt::LeftButton);
    QCOMPARE(Table(*form).model()->rowCount(), 0);
    QCOMPARE(Summary(*form).text(), QString("0 files, 0 kb; 0 subfolders"));

    // Settings closed: the list is rebuilt, the window closes and goes.
    QTimer::singleShot(0, &fixture.Settings(), &QDialog::reject);
    QTest::mouseClick(&fixture.Button("btnSettings"), Qt::LeftButton);
    // Deletion waits for the event loop, so the check is repeated while events are processed.
    QTRY_VERIFY(form.isNull());
  }

  void aLinesTooltipNamesItsFolderOrSaysItHasNone() {
    TUiFixture fixture;
    fixture.MakeFolder("a");
    // A location with an empty path still gets a line. The two INI locations take rows 0 and 1, so
    // row 2 checked below is one the INI doesn't name.
    fixture.WriteIni("[A]\r\nPath=" + QFile::encodeName(fixture.Root()) + "/a\r\n\r\n[None]\r\nPath=\r\n");
    fixture.StartProgram();
    QCOMPARE(fixture.List().item(0)->toolTip(), fixture.Root() + "/a");
    QCOMPARE(fixture.List().item(1)->toolTip(), QString("No folder on this system"));
    QCOMPARE(fixture.List().item(2)->toolTip(), fixture.Root() + "/" + TUiFixture::Junk(0, "").chopped(1));
  }

  void closingTheProgramWithDetailsOpenFreesThem() {
    TUiFixture fixture;
    WriteLocations(fixture);
    fixture.StartProgram();
    QTest::mouseClick(&fixture.Button("btnAnalyze"), Qt::LeftButton);
    // Two different lines give two windows, unlike opening the same line twice.
    for (int line : {0, 1}) {
      fixture.List().setCurrentRow(line);
      QTest::keyClick(&fixture.List(), Qt::Key_Return);
    }
    QCOMPARE(OpenDetails(fixture).size(), 2);
    QPointer<TDetailsForm> second = OpenDetails(fixture)[1];
    second->close();
    QTRY_VERIFY(second.isNull());
    QCOMPARE(OpenDetails(fixture).size(), 1);
    // One details window is still open here, so the main window is torn down while it owns a live
    // form.
    fixture.DestroyWindows();
  }
};

// Supplies main() with a QApplication and runs the private slots. The moc file is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(DetailsFormTest)
#include "DetailsFormTest.moc"
