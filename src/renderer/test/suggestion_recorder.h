#ifndef SRC_RENDERER_TEST_SUGGESTION_RECORDER_H_
#define SRC_RENDERER_TEST_SUGGESTION_RECORDER_H_

#include <string>

#include "platform/base/functional/callback.h"
#include "platform/mojo/bindings/associated.h"
#include "src/common/mojom/suggestion_ipc.h"

namespace content {
class RenderFrame;
}  // namespace content

namespace vireo {

// A stand-in for a renderer frame's suggestion agent: registered in the
// frame's associated registry under the agent's name, it hands every
// chosen value to `record`. Test builds only; main thread.
class SuggestionRecorder : public mojom::SuggestionAgentIpc {
 public:
  using Record = base::RepeatingCallback<void(const std::u16string&)>;

  // Registers a recorder for `frame`, kept until the frame's registry
  // binds another; each new endpoint replaces the last.
  static void RegisterFor(content::RenderFrame* frame, Record record);

  explicit SuggestionRecorder(Record record);
  ~SuggestionRecorder() override;

  void Bind(mojo::PendingAssociatedEndpoint endpoint);

  // mojom::SuggestionAgentIpc:
  void ChooseSuggestion(const std::u16string& value) override;

 private:
  Record record_;
  mojo::AssociatedReceiver<mojom::SuggestionAgentIpc> receiver_{this};
};

}  // namespace vireo

#endif  // SRC_RENDERER_TEST_SUGGESTION_RECORDER_H_
