#ifndef PLATFORM_CONTENT_BROWSER_MEDIA_DESKTOP_CAPTURE_H_
#define PLATFORM_CONTENT_BROWSER_MEDIA_DESKTOP_CAPTURE_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/functional/callback.h"
#include "platform/base/memory/weak_ptr.h"
#include "platform/ui/gfx/geometry/size.h"
#include "platform/ui/gfx/image_skia.h"

// The engine's desktop capture: capturers of screens and windows, the media
// lists over them and the per-output screen back end. Nothing is captured:
// screens are the screen's displays, windows the window world's visible
// top-level windows with their titles, and every thumbnail and icon is a
// solid bitmap of the asked size. Lists answer in a later task, never inside
// the call that asked. UI thread only.

namespace content {

// What a capture source is: its kind and the capturer's ids.
struct DesktopMediaID {
  enum Type {
    TYPE_NONE = 0,
    TYPE_SCREEN = 1,
    TYPE_WINDOW = 2,
    TYPE_WEB_CONTENTS = 3
  };
  Type type = TYPE_NONE;
  int64_t id = 0;
  int64_t window_id = 0;
  // A browser contents' source: the frame it is captured by.
  int render_process_id = -1;
  int render_frame_id = -1;

  // "<kind>:<id>:<window id>", the kind "screen", "window" or "none"; a
  // contents' source "web-contents-media-stream://<process>:<frame>".
  std::string ToString() const;
};

enum class DesktopMediaListType { kNone = 0, kScreen = 1, kWindow = 2 };

}  // namespace content

namespace webrtc {

struct DesktopCaptureOptions {
  // Whether the screen back end that works per graphics output may be used.
  bool allow_directx_capturer = true;
  static DesktopCaptureOptions CreateDefault();
};

class DesktopCapturer {
 public:
  enum class Kind { kScreen, kWindow, kGeneric };
  explicit DesktopCapturer(Kind kind) : kind_(kind) {}
  Kind kind() const { return kind_; }
  // Whether choosing the source is left to a system picker.
  bool SupportsDelegatedPicker() const;

 private:
  const Kind kind_;
};

// Each null when the system has none of that kind.
std::unique_ptr<DesktopCapturer> CreateWindowCapturer(
    const DesktopCaptureOptions& options);
std::unique_ptr<DesktopCapturer> CreateScreenCapturer(
    const DesktopCaptureOptions& options);
// Of screens and windows together.
std::unique_ptr<DesktopCapturer> CreateGenericCapturer(
    const DesktopCaptureOptions& options);

// The per-output back end.
class DxgiDuplicatorController {
 public:
  static bool IsSupported();
  // One device name per screen source, in order; false when it cannot
  // name them.
  static bool GetDeviceNames(std::vector<std::string>* names);
};

}  // namespace webrtc

// Told of a delegated list's picker.
class DesktopMediaListObserver {
 public:
  virtual void OnDelegatedSourceListSelection() {}
  virtual void OnSourceThumbnailChanged(int /*index*/) {}
  virtual void OnDelegatedSourceListDismissed() {}

 protected:
  virtual ~DesktopMediaListObserver() = default;
};

class DesktopMediaList {
 public:
  struct Source {
    content::DesktopMediaID id;
    std::u16string name;
    gfx::ImageSkia thumbnail;
  };

  // Null without a capturer. The two flags of window lists are kept.
  static std::unique_ptr<DesktopMediaList> Create(
      content::DesktopMediaListType type,
      std::unique_ptr<webrtc::DesktopCapturer> capturer,
      bool add_current_process_windows = false,
      bool auto_show_delegated_source_list = false);
  DesktopMediaList(const DesktopMediaList&) = delete;
  DesktopMediaList& operator=(const DesktopMediaList&) = delete;
  ~DesktopMediaList();

  void SetThumbnailSize(const gfx::Size& size);
  // Delegated lists: the picker reports through `observer`, which must
  // outlive the list.
  void StartUpdating(DesktopMediaListObserver* observer);
  // Collects the sources and runs `callback` in a later task.
  void Update(base::OnceClosure callback, bool refresh_thumbnails);
  int GetSourceCount() const;
  const Source& GetSource(int index) const;
  content::DesktopMediaListType GetMediaListType() const { return type_; }
  bool IsSourceListDelegated() const;

#if defined(VIREO_TESTING)
  DesktopMediaListObserver* observer() const {
    return observer_;
  }
  // A picker's choice: the sources as they are now.
  void CollectForTesting() {
    Collect();
  }
#endif

 private:
  DesktopMediaList(content::DesktopMediaListType type,
                   std::unique_ptr<webrtc::DesktopCapturer> capturer);
  void Collect();

  const content::DesktopMediaListType type_;
  std::unique_ptr<webrtc::DesktopCapturer> capturer_;
  gfx::Size thumbnail_size_;
  std::vector<Source> sources_;
  DesktopMediaListObserver* observer_ = nullptr;
  base::WeakPtrFactory<DesktopMediaList> weak_factory_{this};
};

// The window's own icon, as a solid 32 x 32 bitmap; empty for a window that
// does not exist.
gfx::ImageSkia GetWindowIcon(content::DesktopMediaID id);

namespace content {

#if defined(VIREO_TESTING)
// Which capturers exist (all by default) and whether the combined one hands
// selection to a system picker (not by default).
void SetCapturerAvailableForTesting(webrtc::DesktopCapturer::Kind kind,
                                    bool available);
void SetDelegatedPickerForTesting(bool delegated);
// The back end's answers: allowed, supported, and its device names (none:
// it cannot name them; by default one "\\.\DISPLAY<n>" per display).
void SetDirectXCaptureForTesting(bool allowed, bool supported);
void SetDeviceNamesForTesting(std::optional<std::vector<std::string>> names);
// The open delegated lists' pickers report to their observers.
void ReportDelegatedSelectionForTesting();
void ReportDelegatedThumbnailForTesting();
void DismissDelegatedPickerForTesting();
size_t DelegatedListCountForTesting();
void ResetDesktopCaptureForTesting();
#endif

}  // namespace content

#endif  // PLATFORM_CONTENT_BROWSER_MEDIA_DESKTOP_CAPTURE_H_
