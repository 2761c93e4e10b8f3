#ifndef SRC_DEVTOOLS_DEBUGGER_WRAPPER_H_
#define SRC_DEVTOOLS_DEBUGGER_WRAPPER_H_

#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-object.h>

#include <cstdint>
#include <map>
#include <string_view>

#include "platform/base/memory/scoped_refptr.h"
#include "platform/content/public/browser/devtools_agent_host.h"
#include "platform/content/public/browser/devtools_agent_host_client.h"
#include "platform/content/public/browser/web_contents_observer.h"
#include "platform/gin/arguments.h"
#include "platform/gin/wrapper_info.h"
#include "src/bridge/pending_promise.h"
#include "src/bridge/wrapped_object_base.h"

namespace vireo {

// The debugger of one web contents: attaches to the contents'
// developer-tools target, sends protocol commands whose answers settle
// promises, and emits the protocol's events and the end of the attachment.
// Lives as long as its wrapper, which the web-contents object keeps. UI
// thread.
class DebuggerWrapper : public WrappedObjectBase,
                        public content::DevToolsAgentHostClient,
                        public content::WebContentsObserver {
 public:
  static gin::WrapperInfo kWrapperInfo;

  // The debugger's script object; empty when none can be made.
  static v8::Local<v8::Object> Create(v8::Isolate* isolate,
                                      content::WebContents* web_contents);

  DebuggerWrapper(const DebuggerWrapper&) = delete;
  DebuggerWrapper& operator=(const DebuggerWrapper&) = delete;

  // WrappedObjectBase:
  gin::ObjectTemplateBuilder MakeTemplateBuilder(v8::Isolate* isolate) override;
  const char* GetTypeName() override;

  // content::DevToolsAgentHostClient:
  void HandleProtocolMessage(content::DevToolsAgentHost* host,
                             std::string_view message) override;
  void HandleHostClosed(content::DevToolsAgentHost* host) override;

  // content::WebContentsObserver:
  void RenderFrameHostChanged(content::RenderFrameHost* old_frame,
                              content::RenderFrameHost* new_frame) override;

 private:
  DebuggerWrapper(v8::Isolate* isolate, content::WebContents* web_contents);
  ~DebuggerWrapper() override;

  void Attach(gin::Arguments* args);
  bool IsAttached();
  void Detach();
  v8::Local<v8::Promise> SendCommand(gin::Arguments* args);

  v8::Isolate* const isolate_;
  content::WebContents* const web_contents_;
  scoped_refptr<content::DevToolsAgentHost> agent_host_;
  std::map<int32_t, PendingPromise> pending_;
  int32_t last_command_id_ = 0;
};

}  // namespace vireo

#endif  // SRC_DEVTOOLS_DEBUGGER_WRAPPER_H_
