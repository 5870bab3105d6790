/*
 * Supplies the objects through which Qt describes the junk list and registered windows to screen
 * readers. Qt calls Factory with a class name and gets a list interface, a window interface or
 * null. The list interface makes row interfaces on demand, registers them with Qt and keeps their
 * ids for reuse. Rows read their text, tick and place live from the list and send actions back to
 * it. AnnounceTickChange reports a tick through the same row interfaces, after the list has stored
 * it.
 */
#include "Accessibility.h"

#include <QAccessibleWidget>
#include <QHash>
#include <QPersistentModelIndex>
#include <QPointer>

#include "CheckListBox.h"
#include "MainFormLogic.h"
#include "QtText.h"

namespace brisko::ui {
namespace {

// One row, a check box: an interface of its own, registered with Qt's cache, which gives it its identity for
// screen readers. It follows its row through the model and is invalid once the row is gone.
class TCheckLineAccessible final : public QAccessibleInterface, public QAccessibleActionInterface {
 public:
  TCheckLineAccessible(TCheckListBox& list, const QModelIndex& index) : list_(&list), index_(index) {}

  // The methods that reach into the list depend on this test, since a screen reader may hold a row
  // longer than it exists. If row 1 is removed, the interface of row 3 answers for row 2; once its
  // own row goes, the index turns invalid.
  bool isValid() const override { return !list_.isNull() && index_.isValid(); }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return isValid() ? list_->window()->windowHandle() : nullptr; }
  QAccessibleInterface* parent() const override {
    return isValid() ? QAccessible::queryAccessibleInterface(list_.data()) : nullptr;
  }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }

  QString text(QAccessible::Text kind) const override {
    const QListWidgetItem* item = Item();
    if (item == nullptr) return {};
    if (kind == QAccessible::Name) return item->text();
    if (kind == QAccessible::Description) return item->toolTip();
    return {};
  }
  void setText(QAccessible::Text, const QString&) override {}

  QRect rect() const override {
    const QListWidgetItem* item = Item();
    if (item == nullptr) return {};
    // The item's rectangle is relative to the viewport, so it must be mapped through the viewport;
    // mapping through the list would ignore its frame.
    const QRect inViewport = list_->visualItemRect(item);
    return QRect(list_->viewport()->mapToGlobal(inViewport.topLeft()), inViewport.size());
  }

  QAccessible::Role role() const override { return QAccessible::CheckBox; }

  QAccessible::State state() const override {
    QAccessible::State state;
    const QListWidgetItem* item = Item();
    if (item == nullptr) {
      state.invalid = true;
      return state;
    }
    state.selectable = true;
    state.focusable = true;
    state.checkable = true;
    state.checked = list_->Checked(index_.row());
    state.selected = item->isSelected();
    // Keyboard focus belongs to the list widget, so a row counts as focused only while it is the
    // current one and the list has the focus.
    state.focused = list_->hasFocus() && list_->currentRow() == index_.row();
    // A row scrolled out of a visible list is offscreen but not invisible; in a hidden list it is
    // both.
    if (!list_->isVisible() || !list_->viewport()->rect().intersects(list_->visualItemRect(item))) {
      state.invisible = !list_->isVisible();
      state.offscreen = true;
    }
    return state;
  }

  // The result travels as a bare void pointer, so the cast to the action base must happen here:
  // that base lies at another address than the object itself.
  void* interface_cast(QAccessible::InterfaceType type) override {
    return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
  }

  QStringList actionNames() const override { return {toggleAction(), pressAction()}; }
  QString localizedActionName(const QString& name) const override {
    if (name == pressAction()) return qt::TrText(TMainFormLogic::kDetailsCommand);
    return QAccessibleActionInterface::localizedActionName(name);
  }
  void doAction(const QString& name) override {
    if (!isValid()) return;
    // ToggleRow and OpenRow also emit the list's signals, so the owner reacts as it does to the
    // keyboard; SetChecked alone would change the tick without RowToggled.
    if (name == toggleAction())
      list_->ToggleRow(index_.row());
    else if (name == pressAction())
      list_->OpenRow(index_.row());
  }
  QStringList keyBindingsForAction(const QString& name) const override {
    if (name == toggleAction()) return {QStringLiteral("Space")};
    if (name == pressAction()) return {QStringLiteral("Return")};
    return {};
  }

  int Row() const { return isValid() ? index_.row() : -1; }
  const TCheckListBox* List() const { return list_.data(); }

