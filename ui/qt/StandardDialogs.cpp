#include "StandardDialogs.h"

#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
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
    bool ok = false;
    const QString text = QInputDialog::getText(OwnerWidget(owner), FromUtf8(title), FromUtf8(prompt),
                                               QLineEdit::Normal, FromUtf8(initialText), &ok);
    return {ok, ToUtf8(text)};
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
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
  }

  void Information(TDialogOwner owner, const std::string& title, const std::string& text, int iconSize) override {
    QMessageBox box(QMessageBox::Information, FromUtf8(title), ForDisplay(text), QMessageBox::Ok, OwnerWidget(owner));
    if (iconSize > 0) box.setIconPixmap(ApplicationIcon().pixmap(iconSize, iconSize));
    box.exec();
  }

  TErrorChoice Critical(TDialogOwner owner, const std::string& text) override {
    QMessageBox box(QMessageBox::Critical, QString::fromLatin1(kErrorTitle), ForDisplay(text), QMessageBox::Ok,
                    OwnerWidget(owner));
    QPushButton* exit = box.addButton(QString::fromLatin1(kExitButton), QMessageBox::DestructiveRole);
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
