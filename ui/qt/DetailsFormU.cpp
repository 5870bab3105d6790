#include "DetailsFormU.h"

#include <algorithm>
#include <climits>

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QUrl>
#include <QVBoxLayout>

#include "Accessibility.h"
#include "MainFormLogic.h"
#include "QtText.h"

using brisko::ui::TDetailsColumn;
using brisko::ui::TDetailsFormLogic;
using brisko::ui::qt::FromUtf8;
using brisko::ui::qt::ToUtf8;
using brisko::ui::qt::TrText;

namespace brisko::ui::qt {

TDetailsTableModel::TDetailsTableModel(const TLocationDetails& rows, QObject* parent)
    : QAbstractTableModel(parent), rows_(rows) {}

int TDetailsTableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(std::min<std::size_t>(rows_.RowCount(), INT_MAX));
}

int TDetailsTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kDetailsColumnCount; }

QVariant TDetailsTableModel::data(const QModelIndex& index, int role) const {
  // Views may still ask about rows of the old set while a reset is announced.
  if (!index.isValid() || index.row() < 0 || static_cast<std::size_t>(index.row()) >= rows_.RowCount())
    return {};
  const auto row = static_cast<std::size_t>(index.row());
  const auto column = static_cast<TDetailsColumn>(index.column());
  switch (role) {
    case Qt::DisplayRole:
      return FromUtf8(rows_.CellText(row, column));
    case Qt::ToolTipRole:
      return column == TDetailsColumn::kPath ? FromUtf8(std::string(rows_.FullPath(row))) : QVariant();
    case Qt::TextAlignmentRole:
      return column == TDetailsColumn::kSize ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                             : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    default:
      return {};
  }
}

QVariant TDetailsTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= kDetailsColumnCount)
    return QAbstractTableModel::headerData(section, orientation, role);
  return TrText(kDetailsColumnTitles[section]);
}

void TDetailsTableModel::Reset() {
  beginResetModel();
  endResetModel();
}

}  // namespace brisko::ui::qt

TDetailsForm::TDetailsForm(brisko::ui::TMainFormLogic& mainLogic, int line, QWidget* mainWindow)
    : QWidget(mainWindow, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                              Qt::WindowMinMaxButtonsHint) {
  brisko::ui::AddAccessibleWindowClass(staticMetaObject.className());
  setAttribute(Qt::WA_DeleteOnClose);
  setObjectName(QStringLiteral("DetailsForm"));
  logic_ = std::make_unique<TDetailsFormLogic>(mainLogic, line, static_cast<brisko::ui::IDetailsFormView&>(*this));
  BuildControls();
  resize(640, 420);
  logic_->Shown();
}

TDetailsForm::~TDetailsForm() {
  // The list reads the logic's rows: it goes first.
  lvFiles->setModel(nullptr);
  delete model_;
  model_ = nullptr;
}

void TDetailsForm::BuildControls() {
  auto* layout = new QVBoxLayout(this);

  auto* folderRow = new QHBoxLayout;
  lblFolder = new QLabel(this);
  lblFolder->setObjectName(QStringLiteral("lblFolder"));
  lblFolder->setTextInteractionFlags(Qt::TextSelectableByMouse);
  lblFolder->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  btnOpenFolder = new QPushButton(TrText(TDetailsFormLogic::kOpenFolderCommand), this);
  btnOpenFolder->setObjectName(QStringLiteral("btnOpenFolder"));
  folderRow->addWidget(lblFolder, 1);
  folderRow->addWidget(btnOpenFolder);
  layout->addLayout(folderRow);

  edtFilter = new QLineEdit(this);
  edtFilter->setObjectName(QStringLiteral("edtFilter"));
  edtFilter->setPlaceholderText(TrText(TDetailsFormLogic::kFilterPrompt));
  edtFilter->setAccessibleName(TrText(TDetailsFormLogic::kFilterPrompt));
  edtFilter->setClearButtonEnabled(true);
  layout->addWidget(edtFilter);

  pages_ = new QStackedWidget(this);
  lvFiles = new QTableView(pages_);
  lvFiles->setObjectName(QStringLiteral("lvFiles"));
  model_ = new brisko::ui::qt::TDetailsTableModel(logic_->Rows(), this);
  lvFiles->setModel(model_);
  lvFiles->setSelectionBehavior(QAbstractItemView::SelectRows);
  lvFiles->setSelectionMode(QAbstractItemView::ExtendedSelection);
  lvFiles->setEditTriggers(QAbstractItemView::NoEditTriggers);
  lvFiles->setSortingEnabled(false);  // the logic sorts; the header only shows its order
  lvFiles->setWordWrap(false);
  lvFiles->setShowGrid(false);
  lvFiles->setAlternatingRowColors(true);
  lvFiles->setTextElideMode(Qt::ElideMiddle);
  lvFiles->setContextMenuPolicy(Qt::CustomContextMenu);
  // Every row equally high, and no row header: the view then finds a row from the scroll position
  // by arithmetic, however many rows there are.
  QHeaderView* rowsHeader = lvFiles->verticalHeader();
  rowsHeader->setVisible(false);
  rowsHeader->setSectionResizeMode(QHeaderView::Fixed);
  rowsHeader->setDefaultSectionSize(fontMetrics().height() + 6);
  QHeaderView* columns = lvFiles->horizontalHeader();
  columns->setSectionsClickable(true);
  columns->setSortIndicatorShown(true);
  columns->setHighlightSections(false);
  columns->setSectionResizeMode(static_cast<int>(TDetailsColumn::kPath), QHeaderView::Stretch);
  columns->resizeSection(static_cast<int>(TDetailsColumn::kSize), 100);
  columns->resizeSection(static_cast<int>(TDetailsColumn::kModified), 130);
  columns->resizeSection(static_cast<int>(TDetailsColumn::kNotDeleted), 130);
  pages_->addWidget(lvFiles);
  lblNotice = new QLabel(pages_);
  lblNotice->setObjectName(QStringLiteral("lblNotice"));
  lblNotice->setAlignment(Qt::AlignCenter);
  lblNotice->setWordWrap(true);
  lblNotice->setMargin(24);
  pages_->addWidget(lblNotice);
  layout->addWidget(pages_, 1);

  auto* bottomRow = new QHBoxLayout;
  lblSummary = new QLabel(this);
  lblSummary->setObjectName(QStringLiteral("lblSummary"));
  lblSummary->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  btnCopy = new QPushButton(TrText(TDetailsFormLogic::kCopyCommand), this);
  btnCopy->setObjectName(QStringLiteral("btnCopy"));
  btnClose = new QPushButton(TrText(TDetailsFormLogic::kCloseCommand), this);
  btnClose->setObjectName(QStringLiteral("btnClose"));
  bottomRow->addWidget(lblSummary, 1);
  bottomRow->addWidget(btnCopy);
  bottomRow->addWidget(btnClose);
  layout->addLayout(bottomRow);

  connect(btnOpenFolder, &QPushButton::clicked, this, [this] { logic_->OpenFolderClicked(); });
  connect(edtFilter, &QLineEdit::textChanged, this, [this](const QString& text) { logic_->FilterChanged(ToUtf8(text)); });
  connect(columns, &QHeaderView::sectionClicked, this,
          [this](int section) { logic_->SortClicked(static_cast<TDetailsColumn>(section)); });
  connect(btnCopy, &QPushButton::clicked, this, [this] { logic_->CopyClicked(SelectedRows()); });
  connect(btnClose, &QPushButton::clicked, this, &QWidget::close);
  connect(lvFiles, &QWidget::customContextMenuRequested, this, &TDetailsForm::ShowListMenu);
}

