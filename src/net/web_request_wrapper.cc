/*
 * Lets script install listeners on a session's requests and turns their answers back into native
 * results. SetListener parses a filter and stores a listener in one of two maps, by event number.
 * A proxied request then calls the Handle and Notify methods, which match the stored listener
 * against the request and run it with a details object. For the asking stages, AskListener first
 * parks the caller's callback in pending_ under the request id; ApplyAnswer takes it out, writes
 * the answer through the parked pointers and posts the callback. Completion, error or forgetting
 * erases the parked entry, after which a late answer does nothing.
 */
#include "src/net/web_request_wrapper.h"

#include <v8-array-buffer.h>
#include <v8-exception.h>
#include <v8-microtask-queue.h>
#include <v8-primitive.h>

#include <algorithm>
#include <atomic>
#include <string_view>
#include <vector>

#include "platform/base/functional/bind.h"
#include "platform/base/no_destructor.h"
#include "platform/base/strings/string_util.h"
#include "platform/base/task/single_thread_task_runner.h"
#include "platform/base/time/time.h"
#include "platform/content/public/browser/browser_context.h"
#include "platform/extensions/web_request_info.h"
#include "platform/gin/arguments.h"
#include "platform/gin/converter.h"
#include "platform/gin/per_isolate_data.h"
#include "platform/network/net/base/net_errors.h"
#include "platform/network/net/http/http_util.h"
#include "src/bridge/converters/basic_converters.h"
#include "src/bridge/converters/network_converters.h"
#include "src/bridge/js_error_raiser.h"
#include "src/bridge/method_binding.h"
#include "src/bridge/module_binding.h"
#include "src/bridge/node_helpers.h"
#include "src/bridge/prototype_template_builder.h"
#include "src/bridge/scoped_browser_locker.h"
#include "src/bridge/shared_js_function.h"
#include "src/net/proxying_url_loader.h"
#include "src/net/web_request_names.h"

namespace vireo {

namespace names = web_request_names;

namespace {

// The context's link to its web-request object.
struct ContextLink : public base::SupportsUserData::Data {
  explicit ContextLink(base::WeakPtr<WebRequestWrapper> object)
      : object(std::move(object)) {}
  // Weak, because the link does not own the object; once it is null, FromBrowserContext turns to
  // the maker instead.
  base::WeakPtr<WebRequestWrapper> object;
};
// The address is the key, not the value, so this and kAttachedStagesKey can both hold 0 and still
// name separate slots.
const char kContextLinkKey = 0;

#if defined(VIREO_TESTING)
// The context's user data holding an attached stage handler.
class AttachedStages : public base::SupportsUserData::Data {
 public:
  explicit AttachedStages(std::unique_ptr<WebRequestStageHandler> handler)
      : handler_(std::move(handler)) {}
  WebRequestStageHandler* handler() const { return handler_.get(); }

