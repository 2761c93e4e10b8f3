/*
 * Keeps an in-process model of the Win32 windowing calls, so code that creates, moves, shows and
 * subclasses windows can run against plain records instead of the real desktop. One World object
 * holds the state: window records, z-order, active window, monitors, hooks, brushes and a text
 * journal of calls. The Win32-named functions look up a record by handle, change it and send the
 * resulting messages synchronously through RunChain, which runs subclasses from newest to oldest,
 * then the window procedure, or DefWindowProcW if there is none. Because a handler may destroy its
 * window, a record pointer must be looked up again after any send. The ForTesting functions set up
 * the world, inject input and read back what was recorded.
 */
#include "platform/win/window_world.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <utility>

#include "platform/base/check.h"
#include "platform/base/no_destructor.h"
#include "platform/win/dialog_host.h"
#include "platform/win/icon_internal.h"
#include "platform/win/window_class.h"

namespace {

inline constexpr UINT kNcCalcSize = 0x0083;
inline constexpr UINT kDefaultDpi = 96;

// RunChain pushes one of these around each subclass call. DefSubclassProc receives no position in
// the chain, so it finds its place here.
struct Dispatch {
  HWND hwnd;
  size_t next;  // Subclasses still to run, counted from the newest.
};

struct World {
  // Map nodes stay put when other windows come and go, so a record pointer from Find holds until
  // that window itself is erased.
  std::map<HWND, win::WindowRecord> windows;
  // Holds the same handles as windows, each once. CreateWindowExW and DestroyWindow update both,
  // and SetWindowPos and GetWindow rely on finding a known window here.
  std::vector<HWND> z_order;  // Topmost first.
  // Null or the handle of an existing window; DestroyWindow clears it when the active window goes.
  HWND active = nullptr;
  // One counter serves windows, brushes and hooks, so handles of different kinds never share a
  // value.
  uintptr_t next_handle = 1;
  // Must not be empty: the first entry is the primary monitor, and GetSystemMetricsForDpi reads it
  // without a check.
  std::vector<win::MonitorSpec> monitors;
  std::map<std::u16string, UINT> registered_messages;
  std::map<HHOOK, HOOKPROC> mouse_hooks;
  std::map<HBRUSH, COLORREF> brushes;
  std::vector<std::string> journal;
  // Innermost call last. Holds entries for subclass procedures only; a running window procedure is
  // counted in procedure_depth instead.
  std::vector<Dispatch> dispatch_stack;
  int procedure_depth = 0;  // Window procedures running now.
  std::vector<win::DefWindowProcCall> default_calls;
  // Return values that tests choose for messages DefWindowProcW has no handling of its own for.
  std::map<UINT, LRESULT> default_results;
  bool fail_next_taskbar_list = false;
  bool arranged_query_present = true;
  bool arranged_answer = false;
};

std::vector<win::MonitorSpec> DefaultMonitors() {
  return {{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, kDefaultDpi}};
}

// The world is built on first use, so callers do not depend on the initialisation order of other
// static objects.
World& GetWorld() {
  static base::NoDestructor<World> world([] {
    World fresh;
    fresh.monitors = DefaultMonitors();
    return fresh;
  }());
  return *world;
}

template <typename T>
T NextHandle() {
  // Multiples of 16, so that no handle of one kind is 0 or a small value
  // with a meaning of its own (HWND_BOTTOM).
  return reinterpret_cast<T>(++GetWorld().next_handle * 16);
}

std::string Hex(uint64_t value) {
  char text[24];
  std::snprintf(text, sizeof(text), "0x%llx",
                static_cast<unsigned long long>(value));
  return text;
}

std::string HandleText(const void* handle) {
  return Hex(reinterpret_cast<uintptr_t>(handle));
}

void Log(std::string entry) {
  GetWorld().journal.push_back(std::move(entry));
}

// Returns null for null, destroyed and unknown handles alike. Callers use that as their validity
// test.
win::WindowRecord* Find(HWND hwnd) {
  auto it = GetWorld().windows.find(hwnd);
  return it == GetWorld().windows.end() ? nullptr : &it->second;
}

// Rounds to the nearest pixel, halves away from zero: 23 at 144 dpi is 34.5 and gives 35.
int Scaled(int value, UINT dpi) {
  return static_cast<int>(
      std::lround(static_cast<double>(value) * dpi / kDefaultDpi));
}

// The frame the system draws for `style`: a sizing border, a thin border and
// a caption.
void AddFrame(RECT* rect, DWORD style, UINT dpi) {
  int border = 0;
  // A sizing border replaces the thin one; the two are not added together.
  if (style & WS_THICKFRAME) {
    border = Scaled(8, dpi);
  } else if (style & (WS_BORDER | WS_DLGFRAME)) {
    border = Scaled(1, dpi);
  }
  // WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME, so both must be set; a plain test for
  // non-zero would give a caption to a window with just a thin border. With a sizing border and
  // caption at 96 dpi, the rectangle grows by 8 on the left, right and bottom and by 8 + 23 = 31
  // at the top.
  const int caption = (style & WS_CAPTION) == WS_CAPTION ? Scaled(23, dpi) : 0;
  rect->left -= border;
  rect->right += border;
  rect->top -= border + caption;
  rect->bottom += border;
}

// Squared distance from the point to the nearest pixel inside the rectangle, 0 when the point is
// inside. Right and bottom edges are exclusive, hence the + 1: for bounds 0,0 to 1920,1080 the
// point (1925, -3) has dx = 6 and dy = 3, giving 45.
long long DistanceToRect(const RECT& rect, POINT point) {
  const long long dx = point.x < rect.left     ? rect.left - point.x
                       : point.x >= rect.right ? point.x - rect.right + 1
                                               : 0;
  const long long dy = point.y < rect.top       ? rect.top - point.y
                       : point.y >= rect.bottom ? point.y - rect.bottom + 1
                                                : 0;
  return dx * dx + dy * dy;
}

size_t NearestMonitorIndex(POINT point) {
  const std::vector<win::MonitorSpec>& monitors = GetWorld().monitors;
  size_t best = 0;
  long long best_distance = std::numeric_limits<long long>::max();
  for (size_t i = 0; i < monitors.size(); ++i) {
    const long long distance = DistanceToRect(monitors[i].bounds, point);
    // The strict comparison lets the earlier monitor win a tie, so the primary monitor is
    // preferred when it is equally near.
    if (distance < best_distance) {
      best = i;
      best_distance = distance;
    }
  }
  return best;
}

// Adds in 64 bits because the sum of two large coordinates may not fit in a LONG.
POINT Centre(const RECT& rect) {
  return {
      static_cast<LONG>((static_cast<int64_t>(rect.left) + rect.right) / 2),
      static_cast<LONG>((static_cast<int64_t>(rect.top) + rect.bottom) / 2)};
}

// The handle encodes the position in the monitor list, offset by one so that the first monitor
// gives 16 and not null. After the list is replaced, an old handle refers to whatever now has that
// position.
HMONITOR MonitorHandle(size_t index) {
  return reinterpret_cast<HMONITOR>((index + 1) * 16);
}

// Reverses MonitorHandle. With two monitors, 16 and 32 are accepted, while 0, 20 (no multiple of
// 16) and 48 (position 3) give null.
const win::MonitorSpec* MonitorFromHandle(HMONITOR monitor) {
  const uintptr_t value = reinterpret_cast<uintptr_t>(monitor);
  if (value == 0 || value % 16 != 0 ||
      value / 16 > GetWorld().monitors.size()) {
    return nullptr;
  }
  return &GetWorld().monitors[value / 16 - 1];
}

bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right &&
         a.bottom == b.bottom;
}

