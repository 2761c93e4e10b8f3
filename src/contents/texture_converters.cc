/*
 * Builds the script object for one offscreen frame and sees that the frame's texture goes back
 * whether or not script releases it. The conversion moves the release holder into a heap-allocated
 * ReleaseRecord, which the release function reaches through a v8::External as its data. Calling
 * the function resets the holder, while the record stays until the External is collected. The weak
 * callback then deletes the record and, if the holder is still there, posts a task that drops it
 * and may warn.
 */
#include "src/contents/texture_converters.h"

#include <v8-context.h>
#include <v8-external.h>
#include <v8-function.h>
#include <v8-persistent-handle.h>

#include <atomic>
#include <memory>
#include <utility>

#include "platform/base/check.h"
#include "platform/base/functional/bind.h"
#include "platform/base/task/sequenced_task_runner.h"
#include "platform/gin/converter.h"
#include "src/bridge/converters/geometry_converters.h"
#include "src/bridge/converters/value_converters.h"
#include "src/bridge/node_helpers.h"
#include "src/contents/content_converter_names.h"

namespace vireo {
namespace {

namespace names = content_converter_names;

std::atomic<bool> g_texture_warning_sent{false};

// What the release function keeps: the holder until released, and a weak
// handle on the function's data, whose collection frees this record.
struct ReleaseRecord {
  // Null once script has released the texture, which is how the collection callback tells a
  // released record from a forgotten one.
  std::unique_ptr<OffscreenTextureReleaseHolder> holder;
  v8::Global<v8::External> handle;
  // A strong handle, so the warning task still has a context to enter after the function is gone.
  v8::Global<v8::Context> context;
};

void WarnUnreleasedTexture(
    v8::Isolate* isolate,
    std::unique_ptr<OffscreenTextureReleaseHolder> holder,
    std::unique_ptr<v8::Global<v8::Context>> context) {
  // Comes before the early return, so a second forgotten texture is given back too, though it adds
  // no warning.
  holder.reset();
  // The exchange sets the flag and returns its old value in one step: the first call sees false
  // and goes on, later ones see true.
  if (g_texture_warning_sent.exchange(true)) {
    return;
  }
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Context> local = context->Get(isolate);
  v8::Context::Scope context_scope(local);
  EmitProcessWarning(isolate, names::kTextureWarning,
                     names::kTextureWarningType);
}

// The unique_ptr takes over the raw pointer given to SetWeak, so the record is deleted on both
// ways out. V8 requires the weak handle to be reset before this callback returns.
void OnReleaseRecordCollected(const v8::WeakCallbackInfo<ReleaseRecord>& info) {
  std::unique_ptr<ReleaseRecord> record(info.GetParameter());
  record->handle.Reset();
  if (!record->holder) {
    record->context.Reset();
    return;
  }
  // Garbage collection runs no script: give the texture back and warn from
  // a task.
  auto context =
      std::make_unique<v8::Global<v8::Context>>(std::move(record->context));
  base::SequencedTaskRunner::GetCurrentDefault()->PostTask(
      FROM_HERE, base::BindOnce(&WarnUnreleasedTexture, info.GetIsolate(),
                                std::move(record->holder), std::move(context)));
}

// The function being called keeps its External alive, so the record cannot have been collected
// yet.
void Release(const v8::FunctionCallbackInfo<v8::Value>& info) {
  auto* record =
      static_cast<ReleaseRecord*>(info.Data().As<v8::External>()->Value());
  record->holder.reset();
}

void SetChecked(v8::Local<v8::Context> context,
                v8::Local<v8::Object> object,
                const char* key,
                v8::Local<v8::Value> value) {
  // Set gives nothing when it throws and false when it is refused; both end in a failed CHECK.
  CHECK(object->Set(context, gin::StringToV8(context->GetIsolate(), key), value)
            .FromMaybe(false));
}

}  // namespace

v8::Local<v8::Object> ConvertOffscreenSharedTextureToV8(
    v8::Isolate* isolate,
    OffscreenTextureFrame frame) {
  CHECK(frame.release_holder);
  // The names below are picked by two-way tests, so an unknown format would pass for BGRA and an
  // unknown widget type for a frame without these checks.
  CHECK(frame.pixel_format == OffscreenTextureFrame::kPixelFormatRgba ||
        frame.pixel_format == OffscreenTextureFrame::kPixelFormatBgra);
  CHECK(frame.widget_type == OffscreenTextureFrame::kWidgetFrame ||
        frame.widget_type == OffscreenTextureFrame::kWidgetPopup);
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Object> root = v8::Object::New(isolate);

  auto* record = new ReleaseRecord{std::move(frame.release_holder), {}, {}};
  record->context.Reset(isolate, context);
  v8::Local<v8::External> data = v8::External::New(isolate, record);
  v8::Local<v8::Function> release;
  CHECK(v8::Function::New(context, &Release, data, 0).ToLocal(&release));
  SetChecked(context, root, names::kRelease, release);

  // Nothing in this object refers to the release function. Script that keeps `textureInfo` alone
  // does not keep the record alive, so the texture can be given back while the info is still held.
  v8::Local<v8::Object> info = v8::Object::New(isolate);
  SetChecked(
      context, info, names::kPixelFormat,
      gin::StringToV8(
          isolate, frame.pixel_format == OffscreenTextureFrame::kPixelFormatRgba
                       ? names::kPixelFormatRgba
                       : names::kPixelFormatBgra));
  SetChecked(context, info, names::kCodedSize,
             ConvertSizeToV8(isolate, frame.coded_size));
  SetChecked(context, info, names::kVisibleRect,
             ConvertRectToV8(isolate, frame.visible_rect));
  SetChecked(context, info, names::kContentRect,
             ConvertRectToV8(isolate, frame.content_rect));
  SetChecked(context, info, names::kTimestamp,
             gin::ConvertToV8(isolate, frame.timestamp));
  SetChecked(
      context, info, names::kWidgetType,
      gin::StringToV8(isolate,
                      frame.widget_type == OffscreenTextureFrame::kWidgetPopup
                          ? names::kWidgetPopup
                          : names::kWidgetFrame));
  v8::Local<v8::Object> metadata = v8::Object::New(isolate);
  SetChecked(context, metadata, names::kCaptureUpdateRect,
             ConvertRectToV8(isolate, frame.capture_update_rect));
  SetChecked(context, metadata, names::kRegionCaptureRect,
             ConvertRectToV8(isolate, frame.region_capture_rect));
  SetChecked(context, metadata, names::kSourceSize,
             ConvertSizeToV8(isolate, frame.source_size));
  SetChecked(context, metadata, names::kFrameCount,
             gin::ConvertToV8(isolate, frame.frame_count));
  SetChecked(context, info, names::kMetadata, metadata);
  v8::Local<v8::Object> handle;
  CHECK(
      CopyToNodeBuffer(isolate, frame.shared_texture_handle).ToLocal(&handle));
  SetChecked(context, info, names::kSharedTextureHandle, handle);
  SetChecked(context, root, names::kTextureInfo, info);

  // Armed last: from here the weak callback owns the record, which until now had no owner but the
  // raw pointer.
  record->handle.Reset(isolate, data);
  record->handle.SetWeak(record, &OnReleaseRecordCollected,
                         v8::WeakCallbackType::kParameter);
  return root;
}

}  // namespace vireo
