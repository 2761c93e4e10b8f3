// What a page's widget reports, played for script-level tests on a frame
// found by its ids: the cursor it asks for, how its view was shown,
// whether it plays sound, and the host's further requests of its contents.
// Test builds only.

#if defined(VIREO_TESTING)

#include "src/contents/test/contents_testing_module.h"

#include <node.h>
#include <v8.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/base/files/file_path.h"
#include "platform/base/functional/bind.h"
#include "platform/base/json/json_writer.h"
#include "platform/base/no_destructor.h"
#include "platform/content/public/browser/child_process_security_policy.h"
#include "platform/content/public/browser/isolated_context.h"
#include "platform/content/public/browser/page_surface.h"
#include "platform/content/public/browser/render_frame_host.h"
#include "platform/content/public/browser/render_widget_host_view.h"
#include "platform/content/public/browser/web_contents.h"
#include "platform/skia/sk_bitmap.h"
#include "platform/skia/sk_color.h"
#include "platform/ui/base/cursor/cursor.h"
#include "src/bridge/method_binding.h"
#include "src/bridge/module_binding.h"
#include "src/contents/web_contents_helper_host.h"
#include "src/contents/web_contents_wrapper.h"

namespace vireo {
namespace {

content::WebContents* ContentsOf(int32_t process_id, int32_t routing_id) {
  content::RenderFrameHost* frame =
      content::RenderFrameHost::FromID(process_id, routing_id);
  return frame ? content::WebContents::FromRenderFrameHost(frame) : nullptr;
}

// changeCursor(processId, routingId, type, width, height, scale, x, y):
// the widget asks for cursor `type`, a custom one drawn from a width x
// height bitmap with its hotspot at (x, y). False when no such frame lives.
bool ChangeCursor(int32_t process_id,
                  int32_t routing_id,
                  int32_t type,
                  int32_t width,
                  int32_t height,
                  double scale,
                  int32_t x,
                  int32_t y) {
  content::WebContents* contents = ContentsOf(process_id, routing_id);
  if (!contents) {
    return false;
  }
  ui::Cursor cursor;
  cursor.type = type;
  if (width > 0 && height > 0) {
    cursor.custom_bitmap.tryAllocN32Pixels(width, height);
  }
  cursor.image_scale_factor = static_cast<float>(scale);
  cursor.custom_hotspot = gfx::Point(x, y);
  contents->OnCursorChanged(cursor);
  return true;
}

// viewVisibility(processId, routingId): each show (true) and hide (false)
// of the frame's view, in order.
std::vector<bool> ViewVisibility(int32_t process_id, int32_t routing_id) {
  content::RenderFrameHost* frame =
      content::RenderFrameHost::FromID(process_id, routing_id);
  content::RenderWidgetHostView* view = frame ? frame->GetView() : nullptr;
  return view ? view->visibility_changes() : std::vector<bool>();
}

// forwardedInput(processId, routingId): each input forwarded to the
// frame's widget, in order: its type, and for a wheel "type phase
// blocking|nonblocking synthetic|device deltaX deltaY".
std::vector<std::string> ForwardedInput(int32_t process_id,
                                        int32_t routing_id) {
  content::RenderFrameHost* frame =
      content::RenderFrameHost::FromID(process_id, routing_id);
  content::RenderWidgetHostView* view = frame ? frame->GetView() : nullptr;
  std::vector<std::string> journal;
  if (!view) {
    return journal;
  }
  for (const content::ForwardedInputEvent& event :
       view->GetRenderWidgetHost()->forwarded_input()) {
    std::string entry = std::to_string(event.type);
    if (event.phase != content::ForwardedInputEvent::kPhaseNone) {
      entry += " " + std::to_string(event.phase) +
               (event.blocking ? " blocking" : " nonblocking") +
               (event.synthetic_phase ? " synthetic " : " device ") +
               std::to_string(static_cast<int>(event.delta_x)) + " " +
               std::to_string(static_cast<int>(event.delta_y));
    }
    journal.push_back(entry);
  }
  return journal;
}

// setAudible(processId, routingId, audible): the frame's contents plays
// sound or stops. False when no such frame lives.
bool SetAudible(int32_t process_id, int32_t routing_id, bool audible) {
  content::WebContents* contents = ContentsOf(process_id, routing_id);
  if (!contents) {
    return false;
  }
  contents->SetCurrentlyAudibleForTesting(audible);
  return true;
}

// The answers the page's script gave the host's prompts, as JSON, in
// order.
std::vector<std::string>& PromptAnswers() {
  static base::NoDestructor<std::vector<std::string>> answers;
  return *answers;
}

// hostPrompt(processId, routingId, kind, defaultText, choices): the host
// prompts the frame's contents; false when no such frame lives.
bool HostPrompt(int32_t process_id,
                int32_t routing_id,
                int32_t kind,
                std::string default_text,
                std::vector<std::string> choices) {
  content::RenderFrameHost* frame =
      content::RenderFrameHost::FromID(process_id, routing_id);
  content::WebContents* contents = ContentsOf(process_id, routing_id);
  if (!contents) {
    return false;
  }
  WebContentsWrapper::RequestHostPrompt(contents, frame, kind, default_text,
                                        choices,
                                        base::BindOnce([](base::Value value) {
                                          std::string json;
                                          base::JSONWriter::Write(value, &json);
                                          PromptAnswers().push_back(json);
                                        }));
  return true;
}

// takePromptAnswers(): the answers given so far, emptied.
std::vector<std::string> TakePromptAnswers() {
  return std::exchange(PromptAnswers(), {});
}

// beforeHostRequest(processId, routingId): [prevented, text] as the
// contents' listeners answered; an empty list without such a frame.
std::vector<std::string> BeforeHostRequest(int32_t process_id,
                                           int32_t routing_id) {
  std::vector<std::string> answer;
  content::WebContents* contents = ContentsOf(process_id, routing_id);
  if (contents) {
    WebContentsWrapper::AskBeforeHostRequest(
        contents, base::BindOnce(
                      [](std::vector<std::string>* answer, bool prevented,
                         const std::string& text) {
                        *answer = {prevented ? "prevented" : "allowed", text};
                      },
                      &answer));
  }
  return answer;
}

// progressNotice(processId, routingId, percentage).
bool ProgressNotice(int32_t process_id, int32_t routing_id, double percentage) {
  content::WebContents* contents = ContentsOf(process_id, routing_id);
  if (!contents) {
    return false;
  }
  WebContentsWrapper::NotifyProgress(contents, percentage);
  return true;
}

// spellingRequests(): the spelling requests renderers sent the browser.
int32_t SpellingRequests() {
  return WebContentsHelperHost::SpellingRequestsForTesting();
}

// surfaceBytesReceived(): bytes of pixels renderers sent in surface
// answers so far.
double SurfaceBytesReceived() {
  return static_cast<double>(content::PageSurfaceBytesReceived());
}

// The last frame capture's pixels, empty until one arrives.
SkBitmap& FrameCapture() {
  static base::NoDestructor<SkBitmap> capture;
  return *capture;
}

// captureFrame(processId, routingId, width, height): the frame's renderer
// paints its own document (a frame of another renderer too, which the
// page's capture leaves out) into width x height pixels; false when no
// such frame can paint.
bool CaptureFrame(int32_t process_id,
                  int32_t routing_id,
                  int32_t width,
                  int32_t height) {
  FrameCapture().reset();
  content::RenderFrameHost* frame =
      content::RenderFrameHost::FromID(process_id, routing_id);
  return frame && width > 0 && height > 0 &&
         content::CopyPageSurface(frame, gfx::Rect(), gfx::Size(width, height),
                                  1.0,
                                  base::BindOnce([](const SkBitmap& bitmap) {
                                    FrameCapture() = bitmap;
                                  }));
}

// capturedPixel(x, y): [red, green, blue] of the last frame capture; empty
// before it arrives or outside it.
std::vector<int32_t> CapturedPixel(int32_t x, int32_t y) {
  const SkBitmap& capture = FrameCapture();
  if (capture.drawsNothing() || x < 0 || y < 0 || x >= capture.width() ||
      y >= capture.height()) {
    return {};
  }
  const SkColor color = capture.getColor32(x, y);
  return {static_cast<int32_t>(SkColorGetR(color)),
          static_cast<int32_t>(SkColorGetG(color)),
          static_cast<int32_t>(SkColorGetB(color))};
}

// fileSystemRights(processId, path): what process `processId` may do with
// the live isolated file systems of `path` ("read", "write", "create",
// "delete"), then "path" when it may read the path itself.
std::vector<std::string> FileSystemRights(int32_t process_id,
                                          const std::string& path) {
  const auto* policy = content::ChildProcessSecurityPolicy::GetInstance();
  bool read = false, write = false, create = false, remove = false;
  for (const std::string& id :
       content::IsolatedContext::GetInstance()->GetFileSystemIdsForPath(
           base::FilePath::FromUTF8Unsafe(path))) {
    read = read || policy->CanReadFileSystem(process_id, id);
    write = write || policy->CanWriteFileSystem(process_id, id);
    create = create || policy->CanCreateFileForFileSystem(process_id, id);
    remove = remove || policy->CanDeleteFromFileSystem(process_id, id);
  }
  std::vector<std::string> rights;
  for (const auto& [held, name] :
       {std::pair{read, "read"}, std::pair{write, "write"},
        std::pair{create, "create"}, std::pair{remove, "delete"},
        std::pair{policy->CanReadFile(process_id, path), "path"}}) {
    if (held) {
      rights.emplace_back(name);
    }
  }
  return rights;
}

void FillContentsTestingExports(v8::Isolate* isolate,
                                v8::Local<v8::Context> /*context*/,
                                v8::Local<v8::Object> exports) {
  SetExportMethod(isolate, exports, "changeCursor", &ChangeCursor);
  SetExportMethod(isolate, exports, "viewVisibility", &ViewVisibility);
  SetExportMethod(isolate, exports, "setAudible", &SetAudible);
  SetExportMethod(isolate, exports, "forwardedInput", &ForwardedInput);
  SetExportMethod(isolate, exports, "hostPrompt", &HostPrompt);
  SetExportMethod(isolate, exports, "takePromptAnswers", &TakePromptAnswers);
  SetExportMethod(isolate, exports, "beforeHostRequest", &BeforeHostRequest);
  SetExportMethod(isolate, exports, "progressNotice", &ProgressNotice);
  SetExportMethod(isolate, exports, "spellingRequests", &SpellingRequests);
  SetExportMethod(isolate, exports, "surfaceBytesReceived",
                  &SurfaceBytesReceived);
  SetExportMethod(isolate, exports, "captureFrame", &CaptureFrame);
  SetExportMethod(isolate, exports, "capturedPixel", &CapturedPixel);
  SetExportMethod(isolate, exports, "fileSystemRights", &FileSystemRights);
}

node::node_module g_contents_testing_module = VIREO_MODULE_BINDING_RECORD(
    "contents_test",
    InitializeModuleBinding<&FillContentsTestingExports>);

}  // namespace

void RegisterContentsTestingModule() {
  RegisterModuleBinding(&g_contents_testing_module);
}

}  // namespace vireo

#endif  // defined(VIREO_TESTING)