// Moves the window and tells it so. An unchanged rectangle sends nothing, which stops a handler
// that sets the same rectangle again from recursing without end.
void SetRect(HWND hwnd, win::WindowRecord* record, const RECT& rect) {
  if (SameRect(record->rect, rect)) {
    return;
  }
  record->rect = rect;
  // The restore rectangle follows the window only in its normal state. ShowWindow therefore
  // changes show_command before it moves a window to the work area, or the restore rectangle would
  // be lost.
  if (record->show_command == SW_NORMAL) {
    record->normal_rect = rect;
  }
  // Must stay the last step: the handler may destroy the window and leave record dangling.
  SendMessageW(hwnd, WM_WINDOWPOSCHANGED, 0, 0);
}

// Derives the two state bits in style from show_command, which is the value IsIconic and IsZoomed
// read. Call it after each change of show_command.
void MirrorStateBits(win::WindowRecord* record) {
  record->style &= ~(WS_MINIMIZE | WS_MAXIMIZE);
  if (record->show_command == SW_SHOWMINIMIZED) {
    record->style |= WS_MINIMIZE;
  } else if (record->show_command == SW_MAXIMIZE) {
    record->style |= WS_MAXIMIZE;
  }
}

void RaiseToTop(HWND hwnd) {
  std::vector<HWND>& order = GetWorld().z_order;
  // Removing the handle first keeps it in the list once.
  std::erase(order, hwnd);
  order.insert(order.begin(), hwnd);
}

// Runs one step of the message chain, with next counting the subclasses already passed. With A
// installed before B, next 0 runs B, 1 runs A and 2 reaches the window procedure. A subclass that
// does not call DefSubclassProc ends the chain, and its result becomes the message's result.
LRESULT RunChain(HWND hwnd,
                 size_t next,
                 UINT message,
                 WPARAM wparam,
                 LPARAM lparam) {
  win::WindowRecord* record = Find(hwnd);
  // Also reached when a subclass destroys the window and then calls DefSubclassProc; the message
  // then ends with 0.
  if (!record) {
    return 0;
  }
  if (next < record->subclasses.size()) {
    // A copy, because the procedure may remove its own subclass or destroy the window while it
    // runs, and its id and data are still needed for the call.
    const win::SubclassRecord subclass =
        record->subclasses[record->subclasses.size() - 1 - next];
    // Records the step after this one, which is where DefSubclassProc continues.
    GetWorld().dispatch_stack.push_back({hwnd, next + 1});
    const LRESULT result = subclass.procedure(hwnd, message, wparam, lparam,
                                              subclass.id, subclass.data);
    GetWorld().dispatch_stack.pop_back();
    return result;
  }
  if (record->procedure) {
    ++GetWorld().procedure_depth;
    const LRESULT result = record->procedure(hwnd, message, wparam, lparam);
    --GetWorld().procedure_depth;
    return result;
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

// Changes the in_taskbar flag of window records. There is no reference count: the first Release
// deletes the object, and the private destructor keeps callers from deleting it directly.
class TaskbarList final : public ITaskbarList {
 public:
  HRESULT HrInit() override {
    Log("ITaskbarList::HrInit()");
    return S_OK;
  }
  HRESULT AddTab(HWND hwnd) override {
    Log("ITaskbarList::AddTab(" + HandleText(hwnd) + ")");
    win::WindowRecord* record = Find(hwnd);
    if (!record) {
      return E_INVALIDARG;
    }
    record->in_taskbar = true;
    return S_OK;
  }
  HRESULT DeleteTab(HWND hwnd) override {
    Log("ITaskbarList::DeleteTab(" + HandleText(hwnd) + ")");
    win::WindowRecord* record = Find(hwnd);
    if (!record) {
      return E_INVALIDARG;
    }
    record->in_taskbar = false;
    return S_OK;
  }
  ULONG Release() override {
    delete this;
    return 0;
  }

 private:
  ~TaskbarList() override = default;
};

BOOL AnswerArrangedQuery(HWND /*hwnd*/) {
  return GetWorld().arranged_answer ? TRUE : FALSE;
}

}  // namespace

// Stores the record first and sends WM_NCCREATE afterwards, since the window procedure can be
// reached only through a stored record. The new window goes to the top of the z-order but does not
// become active, and no other message is sent from here.
HWND CreateWindowExW(DWORD ex_style,
                     LPCWSTR class_name,
                     LPCWSTR title,
                     DWORD style,
                     int x,
                     int y,
                     int width,
                     int height,
                     HWND owner,
                     HMENU menu,
                     HINSTANCE instance,
                     void* param) {
  HWND hwnd = NextHandle<HWND>();
  win::WindowRecord record;
  record.class_name = ResolveClassName(class_name);
  record.procedure = GetRegisteredClassProcedure(class_name);
  record.title = title ? title : u"";
  record.style = style;
  record.ex_style = ex_style;
  record.owner = owner;
  record.rect = {x, y, x + width, y + height};
  record.normal_rect = record.rect;
  // The six commands that EnableMenuItem and GetMenuItemInfoW accept; they refuse an item that is
  // not in this map.
  for (UINT item :
       {SC_RESTORE, SC_MOVE, SC_SIZE, SC_MINIMIZE, SC_MAXIMIZE, SC_CLOSE}) {
    record.system_menu[item] = MF_ENABLED;
  }
  GetWorld().windows.emplace(hwnd, std::move(record));
  GetWorld().z_order.insert(GetWorld().z_order.begin(), hwnd);
  Log("CreateWindowExW(" + HandleText(hwnd) + ", " + Hex(style) + ", " +
      Hex(ex_style) + ")");
  if (Find(hwnd)->procedure) {
    // The initialisers follow the order of CREATESTRUCTW, where height comes before width and y
    // before x. The structure is a local, so a handler must copy what it wants to keep.
    CREATESTRUCTW create{param, instance,   menu,
                         owner, height,     width,
                         y,     x,          static_cast<LONG>(style),
                         title, class_name, ex_style};
    SendMessageW(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&create));
  }
  return hwnd;
}

