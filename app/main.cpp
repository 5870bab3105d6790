// Brisko's entry point: chooses the language, fixes the settings file's place, creates the windows'
// shared pictures, the hidden settings window and the main window, which shows it, runs the event
// loop until the main window has closed, and frees them.
//
// The program speaks the first of the system's interface languages (LANGUAGE, LC_ALL, LC_MESSAGES,
// LANG, as gettext reads them) that it has a catalogue for, else English. Qt's own dialogs (the
// folder chooser) take Qt's translations of that language where the system has them installed.
#include <memory>

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "BriskoUtils.h"
#include "MainFormU.h"
#include "Pictures.h"
#include "SettingsFormU.h"
#include "Translation.h"
#ifdef Q_OS_UNIX
#include "CloseOnSignal.h"
#endif

int main(int argc, char* argv[]) {
  const std::string language = brisko::UseLanguage(brisko::SystemLanguages());
  brisko::InitializeIniFileName();
  {
    // The program reads no command line: Qt sees the program's name alone.
    int qtArgc = argc > 0 ? 1 : 0;
    QApplication application(qtArgc, argv);
    QTranslator qtTexts;
    if (language != "en" &&
        qtTexts.load(QLocale(QString::fromStdString(language)), QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
      QCoreApplication::installTranslator(&qtTexts);
    // An installed copy finds its icon in the desktop's icon theme, and the desktop matches its
    // windows to its desktop entry by this name; a portable copy uses the icon built in.
    QGuiApplication::setDesktopFileName(QStringLiteral(BRISKO_APP_ID));
    application.setWindowIcon(QIcon::fromTheme(QStringLiteral(BRISKO_APP_ID), brisko::ui::ApplicationIcon()));
    const brisko::ui::TImageList images = brisko::ui::WindowImages();
    auto settingsForm = std::make_unique<TSettingsForm>(images);
    auto mainForm = std::make_unique<TMainForm>(images, *settingsForm);
#ifdef Q_OS_UNIX
    // A session that ends, or Ctrl+C, closes the main window as its close box does.
    brisko::app::CloseOnTerminationSignals(*mainForm);
#endif
    mainForm->show();
    QApplication::exec();
    mainForm.reset();
    settingsForm.reset();
  }
  brisko::FinalizeIniFileName();
  return 0;
}
