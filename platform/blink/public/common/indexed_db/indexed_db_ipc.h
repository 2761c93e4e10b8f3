#ifndef PLATFORM_BLINK_PUBLIC_COMMON_INDEXED_DB_INDEXED_DB_IPC_H_
#define PLATFORM_BLINK_PUBLIC_COMMON_INDEXED_DB_INDEXED_DB_IPC_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/functional/callback.h"
#include "platform/mojo/bindings/endpoint_client.h"
#include "platform/mojo/bindings/validation.h"

namespace blink::mojom {

// A database as the browser keeps it: its version, its schema (the
// document's own text, which the browser keeps as it is) and its records,
// each the store it belongs to and its serialized key and value.
struct IndexedDBRecord {
  uint32_t store = 0;
  std::string value;
};
struct IndexedDBStoredDatabase {
  uint64_t version = 0;
  std::string schema;
  std::vector<IndexedDBRecord> records;
};

// One change of a committed transaction: a record put or deleted by the
// text of its key, or every record of a store removed.
struct IndexedDBWrite {
  enum class Kind : uint8_t { kPut = 0, kDelete = 1, kClearStore = 2 };
  Kind kind = Kind::kPut;
  uint32_t store = 0;
  std::string key;
  std::string value;
};

struct IndexedDBDatabaseInfo {
  std::string name;
  uint64_t version = 0;
};

// The limits a renderer's requests are held to.
inline constexpr size_t kIndexedDBMaxNameBytes = 64 * 1024;
inline constexpr size_t kIndexedDBMaxSchemaBytes = 4 * 1024 * 1024;

// Packed forms of the lists, as bytes in a message.
std::string PackIndexedDBRecords(const std::vector<IndexedDBRecord>& records);
bool UnpackIndexedDBRecords(const std::string& packed,
                            std::vector<IndexedDBRecord>* records);
std::string PackIndexedDBWrites(const std::vector<IndexedDBWrite>& writes);
bool UnpackIndexedDBWrites(const std::string& packed,
                           std::vector<IndexedDBWrite>* writes);
std::string PackIndexedDBInfos(const std::vector<IndexedDBDatabaseInfo>& infos);
bool UnpackIndexedDBInfos(const std::string& packed,
                          std::vector<IndexedDBDatabaseInfo>* infos);

// From a renderer frame to the browser, channel-associated and asked in
// the frame's name, one per document: the databases of the document's
// origin, which the browser decides from the frame's committed document.
// Names are the document's texts for them.
//
//   0 Open(string name) => (bool allowed, bool found, uint64 version,
//                           string schema, bytes records)
//   1 Commit(uint64 base_version, uint64 version, string name,
//            string schema, bytes writes)
//   2 Delete(string name)
//   3 List() => (bool allowed, bytes infos)
//   4 Hold(string name, uint64 connections)
//   5 Upgrade(string name, uint64 old_version, uint64 new_version) => ()
//   6 AwaitEvent() => (uint32 kind, string name, uint64 old_version,
//                      uint64 new_version)
//
// `Hold` tells how many connections the document holds open to `name`;
// it also answers a `versionchange` event. `Upgrade` (a new version of 0
// deletes) fires `versionchange` at the other documents holding `name`
// and answers once none does; when one still does after all answered, the
// asker gets a `blocked` event. `AwaitEvent` answers the document's next
// event: kind 0 `versionchange`, kind 1 `blocked`.
//
// `Open` and `List` have blocking forms. `Commit` applies only while the
// stored version is `base_version` (0 for none): a document whose view of
// the database another changed has its writes refused.
class IndexedDB {
 public:
  static constexpr const char* Name_ = "blink.mojom.IndexedDB";
  static const mojo::InterfaceDefinition& Definition_();
  class Proxy_;
  class Stub_;

