#include "CloseOnSignal.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include <QApplication>
#include <QSocketNotifier>
#include <QWidget>

#include "CloseMainWindow.h"

namespace brisko::app {
namespace {

// A signal handler may do next to nothing: it writes one byte into this pipe, and the event loop,
// which watches the other end, does the closing.
int wakeRead = -1;
int wakeWrite = -1;

extern "C" void WakeOnSignal(int) {
  const int saved = errno;
  const char byte = 1;
  // A full pipe already holds a wake-up that has not been served yet.
  if (write(wakeWrite, &byte, 1) < 0) {
  }
  errno = saved;
}

// Installs the handler for signal `number` unless the process was started with it ignored (a
// background job of a script ignores SIGINT): that choice of the parent stays.
void HandleUnlessIgnored(int number) {
  struct sigaction previous {};
  if (sigaction(number, nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN) return;
  struct sigaction action {};
  action.sa_handler = WakeOnSignal;
  sigemptyset(&action.sa_mask);
  // Restarted calls: a signal must not turn into a failed read of the settings file or a skipped file.
  action.sa_flags = SA_RESTART;
  sigaction(number, &action, nullptr);
}

bool InstallHandlersOnce() {
  if (wakeWrite >= 0) return true;
  int ends[2];
  if (pipe(ends) != 0) return false;
  for (int end : ends) {
    fcntl(end, F_SETFD, FD_CLOEXEC);
    fcntl(end, F_SETFL, O_NONBLOCK);
  }
  wakeRead = ends[0];
  wakeWrite = ends[1];
  HandleUnlessIgnored(SIGTERM);
  HandleUnlessIgnored(SIGINT);
  return true;
}

void DrainWakeUps() {
  char bytes[64];
  while (read(wakeRead, bytes, sizeof bytes) > 0) {
  }
}

}  // namespace

bool CloseOnTerminationSignals(QWidget& mainWindow) {
  if (!InstallHandlersOnce()) return false;
  auto* watch = new QSocketNotifier(wakeRead, QSocketNotifier::Read, &mainWindow);
  QObject::connect(watch, &QSocketNotifier::activated, &mainWindow, [&mainWindow] {
    DrainWakeUps();
    brisko::ui::qt::CloseMainWindow(mainWindow);
  });
  return true;
}

}  // namespace brisko::app
