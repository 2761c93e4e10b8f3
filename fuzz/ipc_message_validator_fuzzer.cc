// Feeds arbitrary messages to the browser's ends of the interfaces a child
// process calls: the validator, then the stubs' readers. Input: an
// interface index, a method index, the flags and a handle count (one byte
// each), then the payload. Nothing a child sends may crash the browser.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/functional/bind.h"
#include "platform/base/run_loop.h"
#include "platform/base/task/single_thread_task_executor.h"
#include "platform/mojo/bindings/endpoint_client.h"
#include "platform/mojo/bindings/router.h"
#include "platform/mojo/core/pipe_core.h"
#include "src/common/mojom/renderer_sync_request_ipc.h"
#include "src/common/mojom/renderer_to_main_ipc.h"
#include "src/common/mojom/suggestion_ipc.h"
#include "src/common/mojom/utility_ipc.h"
#include "src/common/mojom/web_contents_helper_ipc.h"

namespace {

using vireo::mojom::FrameToken;
using vireo::mojom::HelperPermissionKind;
using vireo::mojom::HelperPermissionStatus;

// Browser ends that answer whatever they are asked.
class Main : public vireo::mojom::RendererToMainIpc,
             public vireo::mojom::WebContentsHelperIpc,
             public vireo::mojom::SuggestionDriverIpc,
             public vireo::mojom::RendererSyncRequestIpc,
             public vireo::mojom::UtilityToMainIpc {
 public:
  using RendererSyncRequestIpc::Request;
  using RendererToMainIpc::SendMessageSync;
  using WebContentsHelperIpc::CheckSpelling;
  using WebContentsHelperIpc::SyncQuery;

  // The body is empty because the work under test is over once the stub has read the arguments and
  // made the call.
  void SendMessage(bool, const std::string&, blink::CloneableMessage) override {
  }
  void SendMessageWithReply(bool,
                            const std::string&,
                            blink::CloneableMessage payload,
                            AnswerCallback callback) override {
    // Echoes the argument, so a payload that was read from the input also goes through the writing
    // of a reply.
    std::move(callback).Run(std::move(payload));
  }
  void PostTransferable(const std::string&,
                        blink::TransferableMessage) override {}
  // An override hides the base's other overloads of its name, which is why the class needs the
  // using-declarations above.
  void SendMessageSync(bool,
                       const std::string&,
                       blink::CloneableMessage payload,
                       AnswerCallback callback) override {
    std::move(callback).Run(std::move(payload));
  }
  void SendToEmbedder(const std::string&, blink::CloneableMessage) override {}
  void NotifyFirstLayout() override {}
  void ApplyTransientZoom(double) override {}
  void SyncQuery(HelperPermissionKind,
                 const FrameToken&,
                 SyncQueryCallback callback) override {
    std::move(callback).Run(HelperPermissionStatus::kDenied);
  }
  void CheckSpelling(const std::string&,
                     bool,
                     CheckSpellingCallback callback) override {
    std::move(callback).Run(true, {});
  }
  void CheckWords(const std::vector<std::string>& words,
                  CheckWordsCallback callback) override {
    // Sends the words back unchanged, so the reply is as long and as odd as the list that was
    // read.
    std::move(callback).Run(words);
  }
  void PresentSuggestions(const vireo::mojom::SuggestionBounds&,
                          const std::vector<std::string>&,
                          const std::vector<std::string>&) override {}
  void DismissSuggestions() override {}
  void Request(const std::string&,
               const vireo::mojom::RequestOrigin&,
               const std::string&,
               RequestCallback callback) override {
    // A default-made reply object rather than a null pointer, so the reply has a struct to write.
    std::move(callback).Run(
        std::make_unique<vireo::mojom::PluginLookupReply>());
  }
  void ReportFatalError(const std::string&, const std::string&) override {}
};

// Carries one message over a real pipe to a stub that calls `main`. `Interface` must be the one
// `definition` describes, since the definition goes to the client and the stub comes from
// `Interface`.
template <typename Interface>
void Deliver(Main* main,
             const mojo::InterfaceDefinition& definition,
             mojo::Message m) {
  // Declared before the client, which holds a pointer to it, so the stub is destroyed after the
  // client.
  typename Interface::Stub_ stub(main);
  mojo::MessagePipe pipe;
  auto router = base::MakeRefCounted<mojo::Router>(std::move(pipe.handle1));
  {
    // The inner scope ends the client while the router, the stub and the sending handle still
    // exist.
    mojo::EndpointClient client(router, mojo::kPrimaryInterfaceId, definition,
                                &stub);
    // Writes to the pipe directly, with no client or proxy on the sending side that would build a
    // well-formed message itself.
    pipe.handle0.core()->Write(pipe.handle0.side(), std::move(m));
    // Delivery has to finish here, while the client is alive; the next input must not find work
    // left over from this one.
    base::RunLoop().RunUntilIdle();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Made on the first call and never deleted, so all inputs share one executor and the run loops
  // in `Deliver` have one to work with.
  static base::SingleThreadTaskExecutor* executor =
      new base::SingleThreadTaskExecutor();
  (void)executor;
  // Four selector bytes are required; an input of exactly four gives an empty payload.
  if (size < 4) {
    return 0;
  }
  // The order must match the cases of the switch below, which use the same index.
  const mojo::InterfaceDefinition* definitions[] = {
      &vireo::mojom::RendererToMainIpc::Definition_(),
      &vireo::mojom::WebContentsHelperIpc::Definition_(),
      &vireo::mojom::SuggestionDriverIpc::Definition_(),
      &vireo::mojom::RendererSyncRequestIpc::Definition_(),
      &vireo::mojom::UtilityToMainIpc::Definition_(),
  };
  // Any byte picks an entry: 7 % 5 is 2, the suggestion driver.
  size_t which = data[0] % std::size(definitions);
  const mojo::InterfaceDefinition& definition = *definitions[which];
  // The id comes from the method table, so it is one the interface declares. The mask keeps the
  // low three flag bits: 0x0D becomes 5.
  mojo::Message message(
      definition.methods[data[1] % definition.method_count].id, data[2] & 7);
  message.set_request_id(1);
  // Attaches 0 to 3 handles: a byte of 6 gives 2. Each one's other end goes out of scope with
  // `pipe`, at the end of its round.
  for (int i = 0; i < data[3] % 4; ++i) {
    mojo::MessagePipe pipe;
    message.handles().emplace_back(std::move(pipe.handle0));
  }
  message.payload().assign(data + 4, data + size);
  // The validator alone, then the whole road to an implementation.
  mojo::ValidateMessage(definition, message);
  Main main;
  // No verdict of the validator is read, so a message it rejects is delivered too. Each case names
  // the type whose definition has the same index.
  switch (which) {
    case 0:
      Deliver<vireo::mojom::RendererToMainIpc>(&main, definition,
                                               std::move(message));
      break;
    case 1:
      Deliver<vireo::mojom::WebContentsHelperIpc>(&main, definition,
                                                  std::move(message));
      break;
    case 2:
      Deliver<vireo::mojom::SuggestionDriverIpc>(&main, definition,
                                                 std::move(message));
      break;
    case 3:
      Deliver<vireo::mojom::RendererSyncRequestIpc>(&main, definition,
                                                    std::move(message));
      break;
    // Index 4, the one value left after the remainder by five.
    default:
      Deliver<vireo::mojom::UtilityToMainIpc>(&main, definition,
                                              std::move(message));
      break;
  }
  return 0;
}
