/*
 * Gives test scripts a view of, and some control over, the simulated taskbar and window property
 * store. Reading goes one way: a script passes a window object, it is resolved to its native
 * handle, and what the window world recorded for that handle is copied into plain script objects.
 * Control goes the other way, with scripts choosing the result of a taskbar method or sending
 * native messages to a window. No state is kept here; the journal, the chosen results and the
 * properties live in the `win` test functions, so they carry over between calls until changed
 * there.
 */
#include "src/window/test/taskbar_test_controls.h"

#include <string>
#include <vector>

#include "platform/base/strings/utf_string_conversions.h"
#include "platform/gin/converter.h"
#include "platform/win/property_store.h"
#include "platform/win/taskbar_list3.h"
#include "platform/win/window_world.h"
#include "src/bridge/module_binding.h"
#include "src/bridge/script_call_batch.h"
#include "src/bridge/script_dictionary.h"
#include "src/window/window_wrapper.h"

namespace vireo {
namespace {

using win::TaskbarListMethod;

// Indexed by the numeric value of `TaskbarListMethod`, in both directions, so the order must
// follow that enum: "overlay" stands for value 6. A method added there needs its name at the same
// position here.
constexpr const char* kMethodNames[] = {
    "create",        "init",    "progressValue", "progressState", "addButtons",
    "updateButtons", "overlay", "tooltip",       "clip",
};

// Null for a value that is no window; the callers differ in what they make of that.
HWND HandleOf(v8::Isolate* isolate, v8::Local<v8::Value> window) {
  WindowWrapper* wrapper = WindowWrapper::FromV8(isolate, window);
  return wrapper ? wrapper->host_window()->GetAcceleratedWidget() : nullptr;
}

v8::Local<v8::Value> ButtonRecord(v8::Isolate* isolate,
                                  const THUMBBUTTON& button,
                                  bool has_icon) {
  ScriptDictionary out = ScriptDictionary::CreateEmpty(isolate);
  out.Set("id", button.iId);
  out.Set("mask", button.dwMask);
  out.Set("flags", button.dwFlags);
  // `szTip` is a fixed-size array, and the string is built only up to its first null character.
  out.Set("tip", base::UTF16ToUTF8(std::u16string(button.szTip)));
  out.Set("icon", has_icon);
  return out.GetHandle();
}

// The calls to the taskbar made for `window` (every call when it is not a
// window), oldest first, as plain objects.
std::vector<v8::Local<v8::Value>> TaskbarJournal(v8::Isolate* isolate,
                                                 v8::Local<v8::Value> window) {
  HWND hwnd = HandleOf(isolate, window);
  std::vector<v8::Local<v8::Value>> calls;
  for (const win::TaskbarListCall& call : win::TaskbarListJournalForTesting()) {
    // A null handle switches the filter off, so the whole journal is returned rather than an empty
    // list.
    if (hwnd && call.hwnd != hwnd) {
      continue;
    }
    ScriptDictionary out = ScriptDictionary::CreateEmpty(isolate);
    out.Set("method", std::string(kMethodNames[static_cast<int>(call.method)]));
    std::vector<v8::Local<v8::Value>> buttons;
    // `button_icons` runs parallel to `buttons`: entry i tells whether button i came with an icon.
    for (size_t i = 0; i < call.buttons.size(); ++i) {
      buttons.push_back(ButtonRecord(isolate, call.buttons[i],
                                     call.button_icons[i].has_value()));
    }
    out.Set("buttons", buttons);
    out.Set("state", call.progress_state);
    // Script numbers are doubles, so these counts stay exact up to 2^53.
    out.Set("completed", static_cast<double>(call.completed));
    out.Set("total", static_cast<double>(call.total));
    out.Set("text", base::UTF16ToUTF8(call.text));
    out.Set("hasOverlay", call.overlay.has_value());
    if (call.overlay) {
      std::vector<double> alpha;
      for (uint32_t pixel : call.overlay->pixels) {
        // Keeps only the top byte of each 32-bit pixel: 0x80FF0000 gives 128.
        alpha.push_back(pixel >> 24);
      }
      out.Set("overlayAlpha", alpha);
    }
    if (call.clip) {
      // The four edges, not a position and size. A call without a clip gives null, which a script
      // can tell from an empty rectangle.
      out.Set("clip",
              std::vector<int32_t>{call.clip->left, call.clip->top,
                                   call.clip->right, call.clip->bottom});
    } else {
      out.SetValue("clip", v8::Null(isolate));
    }
    calls.push_back(out.GetHandle());
  }
  return calls;
}

void ClearTaskbarJournal() {
  win::ClearTaskbarListJournalForTesting();
}

// Every later call of the named method answers `result`.
bool SetTaskbarResult(const std::string& method, double result) {
  // The index of the matching name is the enum value; an unknown name changes nothing and returns
  // false.
  for (size_t i = 0; i < std::size(kMethodNames); ++i) {
    if (method == kMethodNames[i]) {
      // Failure codes exceed the range of a signed 32-bit integer when written as positive
      // numbers, so the double goes through 64 bits first: 0x80004005 arrives as 2147500037 and
      // narrows to -2147467259.
      win::SetTaskbarListResultForTesting(
          static_cast<TaskbarListMethod>(i),
          static_cast<HRESULT>(static_cast<int64_t>(result)));
      return true;
    }
  }
  return false;
}

// The window's shell properties, by key identifier.
v8::Local<v8::Value> WindowProperties(v8::Isolate* isolate,
                                      v8::Local<v8::Value> window) {
  ScriptDictionary out = ScriptDictionary::CreateEmpty(isolate);
  for (const auto& [pid, value] :
       win::GetWindowPropertiesForTesting(HandleOf(isolate, window))) {
    out.Set(std::to_string(pid), base::UTF16ToUTF8(value));
  }
  return out.GetHandle();
}

// The message the shell sends when it made a window's taskbar button anew.
uint32_t TaskbarButtonCreatedMessage() {
  // Registering the same string again yields the same identifier, so this equals the value any
  // other code gets for that name.
  return RegisterWindowMessageW(u"TaskbarButtonCreated");
}

// Sends `message` `count` times as the system would, for timing the way from
// the system to a script hook.
bool InjectMessages(v8::Isolate* isolate,
                    v8::Local<v8::Value> window,
                    uint32_t message,
                    double lparam,
                    int32_t count) {
  HWND hwnd = HandleOf(isolate, window);
  if (!hwnd) {
    return false;
  }
  // One turn's messages: the hooks' calls share one batch.
  ScriptCallBatch batch(isolate);
  // A zero or negative `count` sends nothing and still returns true.
  for (int32_t i = 0; i < count; ++i) {
    win::InjectMessageForTesting(hwnd, message, 0, static_cast<LPARAM>(lparam));
  }
  return true;
}

int32_t LiveIcons() {
  return win::LiveIconCountForTesting();
}

}  // namespace

// Shares its exports object with the window test controls, so names here must differ from theirs;
// `injectMessages` and their `injectMessage` are separate functions.
void FillTaskbarTestExports(v8::Isolate* isolate,
                            v8::Local<v8::Object> exports) {
  SetExportMethod(isolate, exports, "taskbarJournal", &TaskbarJournal);
  SetExportMethod(isolate, exports, "clearTaskbarJournal",
                  &ClearTaskbarJournal);
  SetExportMethod(isolate, exports, "setTaskbarResult", &SetTaskbarResult);
  SetExportMethod(isolate, exports, "windowProperties", &WindowProperties);
  SetExportMethod(isolate, exports, "liveIcons", &LiveIcons);
  SetExportMethod(isolate, exports, "injectMessages", &InjectMessages);
  SetExportMethod(isolate, exports, "taskbarButtonCreatedMessage",
                  &TaskbarButtonCreatedMessage);
}

}  // namespace vireo
