/*
 * Carries a message name and its JSON argument text over a mojo pipe. The proxy packs both strings
 * into one request and sends it with no reply expected; the stub unpacks a request of the same
 * layout and calls the implementation. The field table, the proxy and the stub each spell out the
 * offsets 8 and 16, so a layout change must be made in all three.
 */
#include "platform/blink/public/common/web_ui/web_ui_host_ipc.h"

#include <utility>

#include "platform/mojo/bindings/payload.h"

namespace blink::mojom {
namespace {

using mojo::FieldDefinition;
using mojo::FieldKind;
using mojo::StructDefinition;

constexpr FieldDefinition kSendFields[] = {
    {8, FieldKind::kString},
    {16, FieldKind::kString},
};
// The last field starts at 16 and takes 8 bytes, hence 24.
constexpr StructDefinition kSend{24, kSendFields, 2};

constexpr mojo::MethodDefinition kMethods[] = {
    {"Send", WebUiHost::kSendId, 0, &kSend, nullptr},
};
constexpr mojo::InterfaceDefinition kDefinition{WebUiHost::Name_, kMethods, 1};

}  // namespace

// static
const mojo::InterfaceDefinition& WebUiHost::Definition_() {
  return kDefinition;
}

void WebUiHost::Proxy_::Send(const std::string& message,
                             const std::string& args_json) {
  mojo::Message request = client_->MakeRequest(kSendId, 0);
  mojo::PayloadBuilder builder(&request.payload());
  size_t params = builder.AllocateStruct(kSend.size);
  builder.SetPointer(params + 8, builder.WriteString(message));
  builder.SetPointer(params + 16, builder.WriteString(args_json));
  client_->Send(std::move(request));
}

bool WebUiHost::Stub_::Accept(
    mojo::Message* message,
    std::unique_ptr<mojo::MessageResponder> /*responder*/) {
  if (message->name() != kSendId) {
    return false;
  }
  mojo::PayloadReader reader(message->payload());
  std::string name;
  std::string args_json;
  // Both strings must be readable before the implementation is called, so it gets a whole message
  // or none.
  if (!reader.ReadString(8, &name) || !reader.ReadString(16, &args_json)) {
    return false;
  }
  impl_->Send(name, args_json);
  return true;
}

}  // namespace blink::mojom
