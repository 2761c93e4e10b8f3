// The iframes a document's scripts connect after parsing: each becomes a
// child frame the browser makes and loads, numbered after the parsed ones.

#include <nlohmann/json.hpp>
#include <v8-exception.h>
#include <v8-function.h>
#include <v8-json.h>
#include <v8-primitive.h>

#include <algorithm>
#include <string>
#include <utility>

#include "platform/base/functional/bind.h"
#include "platform/blink/renderer/document_realm.h"
#include "platform/blink/renderer/page_document.h"

namespace blink {
namespace {

v8::Local<v8::String> Text(v8::Isolate* isolate, const char* text) {
  return v8::String::NewFromUtf8(isolate, text).ToLocalChecked();
}

}  // namespace

bool PageDocument::WatchFrames(v8::Local<v8::Context> context) {
  v8::Local<v8::Function> sink;
  v8::Local<v8::Value> function;
  if (!v8::Function::New(context, &PageDocument::OnFrameConnected,
                         hint_cell_.Get(isolate_))
           .ToLocal(&sink) ||
      !library_.Get(isolate_)
           ->Get(context, Text(isolate_, "watchFrames"))
           .ToLocal(&function) ||
      !function->IsFunction()) {
    return false;
  }
  v8::Local<v8::Value> argv[] = {document(), sink};
  return !function.As<v8::Function>()
              ->Call(context, library_.Get(isolate_), 2, argv)
              .IsEmpty();
}

// static
void PageDocument::OnFrameConnected(
    const v8::FunctionCallbackInfo<v8::Value>& info) {
  auto* document = static_cast<PageDocument*>(
      info.Data().As<v8::Object>()->GetAlignedPointerFromInternalField(0));
  if (!document || info.Length() < 1) {
    return;
  }
  // An iframe taken out: its frame goes, and the later ones move up. One
  // the browser has not heard of yet is simply never made.
  if (info[0]->IsNull()) {
    if (info.Length() < 2 || !info[1]->IsUint32()) {
      return;
    }
    const size_t index = info[1].As<v8::Uint32>()->Value();
    if (index >= document->child_frames_.size()) {
      return;
    }
    document->ReleaseChildLoad(index);
    document->child_frames_.erase(document->child_frames_.begin() +
                                  static_cast<std::ptrdiff_t>(index));
    // A frame made here before the browser heard of it moves up too.
    if (index >= document->child_frames_told_ && document->delegate_) {
      document->delegate_->WillRemoveChildFrame(static_cast<int>(index));
    }
    if (index < document->child_frames_told_) {
      --document->child_frames_told_;
      // The places move up at once, for the script's next look.
      if (document->delegate_) {
        document->delegate_->WillRemoveChildFrame(static_cast<int>(index));
      }
      document->PostToDelegate(base::BindOnce(
          [](int index, PageDocumentDelegate* delegate) {
            delegate->DidRemoveChildFrame(index);
          },
          static_cast<int>(index)));
    }
    return;
  }
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::String> json;
  if (!v8::JSON::Stringify(isolate->GetCurrentContext(), info[0])
           .ToLocal(&json)) {
    return;
  }
  v8::String::Utf8Value text(isolate, json);
  nlohmann::json described =
      nlohmann::json::parse(std::string(*text, text.length()), nullptr, false);
  if (!described.is_object()) {
    return;
  }
  auto field = [&](const char* key) {
    auto it = described.find(key);
    return it != described.end() && it->is_string() ? it->get<std::string>()
                                                    : std::string();
  };
  ChildFrame frame;
  frame.name = field("name");
  auto opaque = described.find("opaque");
  frame.opaque_origin =
      opaque != described.end() && opaque->is_boolean() && opaque->get<bool>();
  auto sandbox = described.find("sandbox");
  if (sandbox != described.end() && sandbox->is_string()) {
    frame.sandbox = sandbox->get<std::string>();
  }
  auto sandbox_changed = described.find("sandboxChanged");
  if (sandbox_changed != described.end() && sandbox_changed->is_boolean() &&
      sandbox_changed->get<bool>() && info.Length() > 1 &&
      info[1]->IsUint32()) {
    const size_t index = info[1].As<v8::Uint32>()->Value();
    if (index >= document->child_frames_.size()) {
      return;
    }
    // A frame not yet told goes with its new sandbox; a told one's
    // browser hears it.
    if (index >= document->child_frames_told_) {
      document->child_frames_[index].sandbox = frame.sandbox;
      document->child_frames_[index].opaque_origin = frame.opaque_origin;
      return;
    }
    document->PostToDelegate(base::BindOnce(
        [](int index, std::optional<std::string> sandbox,
           PageDocumentDelegate* delegate) {
          delegate->DidChangeChildFrameSandbox(index, sandbox);
        },
        static_cast<int>(index), frame.sandbox));
    return;
  }
  auto srcdoc = described.find("srcdoc");
  if (srcdoc != described.end() && srcdoc->is_string()) {
    frame.url = GURL("about:srcdoc");
    frame.srcdoc = srcdoc->get<std::string>();
  } else {
    const std::string src = field("src");
    frame.url = src.empty() ? GURL("about:blank")
                            : ResolvePageUrl(document->base_url_, src);
  }
  // A new `src` of a listed frame: the frame navigates once it is made,
  // else it is made with it.
  if (info.Length() > 1 && info[1]->IsUint32()) {
    const size_t index = info[1].As<v8::Uint32>()->Value();
    if (index >= document->child_frames_.size()) {
      return;
    }
    if (index >= document->child_frames_told_) {
      frame.holds_load = document->child_frames_[index].holds_load;
      document->child_frames_[index] = std::move(frame);
      if (document->delegate_) {
        document->delegate_->DescribeChildFrameNow(
            static_cast<int>(index), document->child_frames_[index]);
      }
      return;
    }
    if (document->delegate_) {
      document->delegate_->DescribeChildFrameNow(static_cast<int>(index),
                                                 frame);
    }
    if (frame.srcdoc) {
      document->PostToDelegate(base::BindOnce(
          [](int index, std::string srcdoc, PageDocumentDelegate* delegate) {
            delegate->DidChangeChildFrameSrcdoc(index, srcdoc);
          },
          static_cast<int>(index), *frame.srcdoc));
      return;
    }
    document->PostToDelegate(base::BindOnce(
        [](int index, GURL url, PageDocumentDelegate* delegate) {
          delegate->DidChangeChildFrameSource(index, url);
        },
        static_cast<int>(index), frame.url));
    return;
  }
  // Before the document's events the frame goes with the parsed ones, in
  // its place after them; later it is made at once.
  document->child_frames_.push_back(std::move(frame));
  if (document->delegate_) {
    document->delegate_->DescribeChildFrameNow(
        static_cast<int>(document->child_frames_.size() - 1),
        document->child_frames_.back());
  }
  if (document->events_posted_) {
    document->PostChildFrame(document->child_frames_.size() - 1);
  }
}

void PageDocument::PostChildFrame(size_t index) {
  child_frames_told_ = std::max(child_frames_told_, index + 1);
  // The document's load waits for the frames made before it, as the
  // frames' own loads end (or never come).
  if (delegate_ && delegate_->LoadsChildFrames() && !load_fired_ &&
      !child_frames_[index].holds_load) {
    child_frames_[index].holds_load = true;
    DelayLoadEvent();
  }
  // Run only while the document lives, so `this` is still there.
  PostToDelegate(base::BindOnce(
      [](PageDocument* document, size_t index, PageDocumentDelegate* delegate) {
        delegate->DidCreateChildFrame(document->child_frames_[index]);
      },
      base::Unretained(this), index));
}

void PageDocument::ReleaseChildLoad(size_t index) {
  if (index >= child_frames_.size() || !child_frames_[index].holds_load) {
    return;
  }
  child_frames_[index].holds_load = false;
  ResumeLoadEvent();
}

v8::MaybeLocal<v8::Value> PageDocument::FrameElements() const {
  v8::Local<v8::Context> context = this->context();
  v8::Local<v8::Value> function;
  if (!library_.Get(isolate_)
           ->Get(context, Text(isolate_, "frameElements"))
           .ToLocal(&function) ||
      !function->IsFunction()) {
    return {};
  }
  v8::Local<v8::Value> argv[] = {document()};
  return function.As<v8::Function>()->Call(context, library_.Get(isolate_), 1,
                                           argv);
}

}  // namespace blink
