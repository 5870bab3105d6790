// The junk list's behaviour on top of the system's owner-drawn list box (LBS_OWNERDRAWFIXED with
// LBS_HASSTRINGS, so that the list keeps its lines' texts for screen readers): a tick per line,
// kept as the line's item data; ticks by the mouse and the space bar; and a tooltip per line.
//
// A left button press inside the square at a line's left end (as wide as the line is high) toggles
// that line's tick, each press of a double click included; the space bar without modifiers
// toggles the selected line's tick, selecting the first line when none is. Each toggle repaints
// the line. The owner paints every pixel of a line (WM_DRAWITEM).
//
// A double click on a line outside its tick square, and Enter without modifiers on the selected
// line, ask to open the line: the list selects it and tells its parent with a WM_COMMAND whose
// notification code is kCheckLineOpened. A double click in the square only toggles, twice.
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
// Replaces a line's text; its tick, its tooltip and the selection stay.
void SetCheckLineText(HWND list, int line, const std::wstring& text);
// False for a line that does not exist.
bool CheckLineTicked(HWND list, int line);
void SetCheckLineTicked(HWND list, int line, bool ticked);
// The text shown when the pointer rests on a line; empty for none.
void SetCheckLineTip(HWND list, int line, const std::wstring& text);
// Removes every line with its tick and tooltip.
void ClearCheckLines(HWND list);

}  // namespace brisko::ui::win32
