#include "MainFormU.h"

#include <algorithm>
#include <cstdint>
#include <type_traits>
#include <variant>

#include <QCloseEvent>
#include <QIcon>
#include <QCoreApplication>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QShowEvent>
#include <QStatusBar>

#include "Accessibility.h"
#include "CloseMainWindow.h"
#include "DetailsFormU.h"
#include "Pictures.h"
#include "ProgramEnd.h"
#include "SettingsFormU.h"
#include "StandardDialogs.h"

// Generated code names its parameter after the window, as the global reference is named.
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
#endif
#include "ui_MainFormU.h"
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

using brisko::ui::TCheckListBox;
using brisko::ui::TOwnerDrawState;
using brisko::ui::TMainFormLogic;
using brisko::ui::qt::FromUtf8;
using brisko::ui::qt::ToUtf8;
using brisko::ui::qt::TrText;

TMainForm* MainForm = nullptr;

namespace {

QColor ToQColor(const brisko::ui::TColour& colour) { return QColor(colour.red, colour.green, colour.blue); }

QRect ToQRect(const brisko::TRect& rect) {
  return QRect(rect.Left, rect.Top, rect.Right - rect.Left, rect.Bottom - rect.Top);
}

// The picture's pixels as an image, without copying them; valid while the picture is.
QImage ImageOf(const brisko::platform::Image& picture) {
  return QImage(reinterpret_cast<const uchar*>(picture.pixels.data()), picture.width, picture.height,
                QImage::Format_ARGB32);
}

}  // namespace

TMainForm::TMainForm(const brisko::ui::TImageList& images, TSettingsForm& settings, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      ilImages(images),
      settings_(settings) {
  MainForm = this;
  brisko::ui::AddAccessibleWindowClass(staticMetaObject.className());
  brisko::ui::qt::UseStandardDialogs();
  brisko::ui::InitPictures();
  ui = std::make_unique<Ui::MainForm>();
  ui->setupUi(this);
  ui->btnAnalyze->setText(TrText(TMainFormLogic::kAnalyzeCaption));
  ui->btnClean->setText(TrText(TMainFormLogic::kCleanCaption));
  ui->btnAbout->setText(TrText(TMainFormLogic::kAboutCaption));
  ui->btnSettings->setText(TrText(TMainFormLogic::kSettingsCaption));
  ui->lblCurrentItem->setText(TrText(TMainFormLogic::kItemsLabel));
  // The label shows the file being worked on while a run goes on: the list keeps its rest text.
  ui->chkJunkItems->setAccessibleName(TrText(TMainFormLogic::kItemsLabel));
  QFont windowFont = font();
  windowFont.setPixelSize(13);
  setFont(windowFont);
  QFont listFont = ui->chkJunkItems->font();
  listFont.setFamilies({QStringLiteral("Microsoft Sans Serif"), QStringLiteral("Liberation Sans"),
                        QStringLiteral("DejaVu Sans"), QStringLiteral("Arial")});
  listFont.setStyleHint(QFont::SansSerif);
  listFont.setPixelSize(13);
  ui->chkJunkItems->setFont(listFont);
  QPalette listPalette = ui->chkJunkItems->palette();
  listPalette.setColor(QPalette::Text, Qt::black);
  ui->chkJunkItems->setPalette(listPalette);
  FitButtons();
  setFixedSize(529, 372);
  if (QScreen* where = screen()) move(where->availableGeometry().center() - rect().center());

  ConnectHandlers();
  FormCreate();
  brisko::ui::SetProgramEnd([this] { brisko::ui::qt::CloseMainWindow(*this); });
}

TMainForm::~TMainForm() {
  brisko::ui::SetProgramEnd({});
  logic_.reset();  // FormDestroy
  if (MainForm == this) MainForm = nullptr;
}

void TMainForm::FitButtons() {
  QPushButton* const buttons[] = {ui->btnAnalyze, ui->btnClean, ui->btnAbout, ui->btnSettings};
  int needed = 0;
  for (const QPushButton* button : buttons) needed = std::max(needed, button->sizeHint().width());
  const int grow = TMainFormLogic::ButtonWidth(needed) - TMainFormLogic::kButtonWidth;
  if (grow <= 0) return;
  for (QPushButton* button : buttons) button->resize(button->width() + grow, button->height());
  for (QWidget* right : std::initializer_list<QWidget*>{ui->Bevel1, ui->ProgressBar1, ui->lblCurrentItem, ui->chkJunkItems})
    right->setGeometry(right->x() + grow, right->y(), right->width() - grow, right->height());
}

void TMainForm::ConnectHandlers() {
  connect(ui->btnAnalyze, &QPushButton::clicked, this, [this] { logic_->AnalyzeClicked(); });
  connect(ui->btnClean, &QPushButton::clicked, this, [this] { logic_->CleanClicked(); });
  connect(ui->btnAbout, &QPushButton::clicked, this, [this] { logic_->AboutClicked(); });
  connect(ui->btnSettings, &QPushButton::clicked, this, [this] { logic_->SettingsClicked(); });
  connect(ui->chkJunkItems, &TCheckListBox::RowOpened, this, [this](int row) { logic_->DetailsClicked(row); });
  ui->chkJunkItems->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(ui->chkJunkItems, &QWidget::customContextMenuRequested, this, &TMainForm::chkJunkItemsContextMenu);
  ui->chkJunkItems->SetOnDrawItem(
      [this](TCheckListBox& control, int index, const QRect& rect, TOwnerDrawState state, QPainter& canvas) {
        chkJunkItemsDrawItem(control, index, rect, state, canvas);
      });
}

void TMainForm::FormCreate() {
  bmpUnchecked = ilImages.Image(0);
  bmpChecked = ilImages.Image(1);
  logic_ = std::make_unique<brisko::ui::TMainFormLogic>(static_cast<brisko::ui::IMainFormView&>(*this));
}

void TMainForm::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (event->spontaneous()) return;
  logic_->Shown();
}

