#ifndef PLATFORM_BLINK_RENDERER_PAGE_FILE_CHOOSER_H_
#define PLATFORM_BLINK_RENDERER_PAGE_FILE_CHOOSER_H_

#include <v8-function-callback.h>
#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-persistent-handle.h>
#include <v8-template.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/memory/weak_ptr.h"
#include "platform/blink/public/common/file_chooser/file_chooser_ipc.h"
#include "platform/mojo/bindings/remote.h"

namespace blink {

class PageDocument;
class WebLocalFrame;

// A frame's file inputs: the document's clicks open the browser's chooser
// (see file_input.js), the answer reaches the input with its events, and
// each world's `input.files` is a FileList of that world's File objects,
// whose bytes are read from the browser when first needed. The browser
// reads only files a chooser of this process answered with. Lives with its
// frame, on its thread.
class PageFileChooser {
 public:
  explicit PageFileChooser(WebLocalFrame* frame);
  PageFileChooser(const PageFileChooser&) = delete;
  PageFileChooser& operator=(const PageFileChooser&) = delete;
  ~PageFileChooser();

  // Gives `document` its chooser host.
  void Install(PageDocument* document);
  // The document goes: an answer still to come reaches nobody.
  void Reset();

  // The world function reading a chosen (or dropped) file's bytes.
  static v8::FunctionCallback ReadFunction() { return &Read; }

  // Puts `files` on the worlds' HTMLInputElement prototype.
  static void ExtendInputTemplate(v8::Isolate* isolate,
                                  v8::Local<v8::FunctionTemplate> input);

 private:
  static void Open(const v8::FunctionCallbackInfo<v8::Value>& info);
  static void Files(const v8::FunctionCallbackInfo<v8::Value>& info);
  // Takes a FileList of the world (a DataTransfer's, or another input's).
  static void SetFiles(const v8::FunctionCallbackInfo<v8::Value>& info);
  // (path): the chosen file's bytes, or the browser's error number.
  static void Read(const v8::FunctionCallbackInfo<v8::Value>& info);

  bool EnsureHost();
  void OnAnswered(bool chosen, std::vector<mojom::ChosenFile> files);

  WebLocalFrame* const frame_;
  PageDocument* document_ = nullptr;
  mojo::Remote<mojom::FileChooserHost> host_;
  v8::Global<v8::Object> cell_;
  base::WeakPtrFactory<PageFileChooser> weak_factory_{this};
};

}  // namespace blink

#endif  // PLATFORM_BLINK_RENDERER_PAGE_FILE_CHOOSER_H_