// Sends WM_DESTROY while the record still exists, so the handler can query its window. Windows
// owned by this one are left alone, and the loss of activation sends no WM_ACTIVATE.
BOOL DestroyWindow(HWND hwnd) {
  if (!Find(hwnd)) {
    return FALSE;
  }
  Log("DestroyWindow(" + HandleText(hwnd) + ")");
  SendMessageW(hwnd, WM_DESTROY, 0, 0);
  // Erases by handle and not through a saved pointer, so this does no harm if the handler has
  // already removed the window.
  GetWorld().windows.erase(hwnd);
  std::erase(GetWorld().z_order, hwnd);
  if (GetWorld().active == hwnd) {
    GetWorld().active = nullptr;
  }
  return TRUE;
}

BOOL IsWindow(HWND hwnd) {
  return Find(hwnd) ? TRUE : FALSE;
}

BOOL SetWindowTextW(HWND hwnd, LPCWSTR text) {
  win::WindowRecord* record = Find(hwnd);
  if (!record) {
    return FALSE;
  }
  record->title = text ? text : u"";
  return TRUE;
}

// A result of 0 can mean an unknown window, an unsupported index or a stored value of zero.
LONG_PTR GetWindowLongPtrW(HWND hwnd, int index) {
  win::WindowRecord* record = Find(hwnd);
  if (!record) {
    return 0;
  }
  switch (index) {
    case GWL_STYLE:
      return static_cast<LONG_PTR>(record->style);
    case GWL_EXSTYLE:
      return static_cast<LONG_PTR>(record->ex_style);
    case GWLP_HWNDPARENT:
      return reinterpret_cast<LONG_PTR>(record->owner);
    case GWLP_USERDATA:
      return record->user_data;
    case GWLP_WNDPROC:
      return reinterpret_cast<LONG_PTR>(record->procedure);
    default:
      return 0;
  }
}

LONG_PTR SetWindowLongPtrW(HWND hwnd, int index, LONG_PTR value) {
  win::WindowRecord* record = Find(hwnd);
  if (!record) {
    return 0;
  }
  // Must be read before the switch overwrites the field. An unsupported index leaves the record
  // unchanged and returns 0.
  const LONG_PTR previous = GetWindowLongPtrW(hwnd, index);
  switch (index) {
    case GWL_STYLE:
      // Stores the bits as given: no message is sent, and setting WS_MINIMIZE or WS_MAXIMIZE here
      // does not change show_command.
      record->style = static_cast<DWORD>(value);
      Log("SetWindowLongPtrW(" + HandleText(hwnd) + ", GWL_STYLE, " +
          Hex(record->style) + ")");
      break;
    case GWL_EXSTYLE:
      record->ex_style = static_cast<DWORD>(value);
      Log("SetWindowLongPtrW(" + HandleText(hwnd) + ", GWL_EXSTYLE, " +
          Hex(record->ex_style) + ")");
      break;
    case GWLP_HWNDPARENT:
      record->owner = reinterpret_cast<HWND>(value);
      Log("SetWindowLongPtrW(" + HandleText(hwnd) + ", GWLP_HWNDPARENT, " +
          HandleText(record->owner) + ")");
      break;
    case GWLP_USERDATA:
      record->user_data = value;
      break;
    case GWLP_WNDPROC:
      record->procedure = reinterpret_cast<WNDPROC>(value);
      break;
    default:
      return 0;
  }
  return previous;
}

// The brush is kept in each window's record, so a change through SetClassLongPtrW shows on that
// window alone and not on others of its class.
ULONG_PTR GetClassLongPtrW(HWND hwnd, int index) {
  win::WindowRecord* record = Find(hwnd);
  if (!record || index != GCLP_HBRBACKGROUND) {
    return 0;
  }
  return reinterpret_cast<ULONG_PTR>(record->class_brush);
}

ULONG_PTR SetClassLongPtrW(HWND hwnd, int index, LONG_PTR value) {
  win::WindowRecord* record = Find(hwnd);
  if (!record || index != GCLP_HBRBACKGROUND) {
    return 0;
  }
  const ULONG_PTR previous = reinterpret_cast<ULONG_PTR>(record->class_brush);
  record->class_brush = reinterpret_cast<HBRUSH>(value);
  Log("SetClassLongPtrW(" + HandleText(hwnd) + ", GCLP_HBRBACKGROUND, " +
      Hex(static_cast<uint64_t>(value)) + ")");
  return previous;
}

// Applies z-order, then visibility, then position and size. The new rectangle goes through SetRect
// once, so a call that both moves and resizes sends one WM_WINDOWPOSCHANGED, and a call that
// changes just order or visibility sends none.
BOOL SetWindowPos(HWND hwnd,
                  HWND insert_after,
                  int x,
                  int y,
                  int width,
                  int height,
                  UINT flags) {
  // Journalled before the lookup, so calls with an unknown handle appear in the journal too.
  Log("SetWindowPos(" + HandleText(hwnd) + ", " + HandleText(insert_after) +
      ", " + std::to_string(x) + ", " + std::to_string(y) + ", " +
      std::to_string(width) + ", " + std::to_string(height) + ", " +
      Hex(flags) + ")");
  win::WindowRecord* record = Find(hwnd);
  if (!record) {
    return FALSE;
  }
  if (!(flags & SWP_NOZORDER)) {
    std::vector<HWND>& order = GetWorld().z_order;
    if (insert_after == HWND_TOP || insert_after == HWND_TOPMOST) {
      RaiseToTop(hwnd);
    } else if (insert_after == HWND_BOTTOM) {
      std::erase(order, hwnd);
      order.push_back(hwnd);
    } else if (insert_after != HWND_NOTOPMOST && insert_after != hwnd &&
               Find(insert_after)) {
      std::erase(order, hwnd);
      // Searched after the erase, which shifts the elements. The position is always found, because
      // Find has shown that insert_after exists and it is not the window just removed.
      auto it = std::find(order.begin(), order.end(), insert_after);
      order.insert(it + 1, hwnd);
    }
  }
  if (flags & SWP_SHOWWINDOW) {
    record->style |= WS_VISIBLE;
  }
  if (flags & SWP_HIDEWINDOW) {
    record->style &= ~WS_VISIBLE;
  }
  RECT rect = record->rect;
  if (!(flags & SWP_NOMOVE)) {
    // The far edges are computed first, while left and top still hold the old position. Moving
    // {10, 10, 110, 60} to (50, 20) gives right = 110 - 10 + 50 = 150 and bottom = 60 - 10 + 20 =
    // 70, so the size stays 100 by 50.
    rect.right = rect.right - rect.left + x;
    rect.bottom = rect.bottom - rect.top + y;
    rect.left = x;
    rect.top = y;
  }
  if (!(flags & SWP_NOSIZE)) {
    // Measured from the left edge after any move; a negative size becomes 0, so the rectangle
    // never turns inside out here.
    rect.right = rect.left + std::max(width, 0);
    rect.bottom = rect.top + std::max(height, 0);
  }
  SetRect(hwnd, record, rect);
  return TRUE;
}

