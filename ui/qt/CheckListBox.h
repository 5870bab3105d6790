// A list of text rows, each with a tick of its own, whose rows the owner paints.
//
// The tick is kept as item data, not as Qt's check state, so Qt never draws a check indicator:
// the owner's draw handler paints every pixel of a row. What a press, a double click, the space bar
// and Enter do is decided by CheckListGestures.h; the list carries it out. Each toggle repaints the
// row. Rows are RowHeight (JunkRowPainting.h) high and as wide as the list's viewport, whether or
// not the vertical scroll bar shows: the list never scrolls sideways.
//
// Screen readers see each row's text, tooltip and tick, can tick a row and open it, and hear of
// every change of a tick (Accessibility.h).
#pragma once

#include <functional>

#include <QListWidget>

#include "CheckListGestures.h"
#include "JunkRowPainting.h"

class QPainter;

namespace brisko::ui {

class TCheckListBox : public QListWidget {
  Q_OBJECT

 public:
  // Paints row `index` into `rect` (the whole row, in the list's viewport coordinates) on
  // `canvas`, which holds the list's font and brush. The list draws the focus rectangle after it.
  using TDrawItemEvent =
      std::function<void(TCheckListBox& control, int index, const QRect& rect, TOwnerDrawState state, QPainter& canvas)>;

  explicit TCheckListBox(QWidget* parent = nullptr);

  void SetOnDrawItem(TDrawItemEvent handler) { onDrawItem_ = std::move(handler); }
  const TDrawItemEvent& OnDrawItem() const { return onDrawItem_; }

  // Appends a row, unticked.
  void AddRow(const QString& text);
  // False for a row that does not exist.
  bool Checked(int row) const;
  // Sets a row's tick; a change is announced to screen readers.
  void SetChecked(int row, bool checked);
  void Toggle(int row);
  // What the space bar does to a row, and Enter: the tick changes (RowToggled), or the row is
  // selected and opened (RowOpened). For screen readers' actions.
  void ToggleRow(int row);
  void OpenRow(int row);
  // Replaces a row's text; its tick stays.
  void SetRowText(int row, const QString& text);

 signals:
  // A user's press or key toggled a row's tick.
  void RowToggled(int row);
  // The user asks to open a row.
  void RowOpened(int row);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  // What a left button's press or double click does, with the row under the pointer.
  brisko::ui::TListAnswer AnswerPress(brisko::ui::TListGesture gesture, QMouseEvent* event) const;
  void ToggleByUser(int row);

  TDrawItemEvent onDrawItem_;
};

// Draws the dotted focus rectangle round `rect`: every other pixel of its edge inverted.
void DrawFocusRectangle(QPainter& painter, const QRect& rect);

}  // namespace brisko::ui
