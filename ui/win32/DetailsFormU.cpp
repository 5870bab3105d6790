/*
 * Runs one modeless details window as the view of a TDetailsFormLogic. Window messages pass
 * through HandleMessage to OnMessage, which turns clicks, typing and list notifications into calls
 * on the logic; the logic answers through the view methods, such as SetNotice, RowsReset and
 * SetSummary. The list holds no cell texts: it asks for them while painting, and OnNotify reads
 * them from the logic's rows. Positions are computed afresh from the dialog's layout, the button
 * captions and the client area. After Open succeeds the form owns itself and is deleted once its
 * window is gone and no message of it is still being handled.
 */
#include "DetailsFormU.h"

#include <windowsx.h>
#include <shellapi.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <numeric>
#include <stdexcept>

#include "ResourceIds.h"

using brisko::ui::TDetailsColumn;
using brisko::ui::TDetailsFormLogic;
using namespace brisko::ui::win32;

namespace {

// Posted by Close(): the window goes once the handler that closed it has returned.
constexpr UINT kDestroyLater = WM_APP + 1;

// Column widths at 96 dots per inch; FitColumns scales them to the window's resolution. The path
// column has no fixed width, only a least one.
constexpr int kSizeColumnWidth = 100;
constexpr int kModifiedColumnWidth = 130;
constexpr int kNotDeletedColumnWidth = 130;
constexpr int kNarrowestPathColumn = 80;
// The smallest client area the window can be dragged to, at 96 dots per inch.
constexpr SIZE kSmallestClient{420, 260};

// How a control follows the client area's size: whether its left and right edges move with the
// client area's right edge, and its top and bottom edges with the bottom edge. Edges that do not
// follow keep their place.
struct TAnchor {
  int id;
  bool left, right, top, bottom;
};
// With a client area 50 wider and 30 taller than the layout, the list keeps its top left corner
// and grows by 50 and 30, while Close, with all four edges following, moves by the same amounts at
// an unchanged size. A control without an entry here is not moved by PlaceControls.
constexpr TAnchor kAnchors[] = {
    {IDC_lblFolder, false, true, false, false},  {IDC_btnOpenFolder, true, true, false, false},
    {IDC_edtFilter, false, true, false, false},  {IDC_lvFiles, false, true, false, true},
    {IDC_lblNotice, false, true, false, false},  {IDC_lblSummary, false, true, true, true},
    {IDC_btnCopy, true, true, true, true},       {IDCANCEL, true, true, true, true},
};

// Shared by all details windows. While it is empty, OpenFolder uses ShowFolderInShell.
TDetailsForm::TFolderOpener folderOpener;

// Moves the keyboard focus on from `control` when it has it, before the control is hidden or
// disabled.
void LeaveControl(HWND window, HWND control, HWND next) {
  // With TRUE as the last argument, WM_NEXTDLGCTL takes a control's handle instead of a direction.
  // The dialog then also updates its default button, which a bare SetFocus would not do. Without
  // the move, the keyboard would stay with a control that can no longer take input.
  if (GetFocus() == control) SendMessageW(window, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(next), TRUE);
}

}  // namespace

void brisko::ui::win32::ShowFolderInShell(HWND owner, const std::wstring& folder) {
  SHELLEXECUTEINFOW execute{};
  execute.cbSize = sizeof execute;
  // The class name makes the shell take the "open" verb from the Folder class instead of working
  // out a class from the path. The second flag keeps the shell from showing its own error box, so
  // a failure is reported by the exception alone.
  execute.fMask = SEE_MASK_CLASSNAME | SEE_MASK_FLAG_NO_UI;
  execute.hwnd = owner;
  execute.lpVerb = L"open";
  execute.lpFile = folder.c_str();
  execute.lpClass = L"Folder";
  execute.nShow = SW_SHOWNORMAL;
  if (!ShellExecuteExW(&execute))
    throw brisko::ETextError(brisko::Text("The folder could not be shown in the file manager."));
}