// Moves a window between the normal, minimised and maximised states and returns whether it was
// visible before, not whether the call worked. Asking for the state the window is already in sends
// no message. Each case changes show_command and the style bits before it sends anything, so
// handlers see the new state.
BOOL ShowWindow(HWND hwnd, int command) {
  Log("ShowWindow(" + HandleText(hwnd) + ", " + std::to_string(command) + ")");
  win::WindowRecord* record = Find(hwnd);
  if (!record) {
    return FALSE;
  }
  const BOOL was_visible = (record->style & WS_VISIBLE) ? TRUE : FALSE;
  if (command == SW_HIDE) {
    // Hiding keeps show_command, so a maximised window is still maximised when shown again.
    record->style &= ~WS_VISIBLE;
    return was_visible;
  }
  record->style |= WS_VISIBLE;
  const UINT before = record->show_command;
  switch (command) {
    case SW_MAXIMIZE:
      if (before != SW_MAXIMIZE) {
        record->show_command = SW_MAXIMIZE;
        MirrorStateBits(record);
        // The monitor is chosen by the centre of the window's present rectangle, before SetRect
        // replaces it.
        const size_t monitor = NearestMonitorIndex(Centre(record->rect));
        SetRect(hwnd, record, GetWorld().monitors[monitor].work_area);
        SendMessageW(hwnd, WM_SIZE, SIZE_MAXIMIZED, 0);
      }
      break;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE:
      if (before != SW_SHOWMINIMIZED) {
        // All three minimise commands are stored as one value, which IsIconic compares against.
        // The rectangle is not touched, so GetWindowRect still gives the one from before.
        record->show_command = SW_SHOWMINIMIZED;
        MirrorStateBits(record);
        if (GetWorld().active == hwnd) {
          SetActiveWindow(nullptr);
        }
        SendMessageW(hwnd, WM_SIZE, SIZE_MINIMIZED, 0);
      }
      break;
    case SW_NORMAL:
    case SW_RESTORE:
      if (before != SW_NORMAL) {
        record->show_command = SW_NORMAL;
        MirrorStateBits(record);
        // Assigned directly instead of through SetRect, so WM_WINDOWPOSCHANGED goes out even if
        // the rectangle is the same as before.
        record->rect = record->normal_rect;
        SendMessageW(hwnd, WM_WINDOWPOSCHANGED, 0, 0);
        SendMessageW(hwnd, WM_SIZE, SIZE_RESTORED, 0);
      }
      break;
    // Other commands have only set WS_VISIBLE above; the window keeps its state.
    default:
      break;
  }
  return was_visible;
}

BOOL IsWindowVisible(HWND hwnd) {
  win::WindowRecord* record = Find(hwnd);
  return record && (record->style & WS_VISIBLE) ? TRUE : FALSE;
}

BOOL IsIconic(HWND hwnd) {
  win::WindowRecord* record = Find(hwnd);
  return record && record->show_command == SW_SHOWMINIMIZED ? TRUE : FALSE;
}

BOOL IsZoomed(HWND hwnd) {
  win::WindowRecord* record = Find(hwnd);
  return record && record->show_command == SW_MAXIMIZE ? TRUE : FALSE;
}

// Returns TRUE if the window was disabled before the call. No message is sent.
BOOL EnableWindow(HWND hwnd, BOOL enable) {
  Log("EnableWindow(" + HandleText(hwnd) + ", " + std::to_string(enable) + ")");
  win::WindowRecord* record = Find(hwnd);
  if (!record) {
    return FALSE;
  }
  const BOOL was_disabled = record->enabled ? FALSE : TRUE;
  record->enabled = enable != FALSE;
  return was_disabled;
}

BOOL IsWindowEnabled(HWND hwnd) {
  win::WindowRecord* record = Find(hwnd);
  return record && record->enabled ? TRUE : FALSE;
}

// Answers just GW_HWNDPREV, the window directly above, and gives null for the topmost one.
HWND GetWindow(HWND hwnd, UINT command) {
  if (!Find(hwnd) || command != GW_HWNDPREV) {
    return nullptr;
  }
  const std::vector<HWND>& order = GetWorld().z_order;
  auto it = std::find(order.begin(), order.end(), hwnd);
  return it == order.begin() ? nullptr : *(it - 1);
}

HWND FindWindowW(LPCWSTR class_name, LPCWSTR /*title*/) {
  if (!class_name) {
    return nullptr;
  }
  // The map is ordered by handle, so the lowest matching handle is returned when several windows
  // share a class. The title is not compared.
  for (const auto& [hwnd, record] : GetWorld().windows) {
    if (record.class_name == class_name) {
      return hwnd;
    }
  }
  return nullptr;
}

BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* placement) {
  win::WindowRecord* record = Find(hwnd);
  if (!record || !placement) {
    return FALSE;
  }
  placement->flags = 0;
  placement->showCmd = record->show_command;
  placement->ptMinPosition = {-1, -1};
  placement->ptMaxPosition = {-1, -1};
  placement->rcNormalPosition = record->normal_rect;
  return TRUE;
}

