// What screen readers see of the Qt face beyond what Qt's own accessibility gives them.
//
// The junk list (TCheckListBox): a list named by its accessible name, whose rows are check boxes
// with their text, their tooltip as description, and their tick as their checked state (and as
// checkable, where the platform's bridge passes that on). Each row has two actions: "Toggle" ticks or unticks it as the space bar does, "Press"
// opens its details as Enter does. A change of a row's tick is announced as a change of its
// checked state. Qt's own interface for list views reports no tick that the list paints itself,
// and its "Toggle" changes the selection.
//
// The main window and the details window, plain widgets to Qt, are windows (frames) to screen
// readers, as dialogs and main windows are.
#pragma once

#include <QAccessible>

namespace brisko::ui {

class TCheckListBox;

// Makes Qt's accessibility ask this module for every TCheckListBox; call before the first list is
// made (the list's constructor does). Safe to call again.
void InstallAccessibility();
// Makes every window of the class `className` (its meta-object's name) a window to screen readers;
// call before the first one is shown.
void AddAccessibleWindowClass(const char* className);

// Tells screen readers that row `row` of `list` was ticked or unticked.
void AnnounceTickChange(TCheckListBox& list, int row);

}  // namespace brisko::ui
