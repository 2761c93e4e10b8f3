// Feeds arbitrary messages to the runtime's readers of the envelope a value
// travels in between processes: the structures around the encoded bytes,
// the sender token, and the ports attached as the message's handles, as a
// child process could send them over a port's pipe or with a page message.
// What the value's bytes hold is V8's to read and is not fuzzed here.
//
// Input: the road (one byte), the handle count (one byte, up to 4), their
// kinds (two bits each: a pipe, a file, an invalid pipe, shared memory),
// then the payload.

#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/check.h"
#include "platform/blink/public/common/messaging/message_serialization.h"
#include "platform/blink/public/common/messaging/port_connector_message.h"
#include "platform/mojo/bindings/payload.h"
#include "platform/mojo/bindings/validation.h"
#include "platform/mojo/core/message.h"
#include "platform/mojo/core/pipe_core.h"
#include "src/common/mojom/ipc_message_codec.h"

namespace {

constexpr size_t kMaxHandles = 4;

// The parameters around a port descriptor, as a utility child's start
// carries one: offset 8 points to the descriptor.
constexpr mojo::FieldDefinition kDescriptorParamsFields[] = {
    {8, mojo::FieldKind::kStruct, false,
     &blink::mojom::kMessagePortDescriptorDefinition},
};
constexpr mojo::StructDefinition kDescriptorParams{16, kDescriptorParamsFields,
                                                   1};

// A page message with ports: offset 8 the channel, offset 16 the
// transferable message.
constexpr mojo::FieldDefinition kChannelTransferableFields[] = {
    {8, mojo::FieldKind::kString},
    {16, mojo::FieldKind::kStruct, false,
     &blink::mojom::kTransferableMessageDefinition},
};
constexpr mojo::StructDefinition kChannelTransferable{
    24, kChannelTransferableFields, 2};

mojo::AttachedHandle MakeHandle(int kind) {
  switch (kind) {
    case 0: {
      mojo::MessagePipe pipe;
      return mojo::AttachedHandle(std::move(pipe.handle0));
    }
    case 1:
      return mojo::AttachedHandle(
          mojo::PlatformHandle(open("/dev/null", O_RDONLY | O_CLOEXEC)));
    case 2:
      return mojo::AttachedHandle(mojo::ScopedMessagePipeHandle());
    default: {
      mojo::AttachedHandle handle(
          mojo::PlatformHandle(open("/dev/null", O_RDONLY | O_CLOEXEC)));
      handle.kind = mojo::AttachedHandle::Kind::kSharedMemory;
      handle.size = 4096;
      return handle;
    }
  }
}

// What every decoded message must hold: its bytes its own, and each port a
// pipe taken out of the carrier (so no handle serves twice).
void CheckDecoded(const blink::TransferableMessage& message,
                  size_t handle_count) {
  CHECK_EQ(message.encoded_message.data(),
           message.owned_encoded_message.data());
  CHECK_EQ(message.encoded_message.size(),
           message.owned_encoded_message.size());
  CHECK_LE(message.ports.size(), handle_count);
  for (const blink::MessagePortChannel& port : message.ports) {
    CHECK(port.is_valid());
  }
}

// A decoded message written again reads back the same.
void CheckRoundTrip(blink::TransferableMessage message) {
  const std::vector<uint8_t> bytes = message.owned_encoded_message;
  const blink::MessageSenderToken token = message.sender_token;
  const size_t ports = message.ports.size();
  mojo::Message carrier = blink::EncodePortConnectorMessage(message);
  blink::TransferableMessage again;
  CHECK(blink::DecodePortConnectorMessage(&carrier, &again));
  CHECK(again.owned_encoded_message == bytes);
  CHECK(again.sender_token == token);
  CHECK_EQ(again.ports.size(), ports);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) {
    return 0;
  }
  const uint8_t road = data[0] % 5;
  const size_t handle_count = data[1] % (kMaxHandles + 1);
  mojo::Message message(blink::kTransferableMessageId, 0);
  for (size_t i = 0; i < handle_count; ++i) {
    message.handles().push_back(MakeHandle((data[2] >> (2 * i)) & 3));
  }
  message.payload().assign(data + 3, data + size);

  blink::TransferableMessage decoded;
  switch (road) {
    case 0:
      // A port's message as the main process and utility children read it.
      if (blink::DecodePortConnectorMessage(&message, &decoded)) {
        CheckDecoded(decoded, handle_count);
        CheckRoundTrip(std::move(decoded));
      }
      break;
    case 1:
      // A port's message as a renderer reads it: bounds-checked reads with
      // no validation before them.
      if (blink::mojom::DecodePortMessage(&message, &decoded)) {
        CheckDecoded(decoded, handle_count);
        CheckRoundTrip(std::move(decoded));
      }
      break;
    case 2: {
      // A port descriptor, validated as its interface does, then read:
      // its pipe, identity and sequence number.
      mojo::ValidateStruct(kDescriptorParams, message.payload(), handle_count);
      blink::MessagePortDescriptor port;
      if (blink::mojom::ReadMessagePortDescriptor(
              mojo::PayloadReader(message.payload()), 8, &message, &port)) {
        CHECK(port.IsValid());
      }
      break;
    }
    case 3: {
      // A page message with ports, validated as its interface does, then
      // read.
      mojo::ValidateStruct(kChannelTransferable, message.payload(),
                           handle_count);
      std::string channel;
      if (vireo::mojom::DecodeChannelTransferable(&message, &channel,
                                                  &decoded)) {
        CheckDecoded(decoded, handle_count);
        CheckRoundTrip(std::move(decoded));
      }
      break;
    }
    default: {
      // The plain page message forms, unvalidated.
      bool internal = false;
      std::string channel;
      blink::CloneableMessage payload;
      if (vireo::mojom::DecodeFlaggedPayload(message, &internal, &channel,
                                             &payload)) {
        CHECK_EQ(payload.encoded_message.data(),
                 payload.owned_encoded_message.data());
      }
      blink::CloneableMessage other;
      if (vireo::mojom::DecodeChannelPayload(message, &channel, &other)) {
        CHECK_EQ(other.encoded_message.size(),
                 other.owned_encoded_message.size());
      }
      break;
    }
  }
  return 0;
}
