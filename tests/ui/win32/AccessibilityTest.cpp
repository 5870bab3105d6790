// What a screen reader finds in the Windows program's junk list through Active Accessibility (the
// object that the list hands out for OBJID_CLIENT, as AccessibleObjectFromWindow gets it): the
// list named by its label, each line a check button with its text, tooltip and tick, ticked by its
// default action, every change of a tick announced with EVENT_OBJECT_STATECHANGE; and the rows in
// the system's colours while its high-contrast mode is on.
#include <gtest/gtest.h>

#include <oleacc.h>

#include <string>
#include <tuple>
#include <vector>

#include "BuiltinFolders.h"
#include "WindowTestSupport.h"

namespace brisko::ui::win32::test {
namespace {

using ui::test::Junk;
using ui::test::TLogicFixture;
using ui::test::WriteSharedLocations;

VARIANT Id(LONG id) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_I4;
  v.lVal = id;
  return v;
}

// The list's accessible object, as a screen reader asks the window for it.
struct TAccessible {
  explicit TAccessible(HWND list) {
    const HRESULT result =
        AccessibleObjectFromWindow(list, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible), reinterpret_cast<void**>(&object));
    EXPECT_EQ(result, S_OK);
  }
  ~TAccessible() {
    if (object != nullptr) object->Release();
  }
  std::string Name(LONG child) const {
    BSTR text = nullptr;
    if (object->get_accName(Id(child), &text) != S_OK || text == nullptr) return {};
    const std::string name = Narrow(text);
    SysFreeString(text);
    return name;
  }
  std::string Description(LONG child) const {
    BSTR text = nullptr;
    if (object->get_accDescription(Id(child), &text) != S_OK || text == nullptr) return {};
    const std::string description = Narrow(text);
    SysFreeString(text);
    return description;
  }
  std::string DefaultAction(LONG child) const {
    BSTR text = nullptr;
    if (object->get_accDefaultAction(Id(child), &text) != S_OK || text == nullptr) return {};
    const std::string action = Narrow(text);
    SysFreeString(text);
    return action;
  }
  LONG Role(LONG child) const {
    VARIANT role;
    VariantInit(&role);
    return object->get_accRole(Id(child), &role) == S_OK && role.vt == VT_I4 ? role.lVal : -1;
  }
  LONG State(LONG child) const {
    VARIANT state;
    VariantInit(&state);
    return object->get_accState(Id(child), &state) == S_OK && state.vt == VT_I4 ? state.lVal : -1;
  }
  LONG Count() const {
    LONG count = -1;
    object->get_accChildCount(&count);
    return count;
  }
  IAccessible* object = nullptr;
};

// The state changes announced by the thread's windows: (window, object, child).
std::vector<std::tuple<HWND, LONG, LONG>>* heard = nullptr;

void CALLBACK Heard(HWINEVENTHOOK, DWORD event, HWND window, LONG object, LONG child, DWORD, DWORD) {
  if (heard != nullptr && event == EVENT_OBJECT_STATECHANGE) heard->emplace_back(window, object, child);
}

class TListening {
 public:
  TListening() {
    heard = &events;
    hook_ = SetWinEventHook(EVENT_OBJECT_STATECHANGE, EVENT_OBJECT_STATECHANGE, nullptr, Heard,
                            GetCurrentProcessId(), 0, WINEVENT_OUTOFCONTEXT);
  }
  ~TListening() {
    if (hook_ != nullptr) UnhookWinEvent(hook_);
    heard = nullptr;
  }
  bool Hooked() const { return hook_ != nullptr; }
  std::vector<std::tuple<HWND, LONG, LONG>> events;

 private:
  HWINEVENTHOOK hook_ = nullptr;
};

