#include "platform/win32/access/Win32AccessibleClient.h"

#include <utility>

#include "platform/win32/access/Win32OleFunctions.h"

namespace {

long RoleOf(AccessibleRole role) {
  switch (role) {
    case AccessibleRole::Window:
      return ROLE_SYSTEM_WINDOW;
    case AccessibleRole::Dialog:
      return ROLE_SYSTEM_DIALOG;
    case AccessibleRole::PushButton:
      return ROLE_SYSTEM_PUSHBUTTON;
    case AccessibleRole::StaticText:
      break;
  }
  return ROLE_SYSTEM_STATICTEXT;
}

long StatesOf(unsigned states) {
  long system = 0;
  system |= (states & kAccessibleFocusable) != 0 ? STATE_SYSTEM_FOCUSABLE : 0;
  system |= (states & kAccessibleFocused) != 0 ? STATE_SYSTEM_FOCUSED : 0;
  system |= (states & kAccessibleInvisible) != 0 ? STATE_SYSTEM_INVISIBLE : 0;
  system |= (states & kAccessibleUnavailable) != 0 ? STATE_SYSTEM_UNAVAILABLE : 0;
  return system;
}

void SetChild(VARIANT* variant, long index) {
  variant->vt = VT_I4;
  variant->lVal = index;
}

void SetEmpty(VARIANT* variant) {
  variant->vt = VT_EMPTY;
}

// A text answer: S_FALSE with null where there is none.
HRESULT Text(BSTR* out, const std::string& text) {
  if (text.empty()) {
    return S_FALSE;
  }
  *out = AllocWindows1252(text);
  return *out != nullptr ? S_OK : E_OUTOFMEMORY;
}

bool Visible(const AccessibleObject& object) {
  return (object.states & kAccessibleInvisible) == 0;
}

bool Contains(const AccessibleObject& object, long x, long y) {
  return x >= object.left && y >= object.top && x < object.left + object.width &&
         y < object.top + object.height;
}

}  // namespace

Win32AccessibleClient::Win32AccessibleClient(HWND window, AccessibleWindow& tree,
                                             std::function<void(int)> act)
    : window_(window), tree_(&tree), act_(std::move(act)) {}

HRESULT Win32AccessibleClient::QueryInterface(REFIID id, void** object) {
  if (object == nullptr) {
    return E_POINTER;
  }
  if (IsEqualIID(id, __uuidof(IUnknown)) || IsEqualIID(id, __uuidof(IDispatch)) ||
      IsEqualIID(id, __uuidof(IAccessible))) {
    *object = static_cast<IAccessible*>(this);
    AddRef();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

ULONG Win32AccessibleClient::AddRef() {
  return static_cast<ULONG>(InterlockedIncrement(&references_));
}

ULONG Win32AccessibleClient::Release() {
  const LONG left = InterlockedDecrement(&references_);
  if (left == 0) {
    delete this;
  }
  return static_cast<ULONG>(left);
}

HRESULT Win32AccessibleClient::GetTypeInfoCount(UINT* count) {
  if (count == nullptr) {
    return E_POINTER;
  }
  *count = 0;
  return S_OK;
}

HRESULT Win32AccessibleClient::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
  if (info != nullptr) {
    *info = nullptr;
  }
  return E_NOTIMPL;
}

HRESULT Win32AccessibleClient::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) {
  return E_NOTIMPL;
}

HRESULT Win32AccessibleClient::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                      UINT*) {
  return E_NOTIMPL;
}

const AccessibleObject* Win32AccessibleClient::ObjectOf(const VARIANT& child,
                                                        AccessibleObjects& objects,
                                                        long& index) const {
  if (tree_ == nullptr || child.vt != VT_I4) {
    return nullptr;
  }
  objects = tree_->Objects();
  index = child.lVal;
  if (index < 0 || index >= static_cast<long>(objects.size())) {
    return nullptr;
  }
  return &objects[static_cast<std::size_t>(index)];
}

// Every call asks the tree anew, and answers CO_E_OBJNOTCONNECTED once the window is gone.
#define DUARELLE_OBJECT_OR_FAIL(child)                              \
  if (tree_ == nullptr) {                                           \
    return CO_E_OBJNOTCONNECTED;                                    \
  }                                                                 \
  AccessibleObjects objects;                                        \
  long index = 0;                                                   \
  const AccessibleObject* object = ObjectOf(child, objects, index); \
  if (object == nullptr) {                                          \
    return E_INVALIDARG;                                            \
  }

