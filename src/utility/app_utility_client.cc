/*
 * Decides what a utility process offers to those who ask it for an interface or a service. Service
 * names for the main and IO threads map to factories: the engine's own names lead to one that
 * makes nothing, the script service's name to one that builds a UtilityScriptService from the
 * incoming pipe. The usage reporter's interface gets a handler that drops its pipe, except in a
 * file-icon child, where interface setup stops early.
 */
#include "src/utility/app_utility_client.h"

#include <memory>
#include <utility>

#include "platform/base/command_line.h"
#include "platform/base/functional/bind.h"
#include "platform/base/task/single_thread_task_runner.h"
#include "platform/content/public/common/sandbox_type.h"
#include "platform/mojo/bindings/binder_map.h"
#include "platform/mojo/bindings/service_factory.h"
#include "src/utility/utility_names.h"
#include "src/utility/utility_script_service.h"

namespace vireo {
namespace {

namespace names = utility_names;

// The engine's own service behind a name: none on this build, so the
// receiver is dropped and the asker sees its pipe close.
struct EngineService {};

std::unique_ptr<EngineService> MakeEngineService(
    mojo::GenericPendingReceiver /*receiver*/) {
  // The receiver was taken by value, so it is destroyed with the call, and that is what closes the
  // pipe.
  return nullptr;
}

std::unique_ptr<UtilityScriptService> MakeScriptService(
    mojo::GenericPendingReceiver receiver) {
  mojo::PendingReceiver<mojom::MainToUtilityIpc> pending;
  // The receiver is converted only under the script service's own name; under another name the
  // service is built with an empty receiver.
  if (receiver.name == names::kNodeServiceName) {
    pending = receiver.As<mojom::MainToUtilityIpc>();
  }
  return std::make_unique<UtilityScriptService>(std::move(pending));
}

}  // namespace

AppUtilityClient::AppUtilityClient() = default;
AppUtilityClient::~AppUtilityClient() = default;

void AppUtilityClient::ExposeInterfaces(mojo::BinderMap* binders) {
  skip_exposed_interfaces_ = content::SandboxTypeFromCommandLine(
                                 *base::CommandLine::ForCurrentProcess()) ==
                             content::SandboxType::kFileIconReader;
  // The flag stops interfaces only: the two Register methods below do not read it.
  if (skip_exposed_interfaces_) {
    return;
  }
  // Removed first, so that the binder added next is the one left under this name.
  binders->Remove(names::kUsageReporterInterface);
  // The engine's reporter is not on this build: the pipe is dropped.
  binders->Add(names::kUsageReporterInterface,
               base::BindRepeating([](mojo::ScopedMessagePipeHandle) {}),
               base::SingleThreadTaskRunner::GetCurrentDefault());
}

void AppUtilityClient::RegisterMainThreadServices(
    mojo::ServiceFactory* services) {
  // A repeating callback can be copied and run many times, so one serves all six names.
  const auto engine = base::BindRepeating(&MakeEngineService);
  for (const char* name :
       {names::kAudioDecoderService, names::kUtilWinService,
        names::kProxyResolverService, names::kSpeechBackendService,
        names::kCloudIdentityService, names::kMediaParserService}) {
    services->Add<EngineService>(name, engine);
  }
  services->Add<UtilityScriptService>(names::kNodeServiceName,
                                      base::BindRepeating(&MakeScriptService));
}

void AppUtilityClient::RegisterIoThreadServices(
    mojo::ServiceFactory* services) {
  services->Add<EngineService>(names::kConnectionTrackerService,
                               base::BindRepeating(&MakeEngineService));
}

}  // namespace vireo