TEST(Accessibility, TheListIsNamedByItsLabelAndItsLinesAreCheckButtons) {
  TLogicFixture fixture;
  WriteSharedLocations(fixture);
  TProgram program(fixture);
  TAccessible list(program.List());
  ASSERT_NE(list.object, nullptr);
  EXPECT_EQ(list.Name(CHILDID_SELF), "Items");
  EXPECT_EQ(list.Role(CHILDID_SELF), ROLE_SYSTEM_LIST);
  EXPECT_EQ(list.Count(), static_cast<LONG>(program.Lines().size()));
  EXPECT_EQ(list.State(1) & STATE_SYSTEM_CHECKED, 0);

  program.Click(IDC_btnAnalyze);
  const std::vector<std::string> lines = program.Lines();
  ASSERT_EQ(list.Count(), static_cast<LONG>(lines.size()));
  EXPECT_EQ(list.Name(CHILDID_SELF), "Items") << "not the label's text while it works";
  for (LONG child = 1; child <= list.Count(); ++child) {
    SCOPED_TRACE(lines[static_cast<std::size_t>(child - 1)]);
    EXPECT_EQ(list.Name(child), lines[static_cast<std::size_t>(child - 1)]);
    EXPECT_EQ(list.Role(child), ROLE_SYSTEM_CHECKBUTTON);
    EXPECT_NE(list.State(child) & STATE_SYSTEM_CHECKED, 0);
    EXPECT_NE(list.State(child) & STATE_SYSTEM_SELECTABLE, 0);
    EXPECT_EQ(list.DefaultAction(child), "Uncheck");
  }
  EXPECT_EQ(list.Description(1), fixture.Path("a"));
  IDispatch* child = reinterpret_cast<IDispatch*>(1);
  EXPECT_EQ(list.object->get_accChild(Id(1), &child), S_FALSE) << "the lines are simple elements";
  EXPECT_EQ(child, nullptr);
  EXPECT_EQ(list.Role(list.Count() + 1), -1) << "no line beyond the last";

  // Where each line is, and which line is where.
  const RECT rect = program.LineRect(1);
  POINT corner{rect.left, rect.top};
  ClientToScreen(program.List(), &corner);
  LONG left = 0, top = 0, width = 0, height = 0;
  ASSERT_EQ(list.object->accLocation(&left, &top, &width, &height, Id(2)), S_OK);
  EXPECT_EQ(left, corner.x);
  EXPECT_EQ(top, corner.y);
  EXPECT_EQ(height, rect.bottom - rect.top);
  VARIANT hit;
  VariantInit(&hit);
  ASSERT_EQ(list.object->accHitTest(left + width / 2, top + height / 2, &hit), S_OK);
  EXPECT_EQ(hit.vt, VT_I4);
  EXPECT_EQ(hit.lVal, 2);
  VARIANT next;
  VariantInit(&next);
  ASSERT_EQ(list.object->accNavigate(NAVDIR_NEXT, Id(2), &next), S_OK);
  EXPECT_EQ(next.lVal, 3);
}