// The unique_ptr owns the form until the window exists, so a failure or an exception on the way
// frees it. The returned reference is valid only until the window is destroyed, because the form
// then deletes itself.
TDetailsForm& TDetailsForm::Open(brisko::ui::TMainFormLogic& mainLogic, int line, HWND owner) {
  std::unique_ptr<TDetailsForm> form(new TDetailsForm(mainLogic, line));
  if (form->CreateModeless(Instance(), IDD_DETAILSFORM, owner) == nullptr) {
    // The window has to go before the form does, as its messages are handled by the form.
    // selfOwned_ is still false here, so AfterMessage does not delete the form a second time.
    if (form->window_ != nullptr) DestroyWindow(form->window_);
    throw brisko::ETextError(brisko::Text("The details window could not be created."));
  }
  TDetailsForm& shown = *form.release();
  shown.selfOwned_ = true;
  // Showing comes before the choice of focus: IsWindowVisible also looks at the parent, so it
  // would be false for the list while the window is hidden.
  ShowWindow(shown.window_, SW_SHOWNORMAL);
  // The keyboard starts in the list, or on Close while there is nothing to list.
  const HWND list = shown.Control(IDC_lvFiles);
  SendMessageW(shown.window_, WM_NEXTDLGCTL,
               reinterpret_cast<WPARAM>(IsWindowVisible(list) ? list : shown.Control(IDCANCEL)), TRUE);
  return shown;
}

// The logic receives this form as its view before any window exists; it is told of the window by
// Shown(), from WM_INITDIALOG.
TDetailsForm::TDetailsForm(brisko::ui::TMainFormLogic& mainLogic, int line)
    : layout_(ReadLayout(Instance(), IDD_DETAILSFORM)),
      fitted_(layout_),
      logic_(std::make_unique<TDetailsFormLogic>(mainLogic, line, static_cast<brisko::ui::IDetailsFormView&>(*this))) {}

TDetailsForm::~TDetailsForm() = default;

// Takes effect for windows that are already open too; an empty function brings back the shell's
// way.
void TDetailsForm::SetFolderOpener(TFolderOpener opener) { folderOpener = std::move(opener); }

// Handlers nest, because many system calls send messages to the window before they return. Closing
// by IDCANCEL, for example, runs at depth 1 and DestroyWindow's messages at depth 2; the form is
// freed only when the count is back at 0. The result is kept in a local because AfterMessage may
// delete the form, so no member may be touched after it.
INT_PTR TDetailsForm::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  ++depth_;
  const INT_PTR result = TDialogWindow::HandleMessage(message, wParam, lParam);
  --depth_;
  AfterMessage();
  return result;
}

void TDetailsForm::AfterMessage() {
  if (depth_ != 0) return;
  if (closing_ && window_ != nullptr) {
    // Cleared first, since DestroyWindow sends messages that come back here at depth 0 and would
    // otherwise destroy the window again. The last of them may delete the form, so the code after
    // the call only returns.
    closing_ = false;
    DestroyWindow(window_);  // its last message frees the form
    return;
  }
  if (window_ == nullptr && selfOwned_) delete this;
}