std::vector<std::size_t> TDetailsForm::SelectedRows() const {
  std::vector<std::size_t> rows;
  // Ranges, not indexes: selecting a million rows is one range.
  const QItemSelection selection = lvFiles->selectionModel()->selection();
  for (const QItemSelectionRange& range : selection)
    for (int row = range.top(); row <= range.bottom(); ++row) rows.push_back(static_cast<std::size_t>(row));
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  return rows;
}

void TDetailsForm::ShowListMenu(const QPoint& at) {
  QMenu menu(this);
  QAction* copy = menu.addAction(TrText(TDetailsFormLogic::kCopyCommand));
  copy->setEnabled(lvFiles->selectionModel()->hasSelection());
  QAction* open = menu.addAction(TrText(TDetailsFormLogic::kOpenFolderCommand));
  open->setEnabled(btnOpenFolder->isEnabled());
  QAction* chosen = menu.exec(lvFiles->viewport()->mapToGlobal(at));
  if (chosen == copy)
    logic_->CopyClicked(SelectedRows());
  else if (chosen == open)
    logic_->OpenFolderClicked();
}

void TDetailsForm::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::Copy)) {
    logic_->CopyClicked(SelectedRows());
    event->accept();
    return;
  }
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    close();
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

brisko::ui::TDialogOwner TDetailsForm::Owner() { return {static_cast<QWidget*>(this)}; }

void TDetailsForm::SetTitle(const std::string& text) { setWindowTitle(FromUtf8(text)); }

void TDetailsForm::SetFolder(const std::string& text, bool canOpen) {
  lblFolder->setText(FromUtf8(text));
  lblFolder->setToolTip(FromUtf8(text));
  btnOpenFolder->setEnabled(canOpen);
}

void TDetailsForm::SetNotice(const std::string& text) {
  lblNotice->setText(FromUtf8(text));
  pages_->setCurrentWidget(text.empty() ? static_cast<QWidget*>(lvFiles) : lblNotice);
  edtFilter->setEnabled(text.empty());
}

void TDetailsForm::RowsReset() { model_->Reset(); }

void TDetailsForm::SetSortIndicator(TDetailsColumn column, bool descending) {
  lvFiles->horizontalHeader()->setSortIndicator(static_cast<int>(column),
                                                descending ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void TDetailsForm::SetSummary(const std::string& text) { lblSummary->setText(FromUtf8(text)); }

void TDetailsForm::CopyText(const std::string& text) { QApplication::clipboard()->setText(FromUtf8(text)); }

void TDetailsForm::OpenFolder(const std::string& path) {
  QDesktopServices::openUrl(QUrl::fromLocalFile(QFile::decodeName(QByteArray::fromStdString(path))));
}

void TDetailsForm::BringToFront() {
  showNormal();
  raise();
  activateWindow();
}

void TDetailsForm::Close() { close(); }