HRESULT Win32AccessibleClient::get_accParent(IDispatch** parent) {
  if (parent == nullptr) {
    return E_POINTER;
  }
  *parent = nullptr;
  if (tree_ == nullptr) {
    return CO_E_OBJNOTCONNECTED;
  }
  // The window's own object, which the system keeps.
  const Win32OleFunctions& functions = OleFunctions();
  if (functions.createStdAccessibleObject == nullptr) {
    return S_FALSE;
  }
  return functions.createStdAccessibleObject(window_, OBJID_WINDOW, __uuidof(IDispatch),
                                             reinterpret_cast<void**>(parent));
}

HRESULT Win32AccessibleClient::get_accChildCount(long* count) {
  if (count == nullptr) {
    return E_POINTER;
  }
  if (tree_ == nullptr) {
    return CO_E_OBJNOTCONNECTED;
  }
  *count = static_cast<long>(tree_->Objects().size()) - 1;
  return S_OK;
}

HRESULT Win32AccessibleClient::get_accChild(VARIANT child, IDispatch** dispatch) {
  if (dispatch == nullptr) {
    return E_POINTER;
  }
  *dispatch = nullptr;
  DUARELLE_OBJECT_OR_FAIL(child)
  // Children are simple elements, with no object of their own.
  return index == CHILDID_SELF ? E_INVALIDARG : S_FALSE;
}

HRESULT Win32AccessibleClient::get_accName(VARIANT child, BSTR* name) {
  if (name == nullptr) {
    return E_POINTER;
  }
  *name = nullptr;
  DUARELLE_OBJECT_OR_FAIL(child)
  return Text(name, object->name);
}

HRESULT Win32AccessibleClient::get_accValue(VARIANT child, BSTR* value) {
  if (value == nullptr) {
    return E_POINTER;
  }
  *value = nullptr;
  DUARELLE_OBJECT_OR_FAIL(child)
  return DISP_E_MEMBERNOTFOUND;
}

HRESULT Win32AccessibleClient::get_accDescription(VARIANT child, BSTR* description) {
  if (description == nullptr) {
    return E_POINTER;
  }
  *description = nullptr;
  DUARELLE_OBJECT_OR_FAIL(child)
  return S_FALSE;
}

HRESULT Win32AccessibleClient::get_accRole(VARIANT child, VARIANT* role) {
  if (role == nullptr) {
    return E_POINTER;
  }
  SetEmpty(role);
  DUARELLE_OBJECT_OR_FAIL(child)
  SetChild(role, RoleOf(object->role));
  return S_OK;
}

HRESULT Win32AccessibleClient::get_accState(VARIANT child, VARIANT* state) {
  if (state == nullptr) {
    return E_POINTER;
  }
  SetEmpty(state);
  DUARELLE_OBJECT_OR_FAIL(child)
  SetChild(state, StatesOf(object->states));
  return S_OK;
}

HRESULT Win32AccessibleClient::get_accHelp(VARIANT child, BSTR* help) {
  if (help == nullptr) {
    return E_POINTER;
  }
  *help = nullptr;
  DUARELLE_OBJECT_OR_FAIL(child)
  return S_FALSE;
}

HRESULT Win32AccessibleClient::get_accHelpTopic(BSTR* file, VARIANT child, long* topic) {
  if (file == nullptr || topic == nullptr) {
    return E_POINTER;
  }
  *file = nullptr;
  *topic = 0;
  DUARELLE_OBJECT_OR_FAIL(child)
  return S_FALSE;
}

HRESULT Win32AccessibleClient::get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) {
  if (shortcut == nullptr) {
    return E_POINTER;
  }
  *shortcut = nullptr;
  DUARELLE_OBJECT_OR_FAIL(child)
  return S_FALSE;
}

HRESULT Win32AccessibleClient::get_accFocus(VARIANT* focused) {
  if (focused == nullptr) {
    return E_POINTER;
  }
  SetEmpty(focused);
  if (tree_ == nullptr) {
    return CO_E_OBJNOTCONNECTED;
  }
  const AccessibleObjects objects = tree_->Objects();
  for (std::size_t index = 0; index < objects.size(); ++index) {
    if ((objects[index].states & kAccessibleFocused) != 0) {
      SetChild(focused, static_cast<long>(index));
      return S_OK;
    }
  }
  return S_FALSE;
}

