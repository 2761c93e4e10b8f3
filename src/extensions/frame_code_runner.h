#ifndef SRC_EXTENSIONS_FRAME_CODE_RUNNER_H_
#define SRC_EXTENSIONS_FRAME_CODE_RUNNER_H_

#include <v8-context.h>
#include <v8-local-handle.h>
#include <v8-value.h>

#include <map>
#include <string>
#include <vector>

#include "platform/base/functional/callback.h"
#include "platform/extensions/renderer/extensions_renderer_client.h"
#include "src/extensions/code_injection.h"
#include "src/extensions/content_script_injector.h"

namespace vireo {

class FrameCodeState;

// Code asked of a frame that waits for a stage or a document.
struct PendingInjection {
  CodeInjection injection;
  base::OnceCallback<void(const std::string&)> done;
  // Asked before the frame had a document: waits for the next one.
  bool for_next_document = false;
};

// Runs what the browser sends for an extension in a frame of this
// renderer: scripts in the extension's isolated world (the one its content
// scripts use) or the page's own, at the document stage asked for, and
// style sheets added and removed by key. A frame that has no document yet
// runs them once one starts. Before anything runs the frame's document is
// checked again against the extension's host grants: the document may have
// changed since the browser checked. Sits in front of the content-script
// dispatcher to learn each frame's stages. Main thread.
class FrameCodeRunner : public extensions::Dispatcher {
 public:
  using AnswerCallback = base::OnceCallback<void(const std::string&)>;

  explicit FrameCodeRunner(ContentScriptInjector* content_scripts);
  FrameCodeRunner(const FrameCodeRunner&) = delete;
  FrameCodeRunner& operator=(const FrameCodeRunner&) = delete;
  ~FrameCodeRunner() override;

  // `done` gets the frame's answer (JSON: an error or the value), once.
  void Execute(int routing_id, const std::string& request, AnswerCallback done);

  // A promise the script `await_id` in frame `routing_id` answered
  // settled with `value`.
  void OnAwaitedSettled(int routing_id,
                        int await_id,
                        bool fulfilled,
                        v8::Local<v8::Context> context,
                        v8::Local<v8::Value> value);

  // extensions::Dispatcher:
  void RunScriptsAtDocumentStart(content::RenderFrame* frame) override;
  void RunScriptsAtDocumentEnd(content::RenderFrame* frame) override;
  void RunScriptsAtDocumentIdle(content::RenderFrame* frame) override;

 private:
  friend class FrameCodeState;

  FrameCodeState* StateFor(content::RenderFrame* frame);
  void Reached(content::RenderFrame* frame, RunLocation location);
  // Runs `injection` in `frame`'s current document now.
  void Run(content::RenderFrame* frame,
           FrameCodeState* state,
           const CodeInjection& injection,
           AnswerCallback done);
  // Whether the extension may touch `frame`'s document; `*error` says why
  // not.
  bool MayAccess(content::RenderFrame* frame,
                 const RendererExtension& extension,
                 const CodeInjection& injection,
                 std::string* error) const;
  void FrameGone(int routing_id);

  ContentScriptInjector* const content_scripts_;
  std::map<int, FrameCodeState*> frames_;
  // Code for frames the browser has and this renderer has yet to make, by
  // routing id.
  std::map<int, std::vector<PendingInjection>> waiting_for_frames_;
};

// The answers a frame gives.
std::string CodeErrorAnswer(const std::string& error);

}  // namespace vireo

#endif  // SRC_EXTENSIONS_FRAME_CODE_RUNNER_H_
