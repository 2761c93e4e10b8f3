/*
 * Covers both ends of a host lookup asked for by script: reading the options argument beforehand,
 * and turning the outcome into a settled promise.
 */
#include "src/session/resolve_host_options.h"

#include <v8-container.h>
#include <v8-object.h>

#include <string>
#include <tuple>
#include <utility>

#include "platform/gin/converter.h"
#include "platform/network/net/base/net_errors.h"
#include "src/bridge/converters/value_converters.h"
#include "src/common/net/net_names.h"

namespace vireo {

bool ReadResolveHostOptionsParameter(
    gin::Arguments* args,
    std::optional<network::mojom::ResolveHostParameters>* out) {
  // Cleared first, so the early returns leave no options behind from an earlier use.
  out->reset();
  v8::Local<v8::Value> value = args->PeekNext();
  if (value.IsEmpty() || value->IsUndefined()) {
    args->Skip();
    return true;
  }
  // Arrays and functions are objects to V8 and need refusing by name. The argument stays
  // unconsumed on this path.
  if (!value->IsObject() || value->IsArray() || value->IsFunction()) {
    return false;
  }
  args->Skip();
  return ConvertV8ToResolveHostOptions(args->isolate(), value, out);
}

void CompleteResolveHostPromise(
    PendingPromise promise,
    int64_t error,
    const std::optional<std::vector<net::IPEndPoint>>& endpoints) {
  // Tested before the endpoints are looked at; zero and positive values count as success.
  if (error < 0) {
    std::ignore = promise.RejectWithErrorText(
        net::ErrorToString(static_cast<int>(error)));
    return;
  }
  v8::Isolate* isolate = promise.isolate();
  PromiseResolutionScope scope(promise);
  v8::Local<v8::Context> context = scope.context();
  v8::Local<v8::Array> list = v8::Array::New(isolate);
  uint32_t index = 0;
  // Success without endpoints still resolves, with an empty list.
  if (endpoints) {
    for (const net::IPEndPoint& endpoint : *endpoints) {
      v8::Local<v8::Object> item = v8::Object::New(isolate);
      std::ignore =
          item->Set(context, gin::StringToV8(isolate, net_names::kAddress),
                    gin::StringToV8(isolate, endpoint.address.ToString()));
      std::ignore =
          item->Set(context, gin::StringToV8(isolate, net_names::kFamily),
                    gin::StringToV8(isolate, endpoint.address.IsIPv4()
                                                 ? net_names::kFamilyIPv4
                                                 : net_names::kFamilyIPv6));
      // The index goes up with each stored item, so the list keeps the order of the endpoints.
      std::ignore = list->Set(context, index++, item);
    }
  }
  v8::Local<v8::Object> answer = v8::Object::New(isolate);
  std::ignore = answer->Set(
      context, gin::StringToV8(isolate, net_names::kEndpoints), list);
  std::ignore = promise.ResolverHandle()->Resolve(context, answer);
}

}  // namespace vireo
