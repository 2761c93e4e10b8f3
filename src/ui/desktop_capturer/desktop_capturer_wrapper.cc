/*
 * Implements a script object that lists windows and screens and reports the result by calling
 * methods on itself. A start makes one list per requested kind, or a single window list when the
 * generic capturer brings its own picker. Each list's completion reaches OnListUpdated, which
 * collects sources until no kind is pending. FinishCapture then converts and delivers them, while
 * OnCaptureFailed delivers the failure message, and both drop the lists and the pin. Posted
 * callbacks hold weak pointers, so they do nothing once the capturer is gone.
 */
#include "src/ui/desktop_capturer/desktop_capturer_wrapper.h"

#include <node.h>
#include <v8.h>

#include <map>
#include <utility>

#include "platform/base/functional/bind.h"
#include "platform/base/location.h"
#include "platform/base/strings/utf_string_conversions.h"
#include "platform/base/task/single_thread_task_runner.h"
#include "platform/ui/display/win/display_id.h"
#include "platform/ui/gfx/image.h"
#include "platform/win/monitors.h"
#include "src/bridge/converters/geometry_converters.h"
#include "src/bridge/invoke_js_method.h"
#include "src/bridge/isolate_host.h"
#include "src/bridge/method_binding.h"
#include "src/bridge/module_binding.h"
#include "src/bridge/script_dictionary.h"
#include "src/types/image/native_image_wrapper.h"
#include "src/ui/desktop_capture_names.h"

