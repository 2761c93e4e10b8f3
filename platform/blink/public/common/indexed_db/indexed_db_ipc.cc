/*
 * Carries IndexedDB calls and their replies as mojo messages. Proxy_ writes a call's arguments
 * into a payload struct and sends it; Stub_::Accept picks a case by method id, reads the arguments
 * back from the same offsets and calls the implementation, whose callback builds the reply that
 * the proxy's handler receives. Lists of records, writes and infos travel as one packed string, in
 * the form the Pack and Unpack pairs agree on. Byte offsets are repeated in the definition tables,
 * the builders and the readers, so a layout change has to touch them together.
 */
#include "platform/blink/public/common/indexed_db/indexed_db_ipc.h"

#include <cstring>
#include <utility>

#include "platform/base/functional/bind.h"
#include "platform/mojo/bindings/payload.h"

namespace blink::mojom {
namespace {

using mojo::FieldDefinition;
using mojo::FieldKind;
using mojo::StructDefinition;

// Offsets count from the start of the struct, whose first 8 bytes are the mojo struct header, so
// the first field sits at 8. One 8-byte string pointer after it gives the size of 16 below.
constexpr FieldDefinition kNameFields[] = {{8, FieldKind::kString}};
constexpr StructDefinition kNameOnly{16, kNameFields, 1};

// The two bools share one 8-byte slot, at 8 and 12, so that the uint64 and the string pointers
// stay on multiples of 8. The last pointer starts at 32 and ends at 40, the size of the struct.
constexpr FieldDefinition kOpenReplyFields[] = {
    {8, FieldKind::kBool},    {12, FieldKind::kBool},
    {16, FieldKind::kUint64}, {24, FieldKind::kString},
    {32, FieldKind::kString},
};
constexpr StructDefinition kOpenReply{40, kOpenReplyFields, 5};

constexpr FieldDefinition kCommitFields[] = {
    {8, FieldKind::kUint64},  {16, FieldKind::kUint64},
    {24, FieldKind::kString}, {32, FieldKind::kString},
    {40, FieldKind::kString},
};
constexpr StructDefinition kCommit{48, kCommitFields, 5};

// A struct with no fields is still its 8-byte header, so senders of an empty request or reply
// allocate 8 bytes rather than none.
constexpr StructDefinition kEmpty{8, nullptr, 0};

constexpr FieldDefinition kListReplyFields[] = {
    {8, FieldKind::kBool},
    {16, FieldKind::kString},
};
constexpr StructDefinition kListReply{24, kListReplyFields, 2};

constexpr FieldDefinition kHoldFields[] = {
    {8, FieldKind::kString},
    {16, FieldKind::kUint64},
};
constexpr StructDefinition kHold{24, kHoldFields, 2};

constexpr FieldDefinition kUpgradeFields[] = {
    {8, FieldKind::kString},
    {16, FieldKind::kUint64},
    {24, FieldKind::kUint64},
};
constexpr StructDefinition kUpgrade{32, kUpgradeFields, 3};

// The uint32 ends at 12, yet the string pointer starts at 16: bytes 12 to 15 are padding that
// keeps the pointer aligned to 8.
constexpr FieldDefinition kEventFields[] = {
    {8, FieldKind::kUint32},
    {16, FieldKind::kString},
    {24, FieldKind::kUint64},
    {32, FieldKind::kUint64},
};
constexpr StructDefinition kEvent{40, kEventFields, 4};

// A null last entry marks a one-way method. Upgrade names kEmpty there instead, because it does
// answer, only without fields. The entry count is repeated by hand in kDefinition, so adding a
// method means raising that 7 too.
constexpr mojo::MethodDefinition kMethods[] = {
    {"Open", IndexedDB::kOpenId, mojo::kMethodSync, &kNameOnly, &kOpenReply},
    {"Commit", IndexedDB::kCommitId, 0, &kCommit, nullptr},
    {"Delete", IndexedDB::kDeleteId, 0, &kNameOnly, nullptr},
    {"List", IndexedDB::kListId, mojo::kMethodSync, &kEmpty, &kListReply},
    {"Hold", IndexedDB::kHoldId, 0, &kHold, nullptr},
    {"Upgrade", IndexedDB::kUpgradeId, 0, &kUpgrade, &kEmpty},
    {"AwaitEvent", IndexedDB::kAwaitEventId, 0, &kEmpty, &kEvent},
};
constexpr mojo::InterfaceDefinition kDefinition{IndexedDB::Name_, kMethods, 7};

// Writes the low byte first, whatever the machine's own byte order: 0x0102 in 4 bytes becomes 02
// 01 00 00. Bits above the given width are dropped, so the caller picks a width that holds the
// value.
void AppendNumber(std::string* packed, uint64_t value, size_t bytes) {
  for (size_t i = 0; i < bytes; ++i) {
    packed->push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
  }
}

// The length goes first, so the text may hold any bytes, zeros included, without a terminator or
// escaping: "ab" becomes 02 00 00 00 61 62.
void AppendText(std::string* packed, const std::string& text) {
  AppendNumber(packed, text.size(), 4);
  packed->append(text);
}

// Reads a packed list front to back; every read checks what is left.
class Unpacker {
 public:
  // Keeps a reference, not a copy, so the packed string has to outlive the unpacker.
  explicit Unpacker(const std::string& packed) : packed_(packed) {}

