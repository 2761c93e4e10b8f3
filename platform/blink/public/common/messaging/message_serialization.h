#ifndef PLATFORM_BLINK_PUBLIC_COMMON_MESSAGING_MESSAGE_SERIALIZATION_H_
#define PLATFORM_BLINK_PUBLIC_COMMON_MESSAGING_MESSAGE_SERIALIZATION_H_

#include <cstddef>

#include "platform/blink/public/common/messaging/cloneable_message.h"
#include "platform/mojo/bindings/payload.h"
#include "platform/mojo/bindings/validation.h"
#include "platform/mojo/core/message.h"

namespace blink::mojom {

// The records' structure encodings:
// 128-bit token (24 bytes): offset 8 high 64 bits, offset 16 low 64 bits.
// Cloneable message (24 bytes): offset 8 encoded bytes (array of bytes),
//   offset 16 sender token (pointer to a token).
// Transferable message (24 bytes): offset 8 the cloneable message (pointer),
//   offset 16 the ports (array of handle indices).
// Message-port descriptor (32 bytes): offset 8 pipe (handle index), offset
//   16 identity (pointer to a token), offset 24 sequence number (64 bits).
extern const mojo::StructDefinition kTokenDefinition;
extern const mojo::StructDefinition kCloneableMessageDefinition;
extern const mojo::StructDefinition kTransferableMessageDefinition;
extern const mojo::StructDefinition kMessagePortDescriptorDefinition;

// Writers return the new structure's offset for the caller's pointer field.
size_t WriteToken(mojo::PayloadBuilder& builder,
                  const std::array<uint8_t, 16>& token);
size_t WriteCloneableMessage(mojo::PayloadBuilder& builder,
                             const CloneableMessage& message);
// Moves the ports into the message's handles.
size_t WriteTransferableMessage(mojo::PayloadBuilder& builder,
                                mojo::Message* carrier,
                                TransferableMessage& message);
size_t WriteMessagePortDescriptor(mojo::PayloadBuilder& builder,
                                  mojo::Message* carrier,
                                  MessagePortDescriptor& port);

// Readers take the structure a validated pointer field points to; false
// when it does not decode. Handles move out of `carrier`.
bool ReadToken(const mojo::PayloadReader& reader,
               size_t field_offset,
               std::array<uint8_t, 16>* token);
bool ReadCloneableMessage(const mojo::PayloadReader& reader,
                          size_t field_offset,
                          CloneableMessage* out);
bool ReadTransferableMessage(const mojo::PayloadReader& reader,
                             size_t field_offset,
                             mojo::Message* carrier,
                             TransferableMessage* out);
bool ReadMessagePortDescriptor(const mojo::PayloadReader& reader,
                               size_t field_offset,
                               mojo::Message* carrier,
                               MessagePortDescriptor* out);
// The pipe at handle index `index` of `carrier`, or an invalid handle.
mojo::ScopedMessagePipeHandle TakePipe(mojo::Message* carrier, uint32_t index);
// Appends a handle to `carrier` and returns its index.
uint32_t AttachHandle(mojo::Message* carrier, mojo::AttachedHandle handle);

// A message of an entangled port's pipe: one transferable message, whose
// port channels travel as the message's handles.
mojo::Message EncodePortMessage(TransferableMessage& message);
// False for a message that does not read as one.
bool DecodePortMessage(mojo::Message* message, TransferableMessage* out);

}  // namespace blink::mojom

#endif  // PLATFORM_BLINK_PUBLIC_COMMON_MESSAGING_MESSAGE_SERIALIZATION_H_
