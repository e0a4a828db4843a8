// A window's client object under Active Accessibility, as a screen reader gets it through
// WM_GETOBJECT, over a tree of the test's own. The launcher's real tree is looked at end to end.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/win32/Win32NativeWindow.h"
#include "platform/win32/Win32WindowHost.h"

#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <oleacc.h>
#include <windows.h>

namespace {

struct FakeTree : AccessibleWindow {
  AccessibleObjects objects;
  std::set<int> actionable;
  AccessibleObjects Objects() const override { return objects; }
  bool CanDoDefaultAction(int index) const override { return actionable.count(index) != 0; }
};

AccessibleObject Object(AccessibleRole role, std::string name, int left, int top, int width,
                        int height, unsigned states = 0, std::string action = "") {
  AccessibleObject object;
  object.role = role;
  object.name = std::move(name);
  object.left = left;
  object.top = top;
  object.width = width;
  object.height = height;
  object.states = states;
  object.defaultAction = std::move(action);
  return object;
}

VARIANT Child(long id) {
  VARIANT child;
  child.vt = VT_I4;
  child.lVal = id;
  return child;
}

std::wstring Take(BSTR text) {
  std::wstring taken = text != nullptr ? std::wstring(text, SysStringLen(text)) : L"";
  SysFreeString(text);
  return taken;
}

class Win32Accessibility : public testing::Test {
 protected:
  void SetUp() override {
    tree_.objects = {
        Object(AccessibleRole::Window, "Launcher", 100, 50, 435, 299,
               kAccessibleFocusable | kAccessibleFocused),
        Object(AccessibleRole::StaticText, "Caf\xE9", 118, 64, 100, 20),
        Object(AccessibleRole::PushButton, "Salir", 367, 313, 65, 15, kAccessibleFocusable,
               "Presionar"),
        // Over the text, hidden.
        Object(AccessibleRole::PushButton, "Oculto", 110, 60, 50, 30,
               kAccessibleFocusable | kAccessibleInvisible, "Presionar"),
        Object(AccessibleRole::StaticText, "Encima", 400, 320, 20, 5),
    };
    tree_.actionable = {2};
    HostWindowParams params;
    params.title = "Duarelle";
    params.left = 100;
    params.top = 50;
    params.clientWidth = 435;
    params.clientHeight = 299;
    window_ = host_.CreateNativeWindow(params);
    window_->SetAccessible(&tree_);
    handle_ = static_cast<Win32NativeWindow*>(window_.get())->Handle();
    ASSERT_HRESULT_SUCCEEDED(AccessibleObjectFromWindow(handle_, static_cast<DWORD>(OBJID_CLIENT),
                                                        __uuidof(IAccessible),
                                                        reinterpret_cast<void**>(&client_)));
    ASSERT_NE(client_, nullptr);
  }
  void TearDown() override {
    if (client_ != nullptr) {
      client_->Release();
    }
  }

  long Role(long id) {
    VARIANT role;
    EXPECT_EQ(client_->get_accRole(Child(id), &role), S_OK);
    return role.vt == VT_I4 ? role.lVal : -1;
  }
  long State(long id) {
    VARIANT state;
    EXPECT_EQ(client_->get_accState(Child(id), &state), S_OK);
    return state.vt == VT_I4 ? state.lVal : -1;
  }
  std::wstring Name(long id) {
    BSTR name = nullptr;
    client_->get_accName(Child(id), &name);
    return Take(name);
  }
  // The child id a navigation or hit test gave, -1 for none.
  static long IdOf(const VARIANT& answer) { return answer.vt == VT_I4 ? answer.lVal : -1; }

