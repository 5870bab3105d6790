#include "SettingsFormU.h"

#include <QScreen>
#include <QShowEvent>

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

using brisko::ui::TSettingsFormLogic;
using brisko::ui::qt::FromUtf8;
using brisko::ui::qt::TrText;

TSettingsForm* SettingsForm = nullptr;

TSettingsForm::TSettingsForm(const brisko::ui::TImageList& ilImages, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint) {
  SettingsForm = this;
  brisko::ui::qt::UseStandardDialogs();
  brisko::ui::InitPictures();
  ui = std::make_unique<Ui::SettingsForm>();
  ui->setupUi(this);
  setWindowTitle(TrText(TSettingsFormLogic::kTitle));
  ui->lblCustomCleanPaths->setText(TrText(TSettingsFormLogic::kExplanation));
  ui->btnAdd->setText(TrText(TSettingsFormLogic::kAddCaption));
  ui->btnRemove->setText(TrText(TSettingsFormLogic::kRemoveCaption));
  QFont windowFont = font();
  windowFont.setPixelSize(13);
  setFont(windowFont);
  setFixedSize(497, 309);
  ui->btnAdd->setIcon(ilImages.Icon(2));
  ui->btnRemove->setIcon(ilImages.Icon(3));
  ui->lvCustomCleanPaths->setHeaderLabels({QString(), QString()});
  logic_ = std::make_unique<brisko::ui::TSettingsFormLogic>(static_cast<brisko::ui::ISettingsFormView&>(*this));  // FormCreate
  connect(ui->btnAdd, &QAction::triggered, this, [this] { logic_->AddClicked(); });
  connect(ui->btnRemove, &QAction::triggered, this, [this] { logic_->RemoveClicked(); });
}

TSettingsForm::~TSettingsForm() {
  if (SettingsForm == this) SettingsForm = nullptr;
}

void TSettingsForm::ShowModal(QWidget& owner) {
  owner_ = &owner;
  exec();
  owner_ = nullptr;
}

void TSettingsForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (event->spontaneous()) return;
  CentreOnScreen();
  logic_->Shown();
}

namespace {

// The decoration that the window manager puts round a window; none while it is not yet known.
QMargins FrameMargins(const QWidget& window) {
  const QRect frame = window.frameGeometry(), client = window.geometry();
  return {client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
          frame.bottom() - client.bottom()};
}

}  // namespace

void TSettingsForm::CentreOnScreen() {
  QScreen* where = screen();
  if (where == nullptr) return;
  // The frame is known once the window has been shown. At its first showing the window manager
  // has not framed it yet: the owner's frame, of the same kind, stands in for it. The client area
  // is placed, not the frame, since what move() takes for the frame's corner changes once the
  // frame is known, and a window placed by its frame would stand lower on every showing.
  QMargins frame = FrameMargins(*this);
  if (frame.isNull() && owner_ != nullptr && owner_->isVisible()) frame = FrameMargins(*owner_);
  QRect outer(QPoint(0, 0), size().grownBy(frame));
  outer.moveCenter(where->availableGeometry().center());
  setGeometry(QRect(outer.topLeft() + QPoint(frame.left(), frame.top()), size()));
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