INT_PTR TDetailsForm::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      TakeOverDpiChanges(window_);
      // The columns must exist before the layout and the logic's first calls, since FitColumns and
      // SetSortIndicator address them by index.
      SetUpControls();
      PlaceAtFirstShowing();
      logic_->Shown();
      return TRUE;
    }

    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDC_btnOpenFolder:
          if (HIWORD(wParam) == BN_CLICKED) logic_->OpenFolderClicked();
          return TRUE;
        case IDC_btnCopy:
          if (HIWORD(wParam) == BN_CLICKED) logic_->CopyClicked(SelectedRows());
          return TRUE;
        case IDC_edtFilter:
          if (HIWORD(wParam) == EN_CHANGE) logic_->FilterChanged(Narrow(WindowText(Control(IDC_edtFilter))));
          return TRUE;
        case IDCANCEL:  // Close, and Escape
          // The window goes at once, but the form outlives this handler: depth_ is at least 1
          // until it returns.
          DestroyWindow(window_);
          return TRUE;
        default:
          return TRUE;  // Enter does not close the window
      }

    case WM_NOTIFY:
      return OnNotify(*reinterpret_cast<NMHDR*>(lParam));

    case WM_CONTEXTMENU:
      if (reinterpret_cast<HWND>(wParam) != Control(IDC_lvFiles)) return FALSE;
      ShowListMenu(lParam);
      return TRUE;

    case WM_SIZE:
      // A minimized window has an empty client area; placing the controls for it would squeeze
      // them to nothing.
      if (wParam != SIZE_MINIMIZED) PlaceControls();
      return TRUE;

    case WM_GETMINMAXINFO: {
      // The limit applies to the whole window, so the client size is widened by the borders and
      // the caption. AdjustWindowRectEx moves left and top below zero, which is why the size is
      // taken as differences.
      RECT frame{0, 0, Scale(kSmallestClient.cx, dpi_), Scale(kSmallestClient.cy, dpi_)};
      AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongPtrW(window_, GWL_STYLE)), FALSE,
                         static_cast<DWORD>(GetWindowLongPtrW(window_, GWL_EXSTYLE)));
      auto& limits = *reinterpret_cast<MINMAXINFO*>(lParam);
      limits.ptMinTrackSize = POINT{frame.right - frame.left, frame.bottom - frame.top};
      return TRUE;
    }

    case kDestroyLater:
      return TRUE;  // the window goes as this message's handler returns (AfterMessage)

    default:
      return FALSE;
  }
}

INT_PTR TDetailsForm::OnNotify(NMHDR& header) {
  if (header.idFrom != IDC_lvFiles) return FALSE;
  const brisko::ui::TLocationDetails& rows = logic_->Rows();
  // The list asks only for rows that it counts; a row beyond the logic's rows reads as empty.
  auto rowOf = [&rows](int item) { return item >= 0 && static_cast<std::size_t>(item) < rows.RowCount(); };
  switch (header.code) {
    case LVN_GETDISPINFOW: {
      LVITEMW& item = reinterpret_cast<NMLVDISPINFOW&>(header).item;
      // The list may ask for other things than text, such as an image, and then there is no buffer
      // to fill.
      if ((item.mask & LVIF_TEXT) == 0 || item.pszText == nullptr || item.cchTextMax <= 0) return TRUE;
      // Emptied first, so that an unknown row or column shows nothing instead of what the buffer
      // held before. The buffer is the list's; lstrcpynW cuts a long text to its size and always
      // ends it with a null.
      item.pszText[0] = L'\0';
      if (rowOf(item.iItem) && item.iSubItem >= 0 && item.iSubItem < brisko::ui::kDetailsColumnCount) {
        const std::wstring text =
            Wide(rows.CellText(static_cast<std::size_t>(item.iItem), static_cast<TDetailsColumn>(item.iSubItem)));
        lstrcpynW(item.pszText, text.c_str(), item.cchTextMax);
      }
      return TRUE;
    }
    case LVN_GETINFOTIPW: {
      // The full path of the row under the pointer.
      auto& tip = reinterpret_cast<NMLVGETINFOTIPW&>(header);
      if (tip.pszText == nullptr || tip.cchTextMax <= 0 || !rowOf(tip.iItem)) return TRUE;
      const std::wstring path = Wide(rows.FullPath(static_cast<std::size_t>(tip.iItem)));
      lstrcpynW(tip.pszText, path.c_str(), tip.cchTextMax);
      return TRUE;
    }
    case LVN_COLUMNCLICK: {
      const int column = reinterpret_cast<const NMLISTVIEW&>(header).iSubItem;
      if (column >= 0 && column < brisko::ui::kDetailsColumnCount)
        logic_->SortClicked(static_cast<TDetailsColumn>(column));
      return TRUE;
    }
    case LVN_KEYDOWN: {
      const WORD key = reinterpret_cast<const NMLVKEYDOWN&>(header).wVKey;
      // A negative state means that the key is down. Alt is excluded because AltGr arrives as Ctrl
      // with Alt, and Shift so that only the plain combinations count.
      const bool control = GetKeyState(VK_CONTROL) < 0 && GetKeyState(VK_MENU) >= 0 && GetKeyState(VK_SHIFT) >= 0;
      if (control && key == 'C') logic_->CopyClicked(SelectedRows());
      if (control && key == 'A') SelectAll();
      return TRUE;
    }
    case LVN_ODFINDITEMW:
      // No search by typing: the rows are paths below the folder, not names.
      SetWindowLongPtrW(window_, DWLP_MSGRESULT, -1);
      // A dialog procedure's return value only says that the message was handled; the list's
      // answer is the -1 stored above, which means that no row was found.
      return TRUE;
    default:
      return FALSE;
  }
}

