#include "src/api/net/net_converters.h"

#include <v8.h>

#include <string>
#include <string_view>

#include "platform/gin/converter.h"
#include "src/bridge/converters/network_converters.h"
#include "src/common/net/net_names.h"

namespace vireo {
namespace {

namespace names = net_names;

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
  if (status_line.rfind(kPrefix, 0) != 0) {
    return std::string();
  }
  const size_t end = status_line.find(' ');
  return status_line.substr(kPrefix.size(), end == std::string::npos
                                                ? std::string::npos
                                                : end - kPrefix.size());
}

}  // namespace

v8::Local<v8::Value> ConvertResponseHeadToV8(
    v8::Isolate* isolate,
    const network::mojom::URLResponseHead& head) {
  v8::Local<v8::Object> object = v8::Object::New(isolate);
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
  if (headers) {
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

}  // namespace vireo
