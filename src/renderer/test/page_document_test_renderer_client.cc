/*
 * Runs a renderer that a browser-side test drives by text messages and that answers in text.
 * Startup makes the isolate host, offers the receiving interface on the child thread's channel and
 * connects the sending one. From then on `DeliverMessage` turns each command into a call on the
 * current document or its test controls. The document calls back into this object as its delegate,
 * and those callbacks become lines sent through `Report`. One document exists at a time, and it
 * lives in the host's isolate, so the host has to be there before a load and outlast the document.
 */
#include "src/renderer/test/page_document_test_renderer_client.h"

#include <uv.h>

#include <utility>

#include "platform/base/functional/bind.h"
#include "platform/blink/renderer/page_document_bundle.h"
#include "platform/blink/test/page_document_test_controls.h"
#include "platform/content/public/child/child_thread.h"
#include "src/bridge/isolate_host.h"

namespace vireo {
namespace {

// The text travels as raw bytes, not as a serialized script value; `TextOf` is the inverse.
blink::CloneableMessage TextMessage(const std::string& text) {
  blink::CloneableMessage message;
  message.owned_encoded_message.assign(text.begin(), text.end());
  message.encoded_message = message.owned_encoded_message;
  return message;
}

std::string TextOf(const blink::CloneableMessage& message) {
  return {message.encoded_message.begin(), message.encoded_message.end()};
}

}  // namespace

PageDocumentTestRendererClient::PageDocumentTestRendererClient() = default;

// The document goes first because it was created in the isolate that the host provides.
PageDocumentTestRendererClient::~PageDocumentTestRendererClient() {
  document_.reset();
  isolate_host_.reset();
}

void PageDocumentTestRendererClient::RenderThreadStarted() {
  isolate_host_ = std::make_unique<IsolateHost>(uv_default_loop(),
                                                /*wasm_streaming=*/false);
  mojo::AssociatedInterfaceChannel* channel =
      content::ChildThread::Get()->channel();
  channel->AddInterface(
      mojom::MainToRendererIpc::Name_,
      base::BindRepeating(
          [](PageDocumentTestRendererClient* self,
             mojo::ScopedMessagePipeHandle pipe) {
            self->receiver_.reset();
            // Dropping the old binding first lets a later request for the interface take over from
            // an earlier one.
            self->receiver_.Bind(
                mojo::PendingReceiver<mojom::MainToRendererIpc>(
                    std::move(pipe)));
          },
          base::Unretained(this)));
  // Has to come before the first `Report`, which sends through `to_main_`.
  channel->GetAssociatedInterface(&to_main_);
  Report("started");
}

// Commands that need a document fall through without any report when none is loaded, as do unknown
// channels.
void PageDocumentTestRendererClient::DeliverMessage(
    bool /*internal*/,
    const std::string& channel,
    blink::CloneableMessage payload) {
  if (channel == "load") {
    Load(TextOf(payload));
    return;
  }
  if (channel == "click" && document_) {
    if (!blink::PageDocumentTestControls(document_.get())
             .FollowLink(TextOf(payload))) {
      Report("no link");
    }
    return;
  }
  if (channel == "open" && document_) {
    // URL, frame name and features, one a line.
    const std::string text = TextOf(payload);
    const size_t first = text.find('\n');
    // With "u\nwin\nw=3", `first` is 1 and `second` is 5, giving "u", "win" and "w=3". Further
    // line feeds stay in the features.
    const size_t second =
        first == std::string::npos ? first : text.find('\n', first + 1);
    if (second == std::string::npos) {
      Report("bad open");
      return;
    }
    blink::PageDocumentTestControls(document_.get())
        .OpenWindow(text.substr(0, first),
                    text.substr(first + 1, second - first - 1),
                    text.substr(second + 1));
    return;
  }
  if (channel == "console" && document_) {
    // The level's digit, then the message.
    const std::string text = TextOf(payload);
    // The check keeps the cast below within levels 0 to 3: "2hi" logs "hi" at level 2, with line
    // number 1.
    if (text.empty() || text[0] < '0' || text[0] > '3') {
      Report("bad console");
      return;
    }
    blink::PageDocumentTestControls(document_.get())
        .LogToConsole(static_cast<blink::ConsoleMessageLevel>(text[0] - '0'),
                      text.substr(1), 1);
    return;
  }
  if (channel == "compile-kind") {
    // How the process compiled the DOM library for its first document.
    using Kind = blink::PageDocumentBundle::CompileKind;
    const Kind kind = blink::PageDocumentBundle::Get().last_compile_kind();
    Report(kind == Kind::kFromCache       ? "compiled from cache"
           : kind == Kind::kCacheRejected ? "cache rejected"
                                          : "compiled from source");
    return;
  }
  if (channel == "crash") {
    blink::PageDocumentTestControls::Crash();
  }
}

void PageDocumentTestRendererClient::DeliverTransferable(
    const std::string& /*channel*/,
    blink::TransferableMessage /*payload*/) {}

void PageDocumentTestRendererClient::WriteHeapSnapshot(
    base::File /*file*/,
    WriteHeapSnapshotCallback callback) {
  // Answers failure at once, so the caller is not left waiting for a snapshot.
  std::move(callback).Run(false, 0);
}

void PageDocumentTestRendererClient::Load(const std::string& text) {
  size_t line_end = text.find('\n');
  // Malformed text leaves the current document in place, unlike a failed creation below.
  if (line_end == std::string::npos) {
    Report("bad load");
    return;
  }
  // The old document is gone before the new one is made, so after a failure there is none and
  // "click", "open" and "console" are ignored until a load succeeds.
  document_.reset();
  std::string error;
  v8::HandleScope handle_scope(isolate_host_->isolate());
  document_ = blink::PageDocument::Create(
      isolate_host_->isolate(), GURL(text.substr(0, line_end)),
      std::string_view(text).substr(line_end + 1), this, &error);
  if (!document_) {
    Report("failed " + error);
  }
}

void PageDocumentTestRendererClient::DidCreateChildFrame(
    const blink::ChildFrame& frame) {
  Report("frame " + frame.name + " " + frame.url.spec());
}

void PageDocumentTestRendererClient::DidReceiveTitle(const std::string& title) {
  Report("title " + title);
}

void PageDocumentTestRendererClient::DidChangeThemeColor(
    std::optional<uint32_t> argb) {
  // The colour is written in decimal: 0xFF000000 gives "theme 4278190080".
  Report("theme " + (argb ? std::to_string(*argb) : std::string("none")));
}

void PageDocumentTestRendererClient::DidFinishDocumentLoad() {
  Report("DOMContentLoaded");
}

void PageDocumentTestRendererClient::DidUpdateFaviconUrls(
    const std::vector<blink::FaviconUrl>& icons) {
  // An empty list still reports, as the bare word "icons".
  std::string line = "icons";
  for (const blink::FaviconUrl& icon : icons) {
    line += " " + icon.icon_url.spec();
  }
  Report(line);
}

void PageDocumentTestRendererClient::DidFinishLoad() {
  Report("load");
}

// Only reports the request, with the policy as its enum number; the current document stays loaded.
void PageDocumentTestRendererClient::RequestNavigation(
    const GURL& url,
    blink::NavigationPolicy policy) {
  Report("navigate " + url.spec() + " " +
         std::to_string(static_cast<int>(policy)));
}

void PageDocumentTestRendererClient::RequestOpenWindow(
    const GURL& url,
    const std::string& frame_name,
    const std::string& features) {
  Report("open " + url.spec() + " " + frame_name + " " + features);
}

void PageDocumentTestRendererClient::AddConsoleMessage(
    blink::ConsoleMessageLevel level,
    const std::string& message,
    int line,
    const std::string& /*source*/) {
  Report("console " + std::to_string(static_cast<int>(level)) + " " +
         std::to_string(line) + " " + message);
}

// Every event shares one channel, so a test tells them apart by the leading word.
void PageDocumentTestRendererClient::Report(const std::string& event) {
  to_main_->SendMessage(false, "event", TextMessage(event));
}

}  // namespace vireo