void TDetailsForm::SetUpControls() {
  const HWND list = Control(IDC_lvFiles);
  constexpr DWORD kListStyle = LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER | LVS_EX_INFOTIP;
  SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, kListStyle, kListStyle);
  // Each column's index, its subitem number and its TDetailsColumn value are the same number.
  // OnNotify, FitColumns and SetSortIndicator rely on that when they convert between them.
  for (int i = 0; i < brisko::ui::kDetailsColumnCount; ++i) {
    std::wstring title = TrWide(brisko::ui::kDetailsColumnTitles[i]);
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_FMT | LVCF_WIDTH | LVCF_SUBITEM;
    column.fmt = static_cast<TDetailsColumn>(i) == TDetailsColumn::kSize ? LVCFMT_RIGHT : LVCFMT_LEFT;
    // A provisional width for every column; FitColumns sets the real ones.
    column.cx = kSizeColumnWidth;
    column.pszText = title.data();
    column.iSubItem = i;
    SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&column));
  }
  SetWindowTextW(Control(IDC_btnOpenFolder), TrWide(TDetailsFormLogic::kOpenFolderCommand).c_str());
  SetWindowTextW(Control(IDC_btnCopy), TrWide(TDetailsFormLogic::kCopyCommand).c_str());
  SetWindowTextW(Control(IDCANCEL), TrWide(TDetailsFormLogic::kCloseCommand).c_str());
  const std::wstring prompt = TrWide(TDetailsFormLogic::kFilterPrompt);
  // TRUE keeps the prompt visible while the empty field has the focus, until something is typed.
  SendMessageW(Control(IDC_edtFilter), EM_SETCUEBANNER, TRUE, reinterpret_cast<LPARAM>(prompt.c_str()));
}

// The order matters. dpi_ is set first because resizing the window in ApplyLayout can send
// WM_SIZE, which places the controls by it. FitButtons follows the new fonts, since the captions'
// widths depend on them, and PlaceControls comes after it to use the adjusted rectangles.
void TDetailsForm::ScaleTo(int dpi, const POINT* at) {
  dpi_ = dpi;
  ApplyLayout(window_, layout_, dpi, at);
  fonts_ = MakeFonts(dpi);
  SetChildFonts(window_, fonts_.window.get());
  icons_ = SetProgramIcon(window_, dpi);
  FitButtons(dpi);
  PlaceControls();
  InvalidateRect(window_, nullptr, TRUE);
}

// Adjusts a fresh copy of the layout, in the layout's unscaled units, so that repeated calls do
// not add up. If Close needs 12 more and Copy paths 20 more, Close's left edge moves by 12, Copy's
// right edge by 12 and its left edge by 32, and the summary gives up 32; the gaps between them
// stay the same.
void TDetailsForm::FitButtons(int dpi) {
  fitted_ = layout_;
  // How much more than the layout gives it a button's caption needs.
  auto excess = [&](int id) { return std::max(0, NeededWidth(Control(id), dpi) - WidthOf(layout_, id)); };
  // Open folder grows to the left, into the folder's line.
  const int open = excess(IDC_btnOpenFolder);
  fitted_.controls[IDC_btnOpenFolder].left -= open;
  fitted_.controls[IDC_lblFolder].right -= open;
  // Close grows to the left and pushes Copy paths before it, which may grow too, into the summary.
  const int close = excess(IDCANCEL);
  const int copy = excess(IDC_btnCopy);
  fitted_.controls[IDCANCEL].left -= close;
  fitted_.controls[IDC_btnCopy].right -= close;
  fitted_.controls[IDC_btnCopy].left -= close + copy;
  fitted_.controls[IDC_lblSummary].right -= close + copy;
}

