/*
 * Implements the move and ownership rules of messages and the making of port pairs. A message's
 * encoded bytes are a view that may point into its own vector or at outside memory, and both
 * moving and EnsureDataIsOwned keep view and vector in step. Sender tokens and port identities
 * draw on the same source of random bytes.
 */
#include "platform/blink/public/common/messaging/cloneable_message.h"

#include <atomic>
#include <random>

#include "platform/base/no_destructor.h"
#include "platform/mojo/core/pipe_core.h"

namespace blink {
namespace {

std::array<uint8_t, 16> RandomToken() {
  std::random_device device;
  std::array<uint8_t, 16> token;
  for (uint8_t& byte : token) {
    byte = static_cast<uint8_t>(device());
  }
  return token;
}

}  // namespace

const MessageSenderToken& GetEmbedderMessageSenderToken() {
  // The static is initialised once even when threads race to the first call, and NoDestructor
  // keeps the token usable during process exit.
  static const base::NoDestructor<MessageSenderToken> token(RandomToken());
  return *token;
}

CloneableMessage::CloneableMessage() = default;
CloneableMessage::~CloneableMessage() = default;

CloneableMessage::CloneableMessage(CloneableMessage&& other) noexcept {
  *this = std::move(other);
}

CloneableMessage& CloneableMessage::operator=(
    CloneableMessage&& other) noexcept {
  if (this == &other) {
    return *this;
  }
  // A view of the other's owned bytes must follow them.
  bool views_owned =
      !other.owned_encoded_message.empty() &&
      other.encoded_message.data() == other.owned_encoded_message.data();
  size_t size = other.encoded_message.size();
  owned_encoded_message = std::move(other.owned_encoded_message);
  encoded_message =
      views_owned ? std::span<const uint8_t>(owned_encoded_message.data(), size)
                  : other.encoded_message;
  sender_token = other.sender_token;
  // The source gave up its bytes, so its view is emptied too; its sender token is left as it was.
  other.encoded_message = {};
  return *this;
}

// An empty view matches no owned bytes here, so the call also clears whatever the vector still
// held.
void CloneableMessage::EnsureDataIsOwned() {
  if (!encoded_message.empty() &&
      encoded_message.data() == owned_encoded_message.data()) {
    return;
  }
  owned_encoded_message.assign(encoded_message.begin(), encoded_message.end());
  encoded_message = owned_encoded_message;
}

TransferableMessage::TransferableMessage() = default;
TransferableMessage::~TransferableMessage() = default;
TransferableMessage::TransferableMessage(TransferableMessage&&) noexcept =
    default;
TransferableMessage& TransferableMessage::operator=(
    TransferableMessage&&) noexcept = default;

MessagePortDescriptorPair::MessagePortDescriptorPair() {
  mojo::MessagePipe pipe;
  static std::atomic<uint64_t> counter{0};
  std::array<uint8_t, 16> base_id = RandomToken();
  std::array<uint8_t, 16> id0 = base_id;
  std::array<uint8_t, 16> id1 = base_id;
  // Both identities share one random base and differ in byte 0. The first pair flips it with 1 and
  // 2; at serial 255 the values are 255 and 0. Consecutive numbers differ in their lowest bit, so
  // the two ends never get equal identities.
  uint64_t serial = ++counter;
  id0[0] ^= static_cast<uint8_t>(serial);
  id1[0] ^= static_cast<uint8_t>(serial + 1);
  port0_ = MessagePortDescriptor(std::move(pipe.handle0), id0, 1);
  port1_ = MessagePortDescriptor(std::move(pipe.handle1), id1, 1);
}

}  // namespace blink
