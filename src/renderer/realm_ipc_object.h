#ifndef SRC_RENDERER_REALM_IPC_OBJECT_H_
#define SRC_RENDERER_REALM_IPC_OBJECT_H_

#include <v8-context.h>
#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-object.h>

#include "platform/gin/arguments.h"
#include "platform/gin/wrapper_info.h"
#include "platform/mojo/bindings/associated.h"
#include "src/bridge/wrapped_object_base.h"
#include "src/common/mojom/renderer_to_main_ipc.h"

namespace vireo {

// A service worker's preload realm's road to the main script: the frame IPC
// object's five sends, bound to the realm message service's own endpoint of
// the renderer-to-main interface. Owned by its wrapper; thread of the
// realm's worker.
class RealmIpcObject : public WrappedObjectBase {
 public:
  static gin::WrapperInfo kWrapperInfo;

  // The interfaces a preload realm's context reaches the browser through,
  // or null when `context` is no preload realm's. Set by the owner of the
  // realms; until then no context is one.
  using InterfaceChannelFinder =
      mojo::AssociatedInterfaceChannel* (*)(v8::Local<v8::Context> context);
  static void SetInterfaceChannelFinder(InterfaceChannelFinder finder);

  // A new object for the preload realm of the current context; empty when
  // the current context is no preload realm's.
  static v8::Local<v8::Object> CreateForCurrentRealm(v8::Isolate* isolate);

  RealmIpcObject(const RealmIpcObject&) = delete;
  RealmIpcObject& operator=(const RealmIpcObject&) = delete;
  ~RealmIpcObject() override;

  // WrappedObjectBase:
  gin::ObjectTemplateBuilder MakeTemplateBuilder(v8::Isolate* isolate) override;
  const char* GetTypeName() override;

 private:
  explicit RealmIpcObject(mojo::AssociatedInterfaceChannel* channel);

  void SendOneWay(gin::Arguments* args);
  void SendBlocking(gin::Arguments* args);
  void SendToEmbedderFrame(gin::Arguments* args);
  void Request(gin::Arguments* args);
  void PostWithPorts(gin::Arguments* args);

  mojo::AssociatedRemote<mojom::RendererToMainIpc> remote_;
};

}  // namespace vireo

#endif  // SRC_RENDERER_REALM_IPC_OBJECT_H_
