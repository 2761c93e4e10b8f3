// A window's initial empty document: what a page-opened window holds before
// its first commit.

#include <v8-context.h>
#include <v8-exception.h>
#include <v8-primitive.h>

#include <memory>
#include <string>

#include "platform/base/functional/bind.h"
#include "platform/base/logging.h"
#include "platform/blink/renderer/document_realm.h"
#include "platform/blink/renderer/document_script_runner.h"
#include "platform/blink/renderer/page_cookies.h"
#include "platform/blink/renderer/page_document.h"
#include "platform/blink/renderer/page_file_chooser.h"
#include "platform/blink/renderer/page_form_fields.h"
#include "platform/blink/renderer/page_navigation.h"
#include "platform/blink/renderer/page_windows.h"
#include "platform/blink/renderer/web_local_frame.h"

namespace blink {

void WebLocalFrame::LoadInitialEmptyDocument(const std::string& opener_origin) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  // A frame that holds a document, or has committed one, keeps its state; a second call does
  // nothing.
  if (had_document_ || document_) {
    return;
  }
  url_ = GURL("about:blank");
  inherited_origin_ = opener_origin;
  v8::HandleScope handle_scope(isolate_);
  std::string error;
  document_ = PageDocument::Create(isolate_, url_, std::string(), this, &error,
                                   /*post_events=*/false);
  if (!document_) {
    LOG(ERROR) << "no initial empty document: " << error;
    inherited_origin_.clear();
    return;
  }
  // Set only once the document exists, and cleared by CommitInitialEmptyDocument. `had_document_`
  // stays false until then, so this document does not yet count as a committed one.
  on_initial_empty_document_ = true;
  realm_ = document_->realm();
  navigation_->Install(document_.get());
  cookie_->Install(document_.get());
  file_chooser_->Install(document_.get());
  form_fields_->Install(document_.get());
  UpdateNavigator();
  // Already complete, as browsers give it, and its scripts (written or
  // inserted) run at once; the commit that keeps it runs the rest.
  {
    v8::Context::Scope context_scope(document_->context());
    // An exception from setReadyState ends here instead of reaching the caller; the load goes on
    // regardless.
    v8::TryCatch try_catch(isolate_);
    v8::Local<v8::Value> argv[] = {
        document_->document(),
        v8::String::NewFromUtf8Literal(isolate_, "complete")};
    (void)realm_->Call("setReadyState", 2, argv);
  }
  // The callback holds a bare pointer to this frame, which owns the runner, so the runner must not
  // call it once the frame is gone.
  script_runner_ = std::make_unique<DocumentScriptRunner>(
      this, base::BindOnce(&WebLocalFrame::OnPageScriptsDone,
                           base::Unretained(this)));
  script_runner_->WatchInserted();
  // The embedder hears the window object; it holds back what the early
  // document should not get.
  client_->DidClearWindowObject();
}

void WebLocalFrame::LoadOpenedWindowDocument(WebLocalFrame* opener,
                                             int32_t window,
                                             const std::string& name) {
  // `opener` is read without a check, so it must not be null.
  windows_->BecomeOpenedWindow(window, opener->page_windows()->self_id(), name);
  // An "about:" opener passes on its own creator's URL. If page A opens a blank window B, and B
  // opens C, then C's creator is A.
  creator_url_ = opener->GetDocumentUrl().SchemeIs("about")
                     ? opener->creator_url()
                     : opener->GetDocumentUrl();
  LoadInitialEmptyDocument(opener->SecurityOriginText());
}

void WebLocalFrame::OpenedWindowClosed(int32_t window) {
  if (document_observer_) {
    document_observer_->OpenedWindowClosed(window);
  }
}

// Keeps the document that is already there instead of making a new one. Both flags change before
// StartLoadedDocument runs, so whatever it calls sees a committed document.
void WebLocalFrame::CommitInitialEmptyDocument() {
  on_initial_empty_document_ = false;
  had_document_ = true;
  v8::HandleScope handle_scope(isolate_);
  StartLoadedDocument();
}

bool WebLocalFrame::HasOpener() const {
  return windows_->has_opener();
}

std::string WebLocalFrame::SecurityOriginText() {
  return PageWindows::EffectiveOriginOf(this);
}

}  // namespace blink
