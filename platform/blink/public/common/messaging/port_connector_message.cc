/*
 * Packs a port's transferable message into a mojo message and unpacks it again. Both directions
 * rely on the same 16-byte outer structure, and the decoder checks it before reading through it.
 */
#include "platform/blink/public/common/messaging/port_connector_message.h"

#include "platform/blink/public/common/messaging/message_serialization.h"
#include "platform/mojo/bindings/payload.h"

namespace blink {
namespace {

constexpr mojo::FieldDefinition kPortMessageFields[] = {
    {8, mojo::FieldKind::kStruct, false,
     &mojom::kTransferableMessageDefinition},
};
constexpr mojo::StructDefinition kPortMessageDefinition{16, kPortMessageFields,
                                                        1};

}  // namespace

mojo::Message EncodePortConnectorMessage(TransferableMessage& message) {
  mojo::Message result(kTransferableMessageId, 0);
  mojo::PayloadBuilder builder(&result.payload());
  size_t params = builder.AllocateStruct(16);
  // WriteTransferableMessage gets `result` as well as the builder, because handles live in the
  // message beside the payload.
  builder.SetPointer(
      params + 8, mojom::WriteTransferableMessage(builder, &result, message));
  return result;
}

bool DecodePortConnectorMessage(mojo::Message* message,
                                TransferableMessage* out) {
  // The name is tested first, so a message of another kind is refused without its payload being
  // validated.
  if (message->name() != kTransferableMessageId ||
      mojo::ValidateStruct(kPortMessageDefinition, message->payload(),
                           message->handles().size())
              .error != mojo::ValidationError::kNone) {
    return false;
  }
  mojo::PayloadReader reader(message->payload());
  return mojom::ReadTransferableMessage(reader, 8, message, out);
}

}  // namespace blink
