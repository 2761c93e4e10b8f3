/*
 * Turns a script's options object into a network request and a set of load-option bits, then hands
 * both to the wrapper object that runs the load. Named options such as mode, cache or priority go
 * through sorted name tables and one shared binary search, which leaves the value already in place
 * when it does not know the name. The options object, the URL and the extra headers are checked in
 * that order before a loader exists, so a TypeError leaves nothing to undo. The session is looked
 * up in the main process alone; elsewhere the wrapper gets a null browser context and takes its
 * factory from the utility bundle.
 */
#include "src/api/net/url_loader_request.h"

#include <v8.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/check.h"
#include "platform/base/memory/scoped_refptr.h"
#include "platform/base/strings/string_util.h"
#include "platform/base/values.h"
#include "platform/gin/converter.h"
#include "platform/network/net/base/load_flags.h"
#include "platform/network/net/http/http_util.h"
#include "platform/network/public/cpp/resource_request_body.h"
#include "platform/network/public/mojom/url_load_options.h"
#include "platform/network/public/mojom/url_loader.h"
#include "platform/network/url/gurl.h"
#include "platform/network/url/origin.h"
#include "src/api/net/chunked_upload_body_source.h"
#include "src/api/net/url_loader_wrapper.h"
#include "src/bridge/converters/basic_converters.h"
#include "src/bridge/js_error_raiser.h"
#include "src/bridge/process_type_flags.h"
#include "src/bridge/script_dictionary.h"
#include "src/common/net/net_names.h"
#include "src/net/protocol_loader_factories.h"
#include "src/session/session_wrapper.h"

