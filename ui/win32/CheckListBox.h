// The junk list's behaviour on top of the system's owner-drawn list box (LBS_OWNERDRAWFIXED with
// LBS_HASSTRINGS, so that the list keeps its lines' texts for screen readers): a tick per line,
// kept as the line's item data; ticks by the mouse and the space bar; and a tooltip per line.
//
// What a press, a double click, the space bar and Enter do is decided by CheckListGestures.h; the
// list carries it out. Each toggle repaints the line. The owner paints every pixel of a line
// (WM_DRAWITEM). A line's opening selects it and tells the list's parent with a WM_COMMAND whose
// notification code is kCheckLineOpened.
//
// Screen readers see the list and its lines through Active Accessibility (CheckListAccessible.h):
// each line's text, tooltip and tick, which they can change, and every change of a tick.
#pragma once

#include <string>

#include "Win32Ui.h"

namespace brisko::ui::win32 {

// The notification code of a line's opening; the line is then the list's selection.
inline constexpr WORD kCheckLineOpened = 0x0400;

// Makes `list` a check list box; call once, after the list exists.
void MakeCheckListBox(HWND list);

// Appends a line, unticked, without a tooltip.
void AddCheckLine(HWND list, const std::wstring& text);
// The list's name for screen readers (its label's rest text).
void SetCheckListName(HWND list, const std::wstring& name);
// Replaces a line's text; its tick, its tooltip and the selection stay.
void SetCheckLineText(HWND list, int line, const std::wstring& text);
// False for a line that does not exist.
bool CheckLineTicked(HWND list, int line);
// Sets a line's tick; a change is announced to screen readers.
void SetCheckLineTicked(HWND list, int line, bool ticked);
// The text shown when the pointer rests on a line; empty for none.
void SetCheckLineTip(HWND list, int line, const std::wstring& text);
// Removes every line with its tick and tooltip.
void ClearCheckLines(HWND list);

}  // namespace brisko::ui::win32