HRESULT Win32AccessibleClient::get_accSelection(VARIANT* selected) {
  if (selected == nullptr) {
    return E_POINTER;
  }
  SetEmpty(selected);
  return tree_ == nullptr ? CO_E_OBJNOTCONNECTED : S_OK;
}

HRESULT Win32AccessibleClient::get_accDefaultAction(VARIANT child, BSTR* action) {
  if (action == nullptr) {
    return E_POINTER;
  }
  *action = nullptr;
  DUARELLE_OBJECT_OR_FAIL(child)
  return Text(action, object->defaultAction);
}

HRESULT Win32AccessibleClient::accSelect(long, VARIANT child) {
  DUARELLE_OBJECT_OR_FAIL(child)
  return DISP_E_MEMBERNOTFOUND;
}

HRESULT Win32AccessibleClient::accLocation(long* left, long* top, long* width, long* height,
                                           VARIANT child) {
  if (left == nullptr || top == nullptr || width == nullptr || height == nullptr) {
    return E_POINTER;
  }
  *left = *top = *width = *height = 0;
  DUARELLE_OBJECT_OR_FAIL(child)
  *left = object->left;
  *top = object->top;
  *width = object->width;
  *height = object->height;
  return S_OK;
}

HRESULT Win32AccessibleClient::accNavigate(long direction, VARIANT start, VARIANT* end) {
  if (end == nullptr) {
    return E_POINTER;
  }
  SetEmpty(end);
  DUARELLE_OBJECT_OR_FAIL(start)
  const long last = static_cast<long>(objects.size()) - 1;
  long to = -1;
  switch (direction) {
    case NAVDIR_FIRSTCHILD:
    case NAVDIR_LASTCHILD:
      if (index != CHILDID_SELF) {
        return E_INVALIDARG;
      }
      to = direction == NAVDIR_FIRSTCHILD ? 1 : last;
      break;
    case NAVDIR_NEXT:
    case NAVDIR_PREVIOUS:
      // The window's siblings are the system's to name.
      if (index == CHILDID_SELF) {
        return S_FALSE;
      }
      to = direction == NAVDIR_NEXT ? index + 1 : index - 1;
      break;
    default:
      return DISP_E_MEMBERNOTFOUND;
  }
  if (to < 1 || to > last) {
    return S_FALSE;
  }
  SetChild(end, to);
  return S_OK;
}

HRESULT Win32AccessibleClient::accHitTest(long x, long y, VARIANT* child) {
  if (child == nullptr) {
    return E_POINTER;
  }
  SetEmpty(child);
  if (tree_ == nullptr) {
    return CO_E_OBJNOTCONNECTED;
  }
  const AccessibleObjects objects = tree_->Objects();
  if (objects.empty() || !Contains(objects[0], x, y)) {
    return S_FALSE;
  }
  // The topmost visible one: later children lie over earlier ones.
  for (std::size_t index = objects.size() - 1; index > 0; --index) {
    if (Visible(objects[index]) && Contains(objects[index], x, y)) {
      SetChild(child, static_cast<long>(index));
      return S_OK;
    }
  }
  SetChild(child, CHILDID_SELF);
  return S_OK;
}

HRESULT Win32AccessibleClient::accDoDefaultAction(VARIANT child) {
  DUARELLE_OBJECT_OR_FAIL(child)
  if (object->defaultAction.empty()) {
    return DISP_E_MEMBERNOTFOUND;
  }
  // Refused as a click is (busy, hidden, behind a modal window); otherwise done by the loop, so
  // that the caller is answered before, say, a modal window opens.
  if (!tree_->CanDoDefaultAction(static_cast<int>(index))) {
    return E_FAIL;
  }
  act_(static_cast<int>(index));
  return S_OK;
}

HRESULT Win32AccessibleClient::put_accName(VARIANT, BSTR) {
  return tree_ == nullptr ? CO_E_OBJNOTCONNECTED : DISP_E_MEMBERNOTFOUND;
}

HRESULT Win32AccessibleClient::put_accValue(VARIANT, BSTR) {
  return tree_ == nullptr ? CO_E_OBJNOTCONNECTED : DISP_E_MEMBERNOTFOUND;
}
