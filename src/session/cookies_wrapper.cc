/*
 * Exposes the cookie store of one browser context to scripts as an object with four
 * promise-returning methods and a change event. Each method checks its input, makes a promise,
 * takes the script's handle to it, and then moves the promise into the callback of a cookie
 * manager request, which settles it later. Bad argument types throw before there is a promise;
 * later failures in storing reject it. Changes take the other path: the context's relay calls the
 * wrapper, which builds a cookie object and emits it if someone listens. Static converters between
 * engine values and script values serve both paths.
 */
#include "src/session/cookies_wrapper.h"

#include <v8.h>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "platform/base/functional/bind.h"
#include "platform/base/values.h"
#include "platform/content/public/browser/storage_partition.h"
#include "platform/gin/arguments.h"
#include "platform/gin/converter.h"
#include "platform/gin/object_template_builder.h"
#include "platform/network/net/cookies/cookie_options.h"
#include "platform/network/net/cookies/cookie_util.h"
#include "platform/network/public/mojom/cookie_manager.h"
#include "platform/network/url/gurl.h"
#include "src/bridge/binding_names.h"
#include "src/bridge/converters/basic_converters.h"
#include "src/bridge/converters/value_converters.h"
#include "src/bridge/emit_on_wrapper.h"
#include "src/bridge/method_binding.h"
#include "src/bridge/module_binding.h"
#include "src/bridge/pending_promise.h"
#include "src/bridge/script_dictionary.h"
#include "src/browser/app_browser_context.h"
#include "src/browser/cookie_change_relay.h"
#include "src/session/cookies_names.h"

