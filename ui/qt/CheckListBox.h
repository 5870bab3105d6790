// A list of text rows, each with a tick of its own, whose rows the owner paints.
//
// The tick is kept as item data, not as Qt's check state, so Qt never draws a check indicator:
// the owner's draw handler paints every pixel of a row. A left mouse press inside the square at a
// row's left end (as wide as the row is high) toggles that row's tick, each press of a double
// click included; the space bar without modifiers toggles the selected row's tick (selecting the
// first row when none is selected). Each toggle repaints the row. Rows are as wide as the list's
// viewport, whether or not the vertical scroll bar shows: the list never scrolls sideways. A double
// click outside the tick square, and Enter, open a row; a double click inside it only toggles,
// twice.
#pragma once

#include <functional>

#include <QListWidget>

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

  static constexpr int kRowHeight = 32;

  explicit TCheckListBox(QWidget* parent = nullptr);

  void SetOnDrawItem(TDrawItemEvent handler) { onDrawItem_ = std::move(handler); }
  const TDrawItemEvent& OnDrawItem() const { return onDrawItem_; }

  // Appends a row, unticked.
  void AddRow(const QString& text);
  // False for a row that does not exist.
  bool Checked(int row) const;
  void SetChecked(int row, bool checked);
  void Toggle(int row);
  // Replaces a row's text; its tick stays.
  void SetRowText(int row, const QString& text);

 signals:
  // A user's press or key toggled a row's tick.
  void RowToggled(int row);
  // The user asks to open a row: a double click right of its tick square, or Enter on it.
  void RowOpened(int row);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  // Toggles the tick when a left press lands in a row's tick square; true when it did.
  bool ToggleAtPress(QMouseEvent* event);
  void ToggleByUser(int row);

  TDrawItemEvent onDrawItem_;
};

// Draws the dotted focus rectangle round `rect`: every other pixel of its edge inverted.
void DrawFocusRectangle(QPainter& painter, const QRect& rect);

}  // namespace brisko::ui