BOOL SetWindowPlacement(HWND hwnd, const WINDOWPLACEMENT* placement) {
  win::WindowRecord* record = Find(hwnd);
  if (!record || !placement) {
    return FALSE;
  }
  MINMAXINFO limits{};
  SendMessageW(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
  // The WM_GETMINMAXINFO handler may have destroyed the window, so the earlier pointer cannot be
  // trusted here.
  record = Find(hwnd);
  if (!record) {
    return FALSE;
  }
  // Stored before ShowWindow, whose restore step copies normal_rect into the window's rectangle.
  record->normal_rect = placement->rcNormalPosition;
  // The comma discards ShowWindow's result, which is the earlier visibility and would wrongly read
  // as failure for a window that was hidden.
  return ShowWindow(hwnd, static_cast<int>(placement->showCmd)), TRUE;
}

BOOL GetWindowRect(HWND hwnd, RECT* rect) {
  win::WindowRecord* record = Find(hwnd);
  if (!record || !rect) {
    return FALSE;
  }
  *rect = record->rect;
  return TRUE;
}

namespace {

// The client area in screen coordinates, as the window's procedure
// computes it from its window rectangle.
RECT ScreenClientRect(HWND hwnd) {
  RECT rect = Find(hwnd)->rect;
  SendMessageW(hwnd, kNcCalcSize, TRUE, reinterpret_cast<LPARAM>(&rect));
  // A frame can be larger than its window: with borders of 8, a window from 0 to 10 gets left 8
  // and right 2. Raising right to 8 makes the width 0 and not negative.
  rect.right = std::max(rect.right, rect.left);
  rect.bottom = std::max(rect.bottom, rect.top);
  return rect;
}

}  // namespace

BOOL GetClientRect(HWND hwnd, RECT* rect) {
  if (!Find(hwnd) || !rect) {
    return FALSE;
  }
  // At 96 dpi, a window at {100, 100, 1100, 800} with the standard sizing border and caption has
  // the client area {108, 131, 1092, 792}, so the result is 984 by 661.
  const RECT client = ScreenClientRect(hwnd);
  *rect = {0, 0, client.right - client.left, client.bottom - client.top};
  return TRUE;
}

BOOL ScreenToClient(HWND hwnd, POINT* point) {
  if (!Find(hwnd) || !point) {
    return FALSE;
  }
  const RECT client = ScreenClientRect(hwnd);
  point->x -= client.left;
  point->y -= client.top;
  return TRUE;
}

// Left and top edges count as inside, right and bottom edges as outside, so adjoining rectangles
// never share a point.
BOOL PtInRect(const RECT* rect, POINT point) {
  return rect && point.x >= rect->left && point.x < rect->right &&
                 point.y >= rect->top && point.y < rect->bottom
             ? TRUE
             : FALSE;
}

BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD ex_style) {
  return AdjustWindowRectExForDpi(rect, style, menu, ex_style, kDefaultDpi);
}

// Turns a client rectangle into a window rectangle and is the inverse of the kNcCalcSize step in
// DefWindowProcW; both use AddFrame so that they agree. The menu and extended style have no
// effect.
BOOL AdjustWindowRectExForDpi(RECT* rect,
                              DWORD style,
                              BOOL /*menu*/,
                              DWORD /*ex_style*/,
                              UINT dpi) {
  if (!rect) {
    return FALSE;
  }
  AddFrame(rect, style, dpi);
  return TRUE;
}

// The DPI belongs to the monitor nearest the window's centre, so it can change when the window
// moves. An unknown window gets the DPI of the monitor nearest (0, 0).
UINT GetDpiForWindow(HWND hwnd) {
  return GetDpiForMonitor(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST));
}

// Switches activation: the old window is told first, then the new one is raised and told. Null
// deactivates without a successor. A null result can mean either an unknown window or that none
// was active.
HWND SetActiveWindow(HWND hwnd) {
  World& world = GetWorld();
  const HWND previous = world.active;
  if (hwnd && !Find(hwnd)) {
    return nullptr;
  }
  if (previous == hwnd) {
    return previous;
  }
  Log("SetActiveWindow(" + HandleText(hwnd) + ")");
  // Set before any message goes out, so handlers that ask for the active window get the new one.
  world.active = hwnd;
  if (previous && Find(previous)) {
    SendMessageW(previous, WM_ACTIVATE, WA_INACTIVE,
                 reinterpret_cast<LPARAM>(hwnd));
  }
  // The old window's handler may have activated another window or destroyed this one. Either
  // changes active, and then this window must not be raised or told that it is active.
  if (hwnd && world.active == hwnd) {
    RaiseToTop(hwnd);
    SendMessageW(hwnd, WM_ACTIVATE, WA_ACTIVE,
                 reinterpret_cast<LPARAM>(previous));
  }
  return previous;
}

HWND GetActiveWindow() {
  return GetWorld().active;
}

HWND GetForegroundWindow() {
  return GetWorld().active;
}

// Runs the whole chain before it returns, starting at the newest subclass.
LRESULT SendMessageW(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  return RunChain(hwnd, 0, message, wparam, lparam);
}

BOOL PostMessageW(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  // Dialog windows live on their own threads.
  if (win::PostToDialogWindow(hwnd, message)) {
    return TRUE;
  }
  win::WindowRecord* record = Find(hwnd);
  if (!record) {
    return FALSE;
  }
  // Posted messages are only stored in the record; nothing here delivers them to the window
  // procedure.
  record->posted.push_back({message, wparam, lparam});
  return TRUE;
}

