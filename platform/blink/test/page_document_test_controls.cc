/*
 * Turns control calls into callbacks that the document hands to its delegate. The arguments are
 * bound by value, so a callback needs neither the controls nor the caller's strings when it runs;
 * the delegate is the one parameter left open, for PostToDelegate to fill. Whatever depends on the
 * document, such as the link lookup or the base URL, is read before posting, so a later change to
 * the document does not alter the request. Crash works differently: it acts at once and uses no
 * document.
 */
#include "platform/blink/test/page_document_test_controls.h"

#include <signal.h>
#include <unistd.h>

#include <utility>

#include "platform/base/functional/bind.h"

namespace blink {

PageDocumentTestControls::PageDocumentTestControls(PageDocument* document)
    : document_(document) {}

bool PageDocumentTestControls::FollowLink(std::string_view selector) {
  auto link = document_->FindLink(selector);
  if (!link) {
    return false;
  }
  // The pair from FindLink holds the URL first and the navigation policy second.
  document_->PostToDelegate(base::BindOnce(
      [](GURL url, NavigationPolicy policy, PageDocumentDelegate* delegate) {
        delegate->RequestNavigation(url, policy);
      },
      link->first, link->second));
  return true;
}

void PageDocumentTestControls::OpenWindow(std::string_view url,
                                          const std::string& frame_name,
                                          const std::string& features) {
  GURL target = ResolvePageUrl(document_->base_url(), url);
  document_->PostToDelegate(base::BindOnce(
      [](GURL url, std::string name, std::string features,
         PageDocumentDelegate* delegate) {
        delegate->RequestOpenWindow(url, name, features);
      },
      target, frame_name, features));
}

void PageDocumentTestControls::Close() {
  document_->PostToDelegate(base::BindOnce(
      [](PageDocumentDelegate* delegate) { delegate->RequestClose(); }));
}

void PageDocumentTestControls::AnswerBeforeUnload(bool proceed) {
  document_->PostToDelegate(base::BindOnce(
      [](bool proceed, PageDocumentDelegate* delegate) {
        delegate->BeforeUnloadAnswered(proceed);
      },
      proceed));
}

void PageDocumentTestControls::EnterFullscreen() {
  document_->PostToDelegate(base::BindOnce(
      [](PageDocumentDelegate* delegate) { delegate->EnterFullscreen(); }));
}

void PageDocumentTestControls::LogToConsole(ConsoleMessageLevel level,
                                            const std::string& message,
                                            int line) {
  // The source is the document's URL at the time of this call, not when the task runs.
  document_->PostToDelegate(base::BindOnce(
      [](ConsoleMessageLevel level, std::string message, int line,
         std::string source, PageDocumentDelegate* delegate) {
        delegate->AddConsoleMessage(level, message, line, source);
      },
      level, message, line, document_->url().spec()));
}

void PageDocumentTestControls::DeclareDraggableRegions(
    std::vector<DraggableRegion> regions) {
  document_->PostToDelegate(base::BindOnce(
      [](std::vector<DraggableRegion> regions, PageDocumentDelegate* delegate) {
        delegate->DraggableRegionsChanged(regions);
      },
      std::move(regions)));
}

void PageDocumentTestControls::Crash() {
  // A crash the way the engine's renderer dies of one: by a signal, which
  // the browser sees as an abnormal exit.
  signal(SIGSEGV, SIG_DFL);
  // With the default action restored above, a handler installed earlier cannot catch this signal
  // and keep the process alive.
  raise(SIGSEGV);
  // Reached only if raise returns, as it does while the signal is blocked. It keeps the
  // [[noreturn]] promise, and _exit runs no atexit handlers.
  _exit(139);
}

}  // namespace blink
