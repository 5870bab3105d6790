#include "CheckListBox.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

namespace brisko::ui {
namespace {

constexpr int kTickRole = Qt::UserRole + 1;

// Hands every row's painting to the list's owner, then adds the focus rectangle.
class TOwnerDrawDelegate final : public QStyledItemDelegate {
 public:
  explicit TOwnerDrawDelegate(TCheckListBox& list) : QStyledItemDelegate(&list), list_(list) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    TOwnerDrawState state;
    state.selected = option.state.testFlag(QStyle::State_Selected);
    state.focused = option.state.testFlag(QStyle::State_HasFocus);
    painter->save();
    painter->setFont(list_.font());
    painter->setPen(list_.palette().color(QPalette::Text));
    painter->setBrush(list_.palette().brush(QPalette::Base));
    if (list_.OnDrawItem()) list_.OnDrawItem()(list_, index.row(), option.rect, state, *painter);
    painter->restore();
    if (state.focused) DrawFocusRectangle(*painter, option.rect);
  }

  // No width of its own: the list stretches every row to its viewport. A width taken from the
  // option would be the viewport's before the vertical scroll bar took its share of it, and
  // would make the rows wider than the list.
  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
    return {0, TCheckListBox::kRowHeight};
  }

 private:
  TCheckListBox& list_;
};

}  // namespace

TCheckListBox::TCheckListBox(QWidget* parent) : QListWidget(parent) {
  setItemDelegate(new TOwnerDrawDelegate(*this));
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSortingEnabled(false);
  setUniformItemSizes(true);
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  // Rows are as wide as the list: it never scrolls sideways.
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void TCheckListBox::AddRow(const QString& text) {
  auto* row = new QListWidgetItem(text);
  row->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
  row->setData(kTickRole, false);
  row->setSizeHint(QSize(0, kRowHeight));
  addItem(row);
}

bool TCheckListBox::Checked(int row) const {
  const QListWidgetItem* it = item(row);
  return it != nullptr && it->data(kTickRole).toBool();
}

void TCheckListBox::SetChecked(int row, bool checked) {
  if (QListWidgetItem* it = item(row)) it->setData(kTickRole, checked);
}

void TCheckListBox::Toggle(int row) { SetChecked(row, !Checked(row)); }

void TCheckListBox::SetRowText(int row, const QString& text) {
  if (QListWidgetItem* it = item(row)) it->setText(text);
}

void TCheckListBox::ToggleByUser(int row) {
  Toggle(row);
  if (QListWidgetItem* it = item(row)) viewport()->update(visualItemRect(it));
  emit RowToggled(row);
}

bool TCheckListBox::ToggleAtPress(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return false;
  QPoint at = event->position().toPoint();
  QListWidgetItem* it = itemAt(at);
  if (it == nullptr) return false;
  QRect rowRect = visualItemRect(it);
  QRect square(rowRect.left(), rowRect.top(), rowRect.height(), rowRect.height());
  if (!square.contains(at)) return false;
  ToggleByUser(row(it));
  return true;
}

void TCheckListBox::mousePressEvent(QMouseEvent* event) {
  ToggleAtPress(event);
  QListWidget::mousePressEvent(event);
}

void TCheckListBox::mouseDoubleClickEvent(QMouseEvent* event) {
  // The second press of a double click arrives as this event alone; it toggles like the first.
  const bool toggled = ToggleAtPress(event);
  QListWidget::mouseDoubleClickEvent(event);
  if (toggled || event->button() != Qt::LeftButton) return;
  if (QListWidgetItem* it = itemAt(event->position().toPoint())) emit RowOpened(row(it));
}

void TCheckListBox::keyPressEvent(QKeyEvent* event) {
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && currentRow() >= 0) {
    emit RowOpened(currentRow());
    event->accept();
    return;
  }
  if (event->key() != Qt::Key_Space || event->modifiers() != Qt::NoModifier || count() == 0) {
    QListWidget::keyPressEvent(event);
    return;
  }
  const QList<QListWidgetItem*> selected = selectedItems();
  if (selected.isEmpty()) setCurrentRow(0);
  ToggleByUser(selected.isEmpty() ? 0 : row(selected.first()));
  event->accept();
}

void DrawFocusRectangle(QPainter& painter, const QRect& rect) {
  if (rect.isEmpty()) return;
  painter.save();
  painter.setCompositionMode(QPainter::RasterOp_NotDestination);
  auto dot = [&](int x, int y) {
    if (((x + y) & 1) == 0) painter.fillRect(x, y, 1, 1, Qt::black);
  };
  for (int x = rect.left(); x <= rect.right(); ++x) {
    dot(x, rect.top());
    if (rect.bottom() != rect.top()) dot(x, rect.bottom());
  }
  for (int y = rect.top() + 1; y < rect.bottom(); ++y) {
    dot(rect.left(), y);
    if (rect.right() != rect.left()) dot(rect.right(), y);
  }
  painter.restore();
}

}  // namespace brisko::ui
