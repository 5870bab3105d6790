/*
 * Drives the main window in Qt. Button clicks pass through Guarded to their handlers, and Analyze
 * and Clean go on through RunExclusively, which holds running_ for as long as the work lasts. The
 * scanner calls back into RunPendingEvents, which processes Qt events in the middle of a run, so
 * handlers can be entered while a run is still on the stack. What they may not do then is left in
 * closeRequested_ or reloadPending_ and done after the run. Row i, itemIcons_[i] and location i
 * share one index, and painting and cleaning both rely on it.
 */
#include "MainFormU.h"

#include <exception>
#include <utility>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QPainter>
#include <QScreen>
#include <QShowEvent>

#include "BuiltinLocations.h"
#include "Dialogs.h"
#include "ErrorGuard.h"
#include "Pictures.h"
#include "SettingsFormU.h"

// Generated code names its parameter after the window, as the global reference is named.
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
#endif
#include "ui_MainFormU.h"
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

using brisko::ui::Guarded;
using brisko::ui::TCheckListBox;
using brisko::ui::TOwnerDrawState;

// Set by the constructor; the destructor clears it only if it still points to the window being
// destroyed.
TMainForm* MainForm = nullptr;
QImage bmpChecked;
QImage bmpUnchecked;

namespace {

// Pending events run at most this often during Analyze and Clean; more often only costs time.
constexpr qint64 kEventIntervalMs = 25;

const QColor kEvenStripe(249, 249, 249);
const QColor kOddStripe(255, 255, 255);
const QColor kSilver(192, 192, 192);
const QColor kWhite(255, 255, 255);
const QColor kGrey(128, 128, 128);
const QColor kTickedText(0, 0, 255);
const QColor kPlainText(0, 0, 0);
const QColor kFocusedText(255, 204, 0);

// The left offsets are used as they stand in canvas coordinates, while the top offsets are added
// to the top of the row.
constexpr int kGlyphLeft = 2;
constexpr int kGlyphTop = 8;
constexpr int kIconLeft = 32;
constexpr int kIconWidth = 34;
constexpr int kTextLeft = 76;
constexpr int kTextTop = 5;

QString FromEngine(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

enum class TGradient { kLeftToRight, kTopToBottom };

// Paints `rect` as n lines one pixel thick, line i in start + (stop - start) * i / n per channel.
void FillGradient(QPainter& canvas, const QRect& rect, const QColor& start, const QColor& stop, TGradient direction) {
  const bool leftToRight = direction == TGradient::kLeftToRight;
  const int n = leftToRight ? rect.width() : rect.height();
  for (int i = 0; i < n; ++i) {
    auto mix = [&](int from, int to) { return from + (to - from) * i / n; };
    QColor colour(mix(start.red(), stop.red()), mix(start.green(), stop.green()), mix(start.blue(), stop.blue()));
    if (leftToRight)
      canvas.fillRect(rect.left() + i, rect.top(), 1, rect.height(), colour);
    else
      canvas.fillRect(rect.left(), rect.top() + i, rect.width(), 1, colour);
  }
}

// The location's icon as an image whose pure black pixels are transparent.
QImage IconImage(const brisko::TIconBitmap& icon) {
  const int size = brisko::TIconBitmap::kSize;
  QImage image(size, size, QImage::Format_ARGB32);
  for (int y = 0; y < size; ++y) {
    // Format_ARGB32 stores one 32-bit value per pixel, which is what makes it valid to write the
    // scan line as QRgb.
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < size; ++x)
      line[x] = icon.IsTransparent(x, y) ? qRgba(0, 0, 0, 0) : (0xFF000000u | icon.Pixel(x, y));
  }
  return image;
}

QImage LoadPicture(const char* name) { return QImage(QStringLiteral(":/pictures/%1.png").arg(QLatin1String(name))); }

}  // namespace

