/*
 * Turns native event values into script arguments and passes them on through EmitEventWithArgs.
 * Simple values go in as they are, while referrers, request bodies, rectangles, URL lists and
 * colours are converted first. Script handlers read arguments by position, so the order in each
 * call is part of the interface. Requests that need a yes or no take another path: their callback
 * is wrapped in a script function that shares a holder across its calls, so that the callback runs
 * at most once.
 */
#include "src/contents/web_contents_event_args.h"

#include <v8-container.h>
#include <v8-context.h>
#include <v8-microtask-queue.h>
#include <v8-primitive.h>

#include <array>
#include <atomic>
#include <memory>
#include <utility>

#include "platform/base/functional/bind.h"
#include "platform/gin/arguments.h"
#include "platform/gin/converter.h"
#include "src/bridge/converters/geometry_converters.h"
#include "src/bridge/converters/network_converters.h"
#include "src/bridge/method_binding.h"
#include "src/common/color_util.h"
#include "src/contents/content_converters.h"
#include "src/contents/contents_names.h"

namespace vireo {
namespace names = contents_names;

// Several dispositions share a text: 2 and 3 both give the foreground tab, 5 and 6 both give the
// new window. Script can't tell the members of such a pair apart.
const char* WindowOpenDispositionText(int32_t disposition) {
  // Dispositions 1 to 7: current tab, singleton tab, foreground tab,
  // background tab, popup, window, save to disk.
  static constexpr std::array<const char*, 7> kTexts = {
      names::kDispositionDefault,       names::kDispositionForegroundTab,
      names::kDispositionForegroundTab, names::kDispositionBackgroundTab,
      names::kDispositionNewWindow,     names::kDispositionNewWindow,
      names::kDispositionSaveToDisk};
  // The range check must come before the lookup, because the index is the value minus one: 4 reads
  // entry 3, the background tab, while 0 would wrap to a huge index.
  if (disposition < 1 || disposition > 7) {
    return names::kDispositionOther;
  }
  return kTexts[static_cast<size_t>(disposition - 1)];
}

// The set has already sorted the URLs and dropped duplicates, so the array has neither repeats nor
// the order in which the page gave them.
v8::Local<v8::Value> ConvertUrlListToV8(v8::Isolate* isolate,
                                        const std::set<std::string>& urls) {
  v8::EscapableHandleScope scope(isolate);
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Array> array =
      v8::Array::New(isolate, static_cast<int>(urls.size()));
  uint32_t index = 0;
  for (const std::string& url : urls) {
    // A failed or refused store gives up the whole array and returns an empty handle instead of a
    // list with holes.
    if (!array->Set(context, index++, gin::StringToV8(isolate, url))
             .FromMaybe(false)) {
      return v8::Local<v8::Value>();
    }
  }
  return scope.Escape(array);
}

// Needs no handle scope of its own, as it creates no handles before the emit call.
v8::Local<v8::Value> EmitNavigationEventArgs(v8::Isolate* isolate,
                                             v8::Local<v8::Object> receiver,
                                             std::string_view name,
                                             v8::Local<v8::Object> event,
                                             const GURL& url,
                                             bool same_document,
                                             bool main_frame,
                                             int32_t process_id,
                                             int32_t routing_id) {
  return EmitEventWithArgs(isolate, receiver, name, event, url.spec(),
                           same_document, main_frame, process_id, routing_id);
}

// Here the raw features come before the disposition; EmitNewWindowArgs has them the other way
// round. Both are texts by then, so a swap would compile and only break handlers.
v8::Local<v8::Value> EmitCreationOverrideArgs(
    v8::Isolate* isolate,
    v8::Local<v8::Object> receiver,
    std::string_view name,
    v8::Local<v8::Object> event,
    const GURL& url,
    const std::string& frame_name,
    const std::string& raw_features,
    int32_t disposition,
    const content::Referrer& referrer,
    const scoped_refptr<network::ResourceRequestBody>& body) {
  // The temporary handles of the converted arguments die with this scope; Escape carries just the
  // result out to the caller's scope.
  v8::EscapableHandleScope scope(isolate);
  return scope.Escape(EmitEventWithArgs(isolate, receiver, name, event,
                                        url.spec(), frame_name, raw_features,
                                        WindowOpenDispositionText(disposition),
                                        ConvertReferrerToV8(isolate, referrer),
                                        ConvertRequestBodyToV8(isolate, body)));
}

// The bounds are spread into four numbers, x, y, width and height, which together with the other
// eight values make the twelve arguments.
v8::Local<v8::Value> EmitNewContentsArgs(v8::Isolate* isolate,
                                         v8::Local<v8::Object> receiver,
                                         std::string_view name,
                                         v8::Local<v8::Object> event,
                                         const NewContentsEventArgs& args) {
  v8::EscapableHandleScope scope(isolate);
  return scope.Escape(EmitEventWithArgs(
      isolate, receiver, name, event, args.contents,
      WindowOpenDispositionText(args.disposition), args.user_gesture,
      args.bounds.x(), args.bounds.y(), args.bounds.width(),
      args.bounds.height(), args.url.spec(), args.frame_name,
      ConvertReferrerToV8(isolate, args.referrer), args.raw_features,
      ConvertRequestBodyToV8(isolate, args.body)));
}

v8::Local<v8::Value> EmitNewWindowArgs(
    v8::Isolate* isolate,
    v8::Local<v8::Object> receiver,
    std::string_view name,
    v8::Local<v8::Object> event,
    const GURL& url,
    const std::string& frame_name,
    int32_t disposition,
    const std::string& raw_features,
    const content::Referrer& referrer,
    const scoped_refptr<network::ResourceRequestBody>& body) {
  v8::EscapableHandleScope scope(isolate);
  return scope.Escape(
      EmitEventWithArgs(isolate, receiver, name, event, url.spec(), frame_name,
                        WindowOpenDispositionText(disposition), raw_features,
                        ConvertReferrerToV8(isolate, referrer),
                        ConvertRequestBodyToV8(isolate, body)));
}

// The whole set is passed as one array argument, not as one argument per URL.
v8::Local<v8::Value> EmitUrlListArgs(v8::Isolate* isolate,
                                     v8::Local<v8::Object> receiver,
                                     std::string_view name,
                                     v8::Local<v8::Object> event,
                                     const std::set<std::string>& urls) {
  v8::EscapableHandleScope scope(isolate);
  return scope.Escape(EmitEventWithArgs(isolate, receiver, name, event,
                                        ConvertUrlListToV8(isolate, urls)));
}

v8::Local<v8::Value> EmitThemeColorArgs(v8::Isolate* isolate,
                                        v8::Local<v8::Object> receiver,
                                        std::string_view name,
                                        v8::Local<v8::Object> event,
                                        const uint32_t* argb) {
  // The pointer tells no colour from a colour whose value is 0: null stays a JS null, and a
  // pointer to 0 is still formatted as a text.
  v8::EscapableHandleScope scope(isolate);
  v8::Local<v8::Value> color = v8::Null(isolate);
  if (argb) {
    color = gin::StringToV8(isolate, FormatColorRgbHex(*argb));
  }
  return scope.Escape(EmitEventWithArgs(isolate, receiver, name, event, color));
}

v8::Local<v8::Value> EmitRectArgs(v8::Isolate* isolate,
                                  v8::Local<v8::Object> receiver,
                                  std::string_view name,
                                  v8::Local<v8::Object> event,
                                  const gfx::Rect& rect) {
  v8::EscapableHandleScope scope(isolate);
  return scope.Escape(EmitEventWithArgs(isolate, receiver, name, event,
                                        ConvertRectToV8(isolate, rect)));
}

namespace {

// The answer and whether it ran; shared by the function's calls.
struct AnswerHolder {
  // Turns true at the first valid call and never goes back, so `answer` is moved out at most once.
  std::atomic<bool> has_run{false};
  base::OnceCallback<void(bool)> answer;
};

}  // namespace

v8::Local<v8::Function> ConvertBoolAnswerToV8(
    v8::Isolate* isolate,
    base::OnceCallback<void(bool)> answer) {
  // A repeating callback can't hand out a bound once-callback on each run, so the answer sits in a
  // shared holder. The function's callback keeps a reference, which keeps the answer alive as long
  // as the function can be called.
  auto holder = std::make_shared<AnswerHolder>();
  holder->answer = std::move(answer);
  return CreateFunctionFromNativeCallback(
      isolate,
      base::BindRepeating(
          [](std::shared_ptr<AnswerHolder> holder, gin::Arguments* args) {
            v8::Local<v8::Value> first = args->PeekNext();
            // Only real booleans count: 1 or "yes" throws instead of being read as true. The test
            // comes before the flag is touched, so a wrong call doesn't use up the answer.
            if (first.IsEmpty() || !first->IsBoolean()) {
              args->ThrowError();
              return;
            }
            const bool granted = first->BooleanValue(args->isolate());
            // If this is the outermost microtasks scope, its end runs the queue, so promise
            // reactions queued by the answer run after the answer has finished.
            v8::MicrotasksScope microtasks(
                args->isolate(), args->GetContext()->GetMicrotaskQueue(),
                v8::MicrotasksScope::kRunMicrotasks);
            // exchange returns the old value: the first call gets false and runs the answer, the
            // next gets true and stops. The flag is set before Run, so a call made from inside the
            // answer is ignored too.
            if (!holder->has_run.exchange(true)) {
              std::move(holder->answer).Run(granted);
            }
          },
          holder));
}

// The details take the place that the event object has in the other emitters. The answer is moved
// into the function, so the caller can no longer run it itself.
v8::Local<v8::Value> EmitRequestWithAnswerArgs(
    v8::Isolate* isolate,
    v8::Local<v8::Object> receiver,
    std::string_view name,
    v8::Local<v8::Value> details,
    base::OnceCallback<void(bool)> answer) {
  v8::EscapableHandleScope scope(isolate);
  return scope.Escape(
      EmitEventWithArgs(isolate, receiver, name, details,
                        ConvertBoolAnswerToV8(isolate, std::move(answer))));
}

}  // namespace vireo
