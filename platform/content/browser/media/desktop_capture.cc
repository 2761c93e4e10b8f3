/*
 * Builds lists of screen and window sources from simulated system data, steered by one
 * process-wide state that the testing setters change. A capturer factory yields a capturer or
 * null, DesktopMediaList::Create wraps it, and Update posts a task that rebuilds the sources
 * before its callback reads them by index. Lists whose capturer leaves the choice to a system
 * picker also register themselves in the shared state when StartUpdating is called, which is how
 * the testing report functions find their observers. The state has no lock, so everything must
 * stay on one thread.
 */
#include "platform/content/browser/media/desktop_capture.h"

#include <algorithm>
#include <utility>

#include "platform/base/check.h"
#include "platform/base/functional/bind.h"
#include "platform/base/location.h"
#include "platform/base/no_destructor.h"
#include "platform/base/strings/utf_string_conversions.h"
#include "platform/base/task/single_thread_task_runner.h"
#include "platform/skia/sk_bitmap.h"
#include "platform/ui/display/screen.h"
#include "platform/win/window_world.h"

namespace {

struct CaptureState {
  bool window_capturer = true;
  bool screen_capturer = true;
  bool generic_capturer = true;
  bool delegated_picker = false;
  bool directx_allowed = true;
  bool directx_supported = true;
  // Works together with the flag below: unset with the flag false means names are generated per
  // display, set means these exact names, and the flag true means the query fails.
  std::optional<std::vector<std::string>> device_names;  // Set by a test.
  bool device_names_fail = false;
  // Delegated lists with an observer, oldest first.
  std::vector<base::WeakPtr<DesktopMediaList>> delegated;
};

// Built on first use and never destroyed, so lists may still reach it late in shutdown.
CaptureState& State() {
  static base::NoDestructor<CaptureState> state;
  return *state;
}

// Gives an empty image rather than failing when a side is zero or negative or the pixels cannot be
// allocated. A list with an empty thumbnail size therefore still gets sources, only without
// pictures.
gfx::ImageSkia SolidImage(const gfx::Size& size, uint32_t color) {
  if (size.width() <= 0 || size.height() <= 0) {
    return gfx::ImageSkia();
  }
  SkBitmap bitmap;
  if (!bitmap.tryAllocN32Pixels(size.width(), size.height())) {
    return gfx::ImageSkia();
  }
  for (int y = 0; y < size.height(); ++y) {
    for (int x = 0; x < size.width(); ++x) {
      *bitmap.getAddr32(x, y) = color;
    }
  }
  return gfx::ImageSkia::CreateFromBitmap(bitmap, 1.0f);
}

}  // namespace

namespace content {

std::string DesktopMediaID::ToString() const {
  if (type == TYPE_WEB_CONTENTS) {
    return "web-contents-media-stream://" + std::to_string(render_process_id) +
           ":" + std::to_string(render_frame_id);
  }
  // Contents' sources have returned above, so what is neither screen nor window reads "none". The
  // second screen, with id 1 and window id 0, becomes "screen:1:0".
  const char* kind = type == TYPE_SCREEN   ? "screen"
                     : type == TYPE_WINDOW ? "window"
                                           : "none";
  return std::string(kind) + ":" + std::to_string(id) + ":" +
         std::to_string(window_id);
}

}  // namespace content

