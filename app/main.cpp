// Brisko's entry point: fixes the settings file's place, creates the main window and then the
// hidden settings window, runs the event loop until the main window has closed, and frees both.
#include <memory>

#include <QApplication>

#include "BriskoUtils.h"
#include "MainFormU.h"
#include "Pictures.h"
#include "SettingsFormU.h"

int main(int argc, char* argv[]) {
  brisko::InitializeIniFileName();
  {
    // The program reads no command line: Qt sees the program's name alone.
    int qtArgc = argc > 0 ? 1 : 0;
    QApplication application(qtArgc, argv);
    application.setWindowIcon(brisko::ui::ApplicationIcon());
    auto mainForm = std::make_unique<TMainForm>();
    auto settingsForm = std::make_unique<TSettingsForm>();
    mainForm->show();
    QApplication::exec();
    settingsForm.reset();
    mainForm.reset();
  }
  brisko::FinalizeIniFileName();
  return 0;
}
