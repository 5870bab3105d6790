#include "CloseMainWindow.h"

#include <QApplication>
#include <QWidget>

namespace brisko::ui::qt {

void CloseMainWindow(QWidget& mainWindow) {
  QWidget* previous = nullptr;
  while (QWidget* modal = QApplication::activeModalWidget()) {
    // One that refuses to close stays the active one: leave it be.
    if (modal == previous || modal == &mainWindow) break;
    modal->close();
    previous = modal;
  }
  mainWindow.close();
}

}  // namespace brisko::ui::qt
