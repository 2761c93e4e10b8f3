#ifndef PLATFORM_CONTENT_PUBLIC_RENDERER_RENDER_FRAME_H_
#define PLATFORM_CONTENT_PUBLIC_RENDERER_RENDER_FRAME_H_

#include <string>
#include <vector>

#include "platform/content/public/common/web_preferences.h"
#include "platform/mojo/core/handle.h"

namespace blink {
class AssociatedInterfaceRegistry;
class WebLocalFrame;
}  // namespace blink

namespace mojo {
class AssociatedInterfaceChannel;
}  // namespace mojo

namespace content {

class RenderFrameObserver;

// A frame of a page in a renderer: its web frame, the preferences the
// browser computed for its page, and its interfaces. Lives on the
// renderer's main thread; owned by the engine.
class RenderFrame {
 public:
  // The frame whose web frame is `web_frame`; null for none.
  static RenderFrame* FromWebFrame(blink::WebLocalFrame* web_frame);
  // The frame of this renderer with `routing_id`; null for none.
  static RenderFrame* FromRoutingID(int routing_id);
  // Every live frame of this renderer.
  static std::vector<RenderFrame*> All();

  virtual ~RenderFrame() = default;

  virtual blink::WebLocalFrame* GetWebFrame() = 0;
  virtual bool IsMainFrame() = 0;
  virtual const WebPreferences& GetWebPreferences() = 0;
  virtual int GetRoutingID() = 0;
  // The process's channel to the browser: the frame's renderer-to-browser
  // associated interfaces are asked for here.
  virtual mojo::AssociatedInterfaceChannel* GetRemoteAssociatedInterfaces() = 0;
  // Hands `pipe` to the browser's binder of `name` for this frame; false
  // (the pipe closed) when the frame has no browser to ask.
  virtual bool GetBrowserInterface(const std::string& name,
                                   mojo::ScopedMessagePipeHandle pipe) = 0;
  // The binders of the associated interfaces the browser asks of this
  // frame by name; an endpoint no binder takes is dropped. Never null.
  virtual blink::AssociatedInterfaceRegistry*
  GetAssociatedInterfaceRegistry() = 0;

  // An interface the browser asks of this frame: the frame's observers
  // are asked in turn; false when none takes it.
  virtual bool OnInterfaceRequestForFrame(
      const std::string& name,
      mojo::ScopedMessagePipeHandle* handle) = 0;

 protected:
  friend class RenderFrameObserver;
  virtual void AddObserver(RenderFrameObserver* observer) = 0;
  virtual void RemoveObserver(RenderFrameObserver* observer) = 0;
};

// Reads the embedder's switch `name` of `prefs`; false when absent.
bool GetEmbedderField(const WebPreferences& prefs, const std::string& name);

}  // namespace content

#endif  // PLATFORM_CONTENT_PUBLIC_RENDERER_RENDER_FRAME_H_