// Measures the client area against the scaled layout, not against the controls' present places, so
// rounding errors do not build up while the window is dragged. dx and dy are negative when the
// client area is smaller than the layout; the sizes are then held at zero or more.
void TDetailsForm::PlaceControls() {
  RECT client{};
  GetClientRect(window_, &client);
  const int dx = client.right - Scale(layout_.client.cx, dpi_);
  const int dy = client.bottom - Scale(layout_.client.cy, dpi_);
  for (const TAnchor& anchor : kAnchors) {
    const auto found = fitted_.controls.find(anchor.id);
    const HWND control = Control(anchor.id);
    if (found == fitted_.controls.end() || control == nullptr) continue;
    RECT place = Scaled(found->second, dpi_);
    if (anchor.left) place.left += dx;
    if (anchor.right) place.right += dx;
    if (anchor.top) place.top += dy;
    if (anchor.bottom) place.bottom += dy;
    SetWindowPos(control, nullptr, place.left, place.top, std::max<LONG>(place.right - place.left, 0),
                 std::max<LONG>(place.bottom - place.top, 0), SWP_NOZORDER | SWP_NOACTIVATE);
  }
  // The labels lay their text out for their width: shortened paths, centred sentences.
  for (int id : {IDC_lblFolder, IDC_lblNotice, IDC_lblSummary}) InvalidateRect(Control(id), nullptr, TRUE);
  FitColumns();
}

// The path column takes what the three fixed columns leave. At 96 dots per inch a list 600 wide
// gives it 600 - 360 = 240; one 420 wide would leave 60, so it gets 80 and the columns run past
// the edge.
void TDetailsForm::FitColumns() {
  const HWND list = Control(IDC_lvFiles);
  RECT client{};
  GetClientRect(list, &client);
  const int size = Scale(kSizeColumnWidth, dpi_);
  const int modified = Scale(kModifiedColumnWidth, dpi_);
  const int notDeleted = Scale(kNotDeletedColumnWidth, dpi_);
  SendMessageW(list, LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(TDetailsColumn::kSize), size);
  SendMessageW(list, LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(TDetailsColumn::kModified), modified);
  SendMessageW(list, LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(TDetailsColumn::kNotDeleted), notDeleted);
  SendMessageW(list, LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(TDetailsColumn::kPath),
               std::max<LONG>(client.right - size - modified - notDeleted, Scale(kNarrowestPathColumn, dpi_)));
}

// Returns the selected rows' indices in ascending order, valid only until the logic's rows change.
// An empty selection gives an empty vector, including when the list itself is empty.
std::vector<std::size_t> TDetailsForm::SelectedRows() const {
  const HWND list = Control(IDC_lvFiles);
  const auto count = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
  const auto selected = static_cast<int>(SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0));
  std::vector<std::size_t> rows;
  if (selected <= 0) return rows;
  if (selected == count) {
    // Every row, without asking the list for each of perhaps a million.
    rows.resize(static_cast<std::size_t>(count));
    std::iota(rows.begin(), rows.end(), std::size_t{0});
    return rows;
  }
  rows.reserve(static_cast<std::size_t>(selected));
  // The search starts after the given row, so -1 includes row 0 and each found row leads to the
  // next, until -1 ends the loop.
  for (auto row = static_cast<int>(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
       row >= 0; row = static_cast<int>(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(row), LVNI_SELECTED)))
    rows.push_back(static_cast<std::size_t>(row));
  return rows;
}

void TDetailsForm::SelectAll() {
  LVITEMW all{};
  all.stateMask = LVIS_SELECTED;
  all.state = LVIS_SELECTED;
  // The index -1 changes all rows in one message instead of one message per row.
  SendMessageW(Control(IDC_lvFiles), LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&all));
}

