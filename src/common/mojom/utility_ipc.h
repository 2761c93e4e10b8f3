/*
 * Declares the pair of interfaces between the browser and a utility process. The browser calls
 * StartNode once it has gathered the script, its options and the pipes it needs in a
 * UtilityStartParams. The same call hands over a remote for UtilityToMainIpc, which is how the
 * utility process gets its way to report back. Each interface has a sending Proxy_ and a receiving
 * Stub_, and neither half owns the client or implementation it points to.
 */
#ifndef SRC_COMMON_MOJOM_UTILITY_IPC_H_
#define SRC_COMMON_MOJOM_UTILITY_IPC_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/files/file_path.h"
#include "platform/blink/public/common/messaging/cloneable_message.h"
#include "platform/mojo/bindings/endpoint_client.h"
#include "platform/mojo/bindings/pending.h"
#include "platform/mojo/bindings/validation.h"
#include "src/common/mojom/interface_names.h"

namespace vireo::mojom {

// Needed ahead of its definition because StartNode's signature names it in a PendingRemote.
class UtilityToMainIpc;

// A pending remote of an engine interface: its pipe and version.
struct PendingRemoteState {
  // Owns the pipe, so the struct can be moved but not copied. It may be invalid, in which case it
  // is sent as an invalid handle index.
  mojo::ScopedMessagePipeHandle pipe;
  uint32_t version = 0;
};

// What the browser hands a utility process to start its script.
struct UtilityStartParams {
  UtilityStartParams();
  // Declaring the moves removes the implicit copies, so a start request has one owner at a time,
  // as its pipes require.
  UtilityStartParams(UtilityStartParams&&);
  UtilityStartParams& operator=(UtilityStartParams&&);
  ~UtilityStartParams();

  base::FilePath script_path;
  std::vector<std::string> script_arguments;
  std::vector<std::string> runtime_options;
  blink::MessagePortDescriptor parent_port;
  // Held as a bare pipe and version, so no C++ type for the interface is needed here; the holder
  // must know what the pipe speaks.
  PendingRemoteState url_loader_factory;
  PendingRemoteState host_resolver;
  bool network_flag = false;
};

// From the browser to a utility process, over a pipe of its own.
//
//   0 StartNode(UtilityStartParams params,
//               pending_remote<UtilityToMainIpc> report)
class MainToUtilityIpc {
 public:
  static constexpr const char* Name_ = kMainToUtilityIpcName;
  static const mojo::InterfaceDefinition& Definition_();
  class Proxy_;
  class Stub_;

  static constexpr uint32_t kStartNodeId =
      mojo::HashMethodId("vireo.mojom.MainToUtilityIpc.StartNode");

  virtual ~MainToUtilityIpc() = default;
  // Both arguments are handed over for good. The stub passes a non-null `params`, and it refuses a
  // message in which they are absent.
  virtual void StartNode(std::unique_ptr<UtilityStartParams> params,
                         mojo::PendingRemote<UtilityToMainIpc> report) = 0;
};

class MainToUtilityIpc::Proxy_ : public MainToUtilityIpc {
 public:
  explicit Proxy_(mojo::EndpointClient* client) : client_(client) {}
  void StartNode(std::unique_ptr<UtilityStartParams> params,
                 mojo::PendingRemote<UtilityToMainIpc> report) override;

 private:
  mojo::EndpointClient* const client_;  // Outlives the proxy.
};

// Accept either decodes the whole request and calls `impl_` once, or returns false without calling
// it.
class MainToUtilityIpc::Stub_ : public mojo::EndpointClient::Stub {
 public:
  explicit Stub_(MainToUtilityIpc* impl) : impl_(impl) {}
  MainToUtilityIpc* impl() const { return impl_; }
  bool Accept(mojo::Message* message,
              std::unique_ptr<mojo::MessageResponder> responder) override;

 private:
  MainToUtilityIpc* const impl_;  // Outlives the stub's bindings.
};

// From a utility process back to the browser.
//
//   0 ReportFatalError(string location, string report)
class UtilityToMainIpc {
 public:
  static constexpr const char* Name_ = kUtilityToMainIpcName;
  static const mojo::InterfaceDefinition& Definition_();
  class Proxy_;
  class Stub_;

  // Derived from the interface's full name, so it must be changed on both sides together.
  static constexpr uint32_t kReportFatalErrorId =
      mojo::HashMethodId("vireo.mojom.UtilityToMainIpc.ReportFatalError");

  virtual ~UtilityToMainIpc() = default;
  // Has no reply: the utility process is not told whether the report was received.
  virtual void ReportFatalError(const std::string& location,
                                const std::string& report) = 0;
};

// Built by the utility process on a client for the remote that came with StartNode.
class UtilityToMainIpc::Proxy_ : public UtilityToMainIpc {
 public:
  explicit Proxy_(mojo::EndpointClient* client) : client_(client) {}
  void ReportFatalError(const std::string& location,
                        const std::string& report) override;

 private:
  mojo::EndpointClient* const client_;  // Outlives the proxy.
};

class UtilityToMainIpc::Stub_ : public mojo::EndpointClient::Stub {
 public:
  explicit Stub_(UtilityToMainIpc* impl) : impl_(impl) {}
  UtilityToMainIpc* impl() const { return impl_; }
  bool Accept(mojo::Message* message,
              std::unique_ptr<mojo::MessageResponder> responder) override;

 private:
  UtilityToMainIpc* const impl_;  // Outlives the stub's bindings.
};

}  // namespace vireo::mojom

#endif  // SRC_COMMON_MOJOM_UTILITY_IPC_H_
