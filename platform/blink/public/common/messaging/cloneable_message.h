#ifndef PLATFORM_BLINK_PUBLIC_COMMON_MESSAGING_CLONEABLE_MESSAGE_H_
#define PLATFORM_BLINK_PUBLIC_COMMON_MESSAGING_CLONEABLE_MESSAGE_H_

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/mojo/core/handle.h"

namespace blink {

using MessageSenderToken = std::array<uint8_t, 16>;

// The process-wide token of messages the embedder sends; made once.
const MessageSenderToken& GetEmbedderMessageSenderToken();

// A structured-clone message: its encoded bytes (a view, usually of the
// owned bytes) and the sender's token. Move-only.
struct CloneableMessage {
  CloneableMessage();
  CloneableMessage(CloneableMessage&&) noexcept;
  CloneableMessage& operator=(CloneableMessage&&) noexcept;
  CloneableMessage(const CloneableMessage&) = delete;
  CloneableMessage& operator=(const CloneableMessage&) = delete;
  ~CloneableMessage();

  // Copies the viewed bytes into the owned ones when they are elsewhere.
  void EnsureDataIsOwned();

  std::span<const uint8_t> encoded_message;
  std::vector<uint8_t> owned_encoded_message;
  MessageSenderToken sender_token{};
};

// One end of an entangled message-port pair.
class MessagePortChannel {
 public:
  MessagePortChannel() = default;
  explicit MessagePortChannel(mojo::ScopedMessagePipeHandle handle)
      : handle_(std::move(handle)) {}
  MessagePortChannel(MessagePortChannel&&) = default;
  MessagePortChannel& operator=(MessagePortChannel&&) = default;

  bool is_valid() const { return handle_.is_valid(); }
  const mojo::ScopedMessagePipeHandle& GetHandle() const { return handle_; }
  mojo::ScopedMessagePipeHandle ReleaseHandle() { return std::move(handle_); }

 private:
  mojo::ScopedMessagePipeHandle handle_;
};

// A cloneable message with the ports it transfers.
struct TransferableMessage : CloneableMessage {
  TransferableMessage();
  TransferableMessage(TransferableMessage&&) noexcept;
  TransferableMessage& operator=(TransferableMessage&&) noexcept;
  ~TransferableMessage();

  std::vector<MessagePortChannel> ports;
};

// A port's end of a pipe with its 16-byte identity and the sequence number
// of its next message.
class MessagePortDescriptor {
 public:
  MessagePortDescriptor() = default;
  MessagePortDescriptor(mojo::ScopedMessagePipeHandle handle,
                        std::array<uint8_t, 16> id,
                        uint64_t sequence_number)
      : handle_(std::move(handle)),
        id_(id),
        sequence_number_(sequence_number) {}
  MessagePortDescriptor(MessagePortDescriptor&&) = default;
  MessagePortDescriptor& operator=(MessagePortDescriptor&&) = default;

  bool IsValid() const { return handle_.is_valid(); }
  const std::array<uint8_t, 16>& id() const { return id_; }
  uint64_t sequence_number() const { return sequence_number_; }
  // For entangling: the pipe leaves the descriptor.
  mojo::ScopedMessagePipeHandle TakeHandleToEntangle() {
    return std::move(handle_);
  }
  void GiveDisentangledHandle(mojo::ScopedMessagePipeHandle handle) {
    handle_ = std::move(handle);
  }
  void Reset() {
    handle_.reset();
    id_ = {};
    sequence_number_ = 0;
  }

 private:
  mojo::ScopedMessagePipeHandle handle_;
  std::array<uint8_t, 16> id_{};
  uint64_t sequence_number_ = 0;
};

// Two descriptors over a new pipe, with fresh identities.
class MessagePortDescriptorPair {
 public:
  MessagePortDescriptorPair();
  MessagePortDescriptor TakePort0() { return std::move(port0_); }
  MessagePortDescriptor TakePort1() { return std::move(port1_); }

 private:
  MessagePortDescriptor port0_;
  MessagePortDescriptor port1_;
};

}  // namespace blink

#endif  // PLATFORM_BLINK_PUBLIC_COMMON_MESSAGING_CLONEABLE_MESSAGE_H_
