/*
 * Brings the asynchronous operations of a web contents to their end: heap snapshots, PDFs, page
 * captures, print device lookups and developer-tools file writes. Results reach script by settling
 * a PendingPromise or by calling a held script function, while file writes report failures to the
 * log. Work that touches files or printers is posted to the runner the caller names, except the
 * commit of a heap snapshot, which happens where the answer arrives. The two converters at the end
 * wrap script functions as native callbacks that take the isolate's lock on each call.
 */
#include "src/contents/web_contents_completions.h"

#include <errno.h>
#include <v8-context.h>
#include <v8-function.h>
#include <v8-microtask-queue.h>

#include <array>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <utility>

#include "platform/base/files/file_util.h"
#include "platform/base/functional/bind.h"
#include "platform/base/location.h"
#include "platform/base/logging.h"
#include "platform/base/strings/string_number_conversions.h"
#include "platform/base/strings/utf_string_conversions.h"
#include "platform/base/task/single_thread_task_runner.h"
#include "platform/base/threading/thread_restrictions.h"
#include "platform/content/public/browser/web_contents.h"
#include "platform/gin/converter.h"
#include "platform/printing/print_to_pdf.h"
#include "src/bridge/converters/geometry_converters.h"
#include "src/bridge/node_helpers.h"
#include "src/bridge/scoped_browser_locker.h"
#include "src/bridge/shared_js_function.h"
#include "src/common/file_replacement.h"
#include "src/contents/web_contents_completion_names.h"
#include "src/types/image/native_image_converters.h"

namespace vireo {

namespace names = web_contents_completion_names;

namespace {

// Calls the held script function with the values `make_arguments` makes,
// under the browser isolate's lock, in the function's own context with a
// run-microtasks scope. Its result and exceptions are ignored.
template <typename MakeArguments>
void CallScriptFunction(v8::Isolate* isolate,
                        const SharedJsFunction& function,
                        MakeArguments make_arguments) {
  // The lock comes first, since the handle scope and the handles below may be used only by the
  // thread that holds the isolate.
  ScopedBrowserLocker locker(isolate);
  v8::HandleScope handle_scope(isolate);
  if (!function.HasFunction()) {
    return;
  }
  v8::Local<v8::Function> local = function.LocalFunction(isolate);
  v8::Local<v8::Context> context;
  if (!local->GetCreationContext().ToLocal(&context)) {
    return;
  }
  v8::MicrotasksScope microtasks(isolate, context->GetMicrotaskQueue(),
                                 v8::MicrotasksScope::kRunMicrotasks);
  v8::Context::Scope context_scope(context);
  // Made inside the entered context, so objects among the arguments belong to the function's own
  // context.
  auto arguments = make_arguments(isolate);
  // Swallows what the function throws, so a failing listener does not leave an exception pending
  // for the native caller.
  v8::TryCatch try_catch(isolate);
  v8::Local<v8::Value> ignored;
  if (!local
           ->Call(context, local, static_cast<int>(arguments.size()),
                  arguments.data())
           .ToLocal(&ignored)) {
    return;
  }
}

}  // namespace

// Settles a snapshot's promise. Without a `file` the renderer's `success` alone decides. With one,
// a failure is first recorded in the file and the result of Commit then decides, so the rejection
// carries the file's error text after the general message. `remote` may be null, as it is when a
// HeapSnapshotRequest calls this and keeps its own.
void OnHeapSnapshotWritten(
    std::unique_ptr<mojo::Remote<mojom::MainToRendererIpc>> remote,
    std::unique_ptr<FileReplacement> file,
    PendingPromise promise,
    bool success,
    int32_t os_error) {
  remote.reset();
  if (!file) {
    if (success) {
      promise.Resolve();
    } else {
      promise.RejectWithErrorText(names::kHeapSnapshotFailed);
    }
    return;
  }
  if (!success) {
    file->SetWriteError(os_error);
  }
  // Commit works on the file system, and this lets it do so on a thread where blocking calls are
  // otherwise disallowed.
  base::ScopedAllowBlocking allow_blocking;
  if (file->Commit()) {
    promise.Resolve();
    return;
  }
  promise.RejectWithErrorText(std::string(names::kHeapSnapshotFailed) + ": " +
                              file->ErrorText());
}

namespace {

// One heap snapshot the renderer was asked for; owns itself until it has
// settled, with the answer or with the renderer's end.
class HeapSnapshotRequest {
 public:
  // The channel is used only here and need not outlive the call. The disconnect handler can be set
  // only once the remote is bound, so the order of the two steps matters.
  HeapSnapshotRequest(mojo::AssociatedInterfaceChannel* channel,
                      std::unique_ptr<FileReplacement> file,
                      PendingPromise promise)
      : file_(std::move(file)), promise_(std::move(promise)) {
    channel->GetInterface(remote_.BindNewPipeAndPassReceiver());
    remote_.set_disconnect_handler(base::BindOnce(
        &HeapSnapshotRequest::OnRendererGone, weak_factory_.GetWeakPtr()));
  }