void TDetailsForm::ShowListMenu(LPARAM where) {
  const HWND list = Control(IDC_lvFiles);
  // The position is in screen coordinates and signed, since a monitor to the left of or above the
  // main one has negative ones. Both being -1 marks a menu asked for by the keyboard.
  POINT at{GET_X_LPARAM(where), GET_Y_LPARAM(where)};
  if (at.x == -1 && at.y == -1) {
    // From the keyboard: under the row with the focus, else at the list's top left corner.
    at = POINT{0, 0};
    const auto focused = static_cast<int>(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
    RECT rect{};
    // LVM_GETITEMRECT reads from left which part of the row is wanted, then overwrites it with the
    // answer.
    rect.left = LVIR_LABEL;
    if (focused >= 0 &&
        SendMessageW(list, LVM_GETITEMRECT, static_cast<WPARAM>(focused), reinterpret_cast<LPARAM>(&rect)) != FALSE)
      at = POINT{rect.left + Scale(16, dpi_), rect.bottom};
    ClientToScreen(list, &at);
  }
  HMENU menu = CreatePopupMenu();
  if (menu == nullptr) return;
  const bool canCopy = SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0) > 0;
  const bool canOpen = IsWindowEnabled(Control(IDC_btnOpenFolder)) != FALSE;
  AppendMenuW(menu, MF_STRING | (canCopy ? 0u : MF_GRAYED), IDC_btnCopy, TrWide(TDetailsFormLogic::kCopyCommand).c_str());
  AppendMenuW(menu, MF_STRING | (canOpen ? 0u : MF_GRAYED), IDC_btnOpenFolder,
              TrWide(TDetailsFormLogic::kOpenFolderCommand).c_str());
  // The choice is returned here and no WM_COMMAND is sent, so each command runs once. Dismissing
  // the menu gives 0, which matches neither command.
  const auto chosen = static_cast<int>(
      TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, at.x, at.y, 0, window_, nullptr));
  DestroyMenu(menu);
  if (chosen == IDC_btnCopy)
    logic_->CopyClicked(SelectedRows());
  else if (chosen == IDC_btnOpenFolder)
    logic_->OpenFolderClicked();
}

brisko::ui::TDialogOwner TDetailsForm::Owner() { return OwnerOf(window_); }

void TDetailsForm::SetTitle(const std::string& text) { SetWindowTextW(window_, Wide(text).c_str()); }

void TDetailsForm::SetFolder(const std::string& text, bool canOpen) {
  SetWindowTextW(Control(IDC_lblFolder), Wide(text).c_str());
  const HWND open = Control(IDC_btnOpenFolder);
  if (!canOpen) LeaveControl(window_, open, Control(IDCANCEL));
  EnableWindow(open, canOpen ? TRUE : FALSE);
}

// An empty text shows the list and enables the filter; any other text takes the list's place and
// disables the filter. The focus moves to Close before that, and is not moved back when the list
// returns.
void TDetailsForm::SetNotice(const std::string& text) {
  const bool listShown = text.empty();
  const HWND list = Control(IDC_lvFiles);
  const HWND filter = Control(IDC_edtFilter);
  const HWND notice = Control(IDC_lblNotice);
  SetWindowTextW(notice, Wide(text).c_str());
  if (!listShown) {
    LeaveControl(window_, list, Control(IDCANCEL));
    LeaveControl(window_, filter, Control(IDCANCEL));
  }
  EnableWindow(filter, listShown ? TRUE : FALSE);
  ShowWindow(list, listShown ? SW_SHOWNA : SW_HIDE);
  ShowWindow(notice, listShown ? SW_HIDE : SW_SHOWNA);
}

