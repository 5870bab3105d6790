#include "CheckListAccessible.h"

#include <oleacc.h>

#include "CheckListBox.h"

namespace brisko::ui::win32 {
namespace {

// The default actions of a line, in English (Translation.h), named as Windows names a check box's.
constexpr const char* kCheckAction = Msg("Check");
constexpr const char* kUncheckAction = Msg("Uncheck");

HRESULT Bstr(const std::wstring& text, BSTR* out) {
  if (out == nullptr) return E_POINTER;
  *out = nullptr;
  if (text.empty()) return S_FALSE;
  *out = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  return *out != nullptr ? S_OK : E_OUTOFMEMORY;
}

HRESULT Child(LONG id, VARIANT* out) {
  if (out == nullptr) return E_POINTER;
  out->vt = VT_I4;
  out->lVal = id;
  return S_OK;
}

class TCheckListAccessible final : public IAccessible {
 public:
  TCheckListAccessible(HWND list, TCheckListAccessibleSource& source) : list_(list), source_(&source) {
    // The standard object answers for the list as a whole.
    if (FAILED(CreateStdAccessibleObject(list, OBJID_CLIENT, __uuidof(IAccessible), reinterpret_cast<void**>(&standard_))))
      standard_ = nullptr;
  }

  void Disconnect() {
    source_ = nullptr;
    list_ = nullptr;
    if (standard_ != nullptr) standard_->Release();
    standard_ = nullptr;
  }

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** out) override {
    if (out == nullptr) return E_POINTER;
    if (id == IID_IUnknown || id == IID_IDispatch || id == __uuidof(IAccessible)) {
      *out = static_cast<IAccessible*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&references_)); }
  ULONG STDMETHODCALLTYPE Release() override {
    const LONG left = InterlockedDecrement(&references_);
    if (left == 0) {
      Disconnect();
      delete this;
    }
    return static_cast<ULONG>(left);
  }