  // The open file handle goes to the renderer, which writes the snapshot, while `file_` stays
  // behind for the commit. `file_` must not be null here, unlike in OnHeapSnapshotWritten.
  void Start() {
    // Bound weakly: the end of the renderer drops the answer's callback
    // inside the remote's own notice, where the remote may not go.
    base::File written = std::move(file_->file());
    remote_->WriteHeapSnapshot(std::move(written),
                               base::BindOnce(&HeapSnapshotRequest::OnWritten,
                                              weak_factory_.GetWeakPtr()));
  }

 private:
  void OnWritten(bool success, int32_t os_error) {
    // Null for the remote: this runs inside a callback of `remote_`, which has to last until the
    // task posted by Finish. The file and the promise are moved out and must not be used
    // afterwards.
    OnHeapSnapshotWritten(nullptr, std::move(file_), std::move(promise_),
                          success, os_error);
    Finish();
  }
  void OnRendererGone() {
    (void)promise_.RejectWithErrorText(names::kHeapSnapshotRendererGone)
        .IsJust();
    Finish();
  }
  // Goes in a later task, outside the remote's notices.
  void Finish() {
    // Makes settling happen once. A disconnect that arrives before the posted deletion finds its
    // weak pointer dead and cannot reach the promise a second time.
    weak_factory_.InvalidateWeakPtrs();
    base::SequencedTaskRunner::GetCurrentDefault()->PostTask(
        FROM_HERE,
        base::BindOnce([](HeapSnapshotRequest* request) { delete request; },
                       this));
  }

