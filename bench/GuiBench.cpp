#include "GuiBench.h"

#include <cstdlib>
#include <fstream>
#include <vector>

#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>

#include "AsciiText.h"
#include "BriskoUtils.h"
#include "CheckListBox.h"
#include "DetailsFormU.h"
#include "Measure.h"
#include "MainFormU.h"
#include "Pictures.h"
#include "SettingsFormU.h"
#include "platform/ForwardingFileSystem.h"

namespace brisko::bench {
namespace {

// The built-in locations read the machine's own folders (its /tmp, a home's caches); the benchmark
// measures the window on its tree alone, so they are given none.
struct NoBuiltinFolders final : platform::ForwardingSystemFacts {
  std::string GetKnownFolder(platform::KnownFolder) override { return {}; }
  std::string GetEnv(std::string_view name) override {
    for (std::string_view hidden : {"HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME"})
      if (EqualsIgnoringAsciiCase(name, hidden)) return {};
    return ForwardingSystemFacts::GetEnv(name);
  }
};

// The main window with one custom location on `tree` and the built-in ones without folders.
struct Windows {
  explicit Windows(const std::string& folder, const std::string& tree) {
    std::ofstream(folder + "/brisko.ini", std::ios::binary | std::ios::trunc) << "[Tree]\r\nPath=" << tree << "\r\n";
    InitializeIniFileName(folder + "/brisko");
    settings = std::make_unique<TSettingsForm>(images);
    main = std::make_unique<TMainForm>(images, *settings);
    main->show();
    QCoreApplication::processEvents();
  }
  ~Windows() {
    main.reset();
    settings.reset();
  }
  void Click(const char* button) { main->findChild<QPushButton*>(button)->click(); }

  NoBuiltinFolders noFolders;
  platform::ScopedFileSystem use{noFolders};
  const ui::TImageList images = ui::WindowImages();
  std::unique_ptr<TSettingsForm> settings;
  std::unique_ptr<TMainForm> main;
};

// Records the longest time between two runs of the event loop, through a timer that asks to run
// every millisecond and notes how late it comes.
class LatenessProbe {
 public:
  LatenessProbe() {
    timer_.setInterval(1);
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      longest_ = std::max(longest_, clock_.nsecsElapsed());
      clock_.restart();
    });
  }
  void Start() {
    longest_ = 0;
    clock_.start();
    timer_.start();
  }
  double StopMilliseconds() {
    timer_.stop();
    longest_ = std::max(longest_, clock_.nsecsElapsed());
    return static_cast<double>(longest_) / 1e6;
  }

 private:
  QTimer timer_;
  QElapsedTimer clock_;
  qint64 longest_ = 0;
};

}  // namespace

GuiBench::GuiBench(int& argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // The built-in locations follow these; empty, they have no folder and cost nothing.
  setenv("UserProfile", "", 1);
  setenv("WINDIR", "", 1);
  int qtArgc = argc > 0 ? 1 : 0;
  application_ = std::make_unique<QApplication>(qtArgc, argv);
  folder_ = "/tmp/brisko-gui-bench-XXXXXX";
  if (mkdtemp(folder_.data()) == nullptr) folder_ = "/tmp";
}

GuiBench::~GuiBench() {
  std::remove((folder_ + "/brisko.ini").c_str());
  rmdir(folder_.c_str());
}

void GuiBench::CompareWindowAnalyze(const std::string& tree, int runs) {
  Windows windows(folder_, tree);
  std::vector<double> window, engine;
  windows.Click("btnAnalyze");  // warm, untimed
  for (int run = 0; run < runs; ++run) {
    window.push_back(Seconds([&] { windows.Click("btnAnalyze"); }));
    TJunkItem item;
    item.SetPath(tree);
    engine.push_back(Seconds([&] { item.Analyze(); }));
  }
  PrintRow("window Analyze (offscreen)", Median(window) * 1000, "ms", "engine Analyze", Median(engine) * 1000, 1.15);
}

GuiBench::Details GuiBench::DetailsWindow(const std::string& tree) {
  Windows windows(folder_, tree);
  Details figures;
  figures.analyzeMs = Seconds([&] { windows.Click("btnAnalyze"); }) * 1000;
  auto* list = windows.main->findChild<brisko::ui::TCheckListBox*>("chkJunkItems");
  TDetailsForm* details = nullptr;
  figures.openMs = Seconds([&] {
                     emit list->RowOpened(0);  // as a double click on the line does
                     details = windows.main->findChild<TDetailsForm*>();
                     if (details == nullptr) return;
                     QCoreApplication::processEvents();
                     details->repaint();
                   }) *
                   1000;
  if (details == nullptr) return figures;

  // Top to bottom as a person scrolls: page by page through the first and the last thousand rows,
  // and the scroll bar's thumb dragged over the whole list in between; one step per run of the
  // event loop.
  auto* table = details->findChild<QTableView*>("lvFiles");
  QScrollBar* bar = table->verticalScrollBar();
  std::vector<int> positions;
  const int page = std::max(1, bar->pageStep());
  for (int at = 0; at < std::min(bar->maximum(), 1000); at += page) positions.push_back(at);
  for (int step = 0; step <= 500; ++step)
    positions.push_back(static_cast<int>(static_cast<long long>(bar->maximum()) * step / 500));
  for (int at = std::max(0, bar->maximum() - 1000); at <= bar->maximum(); at += page) positions.push_back(at);
  positions.push_back(bar->maximum());
  LatenessProbe probe;
  QEventLoop loop;
  std::size_t next = 0;
  QTimer stepper;
  QObject::connect(&stepper, &QTimer::timeout, [&] {
    if (next == positions.size()) {
      loop.quit();
      return;
    }
    bar->setValue(positions[next++]);
  });
  probe.Start();
  stepper.start(0);
  loop.exec();
  figures.scrollMs = probe.StopMilliseconds();
  details->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  return figures;
}

GuiBench::Gaps GuiBench::EventLoopGaps(const std::string& tree) {
  Windows windows(folder_, tree);
  LatenessProbe probe;
  Gaps gaps;
  probe.Start();
  windows.Click("btnAnalyze");
  gaps.analyzeMs = probe.StopMilliseconds();
  probe.Start();
  windows.Click("btnClean");
  gaps.cleanMs = probe.StopMilliseconds();
  return gaps;
}

}  // namespace brisko::bench