  // IDispatch: clients call the interface's methods directly.
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    if (count == nullptr) return E_POINTER;
    *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    return E_NOTIMPL;
  }

  // IAccessible
  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
    if (!Connected()) return CO_E_OBJNOTCONNECTED;
    return standard_ != nullptr ? standard_->get_accParent(parent) : E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE get_accChildCount(LONG* count) override {
    if (count == nullptr) return E_POINTER;
    if (!Connected()) return CO_E_OBJNOTCONNECTED;
    *count = Count();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** out) override {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    if (!Connected()) return CO_E_OBJNOTCONNECTED;
    // The lines are simple elements of the list, not objects of their own.
    return Line(child) >= 0 ? S_FALSE : E_INVALIDARG;
  }
  HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
    if (!Connected()) return CO_E_OBJNOTCONNECTED;
    if (IsSelf(child)) return Bstr(source_->Name(), name);
    const int line = Line(child);
    if (line < 0) return E_INVALIDARG;
    return Bstr(ListBoxText(list_, line), name);
  }
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
    if (!Connected()) return CO_E_OBJNOTCONNECTED;
    if (IsSelf(child)) return standard_ != nullptr ? standard_->get_accValue(child, value) : E_NOTIMPL;
    if (Line(child) < 0) return E_INVALIDARG;
    return Bstr(L"", value);
  }
  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override {
    if (!Connected()) return CO_E_OBJNOTCONNECTED;
    if (IsSelf(child)) return Bstr(L"", description);
    const int line = Line(child);
    if (line < 0) return E_INVALIDARG;
    return Bstr(source_->Tip(line), description);
  }
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
    if (role == nullptr) return E_POINTER;
    if (!Connected()) return CO_E_OBJNOTCONNECTED;
    if (IsSelf(child)) return Child(ROLE_SYSTEM_LIST, role);
    if (Line(child) < 0) return E_INVALIDARG;
    return Child(ROLE_SYSTEM_CHECKBUTTON, role);
  }
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
    if (state == nullptr) return E_POINTER;
    if (!Connected()) return CO_E_OBJNOTCONNECTED;
    if (IsSelf(child)) {
      if (standard_ != nullptr && SUCCEEDED(standard_->get_accState(child, state))) return S_OK;
      LONG bits = STATE_SYSTEM_FOCUSABLE;
      if (GetFocus() == list_) bits |= STATE_SYSTEM_FOCUSED;
      if (!IsWindowEnabled(list_)) bits |= STATE_SYSTEM_UNAVAILABLE;
      return Child(bits, state);
    }
    const int line = Line(child);
    if (line < 0) return E_INVALIDARG;
    LONG bits = STATE_SYSTEM_SELECTABLE | STATE_SYSTEM_FOCUSABLE;
    const bool current = SendMessageW(list_, LB_GETCURSEL, 0, 0) == line;
    if (current) bits |= STATE_SYSTEM_SELECTED;
    if (current && GetFocus() == list_) bits |= STATE_SYSTEM_FOCUSED;
    if (CheckLineTicked(list_, line)) bits |= STATE_SYSTEM_CHECKED;
    RECT rect{}, client{};
    GetClientRect(list_, &client);
    SendMessageW(list_, LB_GETITEMRECT, static_cast<WPARAM>(line), reinterpret_cast<LPARAM>(&rect));
    RECT shown{};
    if (!IsWindowVisible(list_) || !IntersectRect(&shown, &rect, &client)) bits |= STATE_SYSTEM_INVISIBLE | STATE_SYSTEM_OFFSCREEN;
    return Child(bits, state);
  }
  HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT, BSTR* help) override { return Bstr(L"", help); }
  HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT, LONG* topic) override {
    if (file != nullptr) *file = nullptr;
    if (topic != nullptr) *topic = 0;
    return S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override {
    if (!Connected()) return CO_E_OBJNOTCONNECTED;
    if (IsSelf(child)) return standard_ != nullptr ? standard_->get_accKeyboardShortcut(child, shortcut) : Bstr(L"", shortcut);
    return Bstr(L"", shortcut);
  }
  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* focus) override {
    if (focus == nullptr) return E_POINTER;
    if (!Connected()) return CO_E_OBJNOTCONNECTED;
    VariantInit(focus);
    if (GetFocus() != list_) return S_FALSE;
    const LRESULT line = SendMessageW(list_, LB_GETCURSEL, 0, 0);
    return Child(line == LB_ERR ? CHILDID_SELF : static_cast<LONG>(line) + 1, focus);
  }
  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* selection) override {
    if (selection == nullptr) return E_POINTER;
    if (!Connected()) return CO_E_OBJNOTCONNECTED;
    VariantInit(selection);
    const LRESULT line = SendMessageW(list_, LB_GETCURSEL, 0, 0);
    if (line == LB_ERR) return S_FALSE;
    return Child(static_cast<LONG>(line) + 1, selection);
  }
  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
    if (!Connected()) return CO_E_OBJNOTCONNECTED;
    if (IsSelf(child)) return Bstr(L"", action);
    const int line = Line(child);
    if (line < 0) return E_INVALIDARG;
    return Bstr(TrWide(CheckLineTicked(list_, line) ? kUncheckAction : kCheckAction), action);
  }
  HRESULT STDMETHODCALLTYPE accSelect(LONG flags, VARIANT child) override {
    if (!Connected()) return CO_E_OBJNOTCONNECTED;
    if (IsSelf(child)) return standard_ != nullptr ? standard_->accSelect(flags, child) : E_NOTIMPL;
    const int line = Line(child);
    if (line < 0) return E_INVALIDARG;
    if ((flags & (SELFLAG_TAKEFOCUS | SELFLAG_TAKESELECTION)) == 0) return E_INVALIDARG;
    if ((flags & SELFLAG_TAKEFOCUS) != 0) SetFocus(list_);
    SendMessageW(list_, LB_SETCURSEL, static_cast<WPARAM>(line), 0);
    SendMessageW(GetParent(list_), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(list_), LBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(list_));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE accLocation(LONG* left, LONG* top, LONG* width, LONG* height, VARIANT child) override {
    if (left == nullptr || top == nullptr || width == nullptr || height == nullptr) return E_POINTER;
    if (!Connected()) return CO_E_OBJNOTCONNECTED;
    RECT rect{};
    if (IsSelf(child)) {
      GetClientRect(list_, &rect);
    } else {
      const int line = Line(child);
      if (line < 0) return E_INVALIDARG;
      SendMessageW(list_, LB_GETITEMRECT, static_cast<WPARAM>(line), reinterpret_cast<LPARAM>(&rect));
    }
    MapWindowPoints(list_, nullptr, reinterpret_cast<POINT*>(&rect), 2);
    *left = rect.left;
    *top = rect.top;
    *width = rect.right - rect.left;
    *height = rect.bottom - rect.top;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE accNavigate(LONG direction, VARIANT start, VARIANT* end) override {
    if (end == nullptr) return E_POINTER;
    if (!Connected()) return CO_E_OBJNOTCONNECTED;
    VariantInit(end);
    const LONG count = Count();
    if (IsSelf(start)) {
      if (direction == NAVDIR_FIRSTCHILD) return count > 0 ? Child(1, end) : S_FALSE;
      if (direction == NAVDIR_LASTCHILD) return count > 0 ? Child(count, end) : S_FALSE;
      return standard_ != nullptr ? standard_->accNavigate(direction, start, end) : S_FALSE;
    }
    const int line = Line(start);
    if (line < 0) return E_INVALIDARG;
    switch (direction) {
      case NAVDIR_NEXT:
      case NAVDIR_DOWN:
        return line + 1 < count ? Child(line + 2, end) : S_FALSE;
      case NAVDIR_PREVIOUS:
      case NAVDIR_UP:
        return line > 0 ? Child(line, end) : S_FALSE;
      default:
        return S_FALSE;
    }
  }
  HRESULT STDMETHODCALLTYPE accHitTest(LONG x, LONG y, VARIANT* hit) override {
    if (hit == nullptr) return E_POINTER;
    if (!Connected()) return CO_E_OBJNOTCONNECTED;
    VariantInit(hit);
    POINT at{x, y};
    ScreenToClient(list_, &at);
    RECT client{};
    GetClientRect(list_, &client);
    if (!PtInRect(&client, at)) return S_FALSE;
    const LRESULT found = SendMessageW(list_, LB_ITEMFROMPOINT, 0, MAKELPARAM(at.x, at.y));
    if (HIWORD(found) != 0 || LOWORD(found) >= Count()) return Child(CHILDID_SELF, hit);
    return Child(static_cast<LONG>(LOWORD(found)) + 1, hit);
  }
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
    if (!Connected()) return CO_E_OBJNOTCONNECTED;
    if (IsSelf(child)) return DISP_E_MEMBERNOTFOUND;
    const int line = Line(child);
    if (line < 0) return E_INVALIDARG;
    source_->ToggleByUser(line);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override { return E_NOTIMPL; }

 private:
  ~TCheckListAccessible() = default;

  bool Connected() const { return source_ != nullptr && list_ != nullptr && IsWindow(list_); }
  LONG Count() const { return static_cast<LONG>(SendMessageW(list_, LB_GETCOUNT, 0, 0)); }
  static bool IsSelf(const VARIANT& child) { return child.vt == VT_I4 && child.lVal == CHILDID_SELF; }
  // The line that a child id names (ids count from 1); -1 for none.
  int Line(const VARIANT& child) const {
    if (child.vt != VT_I4 || child.lVal < 1 || child.lVal > Count()) return -1;
    return static_cast<int>(child.lVal - 1);
  }

  LONG references_ = 1;
  HWND list_;
  TCheckListAccessibleSource* source_;
  IAccessible* standard_ = nullptr;
};

}  // namespace

IUnknown* CreateCheckListAccessible(HWND list, TCheckListAccessibleSource& source) {
  return new TCheckListAccessible(list, source);
}

void DisconnectCheckListAccessible(IUnknown* accessible) {
  if (accessible != nullptr) static_cast<TCheckListAccessible*>(static_cast<IAccessible*>(accessible))->Disconnect();
}

void AnnounceTickChange(HWND list, int line) {
  NotifyWinEvent(EVENT_OBJECT_STATECHANGE, list, OBJID_CLIENT, static_cast<LONG>(line) + 1);
}

}  // namespace brisko::ui::win32
