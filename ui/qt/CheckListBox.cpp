#include "CheckListBox.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include "Accessibility.h"

namespace brisko::ui {
namespace {

constexpr int kTickRole = Qt::UserRole + 1;

// Qt lays the list out in pixels at 96 dots per inch and scales them to the screen itself.
constexpr int kLayoutDpi = 96;

int RowHeight() { return brisko::ui::RowHeight(kLayoutDpi); }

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
    return {0, RowHeight()};
  }

 private:
  TCheckListBox& list_;
};

}  // namespace

TCheckListBox::TCheckListBox(QWidget* parent) : QListWidget(parent) {
  InstallAccessibility();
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
  row->setSizeHint(QSize(0, RowHeight()));
  addItem(row);
}

bool TCheckListBox::Checked(int row) const {
  const QListWidgetItem* it = item(row);
  return it != nullptr && it->data(kTickRole).toBool();
}

void TCheckListBox::SetChecked(int row, bool checked) {
  QListWidgetItem* it = item(row);
  if (it == nullptr || it->data(kTickRole).toBool() == checked) return;
  it->setData(kTickRole, checked);
  AnnounceTickChange(*this, row);
}

void TCheckListBox::Toggle(int row) { SetChecked(row, !Checked(row)); }

void TCheckListBox::SetRowText(int row, const QString& text) {
  if (QListWidgetItem* it = item(row)) it->setText(text);
}

void TCheckListBox::ToggleRow(int row) {
  if (item(row) != nullptr) ToggleByUser(row);
}

void TCheckListBox::OpenRow(int row) {
  if (item(row) == nullptr) return;
  setCurrentRow(row);
  emit RowOpened(row);
}

void TCheckListBox::ToggleByUser(int row) {
  Toggle(row);
  if (QListWidgetItem* it = item(row)) viewport()->update(visualItemRect(it));
  emit RowToggled(row);
}

brisko::ui::TListAnswer TCheckListBox::AnswerPress(brisko::ui::TListGesture gesture, QMouseEvent* event) const {
  if (event->button() != Qt::LeftButton) return {};
  const QPoint at = event->position().toPoint();
  brisko::ui::TListState list;
  list.count = count();
  if (QListWidgetItem* it = itemAt(at)) {
    const QRect rect = visualItemRect(it);
    list.hit = row(it);
    list.hitRect = brisko::TRect{rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height()};
  }
  return brisko::ui::AnswerGesture({gesture, {at.x(), at.y()}, false}, list);
}

void TCheckListBox::mousePressEvent(QMouseEvent* event) {
  const brisko::ui::TListAnswer answer = AnswerPress(brisko::ui::TListGesture::kPress, event);
  if (answer.action == brisko::ui::TLineAction::kTick) ToggleByUser(answer.line);
  QListWidget::mousePressEvent(event);
}

void TCheckListBox::mouseDoubleClickEvent(QMouseEvent* event) {
  // The second press of a double click arrives as this event alone.
  const brisko::ui::TListAnswer answer = AnswerPress(brisko::ui::TListGesture::kDoubleClick, event);
  if (answer.action == brisko::ui::TLineAction::kTick) ToggleByUser(answer.line);
  QListWidget::mouseDoubleClickEvent(event);
  if (answer.action == brisko::ui::TLineAction::kOpen) emit RowOpened(answer.line);
}

void TCheckListBox::keyPressEvent(QKeyEvent* event) {
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  if (!enter && event->key() != Qt::Key_Space) {
    QListWidget::keyPressEvent(event);
    return;
  }
  // The keypad's Enter comes with the keypad's modifier; Enter opens the current row, the space
  // bar ticks the selected one.
  brisko::ui::TListState list;
  list.count = count();
  if (enter) {
    list.selected = currentRow();
  } else if (const QList<QListWidgetItem*> selected = selectedItems(); !selected.isEmpty()) {
    list.selected = row(selected.first());
  }
  const bool modifiers = (event->modifiers() & ~(enter ? Qt::KeypadModifier : Qt::NoModifier)) != Qt::NoModifier;
  const brisko::ui::TListAnswer answer =
      brisko::ui::AnswerGesture({enter ? brisko::ui::TListGesture::kEnter : brisko::ui::TListGesture::kSpace, {}, modifiers}, list);
  if (answer.action == brisko::ui::TLineAction::kNothing) {
    QListWidget::keyPressEvent(event);
    return;
  }
  if (answer.select) setCurrentRow(answer.line);
  if (answer.action == brisko::ui::TLineAction::kOpen)
    emit RowOpened(answer.line);
  else
    ToggleByUser(answer.line);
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
