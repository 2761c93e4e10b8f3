/*
 * Carries a document's storage calls to the browser and changes back to it. OpenArea fetches a
 * whole area at once, packed into one array of 16-bit units; SetItem, RemoveItem and Clear are
 * sent without a reply; AwaitChange stays open until the implementation answers it with one
 * change. The proxy writes requests and reads replies, and the stub does the reverse, giving the
 * implementation callbacks that own the responder. Keys and values travel as 16-bit units and not
 * as strings, so they arrive unit for unit.
 */
#include "platform/blink/public/common/dom_storage/dom_storage_ipc.h"

#include <utility>

#include "platform/base/functional/bind.h"
#include "platform/mojo/bindings/payload.h"

namespace blink::mojom {
namespace {

using mojo::FieldDefinition;
using mojo::FieldKind;
using mojo::StructDefinition;

constexpr FieldDefinition kKindFields[] = {
    {8, FieldKind::kEnum, false, nullptr, kStorageKindCount}};
// Serves both OpenArea and Clear, whose only parameter is the kind; KindRequest writes it.
constexpr StructDefinition kKindOnly{16, kKindFields, 1};

// The items share one array, in the form PackStorageItems makes, so the layout says nothing about
// whether they unpack; ReadOpenReply finds that out.
constexpr FieldDefinition kOpenReplyFields[] = {
    {8, FieldKind::kBool},
    {16, FieldKind::kUint16Array},
};
constexpr StructDefinition kOpenReply{24, kOpenReplyFields, 2};

constexpr FieldDefinition kSetFields[] = {
    {8, FieldKind::kEnum, false, nullptr, kStorageKindCount},
    {16, FieldKind::kUint16Array},
    {24, FieldKind::kUint16Array},
};
constexpr StructDefinition kSet{32, kSetFields, 3};

constexpr FieldDefinition kRemoveFields[] = {
    {8, FieldKind::kEnum, false, nullptr, kStorageKindCount},
    {16, FieldKind::kUint16Array},
};
constexpr StructDefinition kRemove{24, kRemoveFields, 2};

constexpr StructDefinition kAwait{8, nullptr, 0};

// The flags at 12, 16 and 20 say whether the arrays at 32, 40 and 48 hold a key, an old value and
// a new value. Those at 24 and 28 are from_this_document and refused. SendChangeReply and
// ReadChange use the same offsets and have to change with this table.
constexpr FieldDefinition kChangeFields[] = {
    {8, FieldKind::kEnum, false, nullptr, kStorageKindCount},
    {12, FieldKind::kBool},
    {16, FieldKind::kBool},
    {20, FieldKind::kBool},
    {24, FieldKind::kBool},
    {28, FieldKind::kBool},
    {32, FieldKind::kUint16Array},
    {40, FieldKind::kUint16Array},
    {48, FieldKind::kUint16Array},
    {56, FieldKind::kString},
};
constexpr StructDefinition kChange{64, kChangeFields, 10};

// The three calls that change an area have no reply layout, so their sender gets no result from
// the call itself. Only OpenArea is marked sync.
constexpr mojo::MethodDefinition kMethods[] = {
    {"OpenArea", DomStorage::kOpenAreaId, mojo::kMethodSync, &kKindOnly,
     &kOpenReply},
    {"SetItem", DomStorage::kSetItemId, 0, &kSet, nullptr},
    {"RemoveItem", DomStorage::kRemoveItemId, 0, &kRemove, nullptr},
    {"Clear", DomStorage::kClearId, 0, &kKindOnly, nullptr},
    {"AwaitChange", DomStorage::kAwaitChangeId, 0, &kAwait, &kChange},
};
constexpr mojo::InterfaceDefinition kDefinition{DomStorage::Name_, kMethods, 5};

mojo::Message KindRequest(const mojo::EndpointClient& client,
                          uint32_t name,
                          uint32_t flags,
                          StorageKind kind) {
  mojo::Message message = client.MakeRequest(name, flags);
  mojo::PayloadBuilder builder(&message.payload());
  size_t params = builder.AllocateStruct(16);
  builder.Write<uint32_t>(params + 8, static_cast<uint32_t>(kind));
  return message;
}

// Both outputs are set only after the array has been read and unpacked, so a bad reply changes
// neither.
bool ReadOpenReply(mojo::Message* reply, bool* allowed, StorageItems* items) {
  mojo::PayloadReader reader(reply->payload());
  std::u16string packed;
  StorageItems read;
  if (!reader.ReadUint16Array(16, &packed) ||
      !UnpackStorageItems(packed, &read)) {
    return false;
  }
  *allowed = reader.ReadBool(8);
  *items = std::move(read);
  return true;
}

// Takes the message last, because BindOnce fills the leading parameters and the reply is passed as
// the one that remains.
bool ReadOpenReplyInto(bool* allowed,
                       StorageItems* items,
                       mojo::Message* reply) {
  return ReadOpenReply(reply, allowed, items);
}

void SendOpenReply(std::unique_ptr<mojo::MessageResponder> responder,
                   bool allowed,
                   const StorageItems& items) {
  mojo::Message reply = responder->MakeReply();
  mojo::PayloadBuilder builder(&reply.payload());
  size_t params = builder.AllocateStruct(24);
  builder.SetBool(params + 8, allowed);
  builder.SetPointer(params + 16,
                     builder.WriteUint16Array(PackStorageItems(items)));
  responder->Send(std::move(reply));
}

void SendChangeReply(std::unique_ptr<mojo::MessageResponder> responder,
                     const StorageChange& change) {
  mojo::Message reply = responder->MakeReply();
  mojo::PayloadBuilder builder(&reply.payload());
  size_t params = builder.AllocateStruct(64);
  builder.Write<uint32_t>(params + 8, static_cast<uint32_t>(change.kind));
  builder.SetBool(params + 12, change.key.has_value());
  builder.SetBool(params + 16, change.old_value.has_value());
  builder.SetBool(params + 20, change.new_value.has_value());
  builder.SetBool(params + 24, change.from_this_document);
  builder.SetBool(params + 28, change.refused);
  // An absent text and an empty one both go out as an empty array; the flag written above is what
  // tells them apart on the other side.
  builder.SetPointer(params + 32,
                     builder.WriteUint16Array(change.key.value_or(u"")));
  builder.SetPointer(params + 40,
                     builder.WriteUint16Array(change.old_value.value_or(u"")));
  builder.SetPointer(params + 48,
                     builder.WriteUint16Array(change.new_value.value_or(u"")));
  builder.SetPointer(params + 56, builder.WriteString(change.url));
  responder->Send(std::move(reply));
}

// Fills `change` in place and may have set its url before it fails, so the caller should drop it
// when this returns false.
bool ReadChange(mojo::Message* reply, StorageChange* change) {
  mojo::PayloadReader reader(reply->payload());
  std::u16string key;
  std::u16string old_value;
  std::u16string new_value;
  if (!reader.ReadUint16Array(32, &key) ||
      !reader.ReadUint16Array(40, &old_value) ||
      !reader.ReadUint16Array(48, &new_value) ||
      !reader.ReadString(56, &change->url)) {
    return false;
  }
  change->kind = static_cast<StorageKind>(reader.Read<uint32_t>(8));
  change->from_this_document = reader.ReadBool(24);
  change->refused = reader.ReadBool(28);
  // Without the flag the optional is left alone, not reset, so `change` has to start out empty, as
  // the fresh one in AwaitChange does.
  if (reader.ReadBool(12)) {
    change->key = std::move(key);
  }
  if (reader.ReadBool(16)) {
    change->old_value = std::move(old_value);
  }
  if (reader.ReadBool(20)) {
    change->new_value = std::move(new_value);
  }
  return true;
}

// Writes the length as two units, high half first: 70000 is 0x11170 and becomes 0x0001, 0x1170.
// TakeText reads them in the same order.
void AppendLength(std::u16string* packed, size_t length) {
  packed->push_back(static_cast<char16_t>((length >> 16) & 0xFFFF));
  packed->push_back(static_cast<char16_t>(length & 0xFFFF));
}

// The next length-prefixed text of `packed` from `*at`; false when it runs
// past the end.
bool TakeText(const std::u16string& packed, size_t* at, std::u16string* out) {
  // `*at` never goes past the end, so the subtraction cannot wrap. A single leftover unit is too
  // short for a length.
  if (packed.size() - *at < 2) {
    return false;
  }
  // The first unit is widened to size_t before the shift, so the high half is not shifted within a
  // narrower signed int.
  const size_t length = (size_t{packed[*at]} << 16) | packed[*at + 1];
  *at += 2;
  // On this failure `*at` has already moved past the length, so the caller cannot resume from it.
  if (packed.size() - *at < length) {
    return false;
  }
  out->assign(packed, *at, length);
  *at += length;
  return true;
}

}  // namespace

// Each item is a key and then its value, both after their lengths. The key "a" with the value "bc"
// becomes 0, 1, 'a', 0, 2, 'b', 'c', which is 7 units.
std::u16string PackStorageItems(const StorageItems& items) {
  size_t size = 0;
  for (const auto& [key, value] : items) {
    // The 4 stands for the two units of length before the key and the two before the value, so one
    // reservation covers the whole text.
    size += 4 + key.size() + value.size();
  }
  std::u16string packed;
  packed.reserve(size);
  for (const auto& [key, value] : items) {
    AppendLength(&packed, key.size());
    packed += key;
    AppendLength(&packed, value.size());
    packed += value;
  }
  return packed;
}

// Replaces whatever `items` held. An empty `packed` is a valid empty area, and when a key comes
// twice the later value wins.
bool UnpackStorageItems(const std::u16string& packed, StorageItems* items) {
  items->clear();
  size_t at = 0;
  while (at < packed.size()) {
    std::u16string key;
    std::u16string value;
    // A key without a complete value is as bad as a cut-off key; the items read so far are
    // dropped, so a caller never gets part of an area.
    if (!TakeText(packed, &at, &key) || !TakeText(packed, &at, &value)) {
      items->clear();
      return false;
    }
    (*items)[std::move(key)] = std::move(value);
  }
  return true;
}

// static
const mojo::InterfaceDefinition& DomStorage::Definition_() {
  return kDefinition;
}

// The base version fails at once and leaves both outputs untouched; the proxy overrides it with
// the blocking call.
bool DomStorage::OpenArea(StorageKind /*kind*/,
                          bool* /*allowed*/,
                          StorageItems* /*items*/) {
  return false;
}

void DomStorage::Proxy_::OpenArea(StorageKind kind, OpenAreaCallback callback) {
  client_->SendWithReply(
      KindRequest(*client_, kOpenAreaId, mojo::kMessageExpectsResponse, kind),
      base::BindOnce(
          [](OpenAreaCallback callback, mojo::Message* reply) {
            bool allowed = false;
            StorageItems items;
            // An unreadable reply ends here with false, and the callback is not run; that is
            // different from a good reply with `allowed` false.
            if (!ReadOpenReply(reply, &allowed, &items)) {
              return false;
            }
            std::move(callback).Run(allowed, items);
            return true;
          },
          std::move(callback)));
}

bool DomStorage::Proxy_::OpenArea(StorageKind kind,
                                  bool* allowed,
                                  StorageItems* items) {
  // Both output pointers are bound unowned and must stay valid until this blocking call returns.
  return client_->SendSync(
      KindRequest(*client_, kOpenAreaId,
                  mojo::kMessageExpectsResponse | mojo::kMessageIsSync, kind),
      base::BindOnce(&ReadOpenReplyInto, base::Unretained(allowed),
                     base::Unretained(items)));
}

void DomStorage::Proxy_::SetItem(StorageKind kind,
                                 const std::u16string& key,
                                 const std::u16string& value) {
  // No flags, so no response is expected; the call returns once the message is handed to the
  // client, without word of whether the item was stored.
  mojo::Message message = client_->MakeRequest(kSetItemId, 0);
  mojo::PayloadBuilder builder(&message.payload());
  size_t params = builder.AllocateStruct(32);
  builder.Write<uint32_t>(params + 8, static_cast<uint32_t>(kind));
  builder.SetPointer(params + 16, builder.WriteUint16Array(key));
  builder.SetPointer(params + 24, builder.WriteUint16Array(value));
  client_->Send(std::move(message));
}

void DomStorage::Proxy_::RemoveItem(StorageKind kind,
                                    const std::u16string& key) {
  mojo::Message message = client_->MakeRequest(kRemoveItemId, 0);
  mojo::PayloadBuilder builder(&message.payload());
  size_t params = builder.AllocateStruct(24);
  builder.Write<uint32_t>(params + 8, static_cast<uint32_t>(kind));
  builder.SetPointer(params + 16, builder.WriteUint16Array(key));
  client_->Send(std::move(message));
}

void DomStorage::Proxy_::Clear(StorageKind kind) {
  client_->Send(KindRequest(*client_, kClearId, 0, kind));
}

// One request brings at most one change, since its callback can run only once; to hear the next
// change the caller has to call again.
void DomStorage::Proxy_::AwaitChange(ChangeCallback callback) {
  mojo::Message message =
      client_->MakeRequest(kAwaitChangeId, mojo::kMessageExpectsResponse);
  // A method without parameters still sends a struct, which is just its 8-byte header, as kAwait
  // declares.
  mojo::PayloadBuilder(&message.payload()).AllocateStruct(8);
  client_->SendWithReply(std::move(message),
                         base::BindOnce(
                             [](ChangeCallback callback, mojo::Message* reply) {
                               StorageChange change;
                               if (!ReadChange(reply, &change)) {
                                 return false;
                               }
                               std::move(callback).Run(change);
                               return true;
                             },
                             std::move(callback)));
}

// Returns false for an unknown method, for unreadable parameters and for a missing responder where
// an answer is due; the implementation is not called in those cases.
bool DomStorage::Stub_::Accept(
    mojo::Message* message,
    std::unique_ptr<mojo::MessageResponder> responder) {
  mojo::PayloadReader reader(message->payload());
  const auto kind = static_cast<StorageKind>(reader.Read<uint32_t>(8));
  switch (message->name()) {
    case kOpenAreaId:
      if (!responder) {
        return false;
      }
      // The responder moves into the callback, so the implementation may answer after Accept has
      // returned.
      impl_->OpenArea(kind,
                      base::BindOnce(&SendOpenReply, std::move(responder)));
      return true;
    case kSetItemId: {
      std::u16string key;
      std::u16string value;
      if (!reader.ReadUint16Array(16, &key) ||
          !reader.ReadUint16Array(24, &value)) {
        return false;
      }
      // The key and value are locals of this block, so an implementation that needs them later
      // must copy them.
      impl_->SetItem(kind, key, value);
      return true;
    }
    case kRemoveItemId: {
      std::u16string key;
      if (!reader.ReadUint16Array(16, &key)) {
        return false;
      }
      impl_->RemoveItem(kind, key);
      return true;
    }
    case kClearId:
      impl_->Clear(kind);
      return true;
    case kAwaitChangeId:
      if (!responder) {
        return false;
      }
      // The implementation can hold this callback until it has a change to report; running it
      // sends the reply.
      impl_->AwaitChange(
          base::BindOnce(&SendChangeReply, std::move(responder)));
      return true;
  }
  return false;
}

}  // namespace blink::mojom