  // The packed lists carry no element count; a list ends where the string ends. An empty string is
  // therefore an empty list, and leftover bytes are taken as the start of another element.
  bool done() const { return at_ == packed_.size(); }
  bool Number(size_t bytes, uint64_t* value) {
    // at_ never passes the end, so the subtraction cannot wrap. Comparing what is left, rather
    // than at_ + bytes, also keeps a huge length from overflowing the check. On failure neither
    // the position nor the value changes.
    if (packed_.size() - at_ < bytes) {
      return false;
    }
    *value = 0;
    // The cast through uint8_t matters where char is signed: a byte of 0xFF would otherwise widen
    // to a negative number and set the higher bits too. The shift limits the width to 8 bytes.
    for (size_t i = 0; i < bytes; ++i) {
      *value |= uint64_t{static_cast<uint8_t>(packed_[at_ + i])} << (8 * i);
    }
    at_ += bytes;
    return true;
  }
  bool Text(std::string* text) {
    uint64_t size = 0;
    // The length is read before it can be checked against the rest, so a failure here may leave
    // the position just after the length. The Unpack functions give up on the whole list at the
    // first failure and do not read on.
    if (!Number(4, &size) || packed_.size() - at_ < size) {
      return false;
    }
    text->assign(packed_, at_, size);
    at_ += size;
    return true;
  }

