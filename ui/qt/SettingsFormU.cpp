#include "SettingsFormU.h"

#include <QScreen>
#include <QShowEvent>

#include "MainFormU.h"
#include "Pictures.h"
#include "StandardDialogs.h"

// Generated code names its parameter after the window, as the global reference is named.
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
#endif
#include "ui_SettingsFormU.h"
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

using brisko::ui::qt::FromUtf8;

TSettingsForm* SettingsForm = nullptr;

TSettingsForm::TSettingsForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint) {
  SettingsForm = this;
  brisko::ui::qt::UseStandardDialogs();
  brisko::ui::InitPictures();
  ui = std::make_unique<Ui::SettingsForm>();
  ui->setupUi(this);
  QFont windowFont = font();
  windowFont.setPixelSize(13);
  setFont(windowFont);
  setFixedSize(497, 309);
  if (MainForm != nullptr) {
    ui->btnAdd->setIcon(MainForm->ilImages->Icon(2));
    ui->btnRemove->setIcon(MainForm->ilImages->Icon(3));
  }
  ui->lvCustomCleanPaths->setHeaderLabels({QString(), QString()});
  logic_ = std::make_unique<brisko::ui::TSettingsFormLogic>(static_cast<brisko::ui::ISettingsFormView&>(*this));  // FormCreate
  connect(ui->btnAdd, &QAction::triggered, this, [this] { logic_->AddClicked(); });
  connect(ui->btnRemove, &QAction::triggered, this, [this] { logic_->RemoveClicked(); });
}

TSettingsForm::~TSettingsForm() {
  if (SettingsForm == this) SettingsForm = nullptr;
}

QString TSettingsForm::CommentNameMessage() { return FromUtf8(brisko::ui::TSettingsFormLogic::CommentNameMessage()); }

void TSettingsForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (event->spontaneous()) return;
  if (QScreen* where = screen()) move(where->availableGeometry().center() - rect().center());
  logic_->Shown();
}

brisko::ui::TDialogOwner TSettingsForm::Owner() { return {static_cast<QWidget*>(this)}; }

void TSettingsForm::ClearRows() { ui->lvCustomCleanPaths->clear(); }

void TSettingsForm::AddRow(const std::string& name, const std::string& folder) {
  auto* row = new QTreeWidgetItem(ui->lvCustomCleanPaths);
  row->setText(0, FromUtf8(name));
  row->setText(1, FromUtf8(folder));
}

int TSettingsForm::SelectedRow() const {
  for (int i = 0; i < ui->lvCustomCleanPaths->topLevelItemCount(); ++i)
    if (ui->lvCustomCleanPaths->topLevelItem(i)->isSelected()) return i;
  return -1;
}