 private:
  std::unique_ptr<WebRequestStageHandler> handler_;
};
const char kAttachedStagesKey = 0;
#endif

// Process-wide hooks, null until their setters run. Without a maker, a context with no live object
// yields null; without a writer, the details lack what it would add.
WebRequestWrapper::SessionObjectMaker g_session_object_maker = nullptr;
WebRequestWrapper::FrameDetailsWriter g_frame_details_writer = nullptr;

void ThrowOnConstruct(gin::Arguments* args) {
  ThrowErrorForArguments(args, "WebRequest cannot be constructed");
}

v8::Local<v8::String> Key(v8::Isolate* isolate, std::string_view key) {
  return gin::StringToSymbol(isolate, key);
}

void SetKey(v8::Local<v8::Context> context,
            v8::Local<v8::Object> object,
            std::string_view key,
            v8::Local<v8::Value> value) {
  // An empty value means that a conversion gave nothing, so the key is left out instead of being
  // written as undefined.
  if (value.IsEmpty()) {
    return;
  }
  object->Set(context, Key(context->GetIsolate(), key), value).Check();
}

std::string_view ResourceTypeName(extensions::WebRequestResourceType type) {
  const auto code = static_cast<int32_t>(type);
  // The table is sorted by name, not by code, so a code needs a plain scan: 7 is found in the last
  // row as "xhr", while 12 matches no row and reads as "other".
  for (const NameTableEntry& entry : names::kResourceTypes) {
    if (entry.value == code) {
      return entry.text;
    }
  }
  return names::kOtherType;
}

// Lower bound by the common prefix bytewise, then the lengths: byte order.
const NameTableEntry* FindResourceType(std::string_view name) {
  // Finds the first row not below the name, which is a hit only if it is equal. "image" lands on
  // its own row, code 4; "img" lands on "mainFrame", differs and gives null. The result points
  // into the static table, so it needs no owner.
  auto it = std::lower_bound(
      names::kResourceTypes.begin(), names::kResourceTypes.end(), name,
      [](const NameTableEntry& entry, std::string_view key) {
        return entry.text < key;
      });
  if (it == names::kResourceTypes.end() || it->text != name) {
    return nullptr;
  }
  return &*it;
}

// A plain property get; empty when the getter threw.
v8::Local<v8::Value> GetPlain(v8::Local<v8::Context> context,
                              v8::Local<v8::Object> object,
                              std::string_view key) {
  v8::Local<v8::Value> value;
  if (!object->Get(context, Key(context->GetIsolate(), key)).ToLocal(&value)) {
    return {};
  }
  return value;
}

// An ordered set of the array's strings; false unless every element is a
// string.
bool ReadStringSet(v8::Isolate* isolate,
                   v8::Local<v8::Value> value,
                   std::set<std::string>* out) {
  // Filled apart from the output, so a failed conversion adds nothing. Duplicates collapse in the
  // set. An empty array returns true with nothing added, which lets SetListener tell it from a
  // missing or malformed list.
  std::vector<std::string> list;
  if (value.IsEmpty() || !ConvertToStringList(isolate, value, &list)) {
    return false;
  }
  out->insert(list.begin(), list.end());
  return true;
}

// Parses each string; on the first failure throws and returns false.
bool ParseUrlPatternList(v8::Isolate* isolate,
                         const std::set<std::string>& strings,
                         std::set<extensions::URLPattern>* out) {
  for (const std::string& text : strings) {
    extensions::URLPattern pattern(extensions::URLPattern::kSchemeAll);
    const extensions::URLPattern::ParseResult result = pattern.Parse(text);
    // The strings come in byte order, so with several bad patterns the error names the lowest, not
    // the first one written: for "zzz" and "aaa" it is "aaa". Patterns parsed before the failure
    // stay in the output, so a caller has to discard it on false.
    if (result != extensions::URLPattern::ParseResult::kSuccess) {
      JsErrorRaiser(isolate).RaiseTypeError(
          std::string(names::kInvalidPatternPrefix) + text + ": " +
          extensions::URLPattern::GetParseResultString(result));
      return false;
    }
    out->insert(std::move(pattern));
  }
  return true;
}

void RunListener(v8::Isolate* isolate,
                 const SharedJsFunction& function,
                 bool response,
                 v8::Local<v8::Object> details,
                 v8::Local<v8::Value> answer) {
  ScopedBrowserLocker locker(isolate);
  v8::HandleScope handle_scope(isolate);
  if (!function.HasFunction()) {
    return;
  }
  v8::Local<v8::Function> local = function.LocalFunction(isolate);
  v8::Local<v8::Context> context = local->GetCreationContextChecked();
  // When this is the outermost scope, its end runs the queued microtasks, so promise callbacks the
  // listener set up get their turn before the native caller goes on.
  v8::MicrotasksScope microtasks(isolate, context->GetMicrotaskQueue(),
                                 v8::MicrotasksScope::kRunMicrotasks);
  v8::Context::Scope context_scope(context);
  // Simple events pass a count of 1, so their listeners get no second argument; the undefined
  // given as the answer for them is just a filler.
  v8::Local<v8::Value> argv[] = {details, answer};
  // Catches what the listener throws, so that no exception is left pending for the native code
  // that raised the event.
  v8::TryCatch try_catch(isolate);
  local->Call(context, local, response ? 2 : 1, argv).IsEmpty();
}

// The answer function's record: run at most once.
struct OneShotHolder {
  explicit OneShotHolder(base::OnceCallback<void(v8::Local<v8::Value>)> cb)
      : callback(std::move(cb)) {}
  // Guards the callback, which is spent after one run; running it again would be running a null
  // callback.
  std::atomic<bool> ran{false};
  base::OnceCallback<void(v8::Local<v8::Value>)> callback;
};

void RunOneShot(OneShotHolder* holder, gin::Arguments* args) {
  v8::Local<v8::Value> value = args->PeekNext();
  // A call without an argument throws and does not use up the one run, so script can still answer
  // afterwards. An explicit undefined does count as an answer and lets the request go on
  // unchanged.
  if (value.IsEmpty()) {
    ThrowErrorForNextArgument(args);
    return;
  }
  // Tests and sets in one step: the first call reads false and goes on, a second reads true and
  // returns without an error.
  if (holder->ran.exchange(true)) {
    return;
  }
  v8::MicrotasksScope microtasks(args->isolate(),
                                 args->GetContext()->GetMicrotaskQueue(),
                                 v8::MicrotasksScope::kRunMicrotasks);
  std::move(holder->callback).Run(value);
}

// The names a header list holds, without regard to letter case.
bool HasHeaderNamed(const net::HttpRequestHeaders& headers,
                    std::string_view name,
                    std::string* value) {
  return headers.GetHeader(name, value);
}

}  // namespace

gin::WrapperInfo WebRequestWrapper::kWrapperInfo = {};

v8::Local<v8::Object> ConvertReceivedHeadersToV8(
    v8::Isolate* isolate,
    const net::HttpResponseHeaders& headers) {
  // Groups repeated headers: two Set-Cookie lines "a" and "b" become one property holding ["a",
  // "b"], in the order received. The map compares names bytewise, so names that differ in letter
  // case get separate properties, and properties are added in byte order.
  std::map<std::string, std::vector<std::string>> by_name;
  size_t iter = 0;
  std::string name;
  std::string value;
  while (headers.EnumerateHeaderLines(&iter, &name, &value)) {
    by_name[name].push_back(value);
  }
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Object> object = v8::Object::New(isolate);
  for (const auto& [header, values] : by_name) {
    v8::Local<v8::Array> array = v8::Array::New(isolate, values.size());
    for (size_t i = 0; i < values.size(); ++i) {
      array
          ->Set(context, static_cast<uint32_t>(i),
                gin::StringToV8(isolate, values[i]))
          .Check();
    }
    object->Set(context, gin::StringToV8(isolate, header), array).Check();
  }
  return object;
}

v8::Local<v8::Function> CreateOneShotJsFunction(
    v8::Isolate* isolate,
    base::OnceCallback<void(v8::Local<v8::Value>)> callback) {
  // The bound callback owns the record, so it lives as long as the function can still be called
  // and goes with it, whether or not an answer came.
  auto holder = std::make_unique<OneShotHolder>(std::move(callback));
  return CreateFunctionFromNativeCallback(
      isolate,
      base::BindRepeating(&RunOneShot, base::Owned(std::move(holder))));
}

WebRequestListener::WebRequestListener() = default;
WebRequestListener::WebRequestListener(WebRequestListener&&) = default;
WebRequestListener& WebRequestListener::operator=(WebRequestListener&&) =
    default;
WebRequestListener::~WebRequestListener() = default;

bool WebRequestListener::Matches(const extensions::WebRequestInfo& info) const {
  // One matching include pattern is enough, and the first match settles the result, since the
  // exclusions and types do not depend on which pattern matched. An empty include set matches
  // nothing, which is why SetListener fills in the pattern for all URLs.
  for (const extensions::URLPattern& pattern : include) {
    if (!pattern.MatchesURL(info.url)) {
      continue;
    }
    // An exclusion outweighs an inclusion, whatever the resource type.
    for (const extensions::URLPattern& excluded : exclude) {
      if (excluded.MatchesURL(info.url)) {
        return false;
      }
    }
    // No types means no restriction. With {4} stored, an image request passes and a script
    // request, code 3, does not.
    return types.empty() ||
           types.contains(static_cast<uint8_t>(info.resource_type));
  }
  return false;
}

WebRequestWrapper::PendingStageCall::PendingStageCall() = default;
WebRequestWrapper::PendingStageCall::PendingStageCall(PendingStageCall&&) =
    default;
WebRequestWrapper::PendingStageCall&
WebRequestWrapper::PendingStageCall::operator=(PendingStageCall&&) = default;
WebRequestWrapper::PendingStageCall::~PendingStageCall() = default;

// static
WebRequestWrapper::Created WebRequestWrapper::Create(
    v8::Isolate* isolate,
    content::BrowserContext* browser_context) {
  // The constructor already links the object to its context, so FromBrowserContext can find it
  // before the wrapper exists.
  auto* object = new WebRequestWrapper(isolate, browser_context);
  v8::Local<v8::Object> wrapper = object->EnsureWrapper(isolate, &kWrapperInfo);
  if (wrapper.IsEmpty()) {
    return {};
  }
  return {wrapper, object};
}

// static
v8::Local<v8::Function> WebRequestWrapper::GetConstructor(
    v8::Isolate* isolate,
    v8::Local<v8::Context> context) {
  // Built on the first call and shared by later ones. Its construct callback throws, so script
  // that gets hold of the constructor cannot make an object with it.
  static const base::NoDestructor<ConstructorClass> kClass(ConstructorClass{
      &kWrapperInfo,
      names::kClassName,
      base::BindRepeating(&ThrowOnConstruct),
      &WebRequestWrapper::FillPrototypeTemplate,
      gin::kNumberOfInternalFields,
  });
  return GetConstructorFunction(isolate, context, *kClass);
}

// static
WebRequestWrapper* WebRequestWrapper::FromBrowserContext(
    content::BrowserContext* browser_context) {
  // A live linked object wins. If there is no link, or its object has died, the maker is asked, so
  // this lookup may have the side effect of creating the session's object.
  if (auto* link = static_cast<ContextLink*>(
          browser_context->GetUserData(&kContextLinkKey))) {
    if (link->object) {
      return link->object.get();
    }
  }
  return g_session_object_maker ? g_session_object_maker(browser_context)
                                : nullptr;
}

// static
WebRequestStageHandler* WebRequestWrapper::ForBrowserContext(
    content::BrowserContext* browser_context) {
  if (!browser_context) {
    return nullptr;
  }
#if defined(VIREO_TESTING)
  // An attached handler takes precedence over the real object, and the maker is then not
  // consulted.
  if (auto* attached = static_cast<AttachedStages*>(
          browser_context->GetUserData(&kAttachedStagesKey))) {
    return attached->handler();
  }
#endif
  return FromBrowserContext(browser_context);
}

// static
void WebRequestWrapper::SetSessionObjectMaker(SessionObjectMaker maker) {
  g_session_object_maker = maker;
}

// static
void WebRequestWrapper::SetFrameDetailsWriter(FrameDetailsWriter writer) {
  g_frame_details_writer = writer;
}

#if defined(VIREO_TESTING)
// static
void WebRequestWrapper::AttachForTesting(
    content::BrowserContext* browser_context,
    std::unique_ptr<WebRequestStageHandler> handler) {
  // Passing null clears the slot, after which lookups reach the real object again.
  browser_context->SetUserData(
      &kAttachedStagesKey,
      handler ? std::make_unique<AttachedStages>(std::move(handler)) : nullptr);
}
#endif

WebRequestWrapper::WebRequestWrapper(v8::Isolate* isolate,
                                     content::BrowserContext* browser_context)
    : isolate_(isolate), browser_context_(browser_context) {
  // Without a context the object still works but cannot be found through FromBrowserContext.
  if (browser_context_) {
    browser_context_->SetUserData(
        &kContextLinkKey,
        std::make_unique<ContextLink>(weak_factory_.GetWeakPtr()));
  }
}

WebRequestWrapper::~WebRequestWrapper() {
  // Weak pointers go first, so answer functions that script still holds find no object from here
  // on. Clearing pending_ then drops the parked callbacks without running them.
  weak_factory_.InvalidateWeakPtrs();
  if (browser_context_) {
    browser_context_->RemoveUserData(&kContextLinkKey);
    browser_context_ = nullptr;
  }
  pending_.clear();
  response_listeners_.clear();
  simple_listeners_.clear();
}

gin::ObjectTemplateBuilder WebRequestWrapper::MakeTemplateBuilder(
    v8::Isolate* isolate) {
  // The constructor is requested before the template is looked up, because the lookup below only
  // reads what the isolate's data already holds and an empty result ends the process.
  CHECK(!GetConstructor(isolate, isolate->GetCurrentContext()).IsEmpty());
  v8::Local<v8::ObjectTemplate> instance =
      gin::PerIsolateData::From(isolate)->GetObjectTemplate(&kWrapperInfo);
  CHECK(!instance.IsEmpty());
  return gin::ObjectTemplateBuilder(isolate, names::kClassName, instance);
}

const char* WebRequestWrapper::GetTypeName() {
  return names::kClassName;
}

// static
void WebRequestWrapper::FillPrototypeTemplate(
    v8::Isolate* isolate,
    v8::Local<v8::ObjectTemplate> prototype) {
  const MethodBindingOptions options{true, names::kClassName};
  // The setters share SetListener and differ in two bound values: the flag picks the map and the
  // index the slot in it. The same index can thus occur twice: 0 is onBeforeRequest with true and
  // onSendHeaders with false.
  auto setter = [&](bool response, int32_t index) {
    return CreateMethodTemplate(
        isolate,
        base::BindRepeating(
            [](bool response, int32_t index, WebRequestWrapper* self,
               gin::Arguments* args) {
              self->SetListener(response, index, args);
            },
            response, index),
        options);
  };
  // The numbers are the keys that AskListener and NotifyListener derive from their event enums, so
  // a name and its number have to move together. Binding order is separate from numbering:
  // onErrorOccurred is bound before onCompleted, yet has 4 against 3.
  PrototypeTemplateBuilder(isolate, prototype)
      .SetValue(names::kOnBeforeRequest, setter(true, 0))
      .SetValue(names::kOnBeforeSendHeaders, setter(true, 1))
      .SetValue(names::kOnHeadersReceived, setter(true, 2))
      .SetValue(names::kOnSendHeaders, setter(false, 0))
      .SetValue(names::kOnBeforeRedirect, setter(false, 1))
      .SetValue(names::kOnResponseStarted, setter(false, 2))
      .SetValue(names::kOnErrorOccurred, setter(false, 4))
      .SetValue(names::kOnCompleted, setter(false, 3))
      .Build();
}

// Takes a listener, or a filter followed by a listener, with null in the listener's place to
// remove it. The work goes into a local record and the map is changed last, so a call that throws
// leaves the installed listener as it was. There is one slot per event: a new listener replaces
// the old one together with its filter.
void WebRequestWrapper::SetListener(bool response,
                                    int32_t index,
                                    gin::Arguments* args) {
  v8::Isolate* isolate = args->isolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  std::vector<v8::Local<v8::Value>> argv;
  for (v8::Local<v8::Value> value; args->GetNext(&value);) {
    argv.push_back(value);
  }
  v8::Local<v8::Value> first = argv.empty() ? v8::Local<v8::Value>() : argv[0];

  std::set<std::string> include_strings;
  std::set<std::string> exclude_strings;
  std::set<std::string> type_strings;
  v8::Local<v8::Value> candidate = first;
  // With no filter the listener hears all URLs. A call with no arguments also comes through here
  // and is refused further down, as the candidate stays empty. A lone null matches neither branch
  // and goes on to the removal.
  if (first.IsEmpty() || first->IsFunction()) {
    include_strings.insert(names::kAllUrls);
  } else if (first->IsObject()) {
    v8::Local<v8::Object> filter = first.As<v8::Object>();
    // If the second argument is missing, the filter itself becomes the candidate; being neither
    // null nor a function, it ends in the listener error.
    candidate = argv.size() > 1 ? argv[1] : first;
    if (!ReadStringSet(isolate, GetPlain(context, filter, names::kUrlsKey),
                       &include_strings)) {
      JsErrorRaiser(isolate).RaiseTypeError(names::kMissingUrlsError);
      return;
    }
    // An empty array would otherwise leave a listener that matches nothing, so it is widened to
    // all URLs, with a notice.
    if (include_strings.empty()) {
      EmitDeprecationNotice(isolate, names::kEmptyUrlsWarning, "");
      include_strings.insert(names::kAllUrls);
    }
    // Both lists are optional: the results are ignored, and a value that is not a list of strings
    // leaves its set empty, which means no exclusions or no type limit.
    ReadStringSet(isolate, GetPlain(context, filter, names::kExcludeUrlsKey),
                  &exclude_strings);
    ReadStringSet(isolate, GetPlain(context, filter, names::kTypesKey),
                  &type_strings);
  }

  WebRequestListener listener;
  // A bad pattern refuses the whole call, as every other bad argument does.
  if (!ParseUrlPatternList(isolate, include_strings, &listener.include) ||
      !ParseUrlPatternList(isolate, exclude_strings, &listener.exclude)) {
    return;
  }
  for (const std::string& name : type_strings) {
    // An unknown name refuses the whole call: ["image", "img"] throws "Invalid type img", although
    // "image" was already added to the local record.
    const NameTableEntry* entry = FindResourceType(name);
    if (!entry || entry->value == names::kUnnamedTypeCode) {
      JsErrorRaiser(isolate).RaiseTypeError(
          std::string(names::kInvalidTypePrefix) + name);
      return;
    }
    // The table's codes run from 0 to 11, so they fit the narrow type; Matches casts a request's
    // type the same way before comparing.
    listener.types.insert(static_cast<uint8_t>(entry->value));
  }

  auto& listeners = response ? response_listeners_ : simple_listeners_;
  // Removal comes after the filter checks, so a call with the url pattern "bad" and null throws
  // and removes nothing. Erasing an empty slot has no effect.
  if (!candidate.IsEmpty() && candidate->IsNull()) {
    listeners.erase(index);
    return;
  }
  if (candidate.IsEmpty() || !candidate->IsFunction()) {
    JsErrorRaiser(isolate).RaiseTypeError(names::kListenerError);
    return;
  }
  // The callback carries its own reference to the script function, so a copy taken before a call
  // can still run after the map entry is replaced or erased.
  listener.callback = base::BindRepeating(
      [](v8::Isolate* isolate, const SharedJsFunction& function, bool response,
         v8::Local<v8::Object> details, v8::Local<v8::Value> answer) {
        RunListener(isolate, function, response, details, answer);
      },
      isolate, SharedJsFunction::Create(isolate, candidate.As<v8::Function>()),
      response);
  listeners[index] = std::move(listener);
}

v8::Local<v8::Context> WebRequestWrapper::WrapperContext() {
  // Listeners' details are made in the context the wrapper belongs to, whichever context happens
  // to be entered. The result is empty if no wrapper can be had, and callers have to check for
  // that.
  v8::Local<v8::Object> wrapper = EnsureWrapper(isolate_, &kWrapperInfo);
  if (wrapper.IsEmpty()) {
    return {};
  }
  return wrapper->GetCreationContextChecked();
}

bool WebRequestWrapper::HasListeners() const {
  return !simple_listeners_.empty() || !response_listeners_.empty();
}

v8::Local<v8::Object> WebRequestWrapper::MakeDetails(
    const extensions::WebRequestInfo& info,
    const network::ResourceRequest& request) {
  v8::Isolate* isolate = isolate_;
  // Builds in the entered context, so a caller needs a handle scope and a context scope open, as
  // AskListener and NotifyListener do.
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Object> details = v8::Object::New(isolate);
  // Script numbers are doubles, so an id is exact up to 2^53.
  SetKey(context, details, names::kIdKey,
         v8::Number::New(isolate, static_cast<double>(info.id)));
  SetKey(context, details, names::kUrlKey,
         gin::StringToV8(isolate, info.url.spec()));
  SetKey(context, details, names::kMethodKey,
         gin::StringToV8(isolate, info.method));
  SetKey(context, details, names::kTimestampKey,
         v8::Number::New(isolate,
                         base::Time::Now().InMillisecondsFSinceUnixEpoch()));
  SetKey(context, details, names::kResourceTypeKey,
         gin::StringToV8(isolate, ResourceTypeName(info.resource_type)));
  // Keys for facts not yet known are left out instead of being written empty, so script can test
  // for their presence.
  if (!info.response_ip.empty()) {
    SetKey(context, details, names::kIpKey,
           gin::StringToV8(isolate, info.response_ip));
  }
  // These four appear together, once the request info has response headers; before that, a missing
  // statusCode tells script that there is no response.
  if (info.response_headers) {
    SetKey(context, details, names::kFromCacheKey,
           v8::Boolean::New(isolate, info.response_from_cache));
    SetKey(context, details, names::kStatusLineKey,
           gin::StringToV8(isolate, info.response_headers->GetStatusLine()));
    SetKey(context, details, names::kStatusCodeKey,
           v8::Integer::New(isolate, info.response_headers->response_code()));
    SetKey(context, details, names::kResponseHeadersKey,
           ConvertReceivedHeadersToV8(isolate, *info.response_headers));
  }
  if (g_frame_details_writer) {
    g_frame_details_writer(isolate, details, info.render_process_id,
                           info.frame_routing_id);
  }
  SetKey(context, details, names::kReferrerKey,
         gin::StringToV8(isolate, request.referrer.spec()));
  if (request.request_body) {
    SetKey(context, details, names::kUploadDataKey,
           ConvertUploadDataToV8(isolate, *request.request_body));
  }
  return details;
}

// Returns false when no listener applies; the call record is then destroyed with its callback
// unrun, and the stage goes on at once. Otherwise the record is parked until an answer arrives or
// the request is forgotten.
bool WebRequestWrapper::AskListener(ResponseEvent event,
                                    const extensions::WebRequestInfo& info,
                                    const network::ResourceRequest& request,
                                    PendingStageCall call,
                                    const GURL* redirect_url,
                                    const net::HttpRequestHeaders* headers) {
  auto it = response_listeners_.find(static_cast<int32_t>(event));
  if (it == response_listeners_.end() || !it->second.Matches(info)) {
    return false;
  }
  // A copy: the listener may replace itself while it runs.
  WebRequestListener::Callback callback = it->second.callback;
  // Parked before the listener runs, because the listener may answer from inside its own call and
  // ApplyAnswer looks the record up by this id. Storing after the run would make such an answer
  // find nothing and be lost.
  pending_[info.id] = std::move(call);

  ScopedBrowserLocker locker(isolate_);
  v8::HandleScope handle_scope(isolate_);
  v8::Local<v8::Context> context = WrapperContext();
  if (context.IsEmpty()) {
    return true;
  }
  v8::Context::Scope context_scope(context);
  v8::Local<v8::Object> details = MakeDetails(info, request);
  // The two optional pointers add keys that belong to particular stages: redirectURL for
  // onBeforeRequest, requestHeaders for onBeforeSendHeaders.
  if (redirect_url) {
    SetKey(context, details, names::kRedirectUrlKey,
           gin::StringToV8(isolate_, redirect_url->spec()));
  }
  if (headers) {
    SetKey(context, details, names::kRequestHeadersKey,
           ConvertRequestHeadersToV8(isolate_, *headers));
  }
  // Script may keep this function for as long as it likes, so it holds a weak pointer and the id
  // instead of the object and the record. After either is gone, calling it changes nothing.
  v8::Local<v8::Function> answer = CreateOneShotJsFunction(
      isolate_,
      base::BindOnce(
          [](base::WeakPtr<WebRequestWrapper> self, ResponseEvent event,
             uint64_t id, v8::Local<v8::Value> value) {
            if (self) {
              self->ApplyAnswer(event, id, value);
            }
          },
          weak_factory_.GetWeakPtr(), event, info.id));
  callback.Run(details, answer);
  // True even if the listener has already answered: ApplyAnswer posts the callback, so the stage
  // reports pending first and the callback follows in a later task.
  return true;
}

void WebRequestWrapper::NotifyListener(SimpleEvent event,
                                       const extensions::WebRequestInfo& info,
                                       const network::ResourceRequest& request,
                                       const GURL* new_url,
                                       const net::HttpRequestHeaders* headers,
                                       const int* net_error) {
  // The one-way counterpart of AskListener: nothing is parked and nothing is returned, so the
  // request does not wait. Null pointers leave out their keys.
  auto it = simple_listeners_.find(static_cast<int32_t>(event));
  if (it == simple_listeners_.end() || !it->second.Matches(info)) {
    return;
  }
  WebRequestListener::Callback callback = it->second.callback;
  ScopedBrowserLocker locker(isolate_);
  v8::HandleScope handle_scope(isolate_);
  v8::Local<v8::Context> context = WrapperContext();
  if (context.IsEmpty()) {
    return;
  }
  v8::Context::Scope context_scope(context);
  v8::Local<v8::Object> details = MakeDetails(info, request);
  if (new_url) {
    SetKey(context, details, names::kRedirectUrlKey,
           gin::StringToV8(isolate_, new_url->spec()));
  }
  if (headers) {
    SetKey(context, details, names::kRequestHeadersKey,
           ConvertRequestHeadersToV8(isolate_, *headers));
  }
  if (net_error) {
    SetKey(context, details, names::kErrorKey,
           gin::StringToV8(isolate_, net::ErrorToString(*net_error)));
  }
  // The stored callback has one signature for both kinds of event, so a value is needed here;
  // RunListener does not pass it on to script.
  callback.Run(details, v8::Undefined(isolate_));
}

int WebRequestWrapper::HandleBeforeRequest(
    extensions::WebRequestInfo* info,
    const network::ResourceRequest& request,
    CompletionCallback callback,
    GURL* redirect_url) {
  PendingStageCall call;
  call.completion = std::move(callback);
  // This pointer has two uses: its present value is shown to the listener, and ApplyAnswer writes
  // a new URL through it later. The caller has to keep it valid until then.
  call.redirect_url = redirect_url;
  // True maps to -1 and the callback will run later; false maps to 0, with the callback already
  // dropped. A caller must therefore go on by itself after 0 and wait after -1.
  return AskListener(ResponseEvent::kBeforeRequest, *info, request,
                     std::move(call), redirect_url, nullptr)
             ? net::ERR_IO_PENDING
             : net::OK;
}

int WebRequestWrapper::HandleBeforeSendHeaders(
    extensions::WebRequestInfo* info,
    const network::ResourceRequest& request,
    HeadersContinuation callback,
    net::HttpRequestHeaders* headers) {
  PendingStageCall call;
  // This stage uses the other continuation type, which reports the names removed and set as well
  // as the result, so that the caller learns what the listener changed.
  call.headers_continuation = std::move(callback);
  call.request_headers = headers;
  return AskListener(ResponseEvent::kBeforeSendHeaders, *info, request,
                     std::move(call), nullptr, headers)
             ? net::ERR_IO_PENDING
             : net::OK;
}

void WebRequestWrapper::NotifySendHeaders(
    extensions::WebRequestInfo* info,
    const network::ResourceRequest& request,
    const net::HttpRequestHeaders& headers) {
  NotifyListener(SimpleEvent::kSendHeaders, *info, request, nullptr, &headers,
                 nullptr);
}

int WebRequestWrapper::HandleHeadersReceived(
    extensions::WebRequestInfo* info,
    const network::ResourceRequest& request,
    CompletionCallback callback,
    const net::HttpResponseHeaders* original,
    scoped_refptr<net::HttpResponseHeaders>* override_headers,
    GURL* /*redirect_url*/) {
  PendingStageCall call;
  call.completion = std::move(callback);
  call.override_headers = override_headers;
  // Copied as text because the original headers are not kept past this call, while the line is
  // needed when the answer comes. Null headers give an empty line.
  call.received_status_line = original ? original->GetStatusLine() : "";
  return AskListener(ResponseEvent::kHeadersReceived, *info, request,
                     std::move(call), nullptr, nullptr)
             ? net::ERR_IO_PENDING
             : net::OK;
}

void WebRequestWrapper::NotifyBeforeRedirect(
    extensions::WebRequestInfo* info,
    const network::ResourceRequest& request,
    const GURL& new_url) {
  NotifyListener(SimpleEvent::kBeforeRedirect, *info, request, &new_url,
                 nullptr, nullptr);
}

void WebRequestWrapper::NotifyResponseStarted(
    extensions::WebRequestInfo* info,
    const network::ResourceRequest& request) {
  NotifyListener(SimpleEvent::kResponseStarted, *info, request, nullptr,
                 nullptr, nullptr);
}

void WebRequestWrapper::NotifyCompleted(extensions::WebRequestInfo* info,
                                        const network::ResourceRequest& request,
                                        int net_error) {
  // Dropped before the listener hears of the end, so an answer given from inside that listener, or
  // later, can no longer touch the request's pointers.
  ForgetRequestInfo(*info);
  NotifyListener(SimpleEvent::kCompleted, *info, request, nullptr, nullptr,
                 &net_error);
}

void WebRequestWrapper::NotifyErrorOccurred(
    extensions::WebRequestInfo* info,
    const network::ResourceRequest& request,
    int net_error) {
  ForgetRequestInfo(*info);
  NotifyListener(SimpleEvent::kErrorOccurred, *info, request, nullptr, nullptr,
                 &net_error);
}

void WebRequestWrapper::ForgetRequestInfo(
    const extensions::WebRequestInfo& info) {
  // Destroys the parked callback without running it; an id with nothing parked is fine.
  pending_.erase(info.id);
}

void WebRequestWrapper::ApplyAnswer(ResponseEvent event,
                                    uint64_t request_id,
                                    v8::Local<v8::Value> answer) {
  // Nothing is found when the request has completed, failed or been forgotten since the listener
  // was asked, and the answer is then ignored.
  auto it = pending_.find(request_id);
  if (it == pending_.end()) {
    return;
  }
  // Taken out before the answer is read, because reading properties can run script getters, which
  // might lead back here. A nested answer then finds no record, and the map may change without
  // affecting this one.
  PendingStageCall call = std::move(it->second);
  pending_.erase(it);

  v8::Isolate* isolate = isolate_;
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  int result = net::OK;
  std::set<std::string> removed_names;
  std::set<std::string> set_names;
  // Anything but an object, such as undefined or null, means go on unchanged with result 0.
  if (answer->IsObject()) {
    v8::Local<v8::Object> object = answer.As<v8::Object>();
    v8::Local<v8::Value> cancel = GetPlain(context, object, names::kCancelKey);
    // Judged by truthiness, so 1 or "no" cancels as well as true. Cancelling outranks the other
    // keys: a redirectURL or headers in the same answer are not read, and the name sets stay
    // empty.
    if (!cancel.IsEmpty() && cancel->BooleanValue(isolate)) {
      result = net::ERR_BLOCKED_BY_CLIENT;
    } else if (event == ResponseEvent::kBeforeRequest) {
      std::string url;
      v8::Local<v8::Value> value =
          GetPlain(context, object, names::kRedirectUrlKey);
      if (!value.IsEmpty() && ConvertToUrl(isolate, value, &url) &&
          call.redirect_url) {
        *call.redirect_url = GURL(url);
      }
    } else if (event == ResponseEvent::kBeforeSendHeaders) {
      v8::Local<v8::Value> value =
          GetPlain(context, object, names::kRequestHeadersKey);
      // The answer replaces the whole list, so a listener that wants to change one header has to
      // send back the others too. An answer without requestHeaders leaves the list as it is.
      if (!value.IsEmpty() && value->IsObject() && call.request_headers) {
        net::HttpRequestHeaders converted;
        ConvertV8ToRequestHeaders(isolate, value, &converted);
        // A header that is not valid HTTP would break the request's lines.
        net::HttpRequestHeaders replacement;
        // Headers are checked one by one: a bad one is left out and the rest are kept. If the
        // request had a header of that name, it then counts as removed.
        for (const auto& header : converted.GetHeaderVector()) {
          if (net::HttpUtil::IsValidHeaderName(header.key) &&
              net::HttpUtil::IsValidHeaderValue(header.value)) {
            replacement.SetHeader(header.key, header.value);
          }
        }
        net::HttpRequestHeaders& current = *call.request_headers;
        std::string old_value;
        // Both comparisons need the old list, so they come before it is overwritten. With A: 1 and
        // B: 2 before, and A: 1 and C: 3 in the answer, B is reported as removed and C as set; A
        // is unchanged and is in neither set.
        for (const auto& header : current.GetHeaderVector()) {
          if (!replacement.HasHeader(header.key)) {
            removed_names.insert(header.key);
          }
        }
        for (const auto& header : replacement.GetHeaderVector()) {
          // A header is also reported as set when it existed with another value: A going from 1 to
          // 5 appears here and not among the removed names.
          if (!HasHeaderNamed(current, header.key, &old_value) ||
              old_value != header.value) {
            set_names.insert(header.key);
          }
        }
        // Written through the caller's pointer, so the new list is in place before the posted
        // continuation runs.
        current = std::move(replacement);
      }
    } else if (event == ResponseEvent::kHeadersReceived) {
      std::string status_line = call.received_status_line;
      v8::Local<v8::Value> line =
          GetPlain(context, object, names::kStatusLineKey);
      // A new status line takes effect only together with responseHeaders, since the override is
      // built in the branch below; given alone, it changes nothing.
      if (!line.IsEmpty() && line->IsString()) {
        status_line = gin::V8ToString(isolate, line);
      }
      v8::Local<v8::Value> value =
          GetPlain(context, object, names::kResponseHeadersKey);
      if (!value.IsEmpty() && value->IsObject() && call.override_headers) {
        // Two header objects are used so that the converted lines can be checked before they are
        // copied into the one handed over.
        auto converted = base::MakeRefCounted<net::HttpResponseHeaders>("");
        ConvertV8ToResponseHeaders(isolate, value, converted.get());
        auto headers = base::MakeRefCounted<net::HttpResponseHeaders>("");
        // The header value check rejects line breaks, so a status line from script cannot smuggle
        // in further header lines; on failure the received line is used, even if that is empty.
        headers->ReplaceStatusLine(
            net::HttpUtil::IsValidHeaderValue(status_line)
                ? status_line
                : call.received_status_line);
        size_t iter = 0;
        std::string name;
        std::string line_value;
        // Repeated names come as separate lines and are added separately, so two Set-Cookie values
        // both survive.
        while (converted->EnumerateHeaderLines(&iter, &name, &line_value)) {
          if (net::HttpUtil::IsValidHeaderName(name) &&
              net::HttpUtil::IsValidHeaderValue(line_value)) {
            headers->AddHeader(name, line_value);
          }
        }
        *call.override_headers = std::move(headers);
      }
    }
  }

  base::OnceClosure task;
  // A record holds one of the two callbacks, according to the stage that made it. Just the headers
  // stage passes on the name sets.
  if (call.headers_continuation) {
    task =
        base::BindOnce(std::move(call.headers_continuation),
                       std::move(removed_names), std::move(set_names), result);
  } else if (call.completion) {
    task = base::BindOnce(std::move(call.completion), result);
  }
  if (task) {
    // Posted instead of run, because the listener may still be on the stack, and so may the stage
    // call whose -1 the caller has not yet seen.
    base::SingleThreadTaskRunner::GetCurrentDefault()->PostTask(
        FROM_HERE, std::move(task));
  }
}

std::unique_ptr<ProxiedUrlRequest> WebRequestWrapper::CreateRequest(
    ProxyingUrlLoaderFactory* factory,
    uint64_t web_request_id,
    int32_t frame_routing_id,
    int32_t network_request_id,
    uint32_t options,
    const network::ResourceRequest& request,
    int32_t traffic_annotation,
    mojo::PendingReceiver<network::mojom::URLLoader> loader,
    mojo::PendingRemote<network::mojom::URLLoaderClient> client) {
  // This object goes along as the handler that the new loader reports its stages to.
  return std::make_unique<ProxyingUrlLoader>(
      factory, this, web_request_id, frame_routing_id, network_request_id,
      options, request, traffic_annotation, std::move(loader),
      std::move(client));
}

std::unique_ptr<ProxiedUrlRequest> WebRequestWrapper::CreatePreflightRequest(
    ProxyingUrlLoaderFactory* factory,
    uint64_t web_request_id,
    int32_t frame_routing_id,
    const network::ResourceRequest& request) {
  // A preflight gets no loader or client pipe and no network request id, just the request and the
  // ids that listeners see.
  return std::make_unique<ProxyingUrlLoader>(factory, this, web_request_id,
                                             frame_routing_id, request);
}

}  // namespace vireo