// Records the call, then carries out the default action for icons, the frame, system commands and
// closing. A message without such an action returns the value set by
// SetDefWindowProcResultForTesting, or 0. Subclass and window procedures pass on what they do not
// handle, so the recorded calls show what got through them.
LRESULT DefWindowProcW(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  std::vector<win::DefWindowProcCall>& calls = GetWorld().default_calls;
  // The newest calls only: a long run of messages keeps no unbounded list.
  constexpr size_t kKeptCalls = 1 << 14;
  // At 32768 entries the oldest 16384 are dropped in one go, so elements are rarely shifted and at
  // least the newest 16384 calls remain.
  if (calls.size() == 2 * kKeptCalls) {
    calls.erase(calls.begin(), calls.begin() + kKeptCalls);
  }
  calls.push_back({hwnd, message, wparam, lparam});
  win::WindowRecord* record = Find(hwnd);
  if (!record) {
    return 0;
  }
  if (message == WM_SETICON) {
    // Any wparam other than ICON_BIG selects the small icon.
    HICON& slot = wparam == ICON_BIG ? record->big_icon : record->small_icon;
    HICON previous = slot;
    slot = reinterpret_cast<HICON>(lparam);
    return reinterpret_cast<LRESULT>(previous);
  }
  if (message == kNcCalcSize && wparam && lparam) {
    // The standard frame: the client area is what lies inside it.
    RECT* rect = reinterpret_cast<RECT*>(lparam);
    RECT frame = {0, 0, 0, 0};
    AddFrame(&frame, record->style, GetDpiForWindow(hwnd));
    // AddFrame grew an empty rectangle outwards, so left and top are negative here: subtracting -8
    // moves the left edge right by 8, and subtracting 8 moves the right edge left by 8.
    rect->left -= frame.left;
    rect->top -= frame.top;
    rect->right -= frame.right;
    rect->bottom -= frame.bottom;
    return 0;
  }
  if (message == WM_SYSCOMMAND) {
    // The system menu's commands, as the default procedure carries them
    // out.
    switch (wparam & 0xFFF0) {
      case SC_MINIMIZE:
        ShowWindow(hwnd, SW_MINIMIZE);
        return 0;
      case SC_MAXIMIZE:
        ShowWindow(hwnd, SW_MAXIMIZE);
        return 0;
      case SC_RESTORE:
        ShowWindow(hwnd, SW_RESTORE);
        return 0;
      case SC_CLOSE:
        // A greyed or disabled Close item blocks this route alone; a WM_CLOSE sent directly still
        // destroys the window.
        if (!(record->system_menu[SC_CLOSE] & (MF_GRAYED | MF_DISABLED))) {
          SendMessageW(hwnd, WM_CLOSE, 0, 0);
        }
        return 0;
      default:
        return 0;
    }
  }
  if (message == WM_CLOSE) {
    DestroyWindow(hwnd);
    return 0;
  }
  if (message == WM_NCACTIVATE) {
    Log("DefWindowProcW(" + HandleText(hwnd) + ", WM_NCACTIVATE, " +
        std::to_string(wparam) + ", " + std::to_string(lparam) + ")");
    return TRUE;
  }
  // Consulted last, so a chosen result has no effect on messages that have returned above.
  auto it = GetWorld().default_results.find(message);
  return it == GetWorld().default_results.end() ? 0 : it->second;
}

UINT RegisterWindowMessageW(LPCWSTR name) {
  if (!name) {
    return 0;
  }
  std::map<std::u16string, UINT>& messages = GetWorld().registered_messages;
  auto [it, inserted] =
      messages.emplace(name, static_cast<UINT>(0xC000 + messages.size()));
  return it->second;
}

HMENU GetSystemMenu(HWND hwnd, BOOL /*revert*/) {
  if (!Find(hwnd)) {
    return nullptr;
  }
  // The menu handle is the window handle with bit 0 set, for example 0x20 becomes 0x21. No
  // separate menu object exists, and MenuOwner clears the bit to get back to the window.
  return reinterpret_cast<HMENU>(reinterpret_cast<uintptr_t>(hwnd) | 1);
}

namespace {

win::WindowRecord* MenuOwner(HMENU menu) {
  const uintptr_t value = reinterpret_cast<uintptr_t>(menu);
  if (!(value & 1)) {
    return nullptr;
  }
  return Find(reinterpret_cast<HWND>(value & ~uintptr_t{1}));
}

}  // namespace

DWORD EnableMenuItem(HMENU menu, UINT item, UINT enable) {
  Log("EnableMenuItem(" + Hex(item) + ", " + Hex(enable) + ")");
  win::WindowRecord* record = MenuOwner(menu);
  if (!record || !record->system_menu.contains(item)) {
    // All bits set means that there is no such item, which cannot be confused with an earlier
    // state, since 0 means enabled.
    return 0xFFFFFFFF;
  }
  const UINT previous = record->system_menu[item];
  // Keeps just the two state bits; flags that say how to look up the item are dropped, as item is
  // always taken as a command.
  record->system_menu[item] = enable & (MF_GRAYED | MF_DISABLED);
  return previous;
}

BOOL GetMenuItemInfoW(HMENU menu,
                      UINT item,
                      BOOL by_position,
                      MENUITEMINFOW* info) {
  win::WindowRecord* record = MenuOwner(menu);
  // The caller must fill in cbSize, and items can be looked up by command only, not by position.
  if (!record || by_position || !info || info->cbSize != sizeof(*info) ||
      !record->system_menu.contains(item)) {
    return FALSE;
  }
  if (info->fMask & MIIM_STATE) {
    info->fState = record->system_menu[item];
  }
  return TRUE;
}

DWORD GetSysColor(int index) {
  COLORREF color = 0;
  // An override set by a test takes precedence over the fixed colours below.
  if (win::GetSysColorOverride(index, &color)) {
    return color;
  }
  switch (index) {
    case COLOR_WINDOW:
      return 0x00FFFFFF;
    case COLOR_BTNFACE:
      return 0x00F0F0F0;
    case COLOR_WINDOWFRAME:
      return 0x00646464;
    default:
      return 0x00000000;
  }
}

int GetSystemMetrics(int index) {
  return GetSystemMetricsForDpi(index, kDefaultDpi);
}

int GetSystemMetricsForDpi(int index, UINT dpi) {
  // Screen sizes come from the first monitor and are not scaled by dpi, unlike the other metrics
  // below.
  const RECT& primary = GetWorld().monitors.front().bounds;
  switch (index) {
    case SM_CXSCREEN:
      return primary.right - primary.left;
    case SM_CYSCREEN:
      return primary.bottom - primary.top;
    case SM_CYCAPTION:
      return Scaled(23, dpi);
    case SM_CXFRAME:
      // Together with SM_CXPADDEDBORDER this gives 8 at 96 dpi, the sizing border that AddFrame
      // draws. Change these values together.
      return Scaled(4, dpi);
    case SM_CXICON:
      return Scaled(32, dpi);
    case SM_CXSMICON:
      return Scaled(16, dpi);
    case SM_CXPADDEDBORDER:
      return Scaled(4, dpi);
    default:
      return 0;
  }
}

BOOL FlashWindowEx(const FLASHWINFO* info) {
  if (!info) {
    return FALSE;
  }
  Log("FlashWindowEx(" + std::to_string(info->cbSize) + ", " +
      HandleText(info->hwnd) + ", " + Hex(info->dwFlags) + ", " +
      std::to_string(info->uCount) + ", " + std::to_string(info->dwTimeout) +
      ")");
  return info->cbSize == sizeof(FLASHWINFO) && Find(info->hwnd) ? TRUE : FALSE;
}

