#ifndef PLATFORM_BLINK_PUBLIC_COMMON_MESSAGING_PORT_CONNECTOR_MESSAGE_H_
#define PLATFORM_BLINK_PUBLIC_COMMON_MESSAGING_PORT_CONNECTOR_MESSAGE_H_

#include <cstdint>

#include "platform/blink/public/common/messaging/cloneable_message.h"
#include "platform/mojo/bindings/validation.h"
#include "platform/mojo/core/message.h"

namespace blink {

// The name of the messages that entangled ports exchange over their pipe,
// also the name their connectors go by.
inline constexpr char kTransferableMessageName[] =
    "blink.mojom.TransferableMessage";
inline constexpr uint32_t kTransferableMessageId =
    mojo::HashMethodId(kTransferableMessageName);

// One port message: a 16-byte structure whose field at offset 8 points to
// the transferable message. Moves the ports into the message's handles.
mojo::Message EncodePortConnectorMessage(TransferableMessage& message);
// False for a message that is not a valid port message; the ports move out
// of `message`.
bool DecodePortConnectorMessage(mojo::Message* message,
                                TransferableMessage* out);

}  // namespace blink

#endif  // PLATFORM_BLINK_PUBLIC_COMMON_MESSAGING_PORT_CONNECTOR_MESSAGE_H_
