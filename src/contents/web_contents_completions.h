#ifndef SRC_CONTENTS_WEB_CONTENTS_COMPLETIONS_H_
#define SRC_CONTENTS_WEB_CONTENTS_COMPLETIONS_H_

#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-value.h>

#include <cstdint>
#include <memory>
#include <string>

#include "platform/base/files/file.h"
#include "platform/base/files/file_path.h"
#include "platform/base/functional/callback.h"
#include "platform/base/functional/callback_helpers.h"
#include "platform/base/memory/scoped_refptr.h"
#include "platform/base/memory/weak_ptr.h"
#include "platform/base/task/sequenced_task_runner.h"
#include "platform/base/task/task_runner.h"
#include "platform/mojo/bindings/associated.h"
#include "platform/mojo/bindings/remote.h"
#include "platform/skia/sk_bitmap.h"
#include "platform/ui/gfx/geometry/rect.h"
#include "platform/ui/gfx/image.h"
#include "src/bridge/pending_promise.h"
#include "src/common/file_replacement.h"
#include "src/common/mojom/main_to_renderer_ipc.h"

namespace content {
class WebContents;
}

// How the web-contents object's asynchronous operations finish: what each
// completion holds from the start, what arrives with it and what it does
// then. Each is bound into a callback the engine runs once (or, for the
// repeating ones, until it drops it); a completion dropped unrun leaves its
// promise pending. UI thread unless said otherwise.
namespace vireo {

// The page's renderer wrote (or failed to write) a heap snapshot into
// `file`'s temporary file: true moves it to its path and resolves with
// undefined; false, or a move that fails, rejects with the fixed text, the
// path and the system's reason (`os_error`, the renderer's error number of
// a failed write, or 0), leaving no file at the path. The remote stays
// bound until the answer arrives or the completion is dropped. Either may
// be null (no file: the fixed text alone).
void OnHeapSnapshotWritten(
    std::unique_ptr<mojo::Remote<mojom::MainToRendererIpc>> remote,
    std::unique_ptr<FileReplacement> file,
    PendingPromise promise,
    bool success,
    int32_t os_error);

// Asks the page's renderer, over `channel`, to write a heap snapshot into
// `file`, and settles `promise` once: as `OnHeapSnapshotWritten` does with
// the answer, or rejecting with an Error naming the renderer's end when the
// renderer goes first.
void RequestHeapSnapshot(mojo::AssociatedInterfaceChannel* channel,
                         std::unique_ptr<FileReplacement> file,
                         PendingPromise promise);

// A PDF was printed: status 0 resolves with a Node buffer holding a copy of
// `data`; any other status rejects with the fixed prefix and the status.
void OnPdfPrinted(PendingPromise promise, int32_t status, std::string data);

// The page was captured: on the UI thread this resolves with a native image
// of `bitmap` and drops the keep-alive; on any other thread it first posts
// itself, with a copy of the bitmap, to the UI thread.
void OnPageCaptured(PendingPromise promise,
                    base::ScopedClosureRunner keep_alive,
                    const SkBitmap& bitmap);

// What print's device lookup found: why it failed (empty on success) and
// the device to print on.
struct PrintDeviceResult {
  std::u16string failure_reason;
  std::u16string device_name;
};
using PrintCompletionCallback =
    base::OnceCallback<void(bool success, const std::string& failure_reason)>;
// Runs `start` (given the device name) when the contents is still there and
// the lookup found a device; otherwise answers `completion` (when given)
// with false and the reason: the lookup's, or the fixed one for a contents
// that went away.
void OnPrintDeviceResolved(
    base::WeakPtr<content::WebContents> web_contents,
    PrintCompletionCallback completion,
    base::OnceCallback<void(const std::u16string& device_name)> start,
    PrintDeviceResult result);

// Looks the requested device up with `resolve` on `print_runner` (it may
// block), then hands the result to `reply` on the calling sequence; a reply
// dropped unrun frees the result with it.
void PostPrintDeviceLookup(
    scoped_refptr<base::TaskRunner> print_runner,
    std::u16string requested_device,
    base::OnceCallback<PrintDeviceResult(const std::u16string&)> resolve,
    base::OnceCallback<void(PrintDeviceResult)> reply);

// The developer-tools front end's file writes, run on `file_runner` (they
// may block): the content replaces the file, or is appended to it.
enum class FrontEndFileWrite { kSave, kAppend };
void PostFrontEndFileWrite(scoped_refptr<base::SequencedTaskRunner> file_runner,
                           base::FilePath path,
                           std::string content,
                           FrontEndFileWrite kind);

// A script function as print's completion, called with (success, reason);
// false for any other value.
bool ConvertToPrintCompletionCallback(v8::Isolate* isolate,
                                      v8::Local<v8::Value> value,
                                      PrintCompletionCallback* out);

// A script function as a frame subscriber, called with (image, dirty
// rectangle) for every frame; false for any other value.
using FrameSubscriberCallback =
    base::RepeatingCallback<void(const gfx::Image& frame,
                                 const gfx::Rect& dirty)>;
bool ConvertToFrameSubscriberCallback(v8::Isolate* isolate,
                                      v8::Local<v8::Value> value,
                                      FrameSubscriberCallback* out);

}  // namespace vireo

#endif  // SRC_CONTENTS_WEB_CONTENTS_COMPLETIONS_H_
