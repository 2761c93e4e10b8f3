// The session's downloads: its new-download event and the methods that set
// the download directory, read blob data, download a URL and recreate an
// interrupted download.

#include <v8-container.h>
#include <v8-primitive.h>

#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/functional/bind.h"
#include "platform/base/prefs/pref_service.h"
#include "platform/base/uuid.h"
#include "platform/content/public/browser/download_manager.h"
#include "platform/gin/arguments.h"
#include "platform/gin/converter.h"
#include "src/bridge/blob_pipe_holder.h"
#include "src/bridge/converters/basic_converters.h"
#include "src/bridge/emit_on_wrapper.h"
#include "src/bridge/js_error_raiser.h"
#include "src/bridge/method_binding.h"
#include "src/bridge/pending_promise.h"
#include "src/bridge/prototype_template_builder.h"
#include "src/bridge/script_dictionary.h"
#include "src/browser/app_browser_context.h"
#include "src/browser/browser_context_names.h"
#include "src/session/download_item_wrapper.h"
#include "src/session/download_names.h"
#include "src/session/download_requests.h"
#include "src/session/session_names.h"
#include "src/session/session_wrapper.h"

namespace vireo {

namespace names = download_names;

namespace {

// Null until SetWebContentsConverter runs. OnDownloadCreated tests for that and gives its
// listeners null in place of the page.
SessionWrapper::WebContentsConverter g_web_contents_converter = nullptr;

// Microseconds between 1601-01-01 and 1970-01-01 UTC.
constexpr int64_t kUnixEpochOffset = 11644473600000000;

// Seconds since the Unix epoch to the engine's time, saturating.
base::Time SecondsToTime(double seconds) {
  // Zero gives the null Time, not 1970-01-01, so a start time of 0 means no start time at all.
  if (seconds == 0) {
    return base::Time();
  }
  const double micros = seconds * 1000000.0;
  // Leaves room for the epoch shift. As a double this bound rounds up by one, so a value equal to
  // it is already too large, hence >= below.
  constexpr double kMax = static_cast<double>(
      std::numeric_limits<int64_t>::max() - kUnixEpochOffset);
  constexpr double kMin =
      static_cast<double>(std::numeric_limits<int64_t>::min());
  int64_t count = 0;
  // NaN compares false with both bounds and would otherwise reach the cast, whose result would be
  // undefined.
  if (std::isnan(micros)) {
    return base::Time();
  }
  if (micros >= kMax) {
    return base::Time::Max();
  }
  // A double below the range of int64_t, minus infinity included, cannot be cast, so it stops at
  // the minimum. The shift added later is positive and cannot overflow from there.
  count = micros <= kMin ? std::numeric_limits<int64_t>::min()
                         : static_cast<int64_t>(micros);
  // Tests the integer itself, so the addition below fits whatever rounding the double bound had.
  if (count > std::numeric_limits<int64_t>::max() - kUnixEpochOffset) {
    return base::Time::Max();
  }
  // For example, 1.5 seconds is 1500000 microseconds, which the shift turns into 11644473601500000
  // since 1601.
  return base::Time::FromDeltaSinceWindowsEpoch(
      base::Microseconds(count + kUnixEpochOffset));
}

// The description's facts, defaults for the absent and the unconvertible.
struct InterruptedFacts {
  // CreateInterruptedDownload takes an empty path, an empty chain or a zero length as a missing
  // fact and refuses the description.
  base::FilePath path;
  std::vector<GURL> url_chain;
  std::string mime_type;
  int64_t offset = 0;
  int64_t length = 0;
  std::string last_modified;
  std::string etag;
  base::Time start_time;
};

// Reads a script number as a whole one, dropping the fraction: 1023.9 gives 1023. Absent,
// unconvertible, NaN and infinite values give 0, which for the length counts as missing.
int64_t ReadInteger(const ScriptDictionary& options, std::string_view key) {
  double number = 0;
  if (!options.Get(key, &number) || !std::isfinite(number)) {
    return 0;
  }
  // The limits lie just inside the range of int64_t (about 9.223e18), so the cast below is always
  // defined.
  if (number >= 9.2e18) {
    return std::numeric_limits<int64_t>::max();
  }
  if (number <= -9.2e18) {
    return std::numeric_limits<int64_t>::min();
  }
  return static_cast<int64_t>(number);
}

InterruptedFacts ReadInterruptedFacts(v8::Isolate* isolate,
                                      const ScriptDictionary& options) {
  InterruptedFacts facts;
  v8::Local<v8::Value> value;
  if (options.GetValue(names::kPathKey, &value)) {
    base::FilePath path;
    // Null is skipped before the conversion, so it leaves the path empty like an absent key.
    if (!value->IsNull() && ConvertToFilePath(isolate, value, &path)) {
      facts.path = path;
    }
  }
  std::vector<std::string> chain;
  if (options.GetValue(names::kUrlChainKey, &value) &&
      ConvertToStringList(isolate, value, &chain)) {
    for (const std::string& url : chain) {
      facts.url_chain.emplace_back(url);
    }
  }
  options.Get(names::kMimeTypeKey, &facts.mime_type);
  facts.offset = ReadInteger(options, names::kOffsetKey);
  facts.length = ReadInteger(options, names::kLengthKey);
  options.Get(names::kLastModifiedKey, &facts.last_modified);
  options.Get(names::kETagKey, &facts.etag);
  double start = 0;
  // Only an absent or unconvertible start time means now; a given 0 goes through SecondsToTime and
  // becomes the null Time.
  facts.start_time = options.Get(names::kStartTimeKey, &start)
                         ? SecondsToTime(start)
                         : base::Time::Now();
  return facts;
}

// Second half of CreateInterruptedDownload, run once the manager has supplied an id. It turns the
// facts into an item that starts out interrupted, ready to be resumed.
void CreateWithId(base::WeakPtr<SessionWrapper> session,
                  content::DownloadManager* manager,
                  InterruptedFacts facts,
                  uint32_t id) {
  // A weak pointer bound as an ordinary argument does not cancel the callback, so a session that
  // has gone must be noticed here, before the manager is used.
  if (!session) {
    return;
  }
  content::DownloadCreateInfo info;
  info.guid = base::Uuid::GenerateRandomV4().AsLowercaseString();
  info.id = id;
  // The partial file is also the final one: both paths are the same, so no rename is due at the
  // end.
  info.current_path = facts.path;
  info.target_path = facts.path;
  info.url_chain = std::move(facts.url_chain);
  info.mime_type = facts.mime_type;
  info.original_mime_type = facts.mime_type;
  info.start_time = facts.start_time;
  info.etag = std::move(facts.etag);
  info.last_modified = std::move(facts.last_modified);
  info.received_bytes = facts.offset;
  info.total_bytes = facts.length;
  info.state = download::DownloadState::kInterrupted;
  info.interrupt_reason = download::kInterruptReasonNetworkTimeout;
  manager->CreateDownloadItem(std::move(info));
}

}  // namespace

// static
void SessionWrapper::SetWebContentsConverter(WebContentsConverter converter) {
  g_web_contents_converter = converter;
}

// static
void SessionWrapper::FillDownloadMethods(
    v8::Isolate* isolate,
    v8::Local<v8::ObjectTemplate> prototype) {
  const MethodBindingOptions options{true, session_names::kClassName};
  PrototypeTemplateBuilder(isolate, prototype)
      .SetValue(names::kSetDownloadPath,
                CreateMethodTemplate(isolate, &SessionWrapper::SetDownloadPath,
                                     options))
      .SetValue(
          names::kGetBlobData,
          CreateMethodTemplate(isolate, &SessionWrapper::GetBlobData, options))
      .SetValue(
          names::kDownloadUrl,
          CreateMethodTemplate(isolate, &SessionWrapper::DownloadUrl, options))
      .SetValue(
          names::kCreateInterruptedDownload,
          CreateMethodTemplate(
              isolate, &SessionWrapper::CreateInterruptedDownload, options))
      .Build();
}

// Wraps a new item, announces it to script and, if a listener prevents the default, cancels and
// removes it. The listeners run inside this call and may destroy the item or this session.
void SessionWrapper::OnDownloadCreated(content::DownloadManager* /*manager*/,
                                       download::DownloadItem* item) {
  // A page being saved reports through its own promise.
  if (item->IsSavePackageDownload()) {
    return;
  }
  v8::HandleScope handle_scope(isolate_);
  DownloadItemWrapper::Created created =
      DownloadItemWrapper::GetOrCreate(isolate_, item);
  // Without a wrapper there is nothing to hand to listeners, so no event is sent and the download
  // goes on.
  if (!created.second) {
    return;
  }
  if (item->GetState() == download::DownloadState::kInterrupted) {
    // Resuming it then needs no new place.
    created.second->SetSavePath(item->GetFullPath());
  }
  v8::Local<v8::Value> contents = v8::Null(isolate_);
  if (g_web_contents_converter && item->GetWebContents()) {
    contents = g_web_contents_converter(isolate_, item->GetWebContents());
    if (contents.IsEmpty()) {
      contents = v8::Null(isolate_);
    }
  }
  // Taken before the event because neither the item nor this object may be touched afterwards
  // without a check. The id finds the item again, and the weak pointer tells whether the session
  // is still there.
  const uint32_t id = item->GetId();
  content::DownloadManager* manager = browser_context_->GetDownloadManager();
  base::WeakPtr<SessionWrapper> self = weak_factory_.GetWeakPtr();
  const bool prevented =
      EmitOnWrapper(this, names::kWillDownloadEvent, created.first, contents);
  // A listener may have removed the item already.
  download::DownloadItem* still = self ? manager->GetDownload(id) : nullptr;
  if (prevented && still) {
    still->Cancel(/*user_cancel=*/true);
    // Cancelling can itself make the item go away, so it is looked up once more before the
    // removal.
    if ((still = manager->GetDownload(id))) {
      still->Remove();
    }
  }
}

void SessionWrapper::SetDownloadPath(const base::FilePath& path) {
  browser_context_->prefs()->SetFilePath(
      browser_context_names::kDownloadDefaultDirectory, path);
}

// An unknown id gives a rejected promise, not an exception, so script handles both outcomes the
// same way.
v8::Local<v8::Value> SessionWrapper::GetBlobData(v8::Isolate* isolate,
                                                 const std::string& id) {
  BlobPipeHolder::Found found = BlobPipeHolder::LookupById(isolate, id);
  if (found.second) {
    return BlobPipeHolder::ReadWhole(found.second, isolate);
  }
  PendingPromise promise(isolate);
  v8::Local<v8::Promise> result = promise.PromiseObject();
  promise.RejectWithErrorText(names::kBlobNotFoundError);
  return result;
}

void SessionWrapper::DownloadUrl(gin::Arguments* args) {
  v8::Isolate* isolate = args->isolate();
  std::string url;
  v8::Local<v8::Value> value;
  if (!args->GetNext(&value) || !ConvertToUrl(isolate, value, &url)) {
    ThrowErrorForArguments(args, "The URL must be a string");
    return;
  }
  std::map<std::string, std::string> headers;
  v8::Local<v8::Value> options;
  // Options are optional, but when given their headers must be readable. On failure no download
  // starts, and this method adds no error of its own.
  if (args->GetNext(&options) &&
      !ReadDownloadHeaders(isolate, options, &headers)) {
    return;
  }
  content::DownloadUrlParameters parameters;
  parameters.url = GURL(url);
  parameters.traffic_annotation = names::kDownloadTrafficAnnotation;
  // The map holds one value for each exact name and is walked in name order, not in the order
  // script wrote them.
  for (auto& [name, text] : headers) {
    parameters.request_headers.emplace_back(name, text);
  }
  browser_context_->GetDownloadManager()->DownloadUrl(std::move(parameters));
}

// Checks the description at once and throws for a bad one, but creates the item later, when the id
// arrives. A missing or non-object argument leaves the facts at their defaults and so fails the
// first check.
void SessionWrapper::CreateInterruptedDownload(gin::Arguments* args) {
  v8::Isolate* isolate = args->isolate();
  v8::Local<v8::Value> value;
  ScriptDictionary options(isolate);
  if (args->GetNext(&value) && value->IsObject()) {
    options = ScriptDictionary(isolate, value.As<v8::Object>());
  }
  InterruptedFacts facts = options.IsEmpty()
                               ? InterruptedFacts()
                               : ReadInterruptedFacts(isolate, options);
  if (facts.path.empty() || facts.url_chain.empty() || facts.length == 0) {
    JsErrorRaiser(isolate).RaiseError(names::kMissingFactsError);
    return;
  }
  // There must be something left to fetch: with a length of 1000 an offset of 999 passes and 1000
  // is refused.
  if (facts.offset >= facts.length) {
    JsErrorRaiser(isolate).RaiseError(names::kOffsetError);
    return;
  }
  content::DownloadManager* manager = browser_context_->GetDownloadManager();
  manager->GetNextId(base::BindOnce(&CreateWithId, weak_factory_.GetWeakPtr(),
                                    manager, std::move(facts)));
}

}  // namespace vireo
