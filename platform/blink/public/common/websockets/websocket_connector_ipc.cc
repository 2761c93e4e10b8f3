/*
 * Carries a request to open a WebSocket over a mojo pipe, along with the pipe end on which the
 * handshake is reported. The proxy writes the URL and protocols into the payload and attaches the
 * pipe to the message; the stub checks all three and hands them to the implementation. No reply is
 * expected.
 */
#include "platform/blink/public/common/websockets/websocket_connector_ipc.h"

#include <utility>

#include "platform/mojo/bindings/payload.h"

namespace blink::mojom {
namespace {

using mojo::FieldDefinition;
using mojo::FieldKind;
using mojo::StructDefinition;

constexpr FieldDefinition kConnectFields[] = {
    {8, FieldKind::kString},
    {16, FieldKind::kStringArray},
    {24, FieldKind::kHandle},
};
// The handle's 4-byte index sits at 24, and the size is rounded up to a multiple of 8, so 32 and
// not 28.
constexpr StructDefinition kConnect{32, kConnectFields, 3};

constexpr mojo::MethodDefinition kMethods[] = {
    {"Connect", WebSocketConnector::kConnectId, 0, &kConnect, nullptr},
};
constexpr mojo::InterfaceDefinition kDefinition{WebSocketConnector::Name_,
                                                kMethods, 1};

}  // namespace

// static
const mojo::InterfaceDefinition& WebSocketConnector::Definition_() {
  return kDefinition;
}

void WebSocketConnector::Proxy_::Connect(
    const GURL& url,
    const std::vector<std::string>& requested_protocols,
    mojo::PendingRemote<network::mojom::WebSocketHandshakeClient>
        handshake_client) {
  mojo::Message message = client_->MakeRequest(kConnectId, 0);
  mojo::PayloadBuilder builder(&message.payload());
  size_t params = builder.AllocateStruct(kConnect.size);
  builder.SetPointer(params + 8, builder.WriteString(url.spec()));
  builder.SetPointer(params + 16,
                     builder.WriteStringArray(requested_protocols));
  // The pipe travels beside the payload, which holds only its place in the handle list. It is
  // attached first so that size() - 1 names it: 0 when it is the sole handle.
  message.handles().emplace_back(handshake_client.PassPipe());
  builder.Write<uint32_t>(params + 24,
                          static_cast<uint32_t>(message.handles().size() - 1));
  client_->Send(std::move(message));
}

bool WebSocketConnector::Stub_::Accept(
    mojo::Message* message,
    std::unique_ptr<mojo::MessageResponder> /*responder*/) {
  if (message->name() != kConnectId) {
    return false;
  }
  mojo::PayloadReader reader(message->payload());
  std::string url;
  std::vector<std::string> protocols;
  // The index comes from the sender, so its range is checked before it is used, and the handle's
  // kind before its pipe is taken.
  const uint32_t index = reader.Read<uint32_t>(24);
  if (!reader.ReadString(8, &url) || !reader.ReadStringArray(16, &protocols) ||
      index >= message->handles().size() ||
      message->handles()[index].kind !=
          mojo::AttachedHandle::Kind::kMessagePipe) {
    return false;
  }
  impl_->Connect(GURL(url), protocols,
                 mojo::PendingRemote<network::mojom::WebSocketHandshakeClient>(
                     std::move(message->handles()[index].pipe)));
  return true;
}

}  // namespace blink::mojom