TMainForm::TMainForm(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint) {
  MainForm = this;
  brisko::ui::InitPictures();
  ui = std::make_unique<Ui::MainForm>();
  ui->setupUi(this);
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
  setFixedSize(529, 372);
  // Has to follow setFixedSize, because rect() must already have its final size. On a free area of
  // 1920 x 1040 the centre (959, 519) less (264, 185) puts the window at (695, 334).
  if (QScreen* where = screen()) move(where->availableGeometry().center() - rect().center());

  ilImages = std::make_unique<brisko::ui::TImageList>(QSize(16, 16));
  // The order is a contract: FormCreate takes picture 0 as the unticked glyph and picture 1 as the
  // ticked one, so the list must be filled before FormCreate runs.
  for (const char* picture : {"unchecked", "checked", "add", "remove"}) ilImages->Add(LoadPicture(picture));

  ConnectHandlers();
  FormCreate();
}

TMainForm::~TMainForm() {
  FormDestroy();
  if (MainForm == this) MainForm = nullptr;
}

// Exceptions must not travel through Qt's signal dispatch, so each click handler runs inside
// Guarded. The draw handler is connected without it.
void TMainForm::ConnectHandlers() {
  connect(ui->btnAnalyze, &QPushButton::clicked, this, [this] { Guarded(this, [this] { btnAnalyzeClick(); }); });
  connect(ui->btnClean, &QPushButton::clicked, this, [this] { Guarded(this, [this] { btnCleanClick(); }); });
  connect(ui->btnAbout, &QPushButton::clicked, this, [this] { Guarded(this, [this] { btnAboutClick(); }); });
  connect(ui->btnSettings, &QPushButton::clicked, this, [this] { Guarded(this, [this] { btnSettingsClick(); }); });
  ui->chkJunkItems->SetOnDrawItem(
      [this](TCheckListBox& control, int index, const QRect& rect, TOwnerDrawState state, QPainter& canvas) {
        chkJunkItemsDrawItem(control, index, rect, state, canvas);
      });
}

void TMainForm::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Spontaneous events come from the window system, for example on restoring a minimised window.
  // They are tested first, so that one of them does not use up the first showing. The flag is set
  // before FormShow runs, so a failed load is not tried again at the next showing.
  if (event->spontaneous() || std::exchange(shown_, true)) return;
  Guarded(this, [this] { FormShow(); });
}

void TMainForm::closeEvent(QCloseEvent* event) {
  if (running_ == TRun::kNone) {
    event->accept();
    return;
  }
  // The run still works on the locations: stop it, and close when it has returned.
  closeRequested_ = true;
  // The run is below this call on the stack, so it can only be asked to stop. RunExclusively calls
  // close() later, which comes back here with running_ at kNone and is accepted.
  Cleaner->RequestStop();
  event->ignore();
}

void TMainForm::FormCreate() {
  bmpUnchecked = ilImages->Image(0);
  bmpChecked = ilImages->Image(1);
  Cleaner = std::make_unique<brisko::TBriskoObject>();
}

void TMainForm::FormDestroy() { Cleaner.reset(); }

void TMainForm::FormShow() { LoadJunkItems(); }

void TMainForm::OnJunkFound(const std::string& path) {
  currentPath_.assign(path);
  // The first path of a run is shown at once; later ones wait for the interval.
  RunPendingEvents(std::exchange(firstFileOfRun_, false));
}

// Within 25 ms of the last round a call returns without touching the label, so paths reported in
// between are never shown. The clock restarts after processEvents, so time spent handling events
// does not count towards the interval. Any handler may run inside this call, and callers must
// expect closeRequested_ and reloadPending_ to have changed when it returns.
void TMainForm::RunPendingEvents(bool now) {
  if (!now && eventClock_.isValid() && eventClock_.elapsed() < kEventIntervalMs) return;
  if (!currentPath_.empty()) ui->lblCurrentItem->setText(QStringLiteral("Current Item: ") + FromEngine(currentPath_));
  QCoreApplication::processEvents();
  eventClock_.start();
}

QString TMainForm::SizeLine(const brisko::TJunkItem& item) {
  return FromEngine(item.Name) + QStringLiteral(" ") + QString::number(item.SizeKB()) + QStringLiteral(" kb");
}