void TMainForm::closeEvent(QCloseEvent* event) {
  if (logic_->QueryClose())
    event->accept();
  else
    event->ignore();
}

void TMainForm::chkJunkItemsDrawItem(TCheckListBox& Control, int Index, const QRect& ARect, TOwnerDrawState State,
                                     QPainter& canvas) {
  const QListWidgetItem* row = Control.item(Index);
  const std::string text = ToUtf8(row != nullptr ? row->text() : QString());
  const brisko::TRect rect{ARect.left(), ARect.top(), ARect.left() + ARect.width(), ARect.top() + ARect.height()};
  for (const brisko::ui::TDrawStep& step : logic_->chkJunkItemsDrawItem(Index, rect, text, Control.Checked(Index), State)) {
    std::visit(
        [&](const auto& s) {
          using T = std::decay_t<decltype(s)>;
          if constexpr (std::is_same_v<T, brisko::ui::TFillStep>) {
            canvas.fillRect(ToQRect(s.rect), ToQColor(s.colour));
          } else if constexpr (std::is_same_v<T, brisko::ui::TGradientStep>) {
            brisko::ui::ForEachGradientLine(s, [&](const brisko::TRect& line, const brisko::ui::TColour& colour) {
              canvas.fillRect(ToQRect(line), ToQColor(colour));
            });
          } else if constexpr (std::is_same_v<T, brisko::ui::TGlyphStep>) {
            canvas.drawImage(ToQRect(s.rect), s.checked ? bmpChecked : bmpUnchecked);
          } else if constexpr (std::is_same_v<T, brisko::ui::TIconStep>) {
            canvas.setRenderHint(QPainter::SmoothPixmapTransform, false);
            canvas.drawImage(ToQRect(s.rect), ImageOf(*s.icon));
          } else {
            canvas.setBrush(Qt::NoBrush);
            canvas.setPen(ToQColor(s.colour));
            canvas.drawText(QRect(s.left, s.top, 1 << 15, 1 << 10),
                            Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip, FromUtf8(s.text));
          }
        },
        step);
  }
}

brisko::ui::TDialogOwner TMainForm::Owner() { return {static_cast<QWidget*>(this)}; }

void TMainForm::SetTitle(const std::string& text) { setWindowTitle(FromUtf8(text)); }

bool TMainForm::ThemeIcon(const std::vector<std::string>& names, brisko::platform::Image& out) {
  for (const std::string& name : names) {
    const QIcon icon = QIcon::fromTheme(FromUtf8(name));
    if (icon.isNull()) continue;
    const QImage image = icon.pixmap(QSize(32, 32)).toImage().convertToFormat(QImage::Format_ARGB32);
    if (image.isNull()) continue;
    out.width = image.width();
    out.height = image.height();
    out.pixels.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height));
    for (int y = 0; y < out.height; ++y) {
      const auto* row = reinterpret_cast<const std::uint32_t*>(image.constScanLine(y));
      std::copy(row, row + out.width, out.pixels.begin() + static_cast<std::ptrdiff_t>(y) * out.width);
    }
    return true;
  }
  return false;
}

void TMainForm::SetCurrentItemText(const std::string& text) { ui->lblCurrentItem->setText(FromUtf8(text)); }

void TMainForm::SetStatusText(const std::string& text) { ui->StatusBar1->showMessage(FromUtf8(text)); }

void TMainForm::SetAnalyzeEnabled(bool enabled) { ui->btnAnalyze->setEnabled(enabled); }

void TMainForm::SetCleanEnabled(bool enabled) { ui->btnClean->setEnabled(enabled); }

void TMainForm::SetMarquee(bool marquee) {
  ui->ProgressBar1->setRange(0, marquee ? 0 : 100);
  if (!marquee) ui->ProgressBar1->setValue(0);
}

int TMainForm::LineCount() const { return ui->chkJunkItems->count(); }

void TMainForm::ClearLines() { ui->chkJunkItems->clear(); }

void TMainForm::AddLine(const std::string& text) { ui->chkJunkItems->AddRow(FromUtf8(text)); }

void TMainForm::SetLineText(int line, const std::string& text) { ui->chkJunkItems->SetRowText(line, FromUtf8(text)); }

void TMainForm::SetLineTip(int line, const std::string& text) {
  if (QListWidgetItem* row = ui->chkJunkItems->item(line)) row->setToolTip(FromUtf8(text));
}

bool TMainForm::LineChecked(int line) const { return ui->chkJunkItems->Checked(line); }

void TMainForm::SetLineChecked(int line, bool checked) { ui->chkJunkItems->SetChecked(line, checked); }

void TMainForm::ProcessMessages() { QCoreApplication::processEvents(); }

void TMainForm::ShowSettings() { settings_.ShowModal(*this); }

void TMainForm::ShowDetails(int line) {
  auto* details = new TDetailsForm(*logic_, line, this);
  details->show();
}

void TMainForm::chkJunkItemsContextMenu(const QPoint& at) {
  QListWidgetItem* row = ui->chkJunkItems->itemAt(at);
  if (row == nullptr) return;
  const int line = ui->chkJunkItems->row(row);
  QMenu menu(this);
  QAction* details = menu.addAction(TrText(TMainFormLogic::kDetailsCommand));
  if (menu.exec(ui->chkJunkItems->viewport()->mapToGlobal(at)) == details) logic_->DetailsClicked(line);
}

void TMainForm::Close() { close(); }
