// What screen readers see of the junk list (CheckListBox.h) through Microsoft Active Accessibility,
// which UI Automation clients read through the system's MSAA proxy: the list, named by its label
// ("Items"), whose lines are check buttons with their text as name, their tooltip as description,
// STATE_SYSTEM_CHECKED while ticked, and a default action ("Check" or "Uncheck") that ticks or
// unticks them as the space bar does. What concerns the list itself (its place, its parent, its
// focus) comes from the system's standard object for the list box.
#pragma once

#include <string>

#include "Win32Ui.h"

namespace brisko::ui::win32 {

// The accessible object that `list` hands out for OBJID_CLIENT; `name` is the list's name and
// `tip(line)` a line's tooltip. The object keeps a reference to nothing but the window: once the
// window is gone every call fails with CO_E_OBJNOTCONNECTED. Released by the caller, like any COM
// object.
struct TCheckListAccessibleSource {
  virtual ~TCheckListAccessibleSource() = default;
  virtual std::wstring Name() const = 0;
  virtual std::wstring Tip(int line) const = 0;
  virtual void ToggleByUser(int line) = 0;
};
IUnknown* CreateCheckListAccessible(HWND list, TCheckListAccessibleSource& source);
// The list is going: the object stops reading it and its source.
void DisconnectCheckListAccessible(IUnknown* accessible);

// Tells screen readers that `line`'s tick changed (EVENT_OBJECT_STATECHANGE).
void AnnounceTickChange(HWND list, int line);

}  // namespace brisko::ui::win32