void TMainForm::RunExclusively(TRun run, void (TMainForm::*body)()) {
  running_ = run;
  firstFileOfRun_ = true;
  currentPath_.clear();
  // The error is held back so that the state is reset and a pending close or reload is carried out
  // before it passes on.
  std::exception_ptr error;
  try {
    (this->*body)();
  } catch (...) {
    error = std::current_exception();
  }
  // Must come before close() and LoadJunkItems: closeEvent would otherwise refuse again.
  running_ = TRun::kNone;
  currentPath_.clear();
  if (closeRequested_) {
    close();  // the program ends: an error of the interrupted run no longer matters
    return;
  }
  if (std::exchange(reloadPending_, false)) {
    try {
      LoadJunkItems();
    } catch (...) {
      // If both the run and the reload fail, the run's error is the one reported.
      if (!error) error = std::current_exception();
    }
  }
  if (error) std::rethrow_exception(error);
}

void TMainForm::btnAnalyzeClick() {
  if (running_ != TRun::kNone) return;  // a run is walking the locations
  RunExclusively(TRun::kAnalyze, &TMainForm::AnalyzeAll);
}

void TMainForm::AnalyzeAll() {
  try {
    ui->btnAnalyze->setEnabled(false);
    ui->btnClean->setEnabled(false);
    // A range of 0 to 0 turns a QProgressBar into a moving busy indicator.
    ui->ProgressBar1->setRange(0, 0);
    ui->chkJunkItems->clear();
    setWindowTitle(QStringLiteral("PLEASE WAIT WHILE SEARCHING..."));
    // Forces a round of events now, so that the disabled buttons, empty list and new title are
    // painted before the scan starts.
    RunPendingEvents(true);
    Cleaner->SetOnJunkFound([this](const std::string& path) { OnJunkFound(path); });
    Cleaner->ProcessMessages = [this] { RunPendingEvents(false); };
    Cleaner->Analyze();
    setWindowTitle(QStringLiteral("Brisko 2.0"));
    const brisko::TJunkItemList& items = Cleaner->Items();
    // Rows are added in location order, which restores the shared index after the list was
    // cleared. itemIcons_ is not refilled, since the locations are still the same.
    for (int i = 0; i < items.Count(); ++i) {
      ui->chkJunkItems->AddRow(SizeLine(items[i]));
      ui->chkJunkItems->SetChecked(ui->chkJunkItems->count() - 1, true);
    }
    // Reached only when the scan did not throw; after an error Clean stays disabled.
    ui->btnClean->setEnabled(true);
  } catch (...) {
    RestoreAfterAnalyze();
    throw;
  }
  RestoreAfterAnalyze();
}

void TMainForm::RestoreAfterAnalyze() {
  ui->btnAnalyze->setEnabled(true);
  ui->ProgressBar1->setRange(0, 100);
  ui->ProgressBar1->setValue(0);
  ui->lblCurrentItem->setText(QStringLiteral("Items"));
}

void TMainForm::btnCleanClick() {
  if (running_ != TRun::kNone) return;  // a run is walking the locations
  RunExclusively(TRun::kClean, &TMainForm::CleanTicked);
}

void TMainForm::CleanTicked() {
  const brisko::TJunkItemList& items = Cleaner->Items();
  // The count can be taken once because a settings change during the run merely sets
  // reloadPending_, so the list of locations stays as it is.
  const int count = items.Count();
  for (int i = 0; i < count && !closeRequested_; ++i) {
    brisko::TJunkItem& item = items[i];
    // The tick is read when the row's turn comes, not at the start of the run.
    if (ui->chkJunkItems->Checked(i)) {
      try {
        item.Clean();
        // Measures again so that the row shows what is left after cleaning. This is skipped when
        // closing: if the user closes during location 2 of 5, that one is not measured and the
        // rest are not visited.
        if (!closeRequested_) item.Analyze();
      } catch (...) {
        // A location that fails is left as it is; the others are still cleaned.
      }
    }
    ui->chkJunkItems->SetRowText(i, SizeLine(item));
  }
  ui->btnClean->setEnabled(false);
  ui->lblCurrentItem->setText(QStringLiteral("Items"));
}

