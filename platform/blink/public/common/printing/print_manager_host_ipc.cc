#include "platform/blink/public/common/printing/print_manager_host_ipc.h"

#include <utility>

#include "platform/mojo/bindings/payload.h"

namespace blink::mojom {
namespace {

constexpr mojo::StructDefinition kNone{8, nullptr, 0};

constexpr mojo::MethodDefinition kMethods[] = {
    {"ScriptedPrint", PrintManagerHost::kScriptedPrintId, 0, &kNone, nullptr},
};
constexpr mojo::InterfaceDefinition kDefinition{PrintManagerHost::Name_,
                                                kMethods, 1};

}  // namespace

// static
const mojo::InterfaceDefinition& PrintManagerHost::Definition_() {
  return kDefinition;
}

void PrintManagerHost::Proxy_::ScriptedPrint() {
  mojo::Message message = client_->MakeRequest(kScriptedPrintId, 0);
  mojo::PayloadBuilder(&message.payload()).AllocateStruct(8);
  client_->Send(std::move(message));
}

bool PrintManagerHost::Stub_::Accept(
    mojo::Message* message,
    std::unique_ptr<mojo::MessageResponder> /*responder*/) {
  if (message->name() != kScriptedPrintId) {
    return false;
  }
  impl_->ScriptedPrint();
  return true;
}

}  // namespace blink::mojom