namespace webrtc {

DesktopCaptureOptions DesktopCaptureOptions::CreateDefault() {
  DesktopCaptureOptions options;
  // Copied at creation: changing the switch later does not alter options already made.
  options.allow_directx_capturer = State().directx_allowed;
  return options;
}

// Reads the switch at each call, so the answer of an existing combined capturer can change during
// its life. Screen and window capturers refuse whatever the switch says.
bool DesktopCapturer::SupportsDelegatedPicker() const {
  return kind_ == Kind::kGeneric && State().delegated_picker;
}

std::unique_ptr<DesktopCapturer> CreateWindowCapturer(
    const DesktopCaptureOptions& /*options*/) {
  return State().window_capturer
             ? std::make_unique<DesktopCapturer>(DesktopCapturer::Kind::kWindow)
             : nullptr;
}

std::unique_ptr<DesktopCapturer> CreateScreenCapturer(
    const DesktopCaptureOptions& /*options*/) {
  return State().screen_capturer
             ? std::make_unique<DesktopCapturer>(DesktopCapturer::Kind::kScreen)
             : nullptr;
}

std::unique_ptr<DesktopCapturer> CreateGenericCapturer(
    const DesktopCaptureOptions& /*options*/) {
  return State().generic_capturer ? std::make_unique<DesktopCapturer>(
                                        DesktopCapturer::Kind::kGeneric)
                                  : nullptr;
}

// Tells only of support. Permission travels separately in DesktopCaptureOptions, and neither
// switch affects the other.
bool DxgiDuplicatorController::IsSupported() {
  return State().directx_supported;
}

bool DxgiDuplicatorController::GetDeviceNames(std::vector<std::string>* names) {
  CHECK(names);
  // The failure comes before any write, so the caller's vector keeps what it held.
  if (State().device_names_fail) {
    return false;
  }
  if (State().device_names) {
    *names = *State().device_names;
    return true;
  }
  names->clear();
  const size_t count = display::Screen::GetScreen()->GetAllDisplays().size();
  for (size_t i = 0; i < count; ++i) {
    // Names count from 1 while screen source ids count from 0: with two displays, source 0 pairs
    // with "\\.\DISPLAY1" and source 1 with "\\.\DISPLAY2".
    names->push_back("\\\\.\\DISPLAY" + std::to_string(i + 1));
  }
  return true;
}

}  // namespace webrtc

// static
std::unique_ptr<DesktopMediaList> DesktopMediaList::Create(
    content::DesktopMediaListType type,
    std::unique_ptr<webrtc::DesktopCapturer> capturer,
    bool /*add_current_process_windows*/,
    bool /*auto_show_delegated_source_list*/) {
  // Refusing a null capturer here lets IsSourceListDelegated use capturer_ without a check.
  if (!capturer) {
    return nullptr;
  }
  return std::unique_ptr<DesktopMediaList>(
      new DesktopMediaList(type, std::move(capturer)));
}

DesktopMediaList::DesktopMediaList(
    content::DesktopMediaListType type,
    std::unique_ptr<webrtc::DesktopCapturer> capturer)
    : type_(type), capturer_(std::move(capturer)) {}

DesktopMediaList::~DesktopMediaList() = default;

void DesktopMediaList::SetThumbnailSize(const gfx::Size& size) {
  thumbnail_size_ = size;
}

bool DesktopMediaList::IsSourceListDelegated() const {
  return capturer_->SupportsDelegatedPicker();
}

// Whether the list is delegated is decided at this moment; turning the picker on afterwards does
// not register it. Call it once per list, as each call on a delegated list adds another entry and
// so another report. Other lists store the observer but are not reported to.
void DesktopMediaList::StartUpdating(DesktopMediaListObserver* observer) {
  observer_ = observer;
  if (IsSourceListDelegated()) {
    State().delegated.push_back(weak_factory_.GetWeakPtr());
  }
}

void DesktopMediaList::Update(base::OnceClosure callback,
                              bool /*refresh_thumbnails*/) {
  base::SingleThreadTaskRunner::GetCurrentDefault()->PostTask(
      FROM_HERE,
      base::BindOnce(
          [](base::WeakPtr<DesktopMediaList> list, base::OnceClosure callback) {
            // A list destroyed before the task runs drops the callback without running it, so a
            // caller must not count on an answer after deleting the list.
            if (!list) {
              return;
            }
            // Collecting first lets the callback read fresh sources. Running the callback is the
            // last step because it may delete the list.
            list->Collect();
            std::move(callback).Run();
          },
          weak_factory_.GetWeakPtr(), std::move(callback)));
}

// Rebuilds the sources from nothing, so indexes and references from GetSource do not survive it.
void DesktopMediaList::Collect() {
  sources_.clear();
  if (type_ == content::DesktopMediaListType::kScreen) {
    const size_t count = display::Screen::GetScreen()->GetAllDisplays().size();
    for (size_t i = 0; i < count; ++i) {
      Source source;
      source.id = {content::DesktopMediaID::TYPE_SCREEN,
                   static_cast<int64_t>(i), 0};
      source.name = u"Screen " + base::UTF8ToUTF16(std::to_string(i + 1));
      source.thumbnail = SolidImage(thumbnail_size_, 0xFF2060A0);
      sources_.push_back(std::move(source));
    }
    return;
  }
  // Any type other than kScreen ends up here and lists windows, in the z-order the window world
  // reports. Handles without a record and hidden windows are skipped, so an index is no z-order
  // position.
  for (HWND hwnd : win::GetZOrderForTesting()) {
    const win::WindowRecord* record = win::GetWindowRecordForTesting(hwnd);
    if (!record || !IsWindowVisible(hwnd)) {
      continue;
    }
    Source source;
    // The handle itself serves as the id; GetWindowIcon casts it back, so both conversions must
    // stay each other's inverse.
    source.id = {content::DesktopMediaID::TYPE_WINDOW,
                 static_cast<int64_t>(reinterpret_cast<uintptr_t>(hwnd)), 0};
    source.name = record->title;
    source.thumbnail = SolidImage(thumbnail_size_, 0xFF808080);
    sources_.push_back(std::move(source));
  }
}

