/*
 * Turns messages and message ports into mojo payloads and back. Writers append a struct, fill in
 * its fields and return its offset for the parent's pointer; readers follow that pointer and read
 * the same offsets. Pipes do not go into the payload: they move into the carrier message's handle
 * list, and the payload holds their indices, so payload and carrier must stay together.
 * EncodePortMessage and DecodePortMessage wrap this for a message sent over a port's own pipe.
 */
#include "platform/blink/public/common/messaging/message_serialization.h"

#include <cstring>

#include "platform/blink/public/common/messaging/port_connector_message.h"

namespace blink::mojom {
namespace {

using mojo::FieldDefinition;
using mojo::FieldKind;

constexpr FieldDefinition kTokenFields[] = {
    {8, FieldKind::kUint64},
    {16, FieldKind::kUint64},
};
// The tables can point at definitions that come further down because the header declares those as
// extern, and an address is all they need.
constexpr FieldDefinition kCloneableFields[] = {
    {8, FieldKind::kString},
    {16, FieldKind::kStruct, false, &kTokenDefinition},
};
constexpr FieldDefinition kTransferableFields[] = {
    {8, FieldKind::kStruct, false, &kCloneableMessageDefinition},
    {16, FieldKind::kHandleArray},
};
// The handle index takes 4 bytes at 8 and is followed by 4 of padding, which puts the token
// pointer at 16 and the sequence number at 24, 32 bytes in all.
constexpr FieldDefinition kPortFields[] = {
    {8, FieldKind::kHandle},
    {16, FieldKind::kStruct, false, &kTokenDefinition},
    {24, FieldKind::kUint64},
};

// Copies 8 bytes in the machine's own byte order, and ReadToken copies them back the same way, so
// the token's bytes return unchanged. `from` must be 0 or 8 to stay within the 16 bytes.
uint64_t Half(const std::array<uint8_t, 16>& token, size_t from) {
  uint64_t value;
  std::memcpy(&value, token.data() + from, 8);
  return value;
}

}  // namespace

const mojo::StructDefinition kTokenDefinition{24, kTokenFields, 2};
const mojo::StructDefinition kCloneableMessageDefinition{24, kCloneableFields,
                                                         2};
const mojo::StructDefinition kTransferableMessageDefinition{
    24, kTransferableFields, 2};
const mojo::StructDefinition kMessagePortDescriptorDefinition{32, kPortFields,
                                                              3};

uint32_t AttachHandle(mojo::Message* carrier, mojo::AttachedHandle handle) {
  carrier->handles().push_back(std::move(handle));
  // The new handle is the last one: the first attached gets index 0. Indices already written stay
  // right because handles are appended at the end.
  return static_cast<uint32_t>(carrier->handles().size() - 1);
}

mojo::ScopedMessagePipeHandle TakePipe(mojo::Message* carrier, uint32_t index) {
  if (index >= carrier->handles().size()) {
    return {};
  }
  mojo::AttachedHandle& handle = carrier->handles()[index];
  if (handle.kind != mojo::AttachedHandle::Kind::kMessagePipe) {
    return {};
  }
  // The emptied slot stays in the list, so the other indices keep their meaning. Taking the same
  // index again yields an invalid handle.
  return std::move(handle.pipe);
}

size_t WriteToken(mojo::PayloadBuilder& builder,
                  const std::array<uint8_t, 16>& token) {
  size_t at = builder.AllocateStruct(24);
  builder.Write<uint64_t>(at + 8, Half(token, 0));
  builder.Write<uint64_t>(at + 16, Half(token, 8));
  return at;
}

size_t WriteCloneableMessage(mojo::PayloadBuilder& builder,
                             const CloneableMessage& message) {
  size_t at = builder.AllocateStruct(24);
  builder.SetPointer(at + 8,
                     builder.WriteBytes(message.encoded_message.data(),
                                        message.encoded_message.size()));
  builder.SetPointer(at + 16, WriteToken(builder, message.sender_token));
  return at;
}

// The encoded bytes are copied, but the ports are moved: afterwards `message` still has its data
// and no ports.
size_t WriteTransferableMessage(mojo::PayloadBuilder& builder,
                                mojo::Message* carrier,
                                TransferableMessage& message) {
  size_t at = builder.AllocateStruct(24);
  builder.SetPointer(at + 8, WriteCloneableMessage(builder, message));
  size_t ports =
      builder.AllocateArray(4, static_cast<uint32_t>(message.ports.size()));
  for (size_t i = 0; i < message.ports.size(); ++i) {
    uint32_t index = AttachHandle(
        carrier, mojo::AttachedHandle(message.ports[i].ReleaseHandle()));
    // Elements are 4 bytes each after the array's 8-byte header, so the third port's index (i = 2)
    // lands at ports + 16.
    builder.Write<uint32_t>(ports + 8 + 4 * i, index);
  }
  builder.SetPointer(at + 16, ports);
  message.ports.clear();
  return at;
}

size_t WriteMessagePortDescriptor(mojo::PayloadBuilder& builder,
                                  mojo::Message* carrier,
                                  MessagePortDescriptor& port) {
  size_t at = builder.AllocateStruct(32);
  std::array<uint8_t, 16> id = port.id();
  uint64_t sequence = port.sequence_number();
  mojo::ScopedMessagePipeHandle pipe = port.TakeHandleToEntangle();
  // A descriptor without a pipe attaches nothing and writes the invalid index, which
  // ReadMessagePortDescriptor answers with false. The caller's descriptor loses its pipe but keeps
  // its identity and sequence number.
  builder.Write<uint32_t>(
      at + 8, pipe.is_valid()
                  ? AttachHandle(carrier, mojo::AttachedHandle(std::move(pipe)))
                  : mojo::kInvalidHandleIndex);
  builder.SetPointer(at + 16, WriteToken(builder, id));
  builder.Write<uint64_t>(at + 24, sequence);
  return at;
}

// `field_offset` is where the pointer field lies, not the token itself; Follow turns it into the
// struct's offset. On failure `token` is left untouched.
bool ReadToken(const mojo::PayloadReader& reader,
               size_t field_offset,
               std::array<uint8_t, 16>* token) {
  std::optional<size_t> at = reader.Follow(field_offset);
  if (!at) {
    return false;
  }
  uint64_t high = reader.Read<uint64_t>(*at + 8);
  uint64_t low = reader.Read<uint64_t>(*at + 16);
  std::memcpy(token->data(), &high, 8);
  std::memcpy(token->data() + 8, &low, 8);
  return true;
}

bool ReadCloneableMessage(const mojo::PayloadReader& reader,
                          size_t field_offset,
                          CloneableMessage* out) {
  std::optional<size_t> at = reader.Follow(field_offset);
  if (!at) {
    return false;
  }
  // Decoding into a local leaves `out` unchanged when a field fails to read.
  CloneableMessage message;
  if (!reader.ReadBytes(*at + 8, &message.owned_encoded_message) ||
      !ReadToken(reader, *at + 16, &message.sender_token)) {
    return false;
  }
  // Set after ReadBytes, since filling the vector can move its storage. The move into `out` then
  // carries the view along with the bytes.
  message.encoded_message = message.owned_encoded_message;
  *out = std::move(message);
  return true;
}

bool ReadTransferableMessage(const mojo::PayloadReader& reader,
                             size_t field_offset,
                             mojo::Message* carrier,
                             TransferableMessage* out) {
  std::optional<size_t> at = reader.Follow(field_offset);
  std::vector<uint32_t> indices;
  if (!at || !ReadCloneableMessage(reader, *at + 8, out) ||
      !reader.ReadUint32Array(*at + 16, &indices)) {
    return false;
  }
  // ReadCloneableMessage assigns just the base part of `out`, so ports from an earlier use would
  // otherwise remain.
  out->ports.clear();
  for (uint32_t index : indices) {
    mojo::ScopedMessagePipeHandle pipe = TakePipe(carrier, index);
    // One bad index fails the whole message. Indices 0, 0 fail at the second, since the first has
    // taken the pipe. By then `out` holds the data and the earlier ports, so callers must not use
    // it after false.
    if (!pipe.is_valid()) {
      return false;
    }
    out->ports.emplace_back(std::move(pipe));
  }
  return true;
}

bool ReadMessagePortDescriptor(const mojo::PayloadReader& reader,
                               size_t field_offset,
                               mojo::Message* carrier,
                               MessagePortDescriptor* out) {
  std::optional<size_t> at = reader.Follow(field_offset);
  std::array<uint8_t, 16> id{};
  if (!at || !ReadToken(reader, *at + 16, &id)) {
    return false;
  }
  mojo::ScopedMessagePipeHandle pipe =
      TakePipe(carrier, reader.Read<uint32_t>(*at + 8));
  // A descriptor has to arrive with a pipe; `out` is assigned after this check and so keeps its
  // old value on failure.
  if (!pipe.is_valid()) {
    return false;
  }
  *out = MessagePortDescriptor(std::move(pipe), id,
                               reader.Read<uint64_t>(*at + 24));
  return true;
}

mojo::Message EncodePortMessage(TransferableMessage& message) {
  // Named as every port message is, so that a port of the main process or
  // of a utility child reads what a page's port posts.
  mojo::Message carrier(kTransferableMessageId, 0);
  mojo::PayloadBuilder builder(&carrier.payload());
  // The parameters are a header and one pointer, at offset 8, where DecodePortMessage looks for
  // it.
  size_t params = builder.AllocateStruct(16);
  builder.SetPointer(params + 8,
                     WriteTransferableMessage(builder, &carrier, message));
  return carrier;
}

// Moves the pipes out of `message`, so a message that carries ports decodes once; a second try
// finds the handles gone and returns false.
bool DecodePortMessage(mojo::Message* message, TransferableMessage* out) {
  return ReadTransferableMessage(mojo::PayloadReader(message->payload()), 8,
                                 message, out);
}

}  // namespace blink::mojom
