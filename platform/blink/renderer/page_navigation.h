#ifndef PLATFORM_BLINK_RENDERER_PAGE_NAVIGATION_H_
#define PLATFORM_BLINK_RENDERER_PAGE_NAVIGATION_H_

#include <v8-function-callback.h>
#include <v8-local-handle.h>
#include <v8-object.h>
#include <v8-persistent-handle.h>

#include <string>
#include <string_view>

#include "platform/base/memory/weak_ptr.h"
#include "platform/base/threading/thread_checker.h"
#include "platform/network/url/gurl.h"

namespace blink {

class PageDocument;
class WebLocalFrame;

// The frame's side of a document's `location`, `history`, links and
// forms: the document library asks it to parse URLs (the runtime's own
// parser), to start navigations and to report moves inside the document;
// the browser's word on the session history comes back through it, and so
// do the unload events.
// Lives on its isolate's thread; owned by its frame.
class PageNavigation {
 public:
  // `frame` owns this.
  explicit PageNavigation(WebLocalFrame* frame);
  PageNavigation(const PageNavigation&) = delete;
  PageNavigation& operator=(const PageNavigation&) = delete;
  ~PageNavigation();

  // Gives `document` (the frame's new one, before its scripts) its host.
  void Install(PageDocument* document);
  // The document goes: the library's calls do nothing from now on.
  void Reset();

  // The browser's word: where the document stands in the history, and
  // its entry's serialised state (empty for none).
  void OnHistoryUpdated(int index, int length, const std::string& state);
  // The browser moved the frame inside the document: a step through the
  // history (`traversal`, which fires popstate) or a fragment the main
  // script loaded; `state` is the entry's serialised state.
  void OnSameDocumentCommitted(const GURL& url,
                               const std::string& state,
                               bool traversal,
                               int index,
                               int length);
  // Fires beforeunload at the document's window; true when the page lets
  // itself be unloaded (also without a document).
  bool AskBeforeUnload();
  // Fires pagehide and unload at the document's window, once.
  void Unload();

  // Where windows the page opens (a link's target, `window.open`) go:
  // `url` resolved, the target's name and the features text.
  void OpenWindow(const GURL& url,
                  const std::string& target,
                  const std::string& features);

 private:
  // The library's calls, in the realm; their data is the cell.
  static void Parse(const v8::FunctionCallbackInfo<v8::Value>& info);
  static void Navigate(const v8::FunctionCallbackInfo<v8::Value>& info);
  static void SameDocument(const v8::FunctionCallbackInfo<v8::Value>& info);
  static void Traverse(const v8::FunctionCallbackInfo<v8::Value>& info);
  static void Serialize(const v8::FunctionCallbackInfo<v8::Value>& info);
  static void Deserialize(const v8::FunctionCallbackInfo<v8::Value>& info);
  static void RunJavaScriptUrl(const v8::FunctionCallbackInfo<v8::Value>& info);
  static void Open(const v8::FunctionCallbackInfo<v8::Value>& info);
  // A link with a download attribute: the browser downloads its URL.
  static void Download(const v8::FunctionCallbackInfo<v8::Value>& info);
  // The document of the frame a link's or form's target names, when it is
  // in this renderer: null when the frame may not be navigated from here,
  // nothing when no frame here has that name.
  static void TargetDocument(const v8::FunctionCallbackInfo<v8::Value>& info);
  static void Queue(const v8::FunctionCallbackInfo<v8::Value>& info);
  static void Boundary(const v8::FunctionCallbackInfo<v8::Value>& info);
  // formRefused(action): true when the document's sandbox refuses forms.
  static void FormRefused(const v8::FunctionCallbackInfo<v8::Value>& info);
  // submissionEntries(form, submitter): the entry list the page's world
  // makes, with its `formdata` listeners (see form_submission.cc); null
  // while the form makes one already, nothing without a page world.
  static void SubmissionEntries(
      const v8::FunctionCallbackInfo<v8::Value>& info);
  static void BeforeUnloadListeners(
      const v8::FunctionCallbackInfo<v8::Value>& info);
  static PageNavigation* From(const v8::FunctionCallbackInfo<v8::Value>& info);

  // Calls the library's `name` with the document first; false when there
  // is no document or it threw.
  bool CallLibrary(const char* name,
                   int argc,
                   v8::Local<v8::Value> argv[],
                   v8::Local<v8::Value>* result = nullptr);
  void RunQueued(v8::Global<v8::Function> task);

  THREAD_CHECKER(thread_checker_);
  WebLocalFrame* const frame_;        // Owns this.
  PageDocument* document_ = nullptr;  // The frame's; null once it goes.
  // Holds this for the library's calls, which may outlive it in the
  // realm; emptied on reset.
  v8::Global<v8::Object> cell_;
  int history_index_ = 0;
  int history_length_ = 1;
  base::WeakPtrFactory<PageNavigation> weak_factory_{this};
};

}  // namespace blink

#endif  // PLATFORM_BLINK_RENDERER_PAGE_NAVIGATION_H_
