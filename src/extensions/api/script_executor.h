#ifndef SRC_EXTENSIONS_API_SCRIPT_EXECUTOR_H_
#define SRC_EXTENSIONS_API_SCRIPT_EXECUTOR_H_

#include <set>
#include <vector>

#include "platform/base/functional/callback.h"
#include "src/extensions/api/injection_target.h"
#include "src/extensions/api/scripting_execute.h"
#include "src/extensions/code_injection.h"

namespace content {
class RenderFrameHost;
class WebContents;
}  // namespace content

namespace vireo {

// Hands an extension's scripts and style sheets to the renderers of one
// contents' frames and gathers what each frame answers. UI thread.
class ScriptExecutor {
 public:
  using ResultsCallback =
      base::OnceCallback<void(std::vector<FrameScriptResult>)>;

  explicit ScriptExecutor(content::WebContents* contents);
  ScriptExecutor(const ScriptExecutor&) = delete;
  ScriptExecutor& operator=(const ScriptExecutor&) = delete;
  ~ScriptExecutor();

  // Sends `injection` to the frames `frame_ids` names (0 the top frame),
  // with `kListedFramesAndSubFrames` to all their sub-frames too, each
  // frame once. `callback` gets one result per frame, in the order they
  // came, once every frame answered or went; a frame whose renderer is
  // gone answers an error.
  void Execute(const CodeInjection& injection,
               FrameScope scope,
               const std::set<int>& frame_ids,
               ResultsCallback callback);

 private:
  content::WebContents* const contents_;
};

// The frame of `contents` a target calls `frame_id`, or null.
content::RenderFrameHost* FindTargetFrame(content::WebContents* contents,
                                          int frame_id);

}  // namespace vireo

#endif  // SRC_EXTENSIONS_API_SCRIPT_EXECUTOR_H_