 private:
  // Looked up afresh each time, because a stored item pointer would dangle after the row's
  // removal.
  QListWidgetItem* Item() const { return isValid() ? list_->item(index_.row()) : nullptr; }

  QPointer<TCheckListBox> list_;
  QPersistentModelIndex index_;
};

// The list: its own widget's interface (name, state, place) with the rows as its children.
class TCheckListAccessible final : public QAccessibleWidget {
 public:
  explicit TCheckListAccessible(TCheckListBox& list) : QAccessibleWidget(&list, QAccessible::List), list_(list) {}

  ~TCheckListAccessible() override {
    // Registered interfaces belong to Qt's cache and are not freed with the hash, so they are
    // deleted by id.
    for (const QAccessible::Id id : std::as_const(rows_)) QAccessible::deleteAccessibleInterface(id);
  }

  int childCount() const override { return list_.count(); }

  QAccessibleInterface* child(int index) const override {
    const QListWidgetItem* item = list_.item(index);
    if (item == nullptr) return nullptr;
    // Must come before the lookup: otherwise a new item at a reused address would be given the
    // removed row's invalid interface.
    ForgetGoneRows();
    if (const auto found = rows_.constFind(item); found != rows_.constEnd())
      return QAccessible::accessibleInterface(*found);
    auto* row = new TCheckLineAccessible(list_, list_.model()->index(index, 0));
    rows_.insert(item, QAccessible::registerAccessibleInterface(row));
    return row;
  }

  int indexOfChild(const QAccessibleInterface* child) const override {
    const auto* row = dynamic_cast<const TCheckLineAccessible*>(child);
    return row != nullptr && row->List() == &list_ ? row->Row() : -1;
  }

  QAccessibleInterface* childAt(int x, int y) const override {
    // Qt passes screen coordinates, while indexAt expects viewport ones. A point below the last
    // row yields no child.
    const QModelIndex index = list_.indexAt(list_.viewport()->mapFromGlobal(QPoint(x, y)));
    return index.isValid() ? child(index.row()) : nullptr;
  }

 private:
  // The interfaces of rows that were removed go; a new row may since stand at a removed one's
  // address.
  void ForgetGoneRows() const {
    // Erasing returns the next entry, so the iterator advances by itself only when an entry is
    // kept. An id that Qt no longer knows is dropped without a delete.
    for (auto it = rows_.begin(); it != rows_.end();) {
      QAccessibleInterface* row = QAccessible::accessibleInterface(*it);
      if (row != nullptr && row->isValid()) {
        ++it;
        continue;
      }
      if (row != nullptr) QAccessible::deleteAccessibleInterface(*it);
      it = rows_.erase(it);
    }
  }

  TCheckListBox& list_;
  // The interfaces made so far, by their rows' items.
  mutable QHash<const QListWidgetItem*, QAccessible::Id> rows_;
};

QStringList& WindowClasses() {
  static QStringList classes;
  return classes;
}

// Qt tries an object's own class name first and then those of its base classes, so subclasses of a
// registered class match too. Null lets Qt go on looking elsewhere.
QAccessibleInterface* Factory(const QString& className, QObject* object) {
  if (className == QLatin1String(TCheckListBox::staticMetaObject.className())) {
    auto* list = qobject_cast<TCheckListBox*>(object);
    return list != nullptr ? new TCheckListAccessible(*list) : nullptr;
  }
  if (WindowClasses().contains(className) && object->isWidgetType())
    return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
  return nullptr;
}

}  // namespace

void InstallAccessibility() {
  static const bool installed = [] {
    QAccessible::installFactory(Factory);
    return true;
  }();
  static_cast<void>(installed);
}

void AddAccessibleWindowClass(const char* className) {
  InstallAccessibility();
  if (!WindowClasses().contains(QLatin1String(className))) WindowClasses() << QLatin1String(className);
}

void AnnounceTickChange(TCheckListBox& list, int row) {
  if (!QAccessible::isActive()) return;  // no screen reader listens
  QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&list);
  if (iface == nullptr || iface->child(row) == nullptr) return;
  // The event's state marks which flags changed, not their new values, so checked is set for
  // unticking as well. Listeners read the new value from the row's state(), which is why
  // SetChecked stores the tick before calling this.
  QAccessible::State changed;
  changed.checked = true;
  QAccessibleStateChangeEvent event(iface->child(row), changed);
  QAccessible::updateAccessibility(&event);
}

}  // namespace brisko::ui