BOOL SetLayeredWindowAttributes(HWND hwnd,
                                COLORREF /*key*/,
                                uint8_t alpha,
                                DWORD flags) {
  Log("SetLayeredWindowAttributes(" + HandleText(hwnd) + ", " +
      std::to_string(alpha) + ", " + Hex(flags) + ")");
  win::WindowRecord* record = Find(hwnd);
  // The alpha value is accepted only after WS_EX_LAYERED has been set on the window.
  if (!record || !(record->ex_style & WS_EX_LAYERED)) {
    return FALSE;
  }
  if (flags & LWA_ALPHA) {
    record->layered_alpha = alpha;
  }
  return TRUE;
}

HBRUSH CreateSolidBrush(COLORREF color) {
  HBRUSH brush = NextHandle<HBRUSH>();
  GetWorld().brushes[brush] = color;
  Log("CreateSolidBrush(" + Hex(color) + ")");
  return brush;
}

BOOL DeleteObject(HGDIOBJ object) {
  // Bitmaps are kept elsewhere, so they are tried first; anything else must be a brush from
  // CreateSolidBrush. Deleting a brush a second time returns FALSE.
  if (win::internal::DeleteBitmapObject(object)) {
    return TRUE;
  }
  return GetWorld().brushes.erase(static_cast<HBRUSH>(object)) ? TRUE : FALSE;
}

BOOL InvalidateRect(HWND hwnd, const RECT* /*rect*/, BOOL erase) {
  win::WindowRecord* record = Find(hwnd);
  if (!record) {
    return FALSE;
  }
  ++record->invalidations;
  Log("InvalidateRect(" + HandleText(hwnd) + ", " + std::to_string(erase) +
      ")");
  return TRUE;
}

HRESULT DwmSetWindowAttribute(HWND hwnd,
                              DWORD attribute,
                              const void* value,
                              DWORD size) {
  win::WindowRecord* record = Find(hwnd);
  // Takes only values of DWORD size. A refused call is not journalled, because the entry is
  // written after the value is stored.
  if (!record || !value || size != sizeof(DWORD)) {
    return E_INVALIDARG;
  }
  const DWORD stored = *static_cast<const DWORD*>(value);
  record->dwm_attributes[attribute] = stored;
  Log("DwmSetWindowAttribute(" + HandleText(hwnd) + ", " +
      std::to_string(attribute) + ", " + Hex(stored) + ")");
  return S_OK;
}

BOOL SetWindowDisplayAffinity(HWND hwnd, DWORD affinity) {
  win::WindowRecord* record = Find(hwnd);
  if (!record || (affinity != WDA_NONE && affinity != WDA_EXCLUDEFROMCAPTURE)) {
    return FALSE;
  }
  record->display_affinity = affinity;
  Log("SetWindowDisplayAffinity(" + HandleText(hwnd) + ", " + Hex(affinity) +
      ")");
  return TRUE;
}

BOOL GetWindowDisplayAffinity(HWND hwnd, DWORD* affinity) {
  const win::WindowRecord* record = Find(hwnd);
  if (!record || !affinity) {
    return FALSE;
  }
  *affinity = record->display_affinity;
  return TRUE;
}

HRESULT DwmExtendFrameIntoClientArea(HWND hwnd, const MARGINS* margins) {
  win::WindowRecord* record = Find(hwnd);
  if (!record || !margins) {
    return E_INVALIDARG;
  }
  record->frame_margins = *margins;
  Log("DwmExtendFrameIntoClientArea(" + HandleText(hwnd) + ", " +
      std::to_string(margins->cxLeftWidth) + ")");
  return S_OK;
}

HRESULT DwmGetWindowAttribute(HWND hwnd,
                              DWORD attribute,
                              void* value,
                              DWORD size) {
  win::WindowRecord* record = Find(hwnd);
  // Answers for the caption buttons alone, and fails until SetCaptionButtonBoundsForTesting has
  // given the window some bounds. Values stored by DwmSetWindowAttribute cannot be read back here.
  if (!record || !value || attribute != DWMWA_CAPTION_BUTTON_BOUNDS ||
      size != sizeof(RECT) || !record->caption_button_bounds) {
    return E_INVALIDARG;
  }
  *static_cast<RECT*>(value) = *record->caption_button_bounds;
  return S_OK;
}

BOOL SetWindowSubclass(HWND hwnd,
                       SUBCLASSPROC procedure,
                       UINT_PTR id,
                       DWORD_PTR data) {
  win::WindowRecord* record = Find(hwnd);
  if (!record || !procedure) {
    return FALSE;
  }
  Log("SetWindowSubclass(" + HandleText(hwnd) + ", " + std::to_string(id) +
      ")");
  // A subclass is identified by its procedure and id together. Setting the same pair again
  // replaces the data and keeps its place in the chain.
  for (win::SubclassRecord& subclass : record->subclasses) {
    if (subclass.procedure == procedure && subclass.id == id) {
      subclass.data = data;
      return TRUE;
    }
  }
  record->subclasses.push_back({procedure, id, data});
  return TRUE;
}

BOOL RemoveWindowSubclass(HWND hwnd, SUBCLASSPROC procedure, UINT_PTR id) {
  win::WindowRecord* record = Find(hwnd);
  if (!record) {
    return FALSE;
  }
  Log("RemoveWindowSubclass(" + HandleText(hwnd) + ", " + std::to_string(id) +
      ")");
  return std::erase_if(record->subclasses,
                       [&](const win::SubclassRecord& subclass) {
                         return subclass.procedure == procedure &&
                                subclass.id == id;
                       }) > 0
             ? TRUE
             : FALSE;
}

// Continues a message after the calling subclass. The search runs from the innermost call outwards
// and skips other windows, because a handler may have sent messages elsewhere in between. If this
// window has no subclass call running, the whole chain runs from the newest subclass.
LRESULT DefSubclassProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  const std::vector<Dispatch>& stack = GetWorld().dispatch_stack;
  for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
    if (it->hwnd == hwnd) {
      return RunChain(hwnd, it->next, message, wparam, lparam);
    }
  }
  return RunChain(hwnd, 0, message, wparam, lparam);
}

HHOOK SetWindowsHookExW(int kind,
                        HOOKPROC procedure,
                        HINSTANCE /*module*/,
                        DWORD /*thread_id*/) {
  if (kind != WH_MOUSE_LL || !procedure) {
    return nullptr;
  }
  HHOOK hook = NextHandle<HHOOK>();
  GetWorld().mouse_hooks[hook] = procedure;
  Log("SetWindowsHookExW(WH_MOUSE_LL)");
  return hook;
}

LRESULT CallNextHookEx(HHOOK /*hook*/,
                       int /*code*/,
                       WPARAM /*wparam*/,
                       LPARAM /*lparam*/) {
  // Nothing needs passing on, since DeliverMouseInputForTesting calls each hook itself.
  return 0;
}