namespace vireo {
namespace {

namespace names = desktop_capture_names;
using ListType = content::DesktopMediaListType;

// Gathers the monitors' handles.
BOOL CollectMonitorHandle(HMONITOR monitor,
                          void* /*device_context*/,
                          RECT* /*rect*/,
                          LPARAM data) {
  // The data argument is the address of the caller's vector, which stays valid because the
  // enumeration is synchronous.
  reinterpret_cast<std::vector<HMONITOR>*>(data)->push_back(monitor);
  // TRUE asks for the next monitor; FALSE would end the enumeration here.
  return TRUE;
}

// Device name to the engine's display id; a later monitor of the same name
// replaces an earlier one, an unreadable one is skipped.
std::map<std::string, int64_t> DeviceDisplayIdMap() {
  std::vector<HMONITOR> monitors;
  EnumDisplayMonitors(nullptr, nullptr, &CollectMonitorHandle,
                      reinterpret_cast<LPARAM>(&monitors));
  std::map<std::string, int64_t> ids;
  for (HMONITOR monitor : monitors) {
    MONITORINFOEXW info = {};
    // The size must be set before the call: it tells GetMonitorInfoW that this is the extended
    // structure, the one with szDevice.
    info.cbSize = sizeof(info);
    if (!GetMonitorInfoW(monitor, &info)) {
      continue;
    }
    // Keys are UTF-8 so that OnListUpdated can look up the duplicator's device names in this map
    // directly.
    ids[base::UTF16ToUTF8(info.szDevice)] =
        display::win::DisplayIdFromMonitorInfo(info);
  }
  return ids;
}

// An image that cannot be wrapped becomes null, so the caller always has a value to store under
// its key.
v8::Local<v8::Value> ImageToV8(v8::Isolate* isolate,
                               const gfx::ImageSkia& image) {
  v8::Local<v8::Object> object =
      NativeImageWrapper::Create(isolate, gfx::Image(image)).first;
  if (object.IsEmpty()) {
    return v8::Null(isolate);
  }
  return object;
}

v8::Local<v8::Value> ConvertCapturedSourceToV8(v8::Isolate* isolate,
                                               const CapturedSource& source) {
  ScriptDictionary object = ScriptDictionary::CreateEmpty(isolate);
  object.Set(names::kName, base::UTF16ToUTF8(source.source.name));
  object.Set(names::kId, source.source.id.ToString());
  object.SetValue(names::kThumbnail,
                  ImageToV8(isolate, source.source.thumbnail));
  object.Set(names::kDisplayId, source.display_id);
  // The icon is looked up only when the source asks for it, which OnListUpdated arranges for
  // windows alone; screens get null here.
  object.SetValue(names::kAppIcon,
                  source.fetch_icon
                      ? ImageToV8(isolate, GetWindowIcon(source.source.id))
                      : v8::Null(isolate).As<v8::Value>());
  return object.GetHandle();
}

// The array gets its full length up front, and a failed store ends the loop. With three sources
// and a failure at index 1, the script would see length 3 with only index 0 filled.
v8::Local<v8::Value> ConvertCapturedSourceListToV8(
    v8::Isolate* isolate,
    const std::vector<CapturedSource>& sources) {
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Array> list =
      v8::Array::New(isolate, static_cast<int>(sources.size()));
  for (size_t i = 0; i < sources.size(); ++i) {
    if (list->Set(context, static_cast<uint32_t>(i),
                  ConvertCapturedSourceToV8(isolate, sources[i]))
            .IsNothing()) {
      break;
    }
  }
  return list;
}

}  // namespace

// A zero width or height counts as a thumbnail already seen. With 0x150 the selection alone
// completes the list, while 150x150 needs both reports.
CaptureListObserver::CaptureListObserver(const gfx::Size& thumbnail_size,
                                         base::OnceClosure update,
                                         base::OnceClosure failure)
    : update_(std::move(update)),
      failure_(std::move(failure)),
      thumbnail_seen_(thumbnail_size.width() == 0 ||
                      thumbnail_size.height() == 0) {}

CaptureListObserver::~CaptureListObserver() = default;

// The selection and the thumbnail may arrive in either order, and whichever comes second posts
// update_. If the thumbnail is still missing, the selection is only remembered.
void CaptureListObserver::OnDelegatedSourceListSelection() {
  if (thumbnail_seen_) {
    Post(std::move(update_));
    return;
  }
  selection_seen_ = true;
}

void CaptureListObserver::OnSourceThumbnailChanged(int /*index*/) {
  if (selection_seen_) {
    // Clearing the flag sends later thumbnail changes to the branch below, so they do not try to
    // complete the list again.
    selection_seen_ = false;
    Post(std::move(update_));
    return;
  }
  thumbnail_seen_ = true;
}

void CaptureListObserver::OnDelegatedSourceListDismissed() {
  Post(std::move(failure_));
}

// A closure that was already moved out is null and is skipped here, which is what limits each one
// to a single post.
void CaptureListObserver::Post(base::OnceClosure callback) {
  // Finishing releases the list that reports, so never inside the report.
  if (callback) {
    base::SingleThreadTaskRunner::GetCurrentDefault()->PostTask(
        FROM_HERE, std::move(callback));
  }
}

gin::WrapperInfo DesktopCapturerWrapper::kWrapperInfo;

// static
v8::Local<v8::Value> DesktopCapturerWrapper::Create(v8::Isolate* isolate) {
  auto* capturer = new DesktopCapturerWrapper();
  v8::Local<v8::Object> wrapper =
      capturer->EnsureWrapper(isolate, &kWrapperInfo);
  if (wrapper.IsEmpty()) {
    return v8::Undefined(isolate);
  }
  capturer->Pin();
  return wrapper;
}

DesktopCapturerWrapper::DesktopCapturerWrapper() = default;

// Invalidating the weak pointers first turns callbacks that are still queued into no-ops. The
// lists go before the observers, because a delegated list was handed its observer as a raw
// pointer.
DesktopCapturerWrapper::~DesktopCapturerWrapper() {
  weak_factory_.InvalidateWeakPtrs();
  sources_.clear();
  ReleaseLists();
  window_observer_.reset();
  screen_observer_.reset();
  pin_.Reset();
}

gin::ObjectTemplateBuilder DesktopCapturerWrapper::MakeTemplateBuilder(
    v8::Isolate* isolate) {
  const MethodBindingOptions options = {true, names::kTypeName};
  return WrappedObjectBase::MakeTemplateBuilder(isolate).SetMethod(
      names::kStartCapture,
      CreateMethodTemplate(isolate, &DesktopCapturerWrapper::StartCapture,
                           options));
}

const char* DesktopCapturerWrapper::GetTypeName() {
  return names::kTypeName;
}

// Holds the wrapper through a strong handle so that it survives garbage collection. Reset replaces
// any earlier handle, so repeated pins still need only one release.
void DesktopCapturerWrapper::Pin() {
  v8::Isolate* isolate = GetMainIsolate();
  v8::HandleScope scope(isolate);
  v8::Local<v8::Object> wrapper = EnsureWrapper(isolate, &kWrapperInfo);
  if (!wrapper.IsEmpty()) {
    pin_.Reset(isolate, wrapper);
  }
}

void DesktopCapturerWrapper::StartCapture(bool windows,
                                          bool screens,
                                          const ThumbnailSize& thumbnail_size,
                                          bool fetch_window_icons) {
  // Every start pins: a second start's result must not be lost to a
  // collection.
  Pin();
  // Kept in a member because it is read only later, when the window list completes.
  fetch_window_icons_ = fetch_window_icons;
  const webrtc::DesktopCaptureOptions options =
      webrtc::DesktopCaptureOptions::CreateDefault();
  // Display ids are matched only when the DirectX duplicator is in use, as its device names are
  // the link to the monitors. Otherwise each screen's display_id stays empty.
  match_displays_ = options.allow_directx_capturer &&
                    webrtc::DxgiDuplicatorController::IsSupported();
  // FinishCapture delivers this vector without emptying it, so an earlier start's sources are
  // cleared here.
  sources_.clear();
  const gfx::Size& size = thumbnail_size.size;
  if (windows && screens) {
    std::unique_ptr<webrtc::DesktopCapturer> both =
        webrtc::CreateGenericCapturer(options);
    // One picker serves both kinds, so a single window list is made and only windows_pending_ is
    // set. Marking screens as pending too would leave the capture waiting for a list that is not
    // made.
    if (both && both->SupportsDelegatedPicker()) {
      screens_pending_ = false;
      windows_pending_ = true;
      if (!StartList(ListType::kWindow, std::move(both), size)) {
        PostFailure();
      }
      return;
    }
  }
  // Both flags are set before either list starts. A window list that completes first then finds
  // screens still pending and does not deliver half a result.
  windows_pending_ = windows;
  screens_pending_ = screens;
  if (!windows && !screens) {
    // Nothing asked: an empty list, in a later task.
    base::SingleThreadTaskRunner::GetCurrentDefault()->PostTask(
        FROM_HERE, base::BindOnce(&DesktopCapturerWrapper::FinishCapture,
                                  weak_factory_.GetWeakPtr()));
    return;
  }
  // A kind whose capturer or list cannot be made fails the capture.
  if (windows && !StartList(ListType::kWindow,
                            webrtc::CreateWindowCapturer(options), size)) {
    PostFailure();
    return;
  }
  if (screens && !StartList(ListType::kScreen,
                            webrtc::CreateScreenCapturer(options), size)) {
    // This also releases a window list that was already started, so its update finds no list and
    // adds nothing.
    PostFailure();
  }
}

// Windows and screens have separate slots for list and observer, and the type picks the pair. The
// slot is filled before the list starts because OnListUpdated finds the list through it.
bool DesktopCapturerWrapper::StartList(
    ListType type,
    std::unique_ptr<webrtc::DesktopCapturer> capturer,
    const gfx::Size& thumbnail_size) {
  const bool window_kind = type == ListType::kWindow;
  std::unique_ptr<DesktopMediaList> list = DesktopMediaList::Create(
      type, std::move(capturer), window_kind, window_kind);
  std::unique_ptr<DesktopMediaList>& slot =
      window_kind ? window_list_ : screen_list_;
  // The assignment destroys a list left from an earlier start while its observer still exists; the
  // observer is replaced only further down.
  slot = std::move(list);
  if (!slot) {
    return false;
  }
  slot->SetThumbnailSize(thumbnail_size);
  base::OnceClosure update = base::BindOnce(
      &DesktopCapturerWrapper::OnListUpdated, weak_factory_.GetWeakPtr(), type);
  // A delegated list gets an observer that turns its separate reports into one callback. Other
  // lists take the update closure directly and have no failure closure.
  if (slot->IsSourceListDelegated()) {
    std::unique_ptr<CaptureListObserver>& observer =
        window_kind ? window_observer_ : screen_observer_;
    observer = std::make_unique<CaptureListObserver>(
        thumbnail_size, std::move(update),
        base::BindOnce(&DesktopCapturerWrapper::OnCaptureFailed,
                       weak_factory_.GetWeakPtr()));
    slot->StartUpdating(observer.get());
    return true;
  }
  slot->Update(std::move(update), true);
  return true;
}

DesktopMediaList* DesktopCapturerWrapper::ListOf(ListType type) {
  return type == ListType::kWindow ? window_list_.get() : screen_list_.get();
}

// Runs for each completed list, and the one that clears the last pending flag triggers the result.
// If windows complete first, they wait in sources_ until the screens arrive, so the order of the
// result follows the order of completion.
void DesktopCapturerWrapper::OnListUpdated(ListType type) {
  DesktopMediaList* list = ListOf(type);
  // A result or a failure may have released the list after this callback was queued.
  if (!list) {
    return;
  }
  // The flag is cleared as the sources are taken, so a repeated update of the same kind adds
  // nothing.
  if (windows_pending_ && list->GetMediaListType() == ListType::kWindow) {
    windows_pending_ = false;
    for (int i = 0; i < list->GetSourceCount(); ++i) {
      sources_.push_back({list->GetSource(i), "", fetch_window_icons_});
    }
  }
  if (screens_pending_ && list->GetMediaListType() == ListType::kScreen) {
    screens_pending_ = false;
    // Screens are gathered apart because they are matched to device names by index, and sources_
    // may already begin with windows.
    std::vector<CapturedSource> screens;
    for (int i = 0; i < list->GetSourceCount(); ++i) {
      screens.push_back({list->GetSource(i), "", false});
    }
    if (match_displays_) {
      std::vector<std::string> device_names;
      // Without device names the whole capture fails, including any windows already collected.
      if (!webrtc::DxgiDuplicatorController::GetDeviceNames(&device_names)) {
        OnCaptureFailed();
        return;
      }
      const std::map<std::string, int64_t> ids = DeviceDisplayIdMap();
      // Fewer names than screens leave the rest unmatched.
      for (size_t i = 0; i < screens.size() && i < device_names.size(); ++i) {
        // With device names A and B but only A in the map, as 5, the first screen gets "5" and the
        // second keeps an empty id.
        auto found = ids.find(device_names[i]);
        if (found != ids.end()) {
          screens[i].display_id = std::to_string(found->second);
        }
      }
    }
    for (CapturedSource& screen : screens) {
      sources_.push_back(std::move(screen));
    }
  }
  if (!windows_pending_ && !screens_pending_) {
    FinishCapture();
  }
}

// Also runs as the posted task for a start that asked for no kind, where the script receives an
// empty array.
void DesktopCapturerWrapper::FinishCapture() {
  v8::Isolate* isolate = GetMainIsolate();
  v8::HandleScope scope(isolate);
  v8::Local<v8::Object> wrapper = EnsureWrapper(isolate, &kWrapperInfo);
  if (!wrapper.IsEmpty()) {
    v8::Local<v8::Value> list =
        ConvertCapturedSourceListToV8(isolate, sources_);
    v8::Local<v8::Value> args[] = {list};
    InvokeJsMethod(isolate, wrapper, names::kOnSources, args);
  }
  // The lists and the pin are dropped only after the script call; until then the local handle also
  // keeps the wrapper alive.
  ReleaseLists();
  pin_.Reset();
}

// The script receives only the message; sources collected before the failure are not passed on.
void DesktopCapturerWrapper::OnCaptureFailed() {
  v8::Isolate* isolate = GetMainIsolate();
  v8::HandleScope scope(isolate);
  v8::Local<v8::Object> wrapper = EnsureWrapper(isolate, &kWrapperInfo);
  if (!wrapper.IsEmpty()) {
    CallJsMethodWithArgs(isolate, wrapper, names::kOnFailure,
                         std::string(names::kCaptureFailed));
  }
  ReleaseLists();
  pin_.Reset();
}

// Posting lets startCapture return before the script hears of the failure.
void DesktopCapturerWrapper::PostFailure() {
  ReleaseLists();
  base::SingleThreadTaskRunner::GetCurrentDefault()->PostTask(
      FROM_HERE, base::BindOnce(&DesktopCapturerWrapper::OnCaptureFailed,
                                weak_factory_.GetWeakPtr()));
}

void DesktopCapturerWrapper::ReleaseLists() {
  // Posted callbacks of these lists die with them.
  screen_list_.reset();
  window_list_.reset();
  // With no list left there is nothing to wait for, so the flags go back to false together with
  // the lists.
  windows_pending_ = false;
  screens_pending_ = false;
}

namespace {

// A fixed answer for the script; StartCapture asks the generic capturer itself whether it has a
// picker.
bool IsSystemPickerAvailable() {
  return false;
}

v8::Local<v8::Value> CreateCapturer(v8::Isolate* isolate) {
  return DesktopCapturerWrapper::Create(isolate);
}

void FillDesktopCaptureExports(v8::Isolate* isolate,
                               v8::Local<v8::Context> /*context*/,
                               v8::Local<v8::Object> exports) {
  SetExportMethod(isolate, exports, names::kCreateDesktopCapturer,
                  &CreateCapturer);
  SetExportMethod(isolate, exports, names::kIsSystemPickerAvailable,
                  &IsSystemPickerAvailable);
}

// Registration takes the address of this record, so it has static storage.
node::node_module g_desktop_capture_module = VIREO_MODULE_BINDING_RECORD(
    names::kModuleName,
    InitializeModuleBinding<&FillDesktopCaptureExports>);

}  // namespace

void RegisterDesktopCaptureModule() {
  RegisterModuleBinding(&g_desktop_capture_module);
}

}  // namespace vireo

namespace gin {

// Passes the size reader's result on, so a value it rejects fails the argument conversion.
bool Converter<vireo::ThumbnailSize>::FromV8(v8::Isolate* isolate,
                                             v8::Local<v8::Value> value,
                                             vireo::ThumbnailSize* out) {
  return vireo::ConvertV8ToSize(isolate, value, &out->size);
}

}  // namespace gin
