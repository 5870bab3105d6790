// SIGTERM and SIGINT close the program as the main window's close box does: open dialogs are
// cancelled first, a running Analyze stops first, and the event loop ends with 0.
#include <csignal>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "CloseOnSignal.h"
#include "MainFormU.h"
#include "SettingsFormU.h"
#include "UiTestSupport.h"

using namespace brisko::ui::test;

namespace {

// Runs `action` from the first event run that happens after the next one, which is inside the
// engine's walk when the next one is the run's own start.
void InsideTheWalk(std::function<void()> action) {
  QTimer::singleShot(0, [action] { QTimer::singleShot(0, action); });
}

// The program's event loop, as main() runs it; ended with 1 should the signal never close the
// program, so that a fault fails the test instead of hanging it.
int RunEventLoop() {
  QTimer stuck;
  stuck.setSingleShot(true);
  QObject::connect(&stuck, &QTimer::timeout, [] { QCoreApplication::exit(1); });
  stuck.start(30000);
  return QApplication::exec();
}

void StartWatchedProgram(TUiFixture& fixture) {
  fixture.StartProgram();
  QVERIFY(brisko::app::CloseOnTerminationSignals(fixture.Main()));
}

}  // namespace

class CloseOnSignalTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { QApplication::setQuitOnLastWindowClosed(true); }

  void aSignalClosesTheWindowAndEndsTheLoop_data() {
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGINT") << SIGINT;
  }

  void aSignalClosesTheWindowAndEndsTheLoop() {
    QFETCH(int, signalNumber);
    TUiFixture fixture;
    fixture.WriteIni("[Logs]\r\nPath=/nowhere\r\n");
    StartWatchedProgram(fixture);
    QTimer::singleShot(0, [signalNumber] { std::raise(signalNumber); });

    QCOMPARE(RunEventLoop(), 0);
    QVERIFY(!fixture.Main().isVisible());
    QCOMPARE(fixture.ReadIni(), QByteArray("[Logs]\r\nPath=/nowhere\r\n"));
  }

  void openDialogsAreCancelledBeforeTheWindowCloses() {
    TUiFixture fixture;
    StartWatchedProgram(fixture);
    int questionResult = -1;
    // Settings, and over it a question, each in its own modal loop, when the signal comes.
    QTimer::singleShot(0, [&] {
      QTimer::singleShot(0, [&] {
        QMessageBox question(QMessageBox::Question, "Question", "Remove?", QMessageBox::Yes | QMessageBox::No,
                             &fixture.Settings());
        question.setEscapeButton(QMessageBox::No);
        QTimer::singleShot(0, [] { std::raise(SIGTERM); });
        questionResult = question.exec();
      });
      fixture.Button("btnSettings").click();
    });

    QCOMPARE(RunEventLoop(), 0);
    QCOMPARE(questionResult, int(QMessageBox::No));
    QCOMPARE(fixture.Settings().result(), int(QDialog::Rejected));
    QVERIFY(!fixture.Settings().isVisible());
    QVERIFY(!fixture.Main().isVisible());
    QVERIFY(!fixture.IniExists());
  }

  void aSignalDuringAnalyzeStopsItFirst() {
    TUiFixture fixture;
    for (int i = 0; i < 600; ++i) fixture.WriteFile(QString("a/f%1").arg(i), 10);
    fixture.WriteFile("b/kept", 10);
    fixture.WriteIni("[A]\r\nPath=" + QFile::encodeName(fixture.Root()) + "/a\r\n\r\n[B]\r\nPath=" +
                     QFile::encodeName(fixture.Root()) + "/b\r\n");
    StartWatchedProgram(fixture);
    bool busy = false;
    InsideTheWalk([&] {
      busy = fixture.Main().Running();
      std::raise(SIGTERM);
      QCoreApplication::processEvents();  // the walk's next look at pending events
    });
    QTest::mouseClick(&fixture.Button("btnAnalyze"), Qt::LeftButton);

    QVERIFY(busy);
    QVERIFY(!fixture.Main().Running());
    QVERIFY(!fixture.Main().isVisible());
    // The walk stopped in the first location: the second was never reached.
    QCOMPARE(fixture.Main().Scanner().Items()[1].Files().Count(), std::size_t{0});
  }
};

QTEST_MAIN(CloseOnSignalTest)
#include "CloseOnSignalTest.moc"
