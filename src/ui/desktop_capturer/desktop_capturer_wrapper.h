#ifndef SRC_UI_DESKTOP_CAPTURER_DESKTOP_CAPTURER_WRAPPER_H_
#define SRC_UI_DESKTOP_CAPTURER_DESKTOP_CAPTURER_WRAPPER_H_

#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-object.h>
#include <v8-persistent-handle.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/base/functional/callback.h"
#include "platform/base/memory/weak_ptr.h"
#include "platform/content/browser/media/desktop_capture.h"
#include "platform/gin/converter.h"
#include "platform/gin/wrapper_info.h"
#include "platform/ui/gfx/geometry/size.h"
#include "src/bridge/wrapped_object_base.h"

namespace vireo {

// The start method's thumbnail size: both members required, negatives 0.
struct ThumbnailSize {
  gfx::Size size;
};

// One collected source.
struct CapturedSource {
  DesktopMediaList::Source source;
  std::string display_id;  // Empty when not matched.
  bool fetch_icon = false;
};

// The observer of one delegated list: completes once a selection and its
// thumbnail were reported (or at the selection when no thumbnail was asked
// for), fails when the picker is dismissed. Each report posts its callback
// to the UI thread, at most once each. Lives on the UI thread.
class CaptureListObserver : public DesktopMediaListObserver {
 public:
  CaptureListObserver(const gfx::Size& thumbnail_size,
                      base::OnceClosure update,
                      base::OnceClosure failure);
  ~CaptureListObserver() override;

  // DesktopMediaListObserver:
  void OnDelegatedSourceListSelection() override;
  void OnSourceThumbnailChanged(int index) override;
  void OnDelegatedSourceListDismissed() override;

 private:
  void Post(base::OnceClosure callback);

  base::OnceClosure update_;
  base::OnceClosure failure_;
  bool selection_seen_ = false;
  bool thumbnail_seen_;
};

// The object behind a script capturer: started with the kinds to list, it
// collects the sources of each kind and hands them (or one failure) to its
// script object's result methods. Pinned from every start until a result,
// so the script need not keep it. Lives on the UI thread.
class DesktopCapturerWrapper : public WrappedObjectBase {
 public:
  static gin::WrapperInfo kWrapperInfo;

  // A new capturer's script object; undefined when none could be made.
  static v8::Local<v8::Value> Create(v8::Isolate* isolate);

  DesktopCapturerWrapper(const DesktopCapturerWrapper&) = delete;
  DesktopCapturerWrapper& operator=(const DesktopCapturerWrapper&) = delete;

  // WrappedObjectBase:
  gin::ObjectTemplateBuilder MakeTemplateBuilder(v8::Isolate* isolate) override;
  const char* GetTypeName() override;

 private:
  DesktopCapturerWrapper();
  ~DesktopCapturerWrapper() override;

  void StartCapture(bool windows,
                    bool screens,
                    const ThumbnailSize& thumbnail_size,
                    bool fetch_window_icons);
  // Makes and starts the list of one kind; false when the capturer or the
  // list cannot be made.
  bool StartList(content::DesktopMediaListType type,
                 std::unique_ptr<webrtc::DesktopCapturer> capturer,
                 const gfx::Size& thumbnail_size);
  void OnListUpdated(content::DesktopMediaListType type);
  void AddScreenSources(const DesktopMediaList& list);
  void FinishCapture();
  void OnCaptureFailed();
  // The failure in a later task, the lists released now.
  void PostFailure();
  void Pin();
  void ReleaseLists();
  DesktopMediaList* ListOf(content::DesktopMediaListType type);

  v8::Global<v8::Object> pin_;
  std::unique_ptr<CaptureListObserver> window_observer_;
  std::unique_ptr<CaptureListObserver> screen_observer_;
  std::unique_ptr<DesktopMediaList> window_list_;
  std::unique_ptr<DesktopMediaList> screen_list_;
  std::vector<CapturedSource> sources_;
  bool windows_pending_ = false;
  bool screens_pending_ = false;
  bool fetch_window_icons_ = false;
  bool match_displays_ = false;
  base::WeakPtrFactory<DesktopCapturerWrapper> weak_factory_{this};
};

void RegisterDesktopCaptureModule();
#if defined(VIREO_TESTING)
void RegisterDesktopCaptureTestingModule();
#endif

}  // namespace vireo

namespace gin {

template <>
struct Converter<vireo::ThumbnailSize> {
  static bool FromV8(v8::Isolate* isolate,
                     v8::Local<v8::Value> value,
                     vireo::ThumbnailSize* out);
};

}  // namespace gin

#endif  // SRC_UI_DESKTOP_CAPTURER_DESKTOP_CAPTURER_WRAPPER_H_