namespace vireo {
namespace {

// Whether `emitter` has listeners of `event`; true when that cannot be
// read, so that the event is emitted as it would be otherwise. The count
// is read without a callback scope: it runs no script of the app's.
bool HasListeners(v8::Isolate* isolate,
                  v8::Local<v8::Context> context,
                  v8::Local<v8::Object> emitter,
                  const char* event) {
  // An exception from the property read or from the call is caught here and does not reach the
  // caller; the empty result then leads to true.
  v8::TryCatch try_catch(isolate);
  v8::Local<v8::Value> count_function;
  if (!emitter->Get(context, gin::StringToV8(isolate, kListenerCountMethodName))
           .ToLocal(&count_function) ||
      !count_function->IsFunction()) {
    return true;
  }
  v8::Local<v8::Value> args[] = {gin::StringToV8(isolate, event)};
  v8::Local<v8::Value> count;
  // The emitter is the receiver, so the function counts the listeners of this object for the one
  // event name passed.
  if (!count_function.As<v8::Function>()
           ->Call(context, emitter, 1, args)
           .ToLocal(&count) ||
      !count->IsNumber()) {
    return true;
  }
  return count.As<v8::Number>()->Value() > 0;
}

namespace names = cookies_names;

// The four script methods go through here, so they act on the context's default storage partition.
network::mojom::CookieManager* CookieManagerOf(AppBrowserContext* context) {
  return context->GetDefaultStoragePartition()
      ->GetCookieManagerForBrowserProcess();
}

// Last step of both query paths. A filter key that is absent, or holds another type than expected,
// gives null or nullopt and so does not restrict the result; the keys that are present must all
// match.
void ResolveWithCookies(PendingPromise promise,
                        const base::Value::Dict& filter,
                        const std::vector<net::CanonicalCookie>& cookies) {
  v8::Isolate* isolate = promise.isolate();
  PromiseResolutionScope scope(promise);
  const std::string* name = filter.FindString(names::kNameKey);
  const std::string* path = filter.FindString(names::kPathKey);
  const std::string* domain = filter.FindString(names::kDomainKey);
  const std::optional<bool> secure = filter.FindBool(names::kSecureKey);
  const std::optional<bool> session = filter.FindBool(names::kSessionKey);
  const std::optional<bool> http_only = filter.FindBool(names::kHttpOnlyKey);
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Array> array = v8::Array::New(isolate);
  uint32_t index = 0;
  for (const net::CanonicalCookie& cookie : cookies) {
    // Name and path need equality, while the domain goes through domain matching. The session test
    // uses == because it compares opposites: with session true, a persistent cookie gives true ==
    // true and is skipped.
    if ((name && *name != cookie.name) || (path && *path != cookie.path) ||
        (domain && !net::cookie_util::IsDomainMatch(cookie.domain, *domain)) ||
        (secure && *secure != cookie.secure) ||
        (session && *session == cookie.IsPersistent()) ||
        (http_only && *http_only != cookie.http_only)) {
      continue;
    }
    // The index advances for matching cookies alone, so the array has no holes: if the first and
    // third of three cookies match, they get indexes 0 and 1.
    if (!array
             ->Set(context, index++,
                   CookiesWrapper::CookieToScriptObject(isolate, cookie))
             .FromMaybe(false)) {
      return;
    }
  }
  promise.ResolveWith(v8::Local<v8::Value>(array));
}

}  // namespace

// The address of this object, not its content, ties wrappers to the template: creation, the
// template builder and the change handler must all pass the same one.
gin::WrapperInfo CookiesWrapper::kWrapperInfo = {};

// static
CookiesWrapper::Created CookiesWrapper::Create(
    v8::Isolate* isolate,
    AppBrowserContext* browser_context) {
  auto* cookies = new CookiesWrapper(browser_context);
  v8::Local<v8::Object> wrapper =
      cookies->EnsureWrapper(isolate, &kWrapperInfo);
  if (wrapper.IsEmpty()) {
    return {};
  }
  return {wrapper, cookies};
}

// The callback holds an unretained pointer, so it must not outlive this object. The subscription
// is kept as a member for that reason: dropping it removes the callback from the relay's list.
CookiesWrapper::CookiesWrapper(AppBrowserContext* browser_context)
    : browser_context_(browser_context) {
  change_subscription_ =
      browser_context_->cookie_change_relay()->cookie_change_list()->Add(
          base::BindRepeating(&CookiesWrapper::HandleCookieChange,
                              base::Unretained(this)));
}

CookiesWrapper::~CookiesWrapper() {
  browser_context_ = nullptr;
  // No change reaches the object past this.
  change_subscription_ = base::CallbackListSubscription();
}

// The four methods share one set of binding options, and their names come from the constants that
// scripts rely on.
gin::ObjectTemplateBuilder CookiesWrapper::MakeTemplateBuilder(
    v8::Isolate* isolate) {
  const MethodBindingOptions options{true, names::kClassName};
  return BuildObjectTemplate(isolate, &kWrapperInfo, names::kClassName)
      .SetValue(
          names::kGet,
          CreateMethodTemplate(isolate, &CookiesWrapper::QueryCookies, options))
      .SetValue(
          names::kRemove,
          CreateMethodTemplate(isolate, &CookiesWrapper::RemoveCookie, options))
      .SetValue(
          names::kSet,
          CreateMethodTemplate(isolate, &CookiesWrapper::StoreCookie, options))
      .SetValue(
          names::kFlushStore,
          CreateMethodTemplate(isolate, &CookiesWrapper::FlushToDisk, options));
}

const char* CookiesWrapper::GetTypeName() {
  return names::kClassName;
}

// static
base::Time CookiesWrapper::ScriptSecondsToTime(double seconds) {
  // NaN becomes the null time, the same value that an absent date gets. For an expiry this means a
  // session cookie.
  if (std::isnan(seconds)) {
    return base::Time();
  }
  // Zero is a real date, 1 January 1970, and must stay distinct from the null time, or an expiry
  // of 0 would turn into a session cookie.
  if (seconds == 0) {
    return base::Time::UnixEpoch();
  }
  const double product = seconds * 1e6;
  // The test is on the product, so it also catches finite input that overflows when scaled: 1e305
  // seconds becomes infinite and maps to the largest time.
  if (std::isinf(product)) {
    return product > 0 ? base::Time::Max() : base::Time::Min();
  }
  // As a double this literal rounds up to 2^63, one more than int64_t can hold. The comparison
  // below therefore includes equality, since casting that value would be undefined.
  constexpr double kLimit = 9223372036854775807.0;
  int64_t micros;
  if (product >= kLimit) {
    micros = std::numeric_limits<int64_t>::max();
  } else if (product <= -kLimit) {
    micros = std::numeric_limits<int64_t>::min();
  } else {
    // The cast drops fractions of a microsecond toward zero; 1.5 seconds gives 1500000.
    micros = static_cast<int64_t>(product);
  }
  // Adding the epoch saturates at the largest time.
  const int64_t offset = base::Time::kTimeTToMicrosecondsOffset;
  // The room left is compared before adding, because signed overflow is undefined. The offset is
  // positive, so the smallest micros value needs no matching check.
  const int64_t sum = micros > std::numeric_limits<int64_t>::max() - offset
                          ? std::numeric_limits<int64_t>::max()
                          : micros + offset;
  return base::Time::FromDeltaSinceWindowsEpoch(base::Microseconds(sum));
}

// static
double CookiesWrapper::TimeToScriptSeconds(base::Time time) {
  // The extreme times map to infinities, the reverse of what ScriptSecondsToTime does with them,
  // so they survive a round trip.
  if (time.is_max()) {
    return std::numeric_limits<double>::infinity();
  }
  if (time.is_min()) {
    return -std::numeric_limits<double>::infinity();
  }
  // Moves from the Windows epoch to the Unix epoch, then to seconds: a time 1500000 microseconds
  // after the Unix epoch gives 1.5. An earlier time gives a negative number.
  return static_cast<double>(time.ToDeltaSinceWindowsEpoch().InMicroseconds() -
                             base::Time::kTimeTToMicrosecondsOffset) /
         1e6;
}

// static
const char* CookiesWrapper::SameSiteToText(net::CookieSameSite same_site) {
  // The engine's values start at -1 for unspecified, so adding one gives a table index: lax is 1
  // and reads entry 2. StoreCookie subtracts the one again.
  const int32_t index = static_cast<int32_t>(same_site) + 1;
  if (index < 0 ||
      index >= static_cast<int32_t>(std::size(names::kSameSiteTexts))) {
    return names::kUnknownSameSiteText;
  }
  return names::kSameSiteTexts[index];
}

// static
const char* CookiesWrapper::ChangeCauseToText(net::CookieChangeCause cause) {
  // Indexed by the engine's cause number, so the order must follow that enum. Two neighbouring
  // causes share the "explicit" text, and scripts cannot tell them apart.
  static constexpr const char* kTexts[net::kCookieChangeCauseCount] = {
      names::kInsertedCause,        names::kExplicitCause,
      names::kExplicitCause,        names::kOverwriteCause,
      names::kExpiredCause,         names::kEvictedCause,
      names::kExpiredOverwriteCause};
  // The unsigned cast turns a negative cause into a large number, so the single upper bound check
  // covers both ends.
  const auto index = static_cast<uint32_t>(cause);
  return index < net::kCookieChangeCauseCount ? kTexts[index]
                                              : names::kExplicitCause;
}

// static
std::string CookiesWrapper::DescribeInclusionFailure(
    const net::CookieInclusionStatus& status) {
  std::string text = names::kFailurePrefix;
  // A status can hold several reasons. Their texts are joined in number order, and each ends in a
  // space so that the next one, or the debug string, follows cleanly.
  for (uint32_t i = 0; i < std::size(names::kExclusionReasonTexts); ++i) {
    if (status.HasExclusionReason(
            static_cast<net::CookieInclusionStatus::ExclusionReason>(i))) {
      text += names::kExclusionReasonTexts[i];
    }
  }
  return text + status.GetDebugString();
}

// static
v8::Local<v8::Object> CookiesWrapper::CookieToScriptObject(
    v8::Isolate* isolate,
    const net::CanonicalCookie& cookie) {
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Object> object = v8::Object::New(isolate);
  // Defines an own property directly, so setters on the object's prototype chain do not run. The
  // callers ignore the result.
  auto put = [&](const char* key, v8::Local<v8::Value> value) {
    return object
        ->CreateDataProperty(context, gin::StringToSymbol(isolate, key), value)
        .FromMaybe(false);
  };
  put(names::kNameKey, gin::StringToV8(isolate, cookie.name));
  put(names::kValueKey, gin::StringToV8(isolate, cookie.value));
  put(names::kDomainKey, gin::StringToV8(isolate, cookie.domain));
  put(names::kHostOnlyKey, v8::Boolean::New(isolate, cookie.IsHostCookie()));
  put(names::kPathKey, gin::StringToV8(isolate, cookie.path));
  put(names::kSecureKey, v8::Boolean::New(isolate, cookie.secure));
  put(names::kHttpOnlyKey, v8::Boolean::New(isolate, cookie.http_only));
  put(names::kSessionKey, v8::Boolean::New(isolate, !cookie.IsPersistent()));
  // A session cookie has no expiry to report, so the key is left out; scripts should test for its
  // presence or read the session key.
  if (cookie.IsPersistent()) {
    put(names::kExpirationDateKey,
        v8::Number::New(isolate, TimeToScriptSeconds(cookie.expiry)));
  }
  put(names::kSameSiteKey,
      gin::StringToV8(isolate, SameSiteToText(cookie.same_site)));
  return object;
}

// Resolves with the cookies that match a filter object. The URL narrows the set inside the cookie
// manager, and the remaining keys are applied afterwards in ResolveWithCookies.
v8::Local<v8::Promise> CookiesWrapper::QueryCookies(gin::Arguments* args) {
  v8::Isolate* isolate = args->isolate();
  v8::Local<v8::Value> filter_value;
  if (!args->GetNext(&filter_value) || !filter_value->IsObject()) {
    args->ThrowError();
    return v8::Local<v8::Promise>();
  }
  PendingPromise promise(isolate);
  // The handle must be taken first, since the promise is moved into the callback below.
  v8::Local<v8::Promise> handle = promise.PromiseObject();
  base::Value::Dict filter;
  // A filter that cannot be converted counts as empty, so no key but the URL, which is read
  // separately from the script object, narrows the result.
  if (!ConvertV8ToDictionaryValue(isolate, filter_value, &filter)) {
    filter = base::Value::Dict();
  }
  std::string url;
  ScriptDictionary(isolate, filter_value.As<v8::Object>())
      .Get(names::kUrlKey, &url);
  network::mojom::CookieManager* manager = CookieManagerOf(browser_context_);
  // Without a URL there is nothing to match against, so the whole store is fetched and filtered.
  if (url.empty()) {
    manager->GetAllCookies(base::BindOnce(
        &ResolveWithCookies, std::move(promise), std::move(filter)));
    return handle;
  }
  // The all-inclusive options and the collection of all partition keys keep httpOnly, SameSite and
  // partitioned cookies in the answer.
  manager->GetCookieList(
      GURL(url), net::CookieOptions::MakeAllInclusive(),
      network::mojom::CookiePartitionKeyCollection::ContainsAll(),
      base::BindOnce(
          [](PendingPromise promise, base::Value::Dict filter,
             const std::vector<network::mojom::CookieWithAccessResult>& found,
             const std::vector<network::mojom::CookieWithAccessResult>&) {
            // Strips the access results so that both paths share one filter function. The second
            // list of the reply is ignored.
            std::vector<net::CanonicalCookie> cookies;
            for (const auto& entry : found) {
              cookies.push_back(entry.cookie);
            }
            ResolveWithCookies(std::move(promise), filter, cookies);
          },
          std::move(promise), std::move(filter)));
  return handle;
}

// Deletes by URL and exact name. Both arguments are checked before the promise exists, so a
// missing or unconvertible one throws instead of rejecting.
v8::Local<v8::Promise> CookiesWrapper::RemoveCookie(gin::Arguments* args) {
  v8::Isolate* isolate = args->isolate();
  v8::Local<v8::Value> url_value;
  std::string url;
  std::string name;
  if (!args->GetNext(&url_value) || !ConvertToUrl(isolate, url_value, &url) ||
      !args->GetNext(&name)) {
    args->ThrowError();
    return v8::Local<v8::Promise>();
  }
  PendingPromise promise(isolate);
  v8::Local<v8::Promise> handle = promise.PromiseObject();
  network::mojom::CookieDeletionFilter filter;
  filter.url = GURL(url);
  filter.cookie_name = name;
  CookieManagerOf(browser_context_)
      ->DeleteCookies(filter, base::BindOnce(
                                  [](PendingPromise promise, uint32_t) {
                                    PendingPromise::ResolveEmptyFromAnyThread(
                                        std::move(promise));
                                  },
                                  std::move(promise)));
  return handle;
}

// Validates in a fixed order: URL text present, same-site text known, URL valid, cookie canonical.
// The first failure rejects the promise and nothing is sent to the cookie manager.
v8::Local<v8::Promise> CookiesWrapper::StoreCookie(gin::Arguments* args) {
  v8::Isolate* isolate = args->isolate();
  v8::Local<v8::Value> details_value;
  if (!args->GetNext(&details_value) || !details_value->IsObject()) {
    args->ThrowError();
    return v8::Local<v8::Promise>();
  }
  PendingPromise promise(isolate);
  v8::Local<v8::Promise> handle = promise.PromiseObject();
  base::Value::Dict details;
  // The result is not checked; if the conversion leaves no URL string in the dictionary, the test
  // below rejects.
  ConvertV8ToDictionaryValue(isolate, details_value, &details);
  const std::string* url_text = details.FindString(names::kUrlKey);
  if (!url_text) {
    promise.RejectWithErrorText(names::kMissingUrlError);
    return handle;
  }
  // An absent key and one that is not a string both read as empty text.
  auto text_of = [&](const char* key) {
    const std::string* text = details.FindString(key);
    return text ? *text : std::string();
  };
  const std::string name = text_of(names::kNameKey);
  const std::string value = text_of(names::kValueKey);
  const std::string domain = text_of(names::kDomainKey);
  const std::string path = text_of(names::kPathKey);
  const bool http_only = details.FindBool(names::kHttpOnlyKey).value_or(false);
  // Lax is the default when the key is absent; "unspecified" has to be asked for by name.
  net::CookieSameSite same_site = net::CookieSameSite::LAX_MODE;
  if (const std::string* text = details.FindString(names::kSameSiteKey)) {
    bool known = false;
    for (size_t i = 0; i < std::size(names::kSameSiteTexts); ++i) {
      if (*text == names::kSameSiteTexts[i]) {
        // Reverses SameSiteToText: "strict" is entry 3 and gives the engine's value 2, while
        // "unspecified" is entry 0 and gives -1.
        same_site =
            static_cast<net::CookieSameSite>(static_cast<int32_t>(i) - 1);
        known = true;
      }
    }
    if (!known) {
      promise.RejectWithErrorText(std::string(names::kSameSitePrefix) + *text +
                                  names::kSameSiteSuffix);
      return handle;
    }
  }
  // SameSite=None requires Secure, so "no_restriction" turns it on by default. An explicit false
  // is kept and goes into the checks as given.
  const bool secure =
      details.FindBool(names::kSecureKey)
          .value_or(same_site == net::CookieSameSite::NO_RESTRICTION);
  const GURL url(*url_text);
  if (!url.is_valid()) {
    promise.RejectWithErrorText(
        DescribeInclusionFailure(net::CookieInclusionStatus(
            net::CookieInclusionStatus::EXCLUDE_INVALID_DOMAIN)));
    return handle;
  }
  // An absent date gives the null time. For the expiry that makes a session cookie, while a date
  // of 0 stays a date.
  auto time_of = [&](const char* key) {
    const std::optional<double> seconds = details.FindDouble(key);
    return seconds ? ScriptSecondsToTime(*seconds) : base::Time();
  };
  net::CookieInclusionStatus status;
  std::unique_ptr<net::CanonicalCookie> cookie =
      net::CanonicalCookie::CreateSanitizedCookie(
          url, name, value, domain, path, time_of(names::kCreationDateKey),
          time_of(names::kExpirationDateKey),
          time_of(names::kLastAccessDateKey), secure, http_only, same_site,
          net::CookiePriority::MEDIUM, std::nullopt, &status);
  // The status may carry no reason even though no usable cookie came out; the general storage
  // failure then stands in, so the message names at least one cause.
  if (!cookie || !cookie->IsCanonical()) {
    promise.RejectWithErrorText(DescribeInclusionFailure(
        !status.IsInclude()
            ? status
            : net::CookieInclusionStatus(
                  net::CookieInclusionStatus::EXCLUDE_FAILURE_TO_STORE)));
    return handle;
  }
  net::CookieOptions options = net::CookieOptions::MakeAllInclusive();
  // Access to httpOnly cookies is granted just when the new cookie is httpOnly itself; a plain
  // cookie thus cannot replace an httpOnly one.
  options.include_httponly = http_only;
  CookieManagerOf(browser_context_)
      ->SetCanonicalCookie(
          *cookie, url, options,
          base::BindOnce(
              [](PendingPromise promise,
                 const network::mojom::CookieAccessResult& result) {
                // The store can still refuse a cookie that passed the checks above, so the promise
                // is settled from the store's own status.
                if (result.status.IsInclude()) {
                  promise.Resolve();
                } else {
                  promise.RejectWithErrorText(
                      DescribeInclusionFailure(result.status));
                }
              },
              std::move(promise)));
  return handle;
}

// Takes no script arguments, so nothing here throws for bad input. The promise resolves when the
// cookie manager reports the flush done.
v8::Local<v8::Promise> CookiesWrapper::FlushToDisk(v8::Isolate* isolate) {
  PendingPromise promise(isolate);
  v8::Local<v8::Promise> handle = promise.PromiseObject();
  CookieManagerOf(browser_context_)
      ->FlushCookieStore(base::BindOnce(
          [](PendingPromise promise) {
            PendingPromise::ResolveEmptyFromAnyThread(std::move(promise));
          },
          std::move(promise)));
  return handle;
}

// Called by the relay rather than from script, so it has to open its own handle scope and enter
// the wrapper's context before making objects: CookieToScriptObject reads the current context.
void CookiesWrapper::HandleCookieChange(const net::CookieChangeInfo& change) {
  v8::Isolate* isolate = GetMainIsolate();
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Object> wrapper = EnsureWrapper(isolate, &kWrapperInfo);
  if (wrapper.IsEmpty()) {
    return;
  }
  v8::Local<v8::Context> context = wrapper->GetCreationContextChecked();
  v8::Context::Scope context_scope(context);
  // Most changes come from loads and nobody listens: the event's object is
  // not made for no one.
  if (!HasListeners(isolate, context, wrapper, names::kChangedEvent)) {
    return;
  }
  // Any cause but an insertion reports the cookie as removed. An overwrite therefore arrives with
  // the text "overwrite" and true, and describes the cookie that was replaced.
  const bool removed = change.cause != net::CookieChangeCause::INSERTED;
  v8::Local<v8::Object> cookie = CookieToScriptObject(isolate, change.cookie);
  // Listeners get the cookie, the cause text and the removed flag, in that order.
  EmitOnWrapper(this, names::kChangedEvent, cookie,
                std::string(ChangeCauseToText(change.cause)), removed);
}

}  // namespace vireo
