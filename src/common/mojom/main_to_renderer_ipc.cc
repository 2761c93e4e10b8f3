/*
 * Carries two kinds of page message and a heap snapshot request over a message pipe: the proxy
 * encodes calls, and the stub decodes them into calls on an implementation. The constant tables
 * describe the same struct layouts that the writers and readers use, so a layout change has to be
 * made in all three places together. The two deliveries are one-way. The snapshot request passes a
 * file handle and gets a reply, which stays tied to its request because the stub binds the
 * responder into the callback it hands out.
 */
#include "src/common/mojom/main_to_renderer_ipc.h"

#include <utility>

#include "platform/base/functional/bind.h"
#include "platform/blink/public/common/messaging/message_serialization.h"
#include "platform/mojo/bindings/payload.h"
#include "src/common/mojom/ipc_message_codec.h"

namespace vireo::mojom {
namespace {

using mojo::FieldDefinition;
using mojo::FieldKind;
using mojo::StructDefinition;

// These offsets match what EncodeFlaggedPayload writes. The last number in the definition below is
// the count of entries here and must follow it.
constexpr FieldDefinition kDeliverFields[] = {
    {8, FieldKind::kBool},
    {16, FieldKind::kString},
    {24, FieldKind::kStruct, false, &blink::mojom::kCloneableMessageDefinition},
};
constexpr StructDefinition kDeliver{32, kDeliverFields, 3};

constexpr FieldDefinition kTransferableFields[] = {
    {8, FieldKind::kString},
    {16, FieldKind::kStruct, false,
     &blink::mojom::kTransferableMessageDefinition},
};
constexpr StructDefinition kTransferable{24, kTransferableFields, 2};

// An invalid file is representable: the renderer answers it with false.
constexpr FieldDefinition kSnapshotFields[] = {
    {8, FieldKind::kHandle, true},
};
// An 8-byte header and a 4-byte handle index at offset 8, padded to 16 bytes.
constexpr StructDefinition kSnapshot{16, kSnapshotFields, 1};

// The success bool, then the error number of a failed write.
constexpr FieldDefinition kSuccessFields[] = {
    {8, FieldKind::kBool},
    {12, FieldKind::kUint32},
};
constexpr StructDefinition kSuccess{16, kSuccessFields, 2};

constexpr mojo::MethodDefinition kMethods[] = {
    {"DeliverMessage", MainToRendererIpc::kDeliverMessageId, 0, &kDeliver,
     nullptr},
    {"DeliverTransferable", MainToRendererIpc::kDeliverTransferableId, 0,
     &kTransferable, nullptr},
    {"WriteHeapSnapshot", MainToRendererIpc::kWriteHeapSnapshotId, 0,
     &kSnapshot, &kSuccess},
};
constexpr mojo::InterfaceDefinition kDefinition{kMainToRendererIpcName,
                                                kMethods, 3};

void SendSuccessReply(std::unique_ptr<mojo::MessageResponder> responder,
                      bool success,
                      int32_t os_error) {
  mojo::Message reply = responder->MakeReply();
  mojo::PayloadBuilder builder(&reply.payload());
  size_t params = builder.AllocateStruct(16);
  builder.SetBool(params + 8, success);
  // A success sends 0 whatever was passed: (true, 5) goes out as 0, while (false, 28) goes out as
  // 28. The table declares the slot unsigned, but both ends use int32_t, so a negative number
  // comes through unchanged.
  builder.Write<int32_t>(params + 12, success ? 0 : os_error);
  responder->Send(std::move(reply));
}

}  // namespace

// static
const mojo::InterfaceDefinition& MainToRendererIpc::Definition_() {
  return kDefinition;
}

void MainToRendererIpc::Proxy_::DeliverMessage(
    bool internal,
    const std::string& channel,
    blink::CloneableMessage payload) {
  client_->Send(EncodeFlaggedPayload(*client_, kDeliverMessageId, 0, internal,
                                     channel, payload));
}

void MainToRendererIpc::Proxy_::DeliverTransferable(
    const std::string& channel,
    blink::TransferableMessage payload) {
  client_->Send(EncodeChannelTransferable(*client_, kDeliverTransferableId,
                                          channel, payload));
}

void MainToRendererIpc::Proxy_::WriteHeapSnapshot(
    base::File file,
    WriteHeapSnapshotCallback callback) {
  mojo::Message message =
      client_->MakeRequest(kWriteHeapSnapshotId, mojo::kMessageExpectsResponse);
  mojo::PayloadBuilder builder(&message.payload());
  size_t params = builder.AllocateStruct(16);
  // The field needs a value even without a file, since 0 can be the index of a real handle;
  // kInvalidHandleIndex is what the stub tests for.
  uint32_t index = mojo::kInvalidHandleIndex;
  if (file.IsValid()) {
    // TakePlatformFile gives up the descriptor, so it now belongs to the message and the local
    // file won't close it on return.
    index = blink::mojom::AttachHandle(
        &message,
        mojo::AttachedHandle(mojo::PlatformHandle(file.TakePlatformFile())));
  }
  builder.Write<uint32_t>(params + 8, index);
  client_->SendWithReply(
      std::move(message),
      base::BindOnce(
          [](WriteHeapSnapshotCallback callback, mojo::Message* reply) {
            // Both fields are plain values with no pointers to follow, so this handler has no
            // decode failure to report.
            mojo::PayloadReader reader(reply->payload());
            std::move(callback).Run(reader.ReadBool(8),
                                    reader.Read<int32_t>(12));
            return true;
          },
          std::move(callback)));
}

bool MainToRendererIpc::Stub_::Accept(
    mojo::Message* message,
    std::unique_ptr<mojo::MessageResponder> responder) {
  std::string channel;
  switch (message->name()) {
    case kDeliverMessageId: {
      bool internal = false;
      blink::CloneableMessage payload;
      if (!DecodeFlaggedPayload(*message, &internal, &channel, &payload)) {
        return false;
      }
      impl_->DeliverMessage(internal, channel, std::move(payload));
      return true;
    }
    case kDeliverTransferableId: {
      blink::TransferableMessage payload;
      if (!DecodeChannelTransferable(message, &channel, &payload)) {
        return false;
      }
      impl_->DeliverTransferable(channel, std::move(payload));
      return true;
    }
    case kWriteHeapSnapshotId: {
      uint32_t index =
          mojo::PayloadReader(message->payload()).Read<uint32_t>(8);
      base::File file;
      if (index != mojo::kInvalidHandleIndex) {
        mojo::AttachedHandle& handle = message->handles()[index];
        // The kind is tested before release(), so that base::File isn't built from some other sort
        // of handle.
        if (handle.kind != mojo::AttachedHandle::Kind::kPlatformFile) {
          return false;
        }
        file = base::File(handle.platform.release());
      }
      // The responder lives in the callback, so the implementation may answer after Accept has
      // returned; the reply goes out when it runs the callback.
      impl_->WriteHeapSnapshot(
          std::move(file),
          base::BindOnce(&SendSuccessReply, std::move(responder)));
      return true;
    }
  }
  // Reached for a method name that this interface doesn't have.
  return false;
}

}  // namespace vireo::mojom