namespace vireo {
namespace {

namespace names = net_names;

// Referrer policies, numbered as the engine numbers them (1 its default).
// As the network service reads a request's policy.
constexpr NameTable<9> kReferrerPolicies = {{
    {"default", 1},
    {"no-referrer", 7},
    {"no-referrer-when-downgrade", 0},
    {"origin", 4},
    {"origin-when-cross-origin", 2},
    {"same-origin", 5},
    {"strict-origin", 6},
    {"strict-origin-when-cross-origin", 1},
    {"unsafe-url", 3},
}};
// Rows stand in the byte order of their text, not of their number, because `ReadEnum` searches by
// halves. A new row goes where its name sorts.
constexpr NameTable<4> kModes = {{
    {"cors", 2},
    {"navigate", 4},
    {"no-cors", 1},
    {"same-origin", 0},
}};
constexpr NameTable<20> kDestinations = {{
    {"audio", 1},   {"audioworklet", 2},   {"document", 3},
    {"embed", 4},   {"font", 5},           {"frame", 6},
    {"iframe", 7},  {"image", 8},          {"manifest", 9},
    {"object", 10}, {"paintworklet", 11},  {"report", 12},
    {"script", 13}, {"serviceworker", 14}, {"sharedworker", 15},
    {"style", 16},  {"track", 17},         {"video", 18},
    {"worker", 19}, {"xslt", 20},
}};
constexpr NameTable<3> kCredentials = {{
    {"include", 2},
    {"omit", 0},
    {"same-origin", 1},
}};
// Cache modes: indices into `kCacheLoadFlags`.
constexpr NameTable<6> kCacheModes = {{
    {"default", 0},
    {"force-cache", 3},
    {"no-cache", 1},
    {"no-store", 5},
    {"only-if-cached", 7},
    {"reload", 2},
}};
// Position is meaning here: `kCacheModes` stores indices into this array, so inserting or moving
// an entry changes what a mode does. For example "only-if-cached" holds 7, the last entry, which
// accepts a stale cached copy and fails instead of going to the network. Entries 4 and 6 have no
// mode name.
constexpr int kCacheLoadFlags[] = {
    net::LOAD_NORMAL,
    net::LOAD_VALIDATE_CACHE,
    net::LOAD_BYPASS_CACHE,
    net::LOAD_SKIP_CACHE_VALIDATION,
    net::LOAD_ONLY_FROM_CACHE,
    net::LOAD_DISABLE_CACHE,
    net::LOAD_BYPASS_CACHE | net::LOAD_ONLY_FROM_CACHE,
    net::LOAD_SKIP_CACHE_VALIDATION | net::LOAD_ONLY_FROM_CACHE,
};
// The numbers rise with urgency, from 0 for idle to 5 for highest, while the rows follow the
// alphabet.
constexpr NameTable<6> kPriorities = {{
    {"high", 4},
    {"highest", 5},
    {"idle", 0},
    {"low", 2},
    {"lowest", 1},
    {"medium", 3},
}};
// An unsorted table would make the binary search miss names that are present, so the order is
// checked at build time.
static_assert(IsNameTableSorted(kReferrerPolicies));
static_assert(IsNameTableSorted(kModes));
static_assert(IsNameTableSorted(kDestinations));
static_assert(IsNameTableSorted(kCredentials));
static_assert(IsNameTableSorted(kCacheModes));
static_assert(IsNameTableSorted(kPriorities));

// Travels inside the load options to the wrapper, whose factory selection tests the same bit. Its
// source defines the constant again, and the two values must stay equal.
constexpr uint32_t kBypassCustomProtocolHandlers = 0x40000000;

#if defined(VIREO_TESTING)
UrlLoaderRequestObserver g_request_observer = nullptr;
#endif

// The value of `key`'s name in `table`; false, `out` unchanged, for an
// absent option, a non-string or a name not in the table.
template <size_t N>
bool ReadEnum(const ScriptDictionary& options,
              std::string_view key,
              const NameTable<N>& table,
              int32_t* out,
              bool fold_case = false) {
  std::string name;
  if (!options.Get(key, &name)) {
    return false;
  }
  // The table texts are lower case, so "Origin" matches "origin" only after folding. The referrer
  // policy asks for this; the other options match case exactly.
  if (fold_case) {
    name = base::ToLowerASCII(name);
  }
  auto it = std::lower_bound(
      table.begin(), table.end(), name,
      [](const NameTableEntry& entry, const std::string& text) {
        return entry.text < text;
      });
  // The search gives the first entry not less than the name, which may be a different one: "corsx"
  // in `kModes` lands on "navigate". Without the equality test it would be read as that mode.
  if (it == table.end() || it->text != name) {
    return false;
  }
  *out = it->value;
  return true;
}

// The extra headers option: an object of strings to strings, else none.
bool ReadExtraHeaders(v8::Isolate* isolate,
                      const ScriptDictionary& options,
                      std::vector<std::pair<std::string, std::string>>* out) {
  v8::Local<v8::Value> value;
  if (!options.Has(names::kExtraHeadersOption) ||
      !options.GetValue(names::kExtraHeadersOption, &value) ||
      !value->IsObject()) {
    return false;
  }
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Object> object = value.As<v8::Object>();
  v8::Local<v8::Array> keys;
  // The keys include enumerable inherited ones. The result is empty when listing them throws, as a
  // proxy can make it do.
  if (!object->GetPropertyNames(context).ToLocal(&keys)) {
    return false;
  }
  // Collected apart from `out`, so the result is all or nothing: one key or value that does not
  // convert to a string discards the whole set.
  std::vector<std::pair<std::string, std::string>> headers;
  for (uint32_t i = 0; i < keys->Length(); ++i) {
    v8::Local<v8::Value> key;
    v8::Local<v8::Value> header_value;
    std::string name;
    std::string text;
    if (!keys->Get(context, i).ToLocal(&key) ||
        !gin::ConvertFromV8(isolate, key, &name) ||
        !object->Get(context, key).ToLocal(&header_value) ||
        !gin::ConvertFromV8(isolate, header_value, &text)) {
      return false;
    }
    headers.emplace_back(std::move(name), std::move(text));
  }
  *out = std::move(headers);
  return true;
}

// The browser context the request runs in: the session given, else the
// partition's, else the default one.
AppBrowserContext* ReadBrowserContext(v8::Isolate* isolate,
                                      const ScriptDictionary& options) {
  v8::Local<v8::Value> session;
  if (options.Has(names::kSessionOption) &&
      options.GetValue(names::kSessionOption, &session)) {
    if (AppBrowserContext* context = ReadSessionContext(isolate, session)) {
      return context;
    }
  }
  std::string partition;
  options.Get(names::kPartitionOption, &partition);
  SessionWrapper::Created created =
      SessionWrapper::ForPartition(isolate, partition, base::Value::Dict());
  // The next line dereferences the wrapper, so a partition that yields no session ends the process
  // here.
  CHECK(created.second);
  return created.second->browser_context();
}

}  // namespace

v8::Local<v8::Value> CreateUrlLoader(gin::Arguments* args) {
  v8::Isolate* isolate = args->isolate();
  v8::Local<v8::Value> first;
  ScriptDictionary options(isolate);
  if (!args->GetNext(&first) ||
      !ConvertToDictionary(isolate, first, &options)) {
    JsErrorRaiser(isolate).RaiseTypeError(names::kOptionsNotObject);
    return v8::Undefined(isolate);
  }
  // Owned here until the wrapper takes it over at the end; each early return before that simply
  // frees it.
  auto request = std::make_unique<network::ResourceRequest>();
  options.Get(names::kMethodOption, &request->method);
  std::string url;
  if (options.Has(names::kUrlOption)) {
    v8::Local<v8::Value> value;
    if (options.GetValue(names::kUrlOption, &value)) {
      ConvertToUrl(isolate, value, &url);
    }
  }
  // A missing URL option leaves the text empty, which does not parse as a valid URL, so absent and
  // malformed URLs meet the same TypeError.
  request->url = GURL(url);
  if (!request->url.is_valid()) {
    JsErrorRaiser(isolate).RaiseTypeError(names::kInvalidUrl);
    return v8::Undefined(isolate);
  }
  // The request counts as first-party to its own URL when cookies are judged.
  request->site_for_cookies = request->url;
  std::string referrer;
  if (options.Get(names::kReferrerOption, &referrer)) {
    request->referrer = GURL(referrer);
  }
  // Set before the lookup because `ReadEnum` leaves its output alone for an absent or unknown
  // policy.
  request->referrer_policy = 1;
  ReadEnum(options, names::kReferrerPolicyOption, kReferrerPolicies,
           &request->referrer_policy, /*fold_case=*/true);
  std::string origin;
  if (options.Get(names::kOriginOption, &origin) && !origin.empty()) {
    // Going through an origin reduces the text to scheme, host and port; a path or query given by
    // the script does not survive.
    request->request_initiator = url::Origin::Create(GURL(origin)).Serialize();
  }
  bool has_user_activation = false;
  if (options.Get(names::kHasUserActivationOption, &has_user_activation)) {
    // Creates the trusted parameters just when the option is given. The wrapper's constructor adds
    // them if missing and otherwise keeps these.
    request->trusted_params.emplace().has_user_activation = has_user_activation;
  }
  ReadEnum(options, names::kModeOption, kModes, &request->mode);
  ReadEnum(options, names::kDestinationOption, kDestinations,
           &request->destination);
  // Whether a known name was given matters later, apart from its value: it decides if cookies are
  // blocked.
  const bool credentials_given =
      ReadEnum(options, names::kCredentialsOption, kCredentials,
               &request->credentials_mode);

  std::vector<std::pair<std::string, std::string>> headers;
  if (ReadExtraHeaders(isolate, options, &headers)) {
    for (const auto& [name, value] : headers) {
      // Checked before being set, since a name or value with a line break could otherwise add
      // header lines of its own.
      if (!net::HttpUtil::IsValidHeaderName(name) ||
          !net::HttpUtil::IsValidHeaderValue(value)) {
        JsErrorRaiser(isolate).RaiseTypeError(names::kInvalidHeader);
        return v8::Undefined(isolate);
      }
      request->headers.SetHeader(name, value);
    }
  }
  // Index 0 is the normal load, kept for an absent or unknown mode. The table's values are all
  // below 8, the array's length, so the lookup stays in range.
  int32_t cache_mode = 0;
  ReadEnum(options, names::kCacheOption, kCacheModes, &cache_mode);
  request->load_flags |= kCacheLoadFlags[cache_mode];
  ReadEnum(options, names::kPriorityOption, kPriorities, &request->priority);
  options.Get(names::kPriorityIncrementalOption,
              &request->priority_incremental);

  uint32_t load_options = network::mojom::kURLLoadOptionSniffMimeType;
  bool use_session_cookies = false;
  options.Get(names::kUseSessionCookiesOption, &use_session_cookies);
  bool bypass = false;
  options.Get(names::kBypassCustomProtocolHandlersOption, &bypass);
  // With neither option, credentials are included but cookies are blocked by the load option.
  // Naming a credentials mode, or setting the session-cookies option to true, skips both lines:
  // "include" given alone therefore sends cookies, and session cookies alone keep the request's
  // default mode.
  if (!credentials_given && !use_session_cookies) {
    request->credentials_mode = network::kCredentialsModeInclude;
    load_options |= network::mojom::kURLLoadOptionBlockAllCookies;
  }
  if (bypass) {
    load_options |= kBypassCustomProtocolHandlers;
  }

  v8::Local<v8::Object> body_source;
  v8::Local<v8::Value> body;
  if (options.Has(names::kBodyOption) &&
      options.GetValue(names::kBodyOption, &body)) {
    if (body->IsArrayBufferView()) {
      v8::Local<v8::ArrayBufferView> view = body.As<v8::ArrayBufferView>();
      // Copies just the view's own window, so a 4-byte view on a 100-byte buffer sends 4 bytes,
      // and later writes by the script do not reach the request. An empty view still makes a body.
      std::vector<uint8_t> bytes(view->ByteLength());
      if (!bytes.empty()) {
        view->CopyContents(bytes.data(), bytes.size());
      }
      request->request_body =
          base::MakeRefCounted<network::ResourceRequestBody>();
      request->request_body->AppendBytes(std::move(bytes));
    } else if (body->IsFunction()) {
      // The getter goes into the request, while `body_source` goes to the wrapper, which pins it
      // for as long as the request runs.
      auto getter = ChunkedUploadBodySource::Create(
          isolate, body.As<v8::Function>(), &body_source);
      if (body_source.IsEmpty()) {
        return v8::Undefined(isolate);
      }
      request->request_body =
          base::MakeRefCounted<network::ResourceRequestBody>();
      // The body may be asked for again, because the wrapper starts over with a copy of the
      // request on some redirects.
      request->request_body->SetToChunkedDataPipe(
          std::move(getter),
          network::ResourceRequestBody::ReadOnlyOnce::kMayRestart,
          /*allow_http1=*/true);
    }
  }

  // The session and partition options are read in the main process alone; null tells the wrapper
  // to use the utility bundle.
  AppBrowserContext* browser_context =
      InMainProcess() ? ReadBrowserContext(isolate, options) : nullptr;
#if defined(VIREO_TESTING)
  // Has to come before the wrapper is created, since the request is moved away there.
  if (g_request_observer) {
    g_request_observer(*request, load_options);
  }
#endif
  v8::Local<v8::Object> loader = UrlLoaderWrapper::Create(
      isolate, browser_context, std::move(request), load_options, body_source);
  if (loader.IsEmpty()) {
    return v8::Undefined(isolate);
  }
  return loader;
}

#if defined(VIREO_TESTING)
void SetUrlLoaderRequestObserverForTesting(UrlLoaderRequestObserver observer) {
  g_request_observer = observer;
}
#endif

}  // namespace vireo