TEST(Accessibility, TheDefaultActionTicksALineForCleanAndEveryChangeIsAnnounced) {
  TLogicFixture fixture;
  WriteSharedLocations(fixture);
  TProgram program(fixture);
  program.Click(IDC_btnAnalyze);
  TAccessible list(program.List());
  ASSERT_NE(list.object, nullptr);
  TListening listening;
  ASSERT_TRUE(listening.Hooked());

  // A, and Recent: unticked through their default action.
  ASSERT_EQ(list.object->accDoDefaultAction(Id(1)), S_OK);
  ASSERT_EQ(list.object->accDoDefaultAction(Id(3)), S_OK);
  EXPECT_EQ(program.Ticks(), (std::vector<bool>{false, true, false, true, true, true}));
  EXPECT_EQ(list.State(1) & STATE_SYSTEM_CHECKED, 0);
  EXPECT_EQ(list.DefaultAction(1), "Check");
  PumpUntil([&] { return listening.events.size() >= 2; }, 2000);
  const auto expected = std::vector<std::tuple<HWND, LONG, LONG>>{{program.List(), OBJID_CLIENT, 1},
                                                                  {program.List(), OBJID_CLIENT, 3}};
  EXPECT_EQ(listening.events, expected);

  // A click in the tick square is announced the same way.
  listening.events.clear();
  const RECT rect = program.LineRect(1);
  MouseClick(program.List(), POINT{Scale(16, program.Dpi()), (rect.top + rect.bottom) / 2});
  EXPECT_FALSE(program.Ticks()[1]);
  PumpUntil([&] { return !listening.events.empty(); }, 2000);
  EXPECT_EQ(listening.events, (std::vector<std::tuple<HWND, LONG, LONG>>{{program.List(), OBJID_CLIENT, 2}}));
  ASSERT_EQ(list.object->accDoDefaultAction(Id(2)), S_OK);

  // Clean empties what the ticks say.
  MouseClick(program.Window(), program.CentreOf(IDC_btnClean));
  ASSERT_TRUE(PumpUntil([&] { return !program.Enabled(IDC_btnClean); }));
  EXPECT_TRUE(fixture.Exists("a/one"));
  EXPECT_TRUE(fixture.Exists(Junk(0, "doc0.lnk")));
  EXPECT_FALSE(fixture.Exists(Junk(1, "page.htm")));
}

TEST(Accessibility, TheObjectOutlivesItsListWithoutReadingIt) {
  TLogicFixture fixture;
  WriteSharedLocations(fixture);
  IAccessible* object = nullptr;
  {
    TProgram program(fixture);
    TAccessible list(program.List());
    ASSERT_NE(list.object, nullptr);
    object = list.object;
    object->AddRef();
  }
  LONG count = 0;
  EXPECT_EQ(object->get_accChildCount(&count), CO_E_OBJNOTCONNECTED);
  EXPECT_EQ(object->accDoDefaultAction(Id(1)), CO_E_OBJNOTCONNECTED);
  object->Release();
}

// The high-contrast mode on for as long as it lives, when the system lets the program set it.
class THighContrast {
 public:
  THighContrast() {
    old_.cbSize = sizeof old_;
    SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof old_, &old_, 0);
    HIGHCONTRASTW on{};
    on.cbSize = sizeof on;
    on.dwFlags = HCF_HIGHCONTRASTON;
    set_ = SystemParametersInfoW(SPI_SETHIGHCONTRAST, sizeof on, &on, 0) != FALSE;
  }
  ~THighContrast() {
    if (set_) SystemParametersInfoW(SPI_SETHIGHCONTRAST, sizeof old_, &old_, 0);
  }
  bool On() const {
    HIGHCONTRASTW now{};
    now.cbSize = sizeof now;
    return set_ && SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof now, &now, 0) &&
           (now.dwFlags & HCF_HIGHCONTRASTON) != 0;
  }

 private:
  HIGHCONTRASTW old_{};
  bool set_ = false;
};

TEST(Accessibility, InHighContrastTheRowsTakeTheSystemsColours) {
  TLogicFixture fixture;
  WriteSharedLocations(fixture);
  TProgram program(fixture);
  program.Click(IDC_btnAnalyze);
  const THighContrast contrast;
  if (!contrast.On()) GTEST_SKIP() << "the system does not let a program turn its high-contrast mode on (Wine)";
  ASSERT_TRUE(HighContrastColours().has_value());
  const TClientPicture picture(program.List());
  const COLORREF window = GetSysColor(COLOR_WINDOW);
  for (int line : {0, 1}) {
    const RECT rect = program.LineRect(line);
    // Right of the glyph, where a ticked row's own gradient starts silver and stripes differ.
    EXPECT_EQ(picture.Pixel(Scale(24, program.Dpi()), rect.top + 1), window) << "line " << line;
    EXPECT_EQ(picture.Pixel(picture.Width() - 1, rect.bottom - 1), window) << "line " << line;
  }
}

}  // namespace
}  // namespace brisko::ui::win32::test