BOOL UnhookWindowsHookEx(HHOOK hook) {
  Log("UnhookWindowsHookEx()");
  return GetWorld().mouse_hooks.erase(hook) ? TRUE : FALSE;
}

// The flags are ignored and the nearest monitor is always returned, so the result is never null,
// even for a window outside every monitor.
HMONITOR MonitorFromWindow(HWND hwnd, DWORD /*flags*/) {
  win::WindowRecord* record = Find(hwnd);
  return MonitorHandle(
      NearestMonitorIndex(record ? Centre(record->rect) : POINT{0, 0}));
}

HMONITOR MonitorFromPoint(POINT point, DWORD /*flags*/) {
  return MonitorHandle(NearestMonitorIndex(point));
}

HMONITOR MonitorFromRect(const RECT* rect, DWORD /*flags*/) {
  return MonitorHandle(NearestMonitorIndex(rect ? Centre(*rect) : POINT{0, 0}));
}

BOOL GetMonitorInfoW(HMONITOR monitor, MONITORINFO* info) {
  const win::MonitorSpec* spec = MonitorFromHandle(monitor);
  if (!spec || !info) {
    return FALSE;
  }
  info->rcMonitor = spec->bounds;
  info->rcWork = spec->work_area;
  // The value 1 marks the primary monitor, which is the first in the list.
  info->dwFlags = spec == &GetWorld().monitors.front() ? 1 : 0;
  return TRUE;
}

UINT GetDpiForMonitor(HMONITOR monitor) {
  const win::MonitorSpec* spec = MonitorFromHandle(monitor);
  return spec ? spec->dpi : kDefaultDpi;
}

HRESULT CreateTaskbarList(ITaskbarList** out) {
  if (!out) {
    return E_INVALIDARG;
  }
  *out = nullptr;
  if (GetWorld().fail_next_taskbar_list) {
    // The requested failure applies to one call; the next one succeeds again.
    GetWorld().fail_next_taskbar_list = false;
    Log("CreateTaskbarList() failed");
    return E_FAIL;
  }
  *out = new TaskbarList();
  return S_OK;
}

IsWindowArrangedFunction GetArrangedWindowQuery() {
  // Null stands for a system that does not offer this query, so callers must check before they
  // call it.
  return GetWorld().arranged_query_present ? &AnswerArrangedQuery : nullptr;
}

namespace win {

void SetMonitorsForTesting(const std::vector<MonitorSpec>& monitors) {
  // Other functions use the first monitor without checking that there is one. Existing windows
  // keep their rectangles and get no message about the change.
  CHECK(!monitors.empty());
  GetWorld().monitors = monitors;
}

std::vector<MonitorSpec> GetMonitorsForTesting() {
  return GetWorld().monitors;
}

const WindowRecord* GetWindowRecordForTesting(HWND hwnd) {
  return Find(hwnd);
}

std::vector<HWND> GetZOrderForTesting() {
  return GetWorld().z_order;
}

LRESULT InjectMessageForTesting(HWND hwnd,
                                UINT message,
                                WPARAM wparam,
                                LPARAM lparam) {
  return SendMessageW(hwnd, message, wparam, lparam);
}

void MoveWindowForTesting(HWND hwnd, const RECT& rect) {
  WindowRecord* record = Find(hwnd);
  if (record) {
    SetRect(hwnd, record, rect);
  }
}

bool DeliverMouseMoveForTesting(POINT point) {
  return DeliverMouseInputForTesting(WM_MOUSEMOVE, point);
}

// Calls the hooks in handle order and reports whether any were installed. Their results are
// ignored, so a hook cannot hold back the input from the others, and one removed during delivery
// is still called this time.
bool DeliverMouseInputForTesting(UINT message, POINT point) {
  // A copy: a hook may unhook itself.
  const std::map<HHOOK, HOOKPROC> hooks = GetWorld().mouse_hooks;
  if (hooks.empty()) {
    return false;
  }
  MSLLHOOKSTRUCT data{point, 0, 0, 0, 0};
  for (const auto& [hook, procedure] : hooks) {
    procedure(HC_ACTION, message, reinterpret_cast<LPARAM>(&data));
  }
  return true;
}

int InstalledMouseHookCountForTesting() {
  return static_cast<int>(GetWorld().mouse_hooks.size());
}

const std::vector<std::string>& WindowJournalForTesting() {
  // A reference to the live journal: later calls add to it, so copy it to compare states over
  // time.
  return GetWorld().journal;
}

void ClearWindowJournalForTesting() {
  GetWorld().journal.clear();
}

void FailNextTaskbarListForTesting() {
  GetWorld().fail_next_taskbar_list = true;
}

void SetArrangedWindowQueryForTesting(bool present, bool arranged) {
  GetWorld().arranged_query_present = present;
  GetWorld().arranged_answer = arranged;
}

HWND CreateReferenceWindowForTesting(const std::u16string& class_name) {
  return CreateWindowExW(0, class_name.c_str(), u"", WS_POPUP | WS_VISIBLE, 0,
                         0, 1, 1, nullptr, nullptr, nullptr, nullptr);
}

#if defined(VIREO_TESTING)
const std::vector<DefWindowProcCall>& DefWindowProcJournalForTesting() {
  return GetWorld().default_calls;
}

void ClearDefWindowProcJournalForTesting() {
  GetWorld().default_calls.clear();
}

void SetDefWindowProcResultForTesting(UINT message, LRESULT result) {
  GetWorld().default_results[message] = result;
}
#endif

void SetCaptionButtonBoundsForTesting(HWND hwnd, const RECT& bounds) {
  if (win::WindowRecord* record = Find(hwnd)) {
    record->caption_button_bounds = bounds;
  }
}

// Counts nested window procedures; subclass procedures are not included.
int DispatchDepthForTesting() {
  return GetWorld().procedure_depth;
}

// Drops the windows without sending WM_DESTROY. The handle counter and registered message numbers
// are kept on purpose of nothing being reused: a handle left from an earlier test matches no new
// window, and a message number held by a caller stays valid.
void ResetWindowWorldForTesting() {
  World& world = GetWorld();
  world.windows.clear();
  world.z_order.clear();
  world.active = nullptr;
  world.monitors = DefaultMonitors();
  world.mouse_hooks.clear();
  world.brushes.clear();
  world.journal.clear();
  world.default_calls.clear();
  world.default_results.clear();
  world.fail_next_taskbar_list = false;
  world.arranged_query_present = true;
  world.arranged_answer = false;
}

}  // namespace win