QString TMainForm::AboutText() {
  const QString rule(27, QLatin1Char('='));
  return QStringLiteral("Brisko 2.0\r\n") + rule + QStringLiteral("\r\n 1.Click \"Analyze\"\r\n 2. Wait...\r\n") +
         QStringLiteral(" 2. Click \"Clean\"\r\n") + rule;
}

void TMainForm::btnAboutClick() {
  brisko::ui::Dialogs().Information(this, QStringLiteral("Information"), AboutText(),
                                    brisko::ui::ApplicationIcon().pixmap(32, 32));
}

void TMainForm::btnSettingsClick() {
  // exec() runs its own event loop. When the dialog was opened during a run, that run is suspended
  // beneath it until it closes, so running_ is still set at the test that follows.
  if (SettingsForm != nullptr) SettingsForm->exec();
  if (running_ != TRun::kNone)
    reloadPending_ = true;  // the run still walks the locations: rebuild when it has ended
  else
    LoadJunkItems();
}

// Must not be called during a run, because it replaces the locations that CleanTicked holds by
// reference.
void TMainForm::LoadJunkItems() {
  try {
    Cleaner->LoadCustomPaths(brisko::IniFileName());
    brisko::AppendBuiltinJunkItems(*Cleaner);
  } catch (...) {
    // The old locations are gone already; show what the scanner holds, so that no line stands
    // for a location that no longer exists.
    FillWithNames();
    throw;
  }
  FillWithNames();
}

void TMainForm::FillWithNames() {
  const brisko::TJunkItemList& items = Cleaner->Items();
  // Icons and rows are cleared and refilled together, so that an index means the same location in
  // both.
  itemIcons_.clear();
  ui->chkJunkItems->clear();
  for (int i = 0; i < items.Count(); ++i) {
    itemIcons_.push_back(IconImage(items[i].Icon()));
    ui->chkJunkItems->AddRow(FromEngine(items[i].Name));
  }
}

void TMainForm::chkJunkItemsDrawItem(TCheckListBox& Control, int Index, const QRect& ARect, TOwnerDrawState State,
                                     QPainter& canvas) {
  canvas.fillRect(ARect, Index % 2 == 0 ? kEvenStripe : kOddStripe);
  QColor textColour = kPlainText;
  const QImage* glyph = &bmpUnchecked;
  if (Control.Checked(Index)) {
    FillGradient(canvas, ARect, kSilver, kWhite, TGradient::kLeftToRight);
    textColour = kTickedText;
    glyph = &bmpChecked;
  }
  // Painted over the ticked look, so a row that is ticked, selected and focused shows the focus
  // gradient and text colour but keeps its ticked glyph.
  if (State.selected && State.focused) {
    FillGradient(canvas, ARect, kSilver, kGrey, TGradient::kTopToBottom);
    textColour = kFocusedText;
  }
  canvas.drawImage(QPoint(kGlyphLeft, ARect.top() + kGlyphTop), *glyph);

  const QListWidgetItem* row = Control.item(Index);
  const QString text = row != nullptr ? row->text() : QString();
  const bool hasIcon = Index >= 0 && static_cast<std::size_t>(Index) < itemIcons_.size();
  // Looks for a part of the text because the row also carries a size after Analyze. Such a row is
  // drawn without an icon.
  if (hasIcon && !text.contains(QStringLiteral("Windows Update"), Qt::CaseSensitive)) {
    // Without smoothing, the stretch to 34 pixels by the row height keeps hard edges between the
    // icon and its transparent pixels.
    canvas.setRenderHint(QPainter::SmoothPixmapTransform, false);
    canvas.drawImage(QRect(kIconLeft, ARect.top(), kIconWidth, ARect.height()),
                     itemIcons_[static_cast<std::size_t>(Index)]);
  }

  canvas.setBrush(Qt::NoBrush);
  canvas.setPen(textColour);
  // The rectangle is far larger than a row and clipping to it is off, so long text is not cut off
  // by the rectangle.
  canvas.drawText(QRect(kTextLeft, ARect.top() + kTextTop, 1 << 15, 1 << 10),
                  Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip, text);
}
