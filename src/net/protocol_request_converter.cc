/*
 * Builds the script object that describes a network request to a protocol handler. Plain strings
 * are written first, then a nested headers object, then, when there is a body, an array of upload
 * entries. Failed property writes are ignored, so the caller may get an object with gaps but not
 * an error value. The caller must have entered a context, because every write uses the isolate's
 * current one.
 */
#include "src/net/protocol_request_converter.h"

#include <node_buffer.h>
#include <v8-array-buffer.h>
#include <v8-context.h>
#include <v8-object.h>
#include <v8-primitive.h>

#include "platform/gin/converter.h"
#include "src/net/protocol_names.h"

namespace vireo {

namespace names = protocol_names;

namespace {

void Set(v8::Isolate* isolate,
         v8::Local<v8::Object> object,
         std::string_view key,
         v8::Local<v8::Value> value) {
  object
      ->Set(isolate->GetCurrentContext(), gin::StringToV8(isolate, key), value)
      .FromMaybe(false);
}

}  // namespace

v8::Local<v8::Value> ConvertProtocolRequestToV8(
    v8::Isolate* isolate,
    const network::ResourceRequest& request) {
  v8::EscapableHandleScope scope(isolate);
  v8::Local<v8::Object> object = v8::Object::New(isolate);
  Set(isolate, object, names::kRequestMethod,
      gin::StringToV8(isolate, request.method));
  Set(isolate, object, names::kRequestUrl,
      gin::StringToV8(isolate, request.url.spec()));
  // An empty or invalid referrer is written as "", so its spec is not asked for.
  Set(isolate, object, names::kRequestReferrer,
      gin::StringToV8(isolate, request.referrer.is_valid()
                                   ? request.referrer.spec()
                                   : std::string()));
  v8::Local<v8::Object> headers = v8::Object::New(isolate);
  for (const auto& header : request.headers.GetHeaderVector()) {
    Set(isolate, headers, header.key, gin::StringToV8(isolate, header.value));
  }
  Set(isolate, object, names::kRequestHeaders, headers);
  if (request.request_body) {
    v8::Local<v8::Array> upload = v8::Array::New(isolate);
    uint32_t index = 0;
    for (const network::DataElement& element :
         request.request_body->elements()) {
      v8::Local<v8::Object> entry = v8::Object::New(isolate);
      if (element.Is<network::DataElementBytes>()) {
        const std::vector<uint8_t>& bytes = element.bytes();
        v8::Local<v8::Object> buffer;
        // The bytes are copied, so the script's buffer does not depend on the request staying
        // alive. If no buffer can be made, this element is dropped and the rest are still
        // converted.
        if (!node::Buffer::Copy(isolate,
                                reinterpret_cast<const char*>(bytes.data()),
                                bytes.size())
                 .ToLocal(&buffer)) {
          continue;
        }
        Set(isolate, entry, names::kUploadBytes, buffer);
      } else if (const auto* file = element.GetIf<network::DataElementFile>()) {
        Set(isolate, entry, names::kUploadFile,
            gin::StringToV8(isolate, file->path().value()));
      } else {
        continue;
      }
      // The index moves on just for stored entries, which keeps the array dense: bytes, an element
      // of another type, then a file give entries 0 and 1.
      upload->Set(isolate->GetCurrentContext(), index++, entry)
          .FromMaybe(false);
    }
    Set(isolate, object, names::kRequestUploadData, upload);
  }
  // Escaping keeps this one handle alive in the caller's scope; the other handles made here end
  // with the function.
  return scope.Escape(object);
}

}  // namespace vireo
