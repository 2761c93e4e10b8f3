#ifndef SRC_RENDERER_RENDERER_FRAME_WRAPPER_H_
#define SRC_RENDERER_RENDERER_FRAME_WRAPPER_H_

#include <v8-container.h>
#include <v8-function.h>
#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-object.h>
#include <v8-template.h>

#include <cstdint>
#include <string>

#include "platform/content/public/renderer/render_frame_observer.h"
#include "platform/gin/wrapper_info.h"
#include "src/bridge/wrapped_object_base.h"

namespace gin {
class Arguments;
}

namespace vireo {

// The native side of one script frame object of a renderer: its only link
// to the frame is the observer's, which the engine clears when the frame
// goes; the object then stays, torn down. Every lookup makes a new one.
// Lives on the renderer's main thread.
class RendererFrameWrapper : public WrappedObjectBase,
                             public content::RenderFrameObserver {
 public:
  static gin::WrapperInfo kWrapperInfo;

  // A new object for `render_frame` in the current context; null when
  // there is no frame.
  static v8::Local<v8::Value> CreateFor(content::RenderFrame* render_frame,
                                        v8::Isolate* isolate);

  // A new object observing `render_frame`, torn down when it is null.
  static v8::Local<v8::Value> Wrap(content::RenderFrame* render_frame,
                                   v8::Isolate* isolate);

  // WrappedObjectBase:
  gin::ObjectTemplateBuilder MakeTemplateBuilder(v8::Isolate* isolate) override;
  const char* GetTypeName() override;

  // content::RenderFrameObserver: the object outlives its frame.
  void OnDestruct() override {}

  // The class's constructor function in the current context.
  static v8::Local<v8::Function> GetConstructor(v8::Isolate* isolate);

 private:
  explicit RendererFrameWrapper(content::RenderFrame* render_frame);
  ~RendererFrameWrapper() override;

  static void FillPrototypeTemplate(v8::Isolate* isolate,
                                    v8::Local<v8::ObjectTemplate> prototype);

  // The frame, or null after raising the torn-down Error naming `member`.
  content::RenderFrame* RequireRenderFrame(v8::Isolate* isolate,
                                           const char* member);

  void ForwardTextToFrame(gin::Arguments* args, const std::string& name);
  v8::Local<v8::Value> GetWebPreference(gin::Arguments* args,
                                        const std::string& key);
  void ApplyPageScaleLimits(gin::Arguments* args,
                            double minimum,
                            double maximum);
  void CommitTextInFrame(gin::Arguments* args, const std::string& text);
  bool QueryScriptPolicy(gin::Arguments* args);
  void ApplyZoomLevel(gin::Arguments* args, double level);
  double ReadZoomLevel(gin::Arguments* args);
  void ApplyZoomFactor(gin::Arguments* args, double factor);
  double ReadZoomFactor(gin::Arguments* args);
  std::string AddStyleSheetText(gin::Arguments* args, const std::string& text);
  void RemoveAddedStyleSheet(gin::Arguments* args, const std::string& key);
  v8::Local<v8::Value> RunScriptInMainWorld(gin::Arguments* args,
                                            const std::u16string& code);
  v8::Local<v8::Value> RunScriptsInIsolatedWorld(gin::Arguments* args,
                                                 int32_t world_id,
                                                 v8::Local<v8::Array> records);
  void ConfigureIsolatedWorld(gin::Arguments* args,
                              int32_t world_id,
                              v8::Local<v8::Object> info);
  // Calls `function` in the context of `object`'s frame; nothing when
  // that context has no frame. Bound without a receiver.
  static void CallFunctionInObjectFrame(v8::Local<v8::Object> object,
                                        v8::Local<v8::Function> function);
  // Frames of this renderer; null for none, or one in another renderer.
  // The renderer's memory cache, whichever frame the object stands for.
  v8::Local<v8::Value> CollectResourceStats(gin::Arguments* args);
  void PurgeResourceCache(gin::Arguments* args);
  v8::Local<v8::Value> FindFrameByToken(gin::Arguments* args,
                                        const std::string& token);
  std::string FrameTokenText(gin::Arguments* args);
  v8::Local<v8::Value> FindFrameByName(gin::Arguments* args,
                                       const std::string& name);
  v8::Local<v8::Value> FindFrameBySelector(gin::Arguments* args,
                                           const std::string& selector);
  v8::Local<v8::Value> FindFrameForObject(gin::Arguments* args,
                                          v8::Local<v8::Object> object);
  v8::Local<v8::Value> OpenerFrame(gin::Arguments* args);
  v8::Local<v8::Value> ParentFrame(gin::Arguments* args);
  v8::Local<v8::Value> TopFrame(gin::Arguments* args);
  v8::Local<v8::Value> FirstChildFrame(gin::Arguments* args);
  v8::Local<v8::Value> NextSiblingFrame(gin::Arguments* args);
  // Spelling (renderer_frame_spelling.cc).
  void InstallSpellCheckProvider(gin::Arguments* args,
                                 const std::string& language,
                                 v8::Local<v8::Object> provider);
  bool CheckSpellingOfWord(gin::Arguments* args, const std::u16string& word);
  std::vector<std::u16string> ListSpellingSuggestions(
      gin::Arguments* args,
      const std::u16string& word);
};

void RegisterRendererFrameModule();

}  // namespace vireo

#endif  // SRC_RENDERER_RENDERER_FRAME_WRAPPER_H_