void TDetailsForm::RowsReset() {
  const HWND list = Control(IDC_lvFiles);
  // The selection names rows of the old set: it goes first. With no rows, clearing it costs nothing
  // (list views may visit every row to clear a selection).
  SendMessageW(list, LVM_SETITEMCOUNT, 0, 0);
  LVITEMW none{};
  none.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&none));
  // Forgets the row from which a Shift selection extends, as it too belonged to the old set.
  SendMessageW(list, LVM_SETSELECTIONMARK, 0, -1);
  // logic_ is null until the logic's constructor has returned, so a call made from within that
  // constructor finds no rows.
  const std::size_t count = logic_ != nullptr ? logic_->Rows().RowCount() : 0;
  // The list counts its rows in an int, so a larger count is cut to INT_MAX.
  SendMessageW(list, LVM_SETITEMCOUNT, static_cast<WPARAM>(std::min<std::size_t>(count, INT_MAX)), 0);
  FitColumns();  // the vertical scroll bar may have come or gone
  // The texts may differ even where the count is the same, so the whole list is repainted.
  InvalidateRect(list, nullptr, FALSE);
}

void TDetailsForm::SetSortIndicator(TDetailsColumn column, bool descending) {
  const auto header = reinterpret_cast<HWND>(SendMessageW(Control(IDC_lvFiles), LVM_GETHEADER, 0, 0));
  for (int i = 0; i < brisko::ui::kDetailsColumnCount; ++i) {
    HDITEMW item{};
    item.mask = HDI_FORMAT;
    if (SendMessageW(header, HDM_GETITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item)) == FALSE) continue;
    // Only the arrow bits change; the format is read first so that the column's alignment and
    // other flags survive. Clearing both bits on every column removes the arrow of the previous
    // sort.
    item.fmt &= ~(HDF_SORTUP | HDF_SORTDOWN);
    if (i == static_cast<int>(column)) item.fmt |= descending ? HDF_SORTDOWN : HDF_SORTUP;
    SendMessageW(header, HDM_SETITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
  }
}

void TDetailsForm::SetSummary(const std::string& text) {
  SetWindowTextW(Control(IDC_lblSummary), Wide(text).c_str());
}

void TDetailsForm::CopyText(const std::string& text) {
  const std::wstring lines = Wide(text);
  // Another program may hold the clipboard for a moment.
  bool opened = false;
  // Tries ten times with 20 ms after each failure, so the window is held up for about 200 ms at
  // worst.
  for (int attempt = 0; attempt < 10 && !(opened = OpenClipboard(window_) != FALSE); ++attempt) Sleep(20);
  if (!opened)
    throw brisko::ETextError(brisko::Text("The paths could not be copied: another program holds the clipboard."));
  // Makes this window the clipboard's owner and drops the old content, which is therefore lost
  // even if a later step fails.
  EmptyClipboard();
  // The terminating null is counted, as CF_UNICODETEXT requires it: three characters take 4 * 2 =
  // 8 bytes.
  const std::size_t bytes = (lines.size() + 1) * sizeof(wchar_t);
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
  void* locked = memory != nullptr ? GlobalLock(memory) : nullptr;
  if (locked != nullptr) {
    std::memcpy(locked, lines.c_str(), bytes);
    GlobalUnlock(memory);
  }
  const bool given = locked != nullptr && SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
  // After a successful SetClipboardData the memory belongs to the system and must not be freed
  // here; otherwise it is still ours.
  if (!given && memory != nullptr) GlobalFree(memory);
  // Closed before the exception is thrown, or other programs could not open the clipboard.
  CloseClipboard();
  if (!given) throw brisko::ETextError(brisko::Text("The paths could not be copied to the clipboard."));
}

void TDetailsForm::OpenFolder(const std::string& path) {
  if (folderOpener)
    folderOpener(window_, Wide(path));
  else
    ShowFolderInShell(window_, Wide(path));
}

void TDetailsForm::BringToFront() {
  if (window_ == nullptr) return;
  // Restoring comes first, because raising a minimized window would leave it minimized.
  if (IsIconic(window_)) ShowWindow(window_, SW_RESTORE);
  SetWindowPos(window_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
  SetForegroundWindow(window_);
}

void TDetailsForm::Close() {
  if (window_ == nullptr || closing_) return;
  // The logic's caller may still be in one of this window's handlers: the window hides now and
  // goes once no handler of it runs.
  closing_ = true;
  ShowWindow(window_, SW_HIDE);
  PostMessageW(window_, kDestroyLater, 0, 0);
}
