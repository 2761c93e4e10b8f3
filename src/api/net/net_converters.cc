/*
 * Turns network records into plain script objects whose property names come from net_names. Each
 * converter creates an object and fills it through Set, which converts a C++ value and passes it
 * to SetValue; values that are already V8 handles go to SetValue directly. The response converter
 * also cuts the version out of the status line and builds the raw header list, from the received
 * text when there is some and from the parsed headers otherwise. A context must be entered by the
 * caller, since properties are defined in the isolate's current one.
 */
#include "src/api/net/net_converters.h"

#include <v8.h>

#include <string>
#include <string_view>
#include <utility>

#include "platform/base/strings/string_number_conversions.h"
#include "platform/gin/converter.h"
#include "platform/network/url/gurl.h"
#include "src/bridge/converters/network_converters.h"
#include "src/common/net/net_names.h"

namespace vireo {
namespace {

namespace names = net_names;

// Defines an own data property, so no setter inherited through the prototype chain can run.
// Check() ends the process if the definition fails.
void SetValue(v8::Isolate* isolate,
              v8::Local<v8::Object> object,
              std::string_view key,
              v8::Local<v8::Value> value) {
  object
      ->CreateDataProperty(isolate->GetCurrentContext(),
                           gin::StringToV8(isolate, key), value)
      .Check();
}

template <typename T>
void Set(v8::Isolate* isolate,
         v8::Local<v8::Object> object,
         std::string_view key,
         const T& value) {
  SetValue(isolate, object, key, gin::ConvertToV8(isolate, value));
}

// "HTTP/1.1 200 OK" gives "1.1"; "" without a version.
std::string HttpVersionOf(const std::string& status_line) {
  constexpr std::string_view kPrefix = "HTTP/";
  // Searching backwards from position 0 can match only at the very start, which makes this a
  // prefix test.
  if (status_line.rfind(kPrefix, 0) != 0) {
    return std::string();
  }
  const size_t end = status_line.find(' ');
  // In "HTTP/1.1 200 OK" the space is at 8 and the prefix is 5 long, so 3 characters are taken.
  // Without a space the whole rest is.
  return status_line.substr(kPrefix.size(), end == std::string::npos
                                                ? std::string::npos
                                                : end - kPrefix.size());
}

// The URL's port, or its scheme's when it names none; 0 when unknown.
int PortOf(const GURL& url) {
  int port = 0;
  if (!url.port().empty() && base::StringToInt(url.port(), &port)) {
    return port;
  }
  if (url.SchemeIs("http") || url.SchemeIs("ws")) {
    return 80;
  }
  return url.SchemeIs("https") || url.SchemeIs("wss") ? 443 : 0;
}

// The header lines of a head as received, after its status line, each as
// `{key, value}` in order.
void AddRawLines(v8::Isolate* isolate,
                 std::string_view raw,
                 v8::Local<v8::Array> out) {
  uint32_t index = 0;
  bool status_line = true;
  while (!raw.empty()) {
    const size_t end = raw.find('\n');
    std::string_view line = raw.substr(0, end);
    // The last line may lack a newline: `line` then takes all that is left and `raw` becomes
    // empty, which ends the loop.
    raw = end == std::string_view::npos ? std::string_view()
                                        : raw.substr(end + 1);
    if (!line.empty() && line.back() == '\r') {
      line.remove_suffix(1);
    }
    const size_t colon = line.find(':');
    // The exchange stands first so that it runs whatever the line holds: the first line is skipped
    // even if it has a colon, and the flag is cleared. The blank line that ends a head has no
    // colon and is skipped too.
    if (std::exchange(status_line, false) || colon == std::string_view::npos) {
      continue;
    }
    std::string_view value = line.substr(colon + 1);
    // Blanks are stripped only in front: "A: b " gives the key "A" and the value "b " with its
    // trailing space.
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) {
      value.remove_prefix(1);
    }
    v8::Local<v8::Object> entry = v8::Object::New(isolate);
    Set(isolate, entry, names::kRawHeaderKey,
        std::string(line.substr(0, colon)));
    Set(isolate, entry, names::kRawHeaderValue, std::string(value));
    // The index advances only for lines that are kept, so skipped ones leave no holes in the
    // array.
    out->Set(isolate->GetCurrentContext(), index++, entry).Check();
  }
}

}  // namespace

v8::Local<v8::Value> ConvertResponseHeadToV8(
    v8::Isolate* isolate,
    const network::mojom::URLResponseHead& head) {
  v8::Local<v8::Object> object = v8::Object::New(isolate);
  // May be null; the status code is then 0, and the status text and version are empty strings.
  const net::HttpResponseHeaders* headers = head.headers.get();
  Set(isolate, object, names::kStatusCode,
      headers ? headers->response_code() : 0);
  Set(isolate, object, names::kStatusMessage,
      headers ? headers->GetStatusText() : std::string());
  Set(isolate, object, names::kHttpVersion,
      headers ? HttpVersionOf(headers->GetStatusLine()) : std::string());
  SetValue(isolate, object, names::kHeaders,
           ConvertResponseHeadersToV8(isolate, headers));
  v8::Local<v8::Array> raw = v8::Array::New(isolate);
  // Both sources give entries of the same shape. With neither raw text nor headers the array stays
  // empty but is still set, so script can iterate over it without a test.
  if (!head.raw_response_headers.empty()) {
    AddRawLines(isolate, head.raw_response_headers, raw);
  } else if (headers) {
    // EnumerateHeaderLines keeps its place in `iter`, which must start at 0 and be left alone
    // between calls.
    size_t iter = 0;
    std::string name;
    std::string value;
    uint32_t index = 0;
    while (headers->EnumerateHeaderLines(&iter, &name, &value)) {
      v8::Local<v8::Object> line = v8::Object::New(isolate);
      Set(isolate, line, names::kRawHeaderKey, name);
      Set(isolate, line, names::kRawHeaderValue, value);
      raw->Set(isolate->GetCurrentContext(), index++, line).Check();
    }
  }
  SetValue(isolate, object, names::kRawHeaders, raw);
  Set(isolate, object, names::kMimeType, head.mime_type);
  Set(isolate, object, names::kCharset, head.charset);
  return object;
}

v8::Local<v8::Value> ConvertRedirectInfoToV8(v8::Isolate* isolate,
                                             const net::RedirectInfo& info) {
  v8::Local<v8::Object> object = v8::Object::New(isolate);
  Set(isolate, object, names::kStatusCode, info.status_code);
  Set(isolate, object, names::kNewMethod, info.new_method);
  Set(isolate, object, names::kNewUrl, info.new_url.spec());
  Set(isolate, object, names::kNewReferrer, info.new_referrer);
  return object;
}

v8::Local<v8::Value> ConvertAuthChallengeToV8(
    v8::Isolate* isolate,
    const net::AuthChallengeInfo& info) {
  v8::Local<v8::Object> object = v8::Object::New(isolate);
  const GURL challenger(info.challenger);
  Set(isolate, object, names::kIsProxy, info.is_proxy);
  Set(isolate, object, names::kScheme, info.scheme);
  Set(isolate, object, names::kHost, challenger.host());
  Set(isolate, object, names::kPort, PortOf(challenger));
  Set(isolate, object, names::kRealm, info.realm);
  return object;
}

}  // namespace vireo