  Win32WindowHost host_;
  FakeTree tree_;
  std::unique_ptr<NativeWindow> window_;
  HWND handle_ = nullptr;
  IAccessible* client_ = nullptr;
};

TEST_F(Win32Accessibility, EachObjectHasItsRoleNameStatesBoxAndAction) {
  long count = 0;
  ASSERT_EQ(client_->get_accChildCount(&count), S_OK);
  EXPECT_EQ(count, 4);
  struct Row {
    long id;
    long role;
    const wchar_t* name;
    long states;
    RECT box;  // left, top, width, height
    const wchar_t* action;
  };
  const Row rows[] = {
      {CHILDID_SELF,
       ROLE_SYSTEM_WINDOW,
       L"Launcher",
       STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_FOCUSED,
       {100, 50, 435, 299},
       L""},
      {1, ROLE_SYSTEM_STATICTEXT, L"Caf\u00E9", 0, {118, 64, 100, 20}, L""},
      {2,
       ROLE_SYSTEM_PUSHBUTTON,
       L"Salir",
       STATE_SYSTEM_FOCUSABLE,
       {367, 313, 65, 15},
       L"Presionar"},
      {3,
       ROLE_SYSTEM_PUSHBUTTON,
       L"Oculto",
       STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_INVISIBLE,
       {110, 60, 50, 30},
       L"Presionar"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.id);
    EXPECT_EQ(Role(row.id), row.role);
    EXPECT_EQ(Name(row.id), row.name);
    EXPECT_EQ(State(row.id), row.states);
    long left = 0, top = 0, width = 0, height = 0;
    ASSERT_EQ(client_->accLocation(&left, &top, &width, &height, Child(row.id)), S_OK);
    EXPECT_EQ((RECT{left, top, width, height}.left), row.box.left);
    EXPECT_EQ(top, row.box.top);
    EXPECT_EQ(width, row.box.right);
    EXPECT_EQ(height, row.box.bottom);
    BSTR action = nullptr;
    client_->get_accDefaultAction(Child(row.id), &action);
    EXPECT_EQ(Take(action), row.action);
    IDispatch* child = nullptr;
    if (row.id != CHILDID_SELF) {
      // Simple elements: no object of their own.
      EXPECT_EQ(client_->get_accChild(Child(row.id), &child), S_FALSE);
      EXPECT_EQ(child, nullptr);
    }
  }
  // A child that is not there, and an id that is no number.
  VARIANT role;
  EXPECT_EQ(client_->get_accRole(Child(5), &role), E_INVALIDARG);
  VARIANT text;
  text.vt = VT_BSTR;
  text.bstrVal = nullptr;
  EXPECT_EQ(client_->get_accRole(text, &role), E_INVALIDARG);
}

TEST_F(Win32Accessibility, ChildrenAreEnumeratedAndNavigatedInOrder) {
  VARIANT children[8];
  LONG got = 0;
  // Fewer than asked for: S_FALSE with what there is.
  ASSERT_EQ(AccessibleChildren(client_, 0, 8, children, &got), S_FALSE);
  ASSERT_EQ(got, 4);
  for (LONG at = 0; at < got; ++at) {
    EXPECT_EQ(IdOf(children[at]), at + 1);
  }
  struct Step {
    long from;
    long direction;
    long to;  // -1: none
  };
  for (const Step& step :
       {Step{CHILDID_SELF, NAVDIR_FIRSTCHILD, 1}, Step{CHILDID_SELF, NAVDIR_LASTCHILD, 4},
        Step{1, NAVDIR_NEXT, 2}, Step{4, NAVDIR_NEXT, -1}, Step{3, NAVDIR_PREVIOUS, 2},
        Step{1, NAVDIR_PREVIOUS, -1}}) {
    VARIANT end;
    const HRESULT result = client_->accNavigate(step.direction, Child(step.from), &end);
    EXPECT_EQ(IdOf(end), step.to) << step.from << " " << step.direction;
    EXPECT_EQ(result, step.to < 0 ? S_FALSE : S_OK) << step.from << " " << step.direction;
  }
}

TEST_F(Win32Accessibility, HitTestsFindTheTopmostVisibleObject) {
  struct Hit {
    long x;
    long y;
    long id;  // -1: outside the window
  };
  for (const Hit& hit : {Hit{120, 70, 1},              // the text, under the hidden button
                         Hit{410, 322, 4},             // the text that lies over "Salir"
                         Hit{370, 315, 2},             // "Salir"
                         Hit{300, 200, CHILDID_SELF},  // the window's bare background
                         Hit{99, 49, -1}, Hit{535, 349, -1}}) {
    VARIANT at;
    const HRESULT result = client_->accHitTest(hit.x, hit.y, &at);
    EXPECT_EQ(IdOf(at), hit.id) << hit.x << "," << hit.y;
    EXPECT_EQ(result, hit.id < 0 ? S_FALSE : S_OK) << hit.x << "," << hit.y;
  }
}

TEST_F(Win32Accessibility, TheFocusIsTheFocusedObject) {
  VARIANT focused;
  ASSERT_EQ(client_->get_accFocus(&focused), S_OK);
  EXPECT_EQ(IdOf(focused), CHILDID_SELF);
  tree_.objects[0].states = kAccessibleFocusable;
  tree_.objects[2].states |= kAccessibleFocused;
  ASSERT_EQ(client_->get_accFocus(&focused), S_OK);
  EXPECT_EQ(IdOf(focused), 2);
  tree_.objects[2].states = kAccessibleFocusable;
  EXPECT_EQ(client_->get_accFocus(&focused), S_FALSE);
  EXPECT_EQ(focused.vt, VT_EMPTY);
}

TEST_F(Win32Accessibility, ADefaultActionIsLeftToTheLoopOrRefused) {
  // Refused where the tree says a click would be (hidden, busy), and where there is no action.
  EXPECT_EQ(client_->accDoDefaultAction(Child(3)), E_FAIL);
  EXPECT_EQ(client_->accDoDefaultAction(Child(1)), DISP_E_MEMBERNOTFOUND);
  EXPECT_EQ(client_->accDoDefaultAction(Child(CHILDID_SELF)), DISP_E_MEMBERNOTFOUND);
  HostEvent event;
  while (host_.PollEvent(event)) {
    EXPECT_NE(event.kind, HostEventKind::DefaultAction);
  }
  ASSERT_EQ(client_->accDoDefaultAction(Child(2)), S_OK);
  std::vector<HostEvent> actions;
  while (host_.PollEvent(event)) {
    if (event.kind == HostEventKind::DefaultAction) {
      actions.push_back(event);
    }
  }
  ASSERT_EQ(actions.size(), 1u);
  EXPECT_EQ(actions[0].window, window_.get());
  EXPECT_EQ(actions[0].x, 2);
}

TEST_F(Win32Accessibility, AnObjectHeldPastItsWindowIsDisconnected) {
  window_->SetAccessible(nullptr);
  long count = 0;
  EXPECT_EQ(client_->get_accChildCount(&count), CO_E_OBJNOTCONNECTED);
  BSTR name = nullptr;
  EXPECT_EQ(client_->get_accName(Child(1), &name), CO_E_OBJNOTCONNECTED);
  EXPECT_EQ(client_->accDoDefaultAction(Child(2)), CO_E_OBJNOTCONNECTED);
  VARIANT at;
  EXPECT_EQ(client_->accHitTest(370, 315, &at), CO_E_OBJNOTCONNECTED);
  window_.reset();
  EXPECT_EQ(client_->get_accChildCount(&count), CO_E_OBJNOTCONNECTED);
}

// The system's WinEvents for the tree's changes, as a hook in this process gets them.
std::vector<std::pair<DWORD, LONG>>* heard = nullptr;

void CALLBACK Heard(HWINEVENTHOOK, DWORD event, HWND, LONG object, LONG child, DWORD, DWORD) {
  if (heard != nullptr && object == OBJID_CLIENT) {
    heard->emplace_back(event, child);
  }
}

TEST_F(Win32Accessibility, ChangesAreAnnouncedAsWinEvents) {
  std::vector<std::pair<DWORD, LONG>> events;
  heard = &events;
  const HWINEVENTHOOK hook =
      SetWinEventHook(EVENT_OBJECT_SHOW, EVENT_OBJECT_NAMECHANGE, nullptr, Heard,
                      GetCurrentProcessId(), 0, WINEVENT_OUTOFCONTEXT);
  ASSERT_NE(hook, nullptr);
  window_->AccessibleChanged({{AccessibleEventKind::Focus, 2},
                              {AccessibleEventKind::Show, 3},
                              {AccessibleEventKind::Hide, 1},
                              {AccessibleEventKind::NameChange, 4},
                              {AccessibleEventKind::StateChange, 0}});
  // Out-of-context hooks are called as this thread handles its messages.
  for (int round = 0; round < 40 && events.size() < 5; ++round) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      DispatchMessageW(&message);
    }
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
  }
  UnhookWinEvent(hook);
  heard = nullptr;
  const std::vector<std::pair<DWORD, LONG>> expected = {{EVENT_OBJECT_FOCUS, 2},
                                                        {EVENT_OBJECT_SHOW, 3},
                                                        {EVENT_OBJECT_HIDE, 1},
                                                        {EVENT_OBJECT_NAMECHANGE, 4},
                                                        {EVENT_OBJECT_STATECHANGE, CHILDID_SELF}};
  EXPECT_EQ(events, expected);
}

}  // namespace