  static constexpr uint32_t kOpenId =
      mojo::HashMethodId("blink.mojom.IndexedDB.Open");
  static constexpr uint32_t kCommitId =
      mojo::HashMethodId("blink.mojom.IndexedDB.Commit");
  static constexpr uint32_t kDeleteId =
      mojo::HashMethodId("blink.mojom.IndexedDB.Delete");
  static constexpr uint32_t kListId =
      mojo::HashMethodId("blink.mojom.IndexedDB.List");
  static constexpr uint32_t kHoldId =
      mojo::HashMethodId("blink.mojom.IndexedDB.Hold");
  static constexpr uint32_t kUpgradeId =
      mojo::HashMethodId("blink.mojom.IndexedDB.Upgrade");
  static constexpr uint32_t kAwaitEventId =
      mojo::HashMethodId("blink.mojom.IndexedDB.AwaitEvent");

  enum class EventKind : uint32_t { kVersionChange = 0, kBlocked = 1 };

  // `database` is null when the origin keeps none of the name.
  using OpenCallback =
      base::OnceCallback<void(bool allowed,
                              const IndexedDBStoredDatabase* database)>;
  using ListCallback =
      base::OnceCallback<void(bool allowed,
                              const std::vector<IndexedDBDatabaseInfo>& infos)>;
  using UpgradeCallback = base::OnceCallback<void()>;
  using EventCallback = base::OnceCallback<void(EventKind kind,
                                                const std::string& name,
                                                uint64_t old_version,
                                                uint64_t new_version)>;

  virtual ~IndexedDB() = default;

  virtual void Open(const std::string& name, OpenCallback callback) = 0;
  virtual void Commit(uint64_t base_version,
                      uint64_t version,
                      const std::string& name,
                      const std::string& schema,
                      std::vector<IndexedDBWrite> writes) = 0;
  virtual void Delete(const std::string& name) = 0;
  virtual void List(ListCallback callback) = 0;
  virtual void Hold(const std::string& name, uint64_t connections) = 0;
  virtual void Upgrade(const std::string& name,
                       uint64_t old_version,
                       uint64_t new_version,
                       UpgradeCallback callback) = 0;
  virtual void AwaitEvent(EventCallback callback) = 0;

  // The blocking forms, which only a proxy offers: false when the browser
  // side went or answered badly.
  virtual bool Open(const std::string& name,
                    bool* allowed,
                    bool* found,
                    IndexedDBStoredDatabase* database);
  virtual bool List(bool* allowed, std::vector<IndexedDBDatabaseInfo>* infos);
};

class IndexedDB::Proxy_ : public IndexedDB {
 public:
  explicit Proxy_(mojo::EndpointClient* client) : client_(client) {}

  void Open(const std::string& name, OpenCallback callback) override;
  void Commit(uint64_t base_version,
              uint64_t version,
              const std::string& name,
              const std::string& schema,
              std::vector<IndexedDBWrite> writes) override;
  void Delete(const std::string& name) override;
  void List(ListCallback callback) override;
  void Hold(const std::string& name, uint64_t connections) override;
  void Upgrade(const std::string& name,
               uint64_t old_version,
               uint64_t new_version,
               UpgradeCallback callback) override;
  void AwaitEvent(EventCallback callback) override;
  bool Open(const std::string& name,
            bool* allowed,
            bool* found,
            IndexedDBStoredDatabase* database) override;
  bool List(bool* allowed, std::vector<IndexedDBDatabaseInfo>* infos) override;

 private:
  mojo::EndpointClient* const client_;  // Outlives the proxy.
};

class IndexedDB::Stub_ : public mojo::EndpointClient::Stub {
 public:
  explicit Stub_(IndexedDB* impl) : impl_(impl) {}
  IndexedDB* impl() const { return impl_; }

  bool Accept(mojo::Message* message,
              std::unique_ptr<mojo::MessageResponder> responder) override;

 private:
  IndexedDB* const impl_;  // Outlives the stub's bindings.
};

}  // namespace blink::mojom

#endif  // PLATFORM_BLINK_PUBLIC_COMMON_INDEXED_DB_INDEXED_DB_IPC_H_
