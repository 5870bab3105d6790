// What a screen reader finds in the windows, through Qt's accessibility interfaces (the ones its
// AT-SPI bridge serves on Linux): the junk list named by its label, each line with its text,
// tooltip and tick, ticked and opened through its actions; the status bar's sentence, the progress
// bar's state, and the details window's table. The announcement of a changed tick needs a screen
// reader listening (on the offscreen platform none can): tests/atspi/atspi_test.py hears it from the
// running program over AT-SPI, and reads the rest there too.
#include <QAccessible>
#include <QApplication>
#include <QHeaderView>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <vector>

#include "DetailsFormU.h"
#include "MainFormU.h"
#include "UiTestSupport.h"

using namespace brisko::ui::test;

namespace {

// "A" holds two files, "B" one, "Rel" names no folder of its own.
void WriteLocations(TUiFixture& fixture) {
  fixture.WriteFile("a/one", 1024);
  fixture.WriteFile("a/sub/two", 3000);
  fixture.WriteFile("b/three", 2048);
  const QByteArray root = QFile::encodeName(fixture.Root());
  fixture.WriteIni("[A]\r\nPath=" + root + "/a\r\n\r\n[B]\r\nPath=" + root + "/b\r\n\r\n[Rel]\r\nPath=logs\r\n");
}

QAccessibleInterface& Accessible(QObject& object) {
  QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&object);
  if (iface == nullptr) qFatal("no accessible interface");
  return *iface;
}

}  // namespace

class AccessibilityTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { QApplication::setQuitOnLastWindowClosed(false); }

  void theListIsNamedByItsLabelAndEachLineShowsItsTextAndTick() {
    TUiFixture fixture;
    WriteLocations(fixture);
    fixture.StartProgram();
    QAccessibleInterface& list = Accessible(fixture.List());
    QCOMPARE(list.role(), QAccessible::List);
    QCOMPARE(list.text(QAccessible::Name), QString("Items"));
    QCOMPARE(list.childCount(), fixture.List().count());

    QTest::mouseClick(&fixture.Button("btnAnalyze"), Qt::LeftButton);
    const QStringList lines = fixture.Lines();
    QCOMPARE(list.childCount(), lines.size());
    QCOMPARE(list.text(QAccessible::Name), QString("Items"));  // not the label's text while it works
    for (int i = 0; i < lines.size(); ++i) {
      QAccessibleInterface* line = list.child(i);
      QVERIFY(line != nullptr);
      QCOMPARE(line->role(), QAccessible::CheckBox);
      QCOMPARE(line->text(QAccessible::Name), lines.at(i));
      QCOMPARE(line->text(QAccessible::Description), fixture.List().item(i)->toolTip());
      QVERIFY(line->state().checkable);
      QVERIFY(line->state().checked);
      QCOMPARE(line->parent(), &list);
      QCOMPARE(list.indexOfChild(line), i);
      QCOMPARE(list.child(i), line);  // one interface per line, asked for again
    }
    QCOMPARE(list.child(0)->text(QAccessible::Name), QString("A 3 kb"));
    QCOMPARE(list.child(2)->text(QAccessible::Description), QString("\"logs\" is not an absolute path"));
    const QRect first = list.child(0)->rect();
    QCOMPARE(list.childAt(first.center().x(), first.center().y()), list.child(0));
  }

  void theToggleActionTicksALineForClean() {
    TUiFixture fixture;
    WriteLocations(fixture);
    fixture.StartProgram();
    QTest::mouseClick(&fixture.Button("btnAnalyze"), Qt::LeftButton);
    QAccessibleInterface* b = Accessible(fixture.List()).child(1);
    QAccessibleActionInterface* actions = b->actionInterface();
    QVERIFY(actions != nullptr);
    QCOMPARE(actions->actionNames(), QStringList({QAccessibleActionInterface::toggleAction(),
                                                  QAccessibleActionInterface::pressAction()}));
    QCOMPARE(actions->localizedActionName(QAccessibleActionInterface::pressAction()), QString("Details"));

    actions->doAction(QAccessibleActionInterface::toggleAction());
    QVERIFY(!b->state().checked);
    QVERIFY(!fixture.Ticks().at(1));
    QVERIFY(fixture.Ticks().at(0));

    // Clean empties what the ticks say, so the line unticked through the interface keeps its file.
    QTest::mouseClick(&fixture.Button("btnClean"), Qt::LeftButton);
    QVERIFY(!fixture.Exists("a/one"));
    QVERIFY(fixture.Exists("b/three"));

    actions->doAction(QAccessibleActionInterface::toggleAction());
    QVERIFY(b->state().checked);
    QVERIFY(fixture.Ticks().at(1));
    // An action on a line that has gone does nothing.
    QTest::mouseClick(&fixture.Button("btnAnalyze"), Qt::LeftButton);
    QVERIFY(!b->isValid());
    actions->doAction(QAccessibleActionInterface::toggleAction());
    QCOMPARE(fixture.Ticks(), std::vector<bool>(static_cast<std::size_t>(fixture.List().count()), true));
  }

  void thePressActionOpensTheLinesDetailsWithTheirTable() {
    TUiFixture fixture;
    WriteLocations(fixture);
    fixture.StartProgram();
    QTest::mouseClick(&fixture.Button("btnAnalyze"), Qt::LeftButton);
    const std::vector<bool> ticks = fixture.Ticks();
    Accessible(fixture.List()).child(0)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(fixture.Ticks(), ticks);
    auto* details = fixture.Main().findChild<TDetailsForm*>();
    QVERIFY(details != nullptr && details->isVisible());
    QCOMPARE(details->windowTitle(), QString("A"));

    QAccessibleTableInterface* table = Accessible(*details->findChild<QTableView*>("lvFiles")).tableInterface();
    QVERIFY(table != nullptr);
    QCOMPARE(table->rowCount(), 3);
    QCOMPARE(table->columnCount(), 4);
    QStringList headers;
    for (int column = 0; column < 4; ++column) {
      // Qt makes these header cells afresh for each call and keeps them nowhere; only its cache may
      // delete an interface, so they are handed to it to go.
      const QList<QAccessibleInterface*> cells = table->cellAt(0, column)->tableCellInterface()->columnHeaderCells();
      headers << cells.value(0)->text(QAccessible::Name);
      for (QAccessibleInterface* cell : cells)
        QAccessible::deleteAccessibleInterface(QAccessible::registerAccessibleInterface(cell));
    }
    QCOMPARE(headers, QStringList({"Path", "Size", "Modified", "Not deleted"}));
    QCOMPARE(table->cellAt(0, 0)->text(QAccessible::Name), QString("sub/two"));
    QCOMPARE(table->cellAt(0, 1)->text(QAccessible::Name), QString("2.9 KB"));
  }

  void theStatusBarAndTheProgressBarAreRead() {
    TUiFixture fixture;
    WriteLocations(fixture);
    fixture.StartProgram();
    QAccessibleInterface& progress = Accessible(fixture.Progress());
    QCOMPARE(progress.role(), QAccessible::ProgressBar);
    QVERIFY(progress.valueInterface() != nullptr);
    QCOMPARE(progress.valueInterface()->maximumValue().toInt(), 100);
    QCOMPARE(progress.valueInterface()->currentValue().toInt(), 0);

    // While Analyze runs the bar has no end: it only says that work goes on.
    int maximumDuringRun = -1;
    QTimer::singleShot(0, this, [&] { maximumDuringRun = progress.valueInterface()->maximumValue().toInt(); });
    QTest::mouseClick(&fixture.Button("btnAnalyze"), Qt::LeftButton);
    QCOMPARE(maximumDuringRun, 0);
    QCOMPARE(progress.valueInterface()->maximumValue().toInt(), 100);

    auto* status = fixture.Main().findChild<QStatusBar*>("StatusBar1");
    QCOMPARE(Accessible(*status).role(), QAccessible::StatusBar);
    QCOMPARE(Accessible(*status).text(QAccessible::Name), QString("1 location skipped: \"logs\" is not an absolute path. Total of the ticked lines: 5 kb"));
  }
};

QTEST_MAIN(AccessibilityTest)
#include "AccessibilityTest.moc"