int DesktopMediaList::GetSourceCount() const {
  return static_cast<int>(sources_.size());
}

const DesktopMediaList::Source& DesktopMediaList::GetSource(int index) const {
  // A bad index ends the process, so check against GetSourceCount after every update, as the count
  // may have shrunk.
  CHECK(index >= 0 && index < GetSourceCount());
  return sources_[index];
}

gfx::ImageSkia GetWindowIcon(content::DesktopMediaID id) {
  HWND hwnd = reinterpret_cast<HWND>(static_cast<uintptr_t>(id.id));
  // The type is tested first because a screen's id is a small display index and not a window
  // handle.
  if (id.type != content::DesktopMediaID::TYPE_WINDOW ||
      !win::GetWindowRecordForTesting(hwnd)) {
    return gfx::ImageSkia();
  }
  return SolidImage(gfx::Size(32, 32), 0xFFC04020);
}

namespace content {

#if defined(VIREO_TESTING)
// Affects later factory calls only; capturers already handed out keep working.
void SetCapturerAvailableForTesting(webrtc::DesktopCapturer::Kind kind,
                                    bool available) {
  switch (kind) {
    case webrtc::DesktopCapturer::Kind::kScreen:
      State().screen_capturer = available;
      return;
    case webrtc::DesktopCapturer::Kind::kWindow:
      State().window_capturer = available;
      return;
    case webrtc::DesktopCapturer::Kind::kGeneric:
      State().generic_capturer = available;
      return;
  }
}

void SetDelegatedPickerForTesting(bool delegated) {
  State().delegated_picker = delegated;
}

void SetDirectXCaptureForTesting(bool allowed, bool supported) {
  State().directx_allowed = allowed;
  State().directx_supported = supported;
}

// No value makes GetDeviceNames fail, while an empty vector makes it succeed with no names. Going
// back to generated names takes a full reset.
void SetDeviceNamesForTesting(std::optional<std::vector<std::string>> names) {
  State().device_names_fail = !names;
  State().device_names = std::move(names);
}

namespace {

// Each live delegated list's observer, its sources collected first.
template <typename Report>
void ForEachDelegatedList(Report report) {
  // Walks a copy because an observer may start another delegated list or reset the state while
  // being told, which would change the vector under the loop. Weak pointers are tested at each
  // turn, so a list deleted by an earlier report is skipped.
  std::vector<base::WeakPtr<DesktopMediaList>> lists = State().delegated;
  for (const base::WeakPtr<DesktopMediaList>& list : lists) {
    if (list && list->observer()) {
      report(list.get());
    }
  }
}

}  // namespace

void ReportDelegatedSelectionForTesting() {
  ForEachDelegatedList([](DesktopMediaList* list) {
    // Collected at once rather than through a task, so the observer can read the chosen sources
    // inside the call.
    list->CollectForTesting();
    list->observer()->OnDelegatedSourceListSelection();
  });
}

// Names index 0 without collecting, so the sources are those of the last collection, possibly
// none.
void ReportDelegatedThumbnailForTesting() {
  ForEachDelegatedList([](DesktopMediaList* list) {
    list->observer()->OnSourceThumbnailChanged(0);
  });
}

// The lists stay registered after a dismissal and can be reported to again.
void DismissDelegatedPickerForTesting() {
  ForEachDelegatedList([](DesktopMediaList* list) {
    list->observer()->OnDelegatedSourceListDismissed();
  });
}

// Drops entries of deleted lists before counting, as their destructors do not unregister them.
size_t DelegatedListCountForTesting() {
  std::erase_if(
      State().delegated,
      [](const base::WeakPtr<DesktopMediaList>& list) { return !list; });
  return State().delegated.size();
}

// Also forgets the registered lists: those still alive get no more reports unless they call
// StartUpdating again.
void ResetDesktopCaptureForTesting() {
  State() = CaptureState();
}
#endif

}  // namespace content
