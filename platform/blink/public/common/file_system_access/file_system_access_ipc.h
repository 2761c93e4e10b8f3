#ifndef PLATFORM_BLINK_PUBLIC_COMMON_FILE_SYSTEM_ACCESS_FILE_SYSTEM_ACCESS_IPC_H_
#define PLATFORM_BLINK_PUBLIC_COMMON_FILE_SYSTEM_ACCESS_FILE_SYSTEM_ACCESS_IPC_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/functional/callback.h"
#include "platform/mojo/bindings/endpoint_client.h"
#include "platform/mojo/bindings/validation.h"

namespace blink::mojom {

// From a renderer frame to the browser: the page's file-system access
// pickers and handles. A handle is an id the browser gave the frame; the
// browser maps it to a path and checks the origin's grants on every call,
// so a page never names a path.
//
//   0 Call(uint32 operation, string[] arguments, uint8[] data)
//       => (uint32 status, string[] values, uint8[] data)
//
// A status other than `kStatusOk` names the exception the page's promise
// rejects with; `values` then holds its message.
class FileSystemAccessHost {
 public:
  static constexpr const char* Name_ = "blink.mojom.FileSystemAccessHost";
  static const mojo::InterfaceDefinition& Definition_();
  class Proxy_;
  class Stub_;

  static constexpr uint32_t kCallId =
      mojo::HashMethodId("blink.mojom.FileSystemAccessHost.Call");

  enum Operation : uint32_t {
    // A handle is described as (handle id, kind, name, token): the token
    // is what a clone of it carries (see kRestore).
    // (kind, multiple, mode, id, startIn, suggestedName, excludeAll,
    // accepts...) => (handle id, kind, name, token)...
    kPick = 0,
    // (handle, mode) => (state)
    kQueryPermission = 1,
    kRequestPermission = 2,
    // (handle) => (name, type, lastModified), bytes
    kGetFile = 3,
    // (handle, keepExistingData) => (writer)
    kCreateWritable = 4,
    // (writer, position or "") with bytes
    kWrite = 5,
    // (writer, position)
    kSeek = 6,
    // (writer, size)
    kTruncate = 7,
    // (writer)
    kClose = 8,
    kAbort = 9,
    // (directory) => (handle id, kind, name, token)...
    kEntries = 10,
    // (directory, name, kind, create) => (handle id, kind, name, token)
    kGetChild = 11,
    // (directory, name, recursive)
    kRemoveEntry = 12,
    // (directory, handle) => the names from the directory down, or none
    kResolve = 13,
    // (handle, handle) => ("1" or "0")
    kIsSameEntry = 14,
    // (handle, directory or "", has name, name) => (name, then (handle
    // id, token) for each handle that moved)
    kMove = 15,
    // (handle, recursive)
    kRemove = 16,
    // (drop token) => (handle id, kind, name, token)
    kDropped = 17,
    // (token, kind) => (handle id, kind, name, token): a handle of this
    // frame's origin again, from a clone's token
    kRestore = 18,
    kOperationCount = 19,
  };

  enum Status : uint32_t {
    kStatusOk = 0,
    kStatusNotAllowed = 1,
    kStatusAbort = 2,
    kStatusNotFound = 3,
    kStatusTypeMismatch = 4,
    kStatusInvalidModification = 5,
    kStatusTypeError = 6,
    kStatusSecurity = 7,
    kStatusInvalidState = 8,
    kStatusNotReadable = 9,
    kStatusNoModificationAllowed = 10,
    kStatusCount = 11,
  };

  using Callback = base::OnceCallback<void(uint32_t status,
                                           std::vector<std::string> values,
                                           std::vector<uint8_t> data)>;

  virtual ~FileSystemAccessHost() = default;

  virtual void Call(uint32_t operation,
                    std::vector<std::string> arguments,
                    std::vector<uint8_t> data,
                    Callback callback) = 0;
};

class FileSystemAccessHost::Proxy_ : public FileSystemAccessHost {
 public:
  explicit Proxy_(mojo::EndpointClient* client) : client_(client) {}

  void Call(uint32_t operation,
            std::vector<std::string> arguments,
            std::vector<uint8_t> data,
            Callback callback) override;

 private:
  mojo::EndpointClient* const client_;  // Outlives the proxy.
};

class FileSystemAccessHost::Stub_ : public mojo::EndpointClient::Stub {
 public:
  explicit Stub_(FileSystemAccessHost* impl) : impl_(impl) {}
  FileSystemAccessHost* impl() const { return impl_; }

  bool Accept(mojo::Message* message,
              std::unique_ptr<mojo::MessageResponder> responder) override;

 private:
  FileSystemAccessHost* const impl_;  // Outlives the stub's bindings.
};

}  // namespace blink::mojom

#endif  // PLATFORM_BLINK_PUBLIC_COMMON_FILE_SYSTEM_ACCESS_FILE_SYSTEM_ACCESS_IPC_H_
