#include "Dialogs.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>

namespace brisko::ui {
namespace {

class TStandardDialogs final : public IDialogs {
 public:
  TTextAnswer InputText(QWidget* parent, const QString& title, const QString& prompt,
                        const QString& initialText) override {
    TTextAnswer answer;
    answer.text = QInputDialog::getText(parent, title, prompt, QLineEdit::Normal, initialText, &answer.ok);
    return answer;
  }

  TFolderAnswer ChooseFolder(QWidget* parent, const QString& title, const QString& initialFolder) override {
    TFolderAnswer answer;
    answer.path = QFileDialog::getExistingDirectory(parent, title, initialFolder);
    answer.ok = !answer.path.isEmpty();
    return answer;
  }

  bool Confirm(QWidget* parent, const QString& title, const QString& text) override {
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No, parent);
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
  }

  void Information(QWidget* parent, const QString& title, const QString& text, const QPixmap& icon) override {
    QMessageBox box(QMessageBox::Information, title, ForDisplay(text), QMessageBox::Ok, parent);
    if (!icon.isNull()) box.setIconPixmap(icon);
    box.exec();
  }

  void Critical(QWidget* parent, const QString& text) override {
    QMessageBox::critical(parent, QString::fromLatin1(kErrorTitle), ForDisplay(text));
  }

 private:
  // Texts may break lines with CR LF; a label would show each of the two as a break of its own.
  static QString ForDisplay(QString text) { return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")); }
};

TStandardDialogs& StandardDialogs() {
  static TStandardDialogs dialogs;
  return dialogs;
}

IDialogs* installed = nullptr;

}  // namespace

IDialogs& Dialogs() { return installed ? *installed : StandardDialogs(); }

IDialogs* InstallDialogs(IDialogs* dialogs) {
  IDialogs* previous = installed ? installed : &StandardDialogs();
  installed = dialogs;
  return previous;
}

}  // namespace brisko::ui