 private:
  const std::string& packed_;
  size_t at_ = 0;
};

// Serves both Open and Delete, whose parameters are the same single string; the flags decide
// whether a reply is expected and whether the caller blocks for it.
mojo::Message NameRequest(const mojo::EndpointClient& client,
                          uint32_t method,
                          uint32_t flags,
                          const std::string& name) {
  mojo::Message message = client.MakeRequest(method, flags);
  mojo::PayloadBuilder builder(&message.payload());
  size_t params = builder.AllocateStruct(16);
  builder.SetPointer(params + 8, builder.WriteString(name));
  return message;
}

mojo::Message ListRequest(const mojo::EndpointClient& client, uint32_t flags) {
  mojo::Message message = client.MakeRequest(IndexedDB::kListId, flags);
  mojo::PayloadBuilder(&message.payload()).AllocateStruct(8);
  return message;
}

// Decodes into locals and fills the outputs only once both strings and the packed records have
// been read, so a malformed reply leaves the caller's variables as they were.
bool ReadOpenReply(mojo::Message* reply,
                   bool* allowed,
                   bool* found,
                   IndexedDBStoredDatabase* database) {
  mojo::PayloadReader reader(reply->payload());
  IndexedDBStoredDatabase read;
  std::string records;
  if (!reader.ReadString(24, &read.schema) ||
      !reader.ReadString(32, &records) ||
      !UnpackIndexedDBRecords(records, &read.records)) {
    return false;
  }
  read.version = reader.Read<uint64_t>(16);
  *allowed = reader.ReadBool(8);
  *found = reader.ReadBool(12);
  *database = std::move(read);
  return true;
}

// A null database is how an implementation says that nothing is stored: found becomes false, the
// version 0, and both strings are written empty. The empty records string unpacks to an empty
// list, so the reader needs no special case. The database is read only during this call, before
// the reply is sent.
void SendOpenReply(std::unique_ptr<mojo::MessageResponder> responder,
                   bool allowed,
                   const IndexedDBStoredDatabase* database) {
  mojo::Message reply = responder->MakeReply();
  mojo::PayloadBuilder builder(&reply.payload());
  size_t params = builder.AllocateStruct(40);
  builder.SetBool(params + 8, allowed);
  builder.SetBool(params + 12, database != nullptr);
  builder.Write<uint64_t>(params + 16, database ? database->version : 0);
  builder.SetPointer(params + 24,
                     builder.WriteString(database ? database->schema : ""));
  builder.SetPointer(
      params + 32,
      builder.WriteString(database ? PackIndexedDBRecords(database->records)
                                   : std::string()));
  responder->Send(std::move(reply));
}

bool ReadListReply(mojo::Message* reply,
                   bool* allowed,
                   std::vector<IndexedDBDatabaseInfo>* infos) {
  mojo::PayloadReader reader(reply->payload());
  std::string packed;
  std::vector<IndexedDBDatabaseInfo> read;
  if (!reader.ReadString(16, &packed) || !UnpackIndexedDBInfos(packed, &read)) {
    return false;
  }
  *allowed = reader.ReadBool(8);
  *infos = std::move(read);
  return true;
}

// The list is packed whatever allowed says, so the two values reach the other side independently
// of each other.
void SendListReply(std::unique_ptr<mojo::MessageResponder> responder,
                   bool allowed,
                   const std::vector<IndexedDBDatabaseInfo>& infos) {
  mojo::Message reply = responder->MakeReply();
  mojo::PayloadBuilder builder(&reply.payload());
  size_t params = builder.AllocateStruct(24);
  builder.SetBool(params + 8, allowed);
  builder.SetPointer(params + 16,
                     builder.WriteString(PackIndexedDBInfos(infos)));
  responder->Send(std::move(reply));
}

// The reply has nothing to tell but its arrival, which is what the asker waits for.
void SendUpgradeReply(std::unique_ptr<mojo::MessageResponder> responder) {
  mojo::Message reply = responder->MakeReply();
  mojo::PayloadBuilder(&reply.payload()).AllocateStruct(8);
  responder->Send(std::move(reply));
}

void SendEventReply(std::unique_ptr<mojo::MessageResponder> responder,
                    IndexedDB::EventKind kind,
                    const std::string& name,
                    uint64_t old_version,
                    uint64_t new_version) {
  mojo::Message reply = responder->MakeReply();
  mojo::PayloadBuilder builder(&reply.payload());
  size_t params = builder.AllocateStruct(40);
  builder.Write<uint32_t>(params + 8, static_cast<uint32_t>(kind));
  builder.SetPointer(params + 16, builder.WriteString(name));
  builder.Write<uint64_t>(params + 24, old_version);
  builder.Write<uint64_t>(params + 32, new_version);
  responder->Send(std::move(reply));
}

}  // namespace

// A record is its store in 4 bytes, then its value with a 4-byte length. Store 1 with the value
// "ab" takes 4 + 4 + 2 = 10 bytes.
std::string PackIndexedDBRecords(const std::vector<IndexedDBRecord>& records) {
  std::string packed;
  for (const IndexedDBRecord& record : records) {
    AppendNumber(&packed, record.store, 4);
    AppendText(&packed, record.value);
  }
  return packed;
}

// All or nothing: a record cut short empties the output and returns false, so a caller never sees
// the part that did parse. Whatever the output held before is dropped in either case.
bool UnpackIndexedDBRecords(const std::string& packed,
                            std::vector<IndexedDBRecord>* records) {
  records->clear();
  Unpacker unpacker(packed);
  while (!unpacker.done()) {
    IndexedDBRecord record;
    uint64_t store = 0;
    if (!unpacker.Number(4, &store) || !unpacker.Text(&record.value)) {
      records->clear();
      return false;
    }
    record.store = static_cast<uint32_t>(store);
    records->push_back(std::move(record));
  }
  return true;
}

// A write is a kind byte, the store in 4 bytes, then key and value with their lengths. Deleting
// key "k" from store 2 with no value takes 1 + 4 + 5 + 4 = 14 bytes. Both texts are written for
// any kind, so the reader need not branch on it.
std::string PackIndexedDBWrites(const std::vector<IndexedDBWrite>& writes) {
  std::string packed;
  for (const IndexedDBWrite& write : writes) {
    AppendNumber(&packed, static_cast<uint8_t>(write.kind), 1);
    AppendNumber(&packed, write.store, 4);
    AppendText(&packed, write.key);
    AppendText(&packed, write.value);
  }
  return packed;
}

bool UnpackIndexedDBWrites(const std::string& packed,
                           std::vector<IndexedDBWrite>* writes) {
  writes->clear();
  Unpacker unpacker(packed);
  while (!unpacker.done()) {
    IndexedDBWrite write;
    uint64_t kind = 0;
    uint64_t store = 0;
    // The reads run left to right in the order the bytes were packed. A kind above 2 is refused
    // before the cast, so no value outside the enumeration gets through; a new Kind has to raise
    // this bound.
    if (!unpacker.Number(1, &kind) || kind > 2 || !unpacker.Number(4, &store) ||
        !unpacker.Text(&write.key) || !unpacker.Text(&write.value)) {
      writes->clear();
      return false;
    }
    write.kind = static_cast<IndexedDBWrite::Kind>(kind);
    write.store = static_cast<uint32_t>(store);
    writes->push_back(std::move(write));
  }
  return true;
}

// Here the text comes first and the 8-byte version after it: name "db" at version 3 takes 4 + 2 +
// 8 = 14 bytes.
std::string PackIndexedDBInfos(
    const std::vector<IndexedDBDatabaseInfo>& infos) {
  std::string packed;
  for (const IndexedDBDatabaseInfo& info : infos) {
    AppendText(&packed, info.name);
    AppendNumber(&packed, info.version, 8);
  }
  return packed;
}

bool UnpackIndexedDBInfos(const std::string& packed,
                          std::vector<IndexedDBDatabaseInfo>* infos) {
  infos->clear();
  Unpacker unpacker(packed);
  while (!unpacker.done()) {
    IndexedDBDatabaseInfo info;
    if (!unpacker.Text(&info.name) || !unpacker.Number(8, &info.version)) {
      infos->clear();
      return false;
    }
    infos->push_back(std::move(info));
  }
  return true;
}

// static
const mojo::InterfaceDefinition& IndexedDB::Definition_() {
  return kDefinition;
}

// Not pure, so an implementation behind a Stub_ need only provide the callback form, which is the
// one Accept calls. The same holds for List below.
bool IndexedDB::Open(const std::string& /*name*/,
                     bool* /*allowed*/,
                     bool* /*found*/,
                     IndexedDBStoredDatabase* /*database*/) {
  return false;
}

bool IndexedDB::List(bool* /*allowed*/,
                     std::vector<IndexedDBDatabaseInfo>* /*infos*/) {
  return false;
}

void IndexedDB::Proxy_::Open(const std::string& name, OpenCallback callback) {
  client_->SendWithReply(
      NameRequest(*client_, kOpenId, mojo::kMessageExpectsResponse, name),
      base::BindOnce(
          [](OpenCallback callback, mojo::Message* reply) {
            bool allowed = false;
            bool found = false;
            IndexedDBStoredDatabase database;
            // Returning false here drops the callback without running it, so a caller cannot count
            // on an answer to a malformed reply.
            if (!ReadOpenReply(reply, &allowed, &found, &database)) {
              return false;
            }
            // The callback gets a pointer to a local of this handler, so it has to copy or use the
            // database before it returns.
            std::move(callback).Run(allowed, found ? &database : nullptr);
            return true;
          },
          std::move(callback)));
}

bool IndexedDB::Proxy_::Open(const std::string& name,
                             bool* allowed,
                             bool* found,
                             IndexedDBStoredDatabase* database) {
  // The outputs are bound unretained because they belong to the caller, who waits inside SendSync
  // while the reply is read into them. They are meaningful only when this returns true.
  return client_->SendSync(
      NameRequest(*client_, kOpenId,
                  mojo::kMessageExpectsResponse | mojo::kMessageIsSync, name),
      base::BindOnce(
          [](bool* allowed, bool* found, IndexedDBStoredDatabase* database,
             mojo::Message* reply) {
            return ReadOpenReply(reply, allowed, found, database);
          },
          base::Unretained(allowed), base::Unretained(found),
          base::Unretained(database)));
}

// Sent without expecting a reply, so the caller does not learn from this call whether the browser
// applied or refused the writes.
void IndexedDB::Proxy_::Commit(uint64_t base_version,
                               uint64_t version,
                               const std::string& name,
                               const std::string& schema,
                               std::vector<IndexedDBWrite> writes) {
  mojo::Message message = client_->MakeRequest(kCommitId, 0);
  mojo::PayloadBuilder builder(&message.payload());
  size_t params = builder.AllocateStruct(48);
  builder.Write<uint64_t>(params + 8, base_version);
  builder.Write<uint64_t>(params + 16, version);
  builder.SetPointer(params + 24, builder.WriteString(name));
  builder.SetPointer(params + 32, builder.WriteString(schema));
  builder.SetPointer(params + 40,
                     builder.WriteString(PackIndexedDBWrites(writes)));
  client_->Send(std::move(message));
}

void IndexedDB::Proxy_::Delete(const std::string& name) {
  client_->Send(NameRequest(*client_, kDeleteId, 0, name));
}

void IndexedDB::Proxy_::List(ListCallback callback) {
  client_->SendWithReply(ListRequest(*client_, mojo::kMessageExpectsResponse),
                         base::BindOnce(
                             [](ListCallback callback, mojo::Message* reply) {
                               bool allowed = false;
                               std::vector<IndexedDBDatabaseInfo> infos;
                               if (!ReadListReply(reply, &allowed, &infos)) {
                                 return false;
                               }
                               std::move(callback).Run(allowed, infos);
                               return true;
                             },
                             std::move(callback)));
}

bool IndexedDB::Proxy_::List(bool* allowed,
                             std::vector<IndexedDBDatabaseInfo>* infos) {
  return client_->SendSync(
      ListRequest(*client_,
                  mojo::kMessageExpectsResponse | mojo::kMessageIsSync),
      base::BindOnce(
          [](bool* allowed, std::vector<IndexedDBDatabaseInfo>* infos,
             mojo::Message* reply) {
            return ReadListReply(reply, allowed, infos);
          },
          base::Unretained(allowed), base::Unretained(infos)));
}

void IndexedDB::Proxy_::Hold(const std::string& name, uint64_t connections) {
  mojo::Message message = client_->MakeRequest(kHoldId, 0);
  mojo::PayloadBuilder builder(&message.payload());
  size_t params = builder.AllocateStruct(24);
  builder.SetPointer(params + 8, builder.WriteString(name));
  builder.Write<uint64_t>(params + 16, connections);
  client_->Send(std::move(message));
}

void IndexedDB::Proxy_::Upgrade(const std::string& name,
                                uint64_t old_version,
                                uint64_t new_version,
                                UpgradeCallback callback) {
  mojo::Message message =
      client_->MakeRequest(kUpgradeId, mojo::kMessageExpectsResponse);
  mojo::PayloadBuilder builder(&message.payload());
  size_t params = builder.AllocateStruct(32);
  builder.SetPointer(params + 8, builder.WriteString(name));
  builder.Write<uint64_t>(params + 16, old_version);
  builder.Write<uint64_t>(params + 24, new_version);
  // The handler ignores the message and runs the callback, since the reply struct has no fields to
  // read.
  client_->SendWithReply(std::move(message),
                         base::BindOnce(
                             [](UpgradeCallback callback, mojo::Message*) {
                               std::move(callback).Run();
                               return true;
                             },
                             std::move(callback)));
}

// One request brings one event: the callback runs once, so a document that wants the next event
// has to call this again.
void IndexedDB::Proxy_::AwaitEvent(EventCallback callback) {
  mojo::Message message =
      client_->MakeRequest(kAwaitEventId, mojo::kMessageExpectsResponse);
  mojo::PayloadBuilder(&message.payload()).AllocateStruct(8);
  client_->SendWithReply(std::move(message),
                         base::BindOnce(
                             [](EventCallback callback, mojo::Message* reply) {
                               mojo::PayloadReader reader(reply->payload());
                               std::string name;
                               const uint32_t kind = reader.Read<uint32_t>(8);
                               // Only 0 and 1 are members of EventKind, so a larger number is
                               // refused before the cast below. A new event kind has to raise this
                               // bound.
                               if (kind > 1 || !reader.ReadString(16, &name)) {
                                 return false;
                               }
                               std::move(callback).Run(
                                   static_cast<EventKind>(kind), name,
                                   reader.Read<uint64_t>(24),
                                   reader.Read<uint64_t>(32));
                               return true;
                             },
                             std::move(callback)));
}

// Returns false for an unknown method id, for strings or writes that cannot be read, and for a
// method with a reply that arrives without a responder; the implementation is not called then.
// True means the call was handed over, not that it has been answered.
bool IndexedDB::Stub_::Accept(
    mojo::Message* message,
    std::unique_ptr<mojo::MessageResponder> responder) {
  mojo::PayloadReader reader(message->payload());
  switch (message->name()) {
    case kOpenId: {
      std::string name;
      if (!responder || !reader.ReadString(8, &name)) {
        return false;
      }
      // The responder moves into the callback, so the implementation may keep it and answer after
      // Accept has returned. Being a OnceCallback, it can send one reply at most.
      impl_->Open(name, base::BindOnce(&SendOpenReply, std::move(responder)));
      return true;
    }
    case kCommitId: {
      std::string name;
      std::string schema;
      std::string packed;
      std::vector<IndexedDBWrite> writes;
      // The strings and the packed writes are decoded before Commit is called, so one bad write
      // rejects the whole transaction instead of applying the ones before it.
      if (!reader.ReadString(24, &name) || !reader.ReadString(32, &schema) ||
          !reader.ReadString(40, &packed) ||
          !UnpackIndexedDBWrites(packed, &writes)) {
        return false;
      }
      impl_->Commit(reader.Read<uint64_t>(8), reader.Read<uint64_t>(16), name,
                    schema, std::move(writes));
      return true;
    }
    case kDeleteId: {
      std::string name;
      if (!reader.ReadString(8, &name)) {
        return false;
      }
      impl_->Delete(name);
      return true;
    }
    case kListId:
      if (!responder) {
        return false;
      }
      impl_->List(base::BindOnce(&SendListReply, std::move(responder)));
      return true;
    case kHoldId: {
      std::string name;
      if (!reader.ReadString(8, &name)) {
        return false;
      }
      impl_->Hold(name, reader.Read<uint64_t>(16));
      return true;
    }
    case kUpgradeId: {
      std::string name;
      if (!responder || !reader.ReadString(8, &name)) {
        return false;
      }
      impl_->Upgrade(name, reader.Read<uint64_t>(16), reader.Read<uint64_t>(24),
                     base::BindOnce(&SendUpgradeReply, std::move(responder)));
      return true;
    }
    // The event may come much later than the request: the responder waits inside the callback
    // until the implementation has something to report.
    case kAwaitEventId:
      if (!responder) {
        return false;
      }
      impl_->AwaitEvent(base::BindOnce(&SendEventReply, std::move(responder)));
      return true;
  }
  return false;
}

}  // namespace blink::mojom
