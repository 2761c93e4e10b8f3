#ifndef PLATFORM_BLINK_RENDERER_FILE_SYSTEM_ACCESS_H_
#define PLATFORM_BLINK_RENDERER_FILE_SYSTEM_ACCESS_H_

#include <v8-context.h>
#include <v8-function-callback.h>
#include <v8-function.h>
#include <v8-object.h>
#include <v8-persistent-handle.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/memory/weak_ptr.h"
#include "platform/blink/public/common/file_system_access/file_system_access_ipc.h"
#include "platform/mojo/bindings/remote.h"

namespace blink {

class WebLocalFrame;

// The second argument of the handle classes' maker (see
// kFileSystemAccessSource): the page-data `helpers` (may be empty), the
// host-object natives, and whether the classes are a worker's (no
// pickers there).
v8::Local<v8::Object> FileSystemAccessNatives(v8::Local<v8::Context> context,
                                              v8::Local<v8::Object> helpers,
                                              bool worker);

// The file-system access members of a frame's worlds: the window's
// pickers and the handle classes, in each world its own. A handle holds
// only the id the browser gave it; every call goes to the browser, which
// resolves the id and checks the grants. Each world talks to the browser
// over a pipe of its own, so a world's ids mean nothing to another's; the
// grants are the origin's, shared. Lives with its frame, on its thread.
class PageFileSystemAccess {
 public:
  explicit PageFileSystemAccess(WebLocalFrame* frame);
  PageFileSystemAccess(const PageFileSystemAccess&) = delete;
  PageFileSystemAccess& operator=(const PageFileSystemAccess&) = delete;
  ~PageFileSystemAccess();

  // Gives `context` (of world `world_id`) the members.
  void Install(v8::Local<v8::Context> context, int world_id);
  // The document's contexts go: their calls wait for nothing more, and the
  // browser forgets their handles with the pipes.
  void Reset();

 private:
  // One world's members and pipe.
  struct World {
    explicit World(WebLocalFrame* frame) : frame(frame) {}
    void Answer(uint32_t id,
                uint32_t status,
                std::vector<std::string> values,
                std::vector<uint8_t> data);

    WebLocalFrame* const frame;
    mojo::Remote<mojom::FileSystemAccessHost> host;
    v8::Global<v8::Context> context;
    std::map<uint32_t, v8::Global<v8::Function>> waiting;
    uint32_t next_id = 1;
    std::vector<v8::Global<v8::Object>> cells;
    base::WeakPtrFactory<World> weak_factory{this};
  };

  static void Run(const v8::FunctionCallbackInfo<v8::Value>& info);
  void Drop(World* world);

  WebLocalFrame* const frame_;
  std::map<int, std::unique_ptr<World>> worlds_;
};

}  // namespace blink

#endif  // PLATFORM_BLINK_RENDERER_FILE_SYSTEM_ACCESS_H_