  mojo::Remote<mojom::MainToRendererIpc> remote_;
  // The snapshot's temporary file; its end removes it when never moved.
  std::unique_ptr<FileReplacement> file_;
  // Moved away by an answer, or rejected in place when the renderer ends first.
  PendingPromise promise_;
  // Last member, so destroyed first: weak pointers die before the remote and the promise do.
  base::WeakPtrFactory<HeapSnapshotRequest> weak_factory_{this};
};

}  // namespace

void RequestHeapSnapshot(mojo::AssociatedInterfaceChannel* channel,
                         std::unique_ptr<FileReplacement> file,
                         PendingPromise promise) {
  // No one keeps this pointer; the request deletes itself through Finish after either the answer
  // or the disconnect.
  auto* request =
      new HeapSnapshotRequest(channel, std::move(file), std::move(promise));
  request->Start();
}

// Status 0 means success and `data` then holds the PDF's bytes; other values are turned into text
// and appended to the failure prefix.
void OnPdfPrinted(PendingPromise promise, int32_t status, std::string data) {
  if (status != 0) {
    promise.RejectWithErrorText(
        names::kPdfFailedPrefix +
        std::string(print_to_pdf::PdfPrintResultToString(status)));
    return;
  }
  v8::Isolate* isolate = promise.isolate();
  PromiseResolutionScope scope(promise);
  v8::Local<v8::Object> buffer;
  if (!CopyToNodeBuffer(
           isolate,
           std::span<const uint8_t>(
               reinterpret_cast<const uint8_t*>(data.data()), data.size()))
           .ToLocal(&buffer)) {
    // A buffer that could not be made is reported like a failed print, with the text of
    // kPrintFailure.
    promise.RejectWithErrorText(
        names::kPdfFailedPrefix +
        std::string(print_to_pdf::PdfPrintResultToString(
            static_cast<int>(print_to_pdf::PdfPrintResult::kPrintFailure))));
    return;
  }
  promise.ResolveWith(buffer).IsNothing();
}

// Resolves with an image even for an empty bitmap, which is what CapturePage passes when there is
// nothing to capture; there is no rejection here.
void OnPageCaptured(PendingPromise promise,
                    base::ScopedClosureRunner keep_alive,
                    const SkBitmap& bitmap) {
  // Called off the UI thread, this posts itself there with the same arguments, because the promise
  // and the image need the isolate. The second run gets no runner and falls through. Copying the
  // SkBitmap into the task shares its pixels instead of duplicating them.
  if (scoped_refptr<base::SingleThreadTaskRunner> ui_runner =
          promise.GetUiTaskRunnerIfOffThread()) {
    ui_runner->PostTask(
        FROM_HERE,
        base::BindOnce(
            [](PendingPromise promise, base::ScopedClosureRunner keep_alive,
               SkBitmap bitmap) {
              OnPageCaptured(std::move(promise), std::move(keep_alive), bitmap);
            },
            std::move(promise), std::move(keep_alive), bitmap));
    return;
  }
  v8::Isolate* isolate = promise.isolate();
  {
    // The inner block closes the resolution scope before `keep_alive` runs, so what that closure
    // holds on to lasts until the image is converted and the promise settled.
    PromiseResolutionScope scope(promise);
    v8::Local<v8::Value> image =
        ConvertImageToV8(isolate, gfx::Image::CreateFrom1xBitmap(bitmap));
    promise.ResolveWith(image).IsNothing();
  }
  keep_alive.RunAndReset();
}

// Ends a device lookup in one of three ways, tested in this order: contents gone, lookup failed,
// or printing started. `completion` may be null and is run only for the first two; on success it
// is dropped unrun and `start` takes over.
void OnPrintDeviceResolved(
    base::WeakPtr<content::WebContents> web_contents,
    PrintCompletionCallback completion,
    base::OnceCallback<void(const std::u16string& device_name)> start,
    PrintDeviceResult result) {
  if (!web_contents) {
    if (completion) {
      std::move(completion).Run(false, names::kPrintContentsGone);
    }
    return;
  }
  if (!result.failure_reason.empty()) {
    if (completion) {
      std::move(completion)
          .Run(false, base::UTF16ToUTF8(result.failure_reason));
    }
    return;
  }
  std::move(start).Run(result.device_name);
}

// `resolve` runs on the print runner and `reply` back on the calling sequence, so `resolve` must
// not touch state that belongs to the caller's thread.
void PostPrintDeviceLookup(
    scoped_refptr<base::TaskRunner> print_runner,
    std::u16string requested_device,
    base::OnceCallback<PrintDeviceResult(const std::u16string&)> resolve,
    base::OnceCallback<void(PrintDeviceResult)> reply) {
  // Owned by the reply; the task only fills it.
  auto slot = std::make_unique<PrintDeviceResult>();
  // Taken before the slot is moved into the reply. The reply runs after the task has finished, so
  // the pointer stays valid while the task writes through it, and no lock is needed.
  PrintDeviceResult* result = slot.get();
  print_runner->PostTaskAndReply(
      FROM_HERE,
      base::BindOnce(
          [](base::OnceCallback<PrintDeviceResult(const std::u16string&)>
                 resolve,
             std::u16string requested, PrintDeviceResult* result) {
            *result = std::move(resolve).Run(requested);
          },
          std::move(resolve), std::move(requested_device), result),
      base::BindOnce(
          [](base::OnceCallback<void(PrintDeviceResult)> reply,
             std::unique_ptr<PrintDeviceResult> slot) {
            std::move(reply).Run(std::move(*slot));
          },
          std::move(reply), std::move(slot)));
}

void PostFrontEndFileWrite(scoped_refptr<base::SequencedTaskRunner> file_runner,
                           base::FilePath path,
                           std::string content,
                           FrontEndFileWrite kind) {
  // The runner is sequenced, so writes happen in the order they were posted: an append posted
  // after a save to the same path lands after it.
  file_runner->PostTask(
      FROM_HERE,
      base::BindOnce(
          [](base::FilePath path, std::string content, FrontEndFileWrite kind) {
            if (kind == FrontEndFileWrite::kAppend) {
              if (!base::AppendToFile(path, content)) {
                LOG(ERROR) << names::kFrontEndFileWriteError << path.value()
                           << ": " << strerror(errno);
              }
              return;
            }
            // A save replaces the file only once all of it is written.
            FileReplacement replacement(path);
            if (replacement.Open()) {
              const int size = static_cast<int>(content.size());
              // Cleared so that an old error is not taken for this write's. A short write may set
              // none: if 1000 of 4096 bytes go out and errno is still 0, ENOSPC is recorded.
              errno = 0;
              if (replacement.file().WriteAtCurrentPos(content.data(), size) !=
                  size) {
                replacement.SetWriteError(errno != 0 ? errno : ENOSPC);
              }
              // Also called after a failed write, with the error already recorded. The log line
              // below is reached when either Open or Commit fails.
              if (replacement.Commit()) {
                return;
              }
            }
            LOG(ERROR) << names::kFrontEndFileWriteError
                       << replacement.ErrorText();
          },
          std::move(path), std::move(content), kind));
}

bool ConvertToPrintCompletionCallback(v8::Isolate* isolate,
                                      v8::Local<v8::Value> value,
                                      PrintCompletionCallback* out) {
  // Anything but a function is refused and `*out` is left as it was.
  if (value.IsEmpty() || !value->IsFunction()) {
    return false;
  }
  // Holds the function beyond the caller's handle scope, since the callback may run much later.
  SharedJsFunction function =
      SharedJsFunction::Create(isolate, value.As<v8::Function>());
  *out = base::BindOnce(
      [](v8::Isolate* isolate, SharedJsFunction function, bool success,
         const std::string& reason) {
        // The inner lambda captures by reference, which holds because CallScriptFunction runs it
        // before returning.
        CallScriptFunction(isolate, function, [&](v8::Isolate* isolate) {
          return std::array<v8::Local<v8::Value>, 2>{
              gin::ConvertToV8(isolate, success),
              gin::StringToV8(isolate, reason)};
        });
      },
      isolate, std::move(function));
  return true;
}

bool ConvertToFrameSubscriberCallback(v8::Isolate* isolate,
                                      v8::Local<v8::Value> value,
                                      FrameSubscriberCallback* out) {
  if (value.IsEmpty() || !value->IsFunction()) {
    return false;
  }
  // Bound into a repeating callback and passed by const reference, so the same held function
  // serves each frame. Script receives the frame's image and the changed rectangle, in that order.
  SharedJsFunction function =
      SharedJsFunction::Create(isolate, value.As<v8::Function>());
  *out = base::BindRepeating(
      [](v8::Isolate* isolate, const SharedJsFunction& function,
         const gfx::Image& frame, const gfx::Rect& dirty) {
        CallScriptFunction(isolate, function, [&](v8::Isolate* isolate) {
          return std::array<v8::Local<v8::Value>, 2>{
              ConvertImageToV8(isolate, frame),
              ConvertRectToV8(isolate, dirty)};
        });
      },
      isolate, std::move(function));
  return true;
}

}  // namespace vireo
