#include "StandardDialogs.h"

#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

#include "Pictures.h"

namespace brisko::ui::qt {
namespace {

// Texts may break lines with CR LF; a label would show each of the two as a break of its own.
QString ForDisplay(const std::string& text) { return FromUtf8(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")); }

class TStandardDialogs final : public IDialogs {
 public:
  TTextAnswer InputText(TDialogOwner owner, const std::string& title, const std::string& prompt,
                        const std::string& initialText) override {
    // On the heap, as QInputDialog::getText keeps it: the owner may go while the dialog runs.
    QPointer<QInputDialog> dialog = new QInputDialog(OwnerWidget(owner));
    dialog->setInputMode(QInputDialog::TextInput);
    dialog->setWindowTitle(FromUtf8(title));
    dialog->setLabelText(FromUtf8(prompt));
    dialog->setTextValue(FromUtf8(initialText));
    dialog->setOkButtonText(TrText(kOkButton));
    dialog->setCancelButtonText(TrText(kCancelButton));
    const bool ok = dialog->exec() == QDialog::Accepted && dialog != nullptr;
    TTextAnswer answer{ok, ok ? ToUtf8(dialog->textValue()) : std::string()};
    delete dialog;
    return answer;
  }

  TFolderAnswer ChooseFolder(TDialogOwner owner, const std::string& title, const std::string& initialFolder) override {
    const QString path = QFileDialog::getExistingDirectory(
        OwnerWidget(owner), FromUtf8(title),
        QFile::decodeName(QByteArray(initialFolder.data(), static_cast<qsizetype>(initialFolder.size()))));
    return {!path.isEmpty(), QFile::encodeName(path).toStdString()};
  }

  bool Confirm(TDialogOwner owner, const std::string& title, const std::string& text) override {
    QMessageBox box(QMessageBox::Question, FromUtf8(title), FromUtf8(text), QMessageBox::Yes | QMessageBox::No,
                    OwnerWidget(owner));
    box.button(QMessageBox::Yes)->setText(TrText(kYesButton));
    box.button(QMessageBox::No)->setText(TrText(kNoButton));
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
  }

  void Information(TDialogOwner owner, const std::string& title, const std::string& text, int iconSize) override {
    QMessageBox box(QMessageBox::Information, FromUtf8(title), ForDisplay(text), QMessageBox::Ok, OwnerWidget(owner));
    box.button(QMessageBox::Ok)->setText(TrText(kOkButton));
    if (iconSize > 0) box.setIconPixmap(ApplicationIcon().pixmap(iconSize, iconSize));
    box.exec();
  }

  TErrorChoice Critical(TDialogOwner owner, const std::string& text) override {
    QMessageBox box(QMessageBox::Critical, TrText(kErrorTitle), ForDisplay(text), QMessageBox::Ok, OwnerWidget(owner));
    box.button(QMessageBox::Ok)->setText(TrText(kOkButton));
    QPushButton* exit = box.addButton(TrText(kExitButton), QMessageBox::DestructiveRole);
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Ok);
    box.exec();
    return box.clickedButton() == exit ? TErrorChoice::kExit : TErrorChoice::kContinue;
  }
};

}  // namespace

void UseStandardDialogs() {
  static TStandardDialogs dialogs;
  SetStandardDialogs(&dialogs);
}

}  // namespace brisko::ui::qt
