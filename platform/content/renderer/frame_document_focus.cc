// Which frame of a renderer's frame tree has the focus, and whether a
// frame has a selection, told to the browser; Tab across the iframes of
// the tree.
#include <v8-context.h>
#include <v8-exception.h>
#include <v8-function.h>
#include <v8-primitive.h>

#include <string>

#include "platform/base/functional/bind.h"
#include "platform/base/location.h"
#include "platform/base/memory/weak_ptr.h"
#include "platform/base/task/sequenced_task_runner.h"
#include "platform/blink/renderer/document_realm.h"
#include "platform/blink/renderer/page_document.h"
#include "platform/blink/renderer/web_local_frame.h"
#include "platform/content/renderer/frame_document_renderer.h"
#include "platform/content/renderer/render_frame_impl.h"
#include "platform/gin/converter.h"

namespace content {
namespace {

// The renderer whose documents tell of their focus; the frame's routing
// id travels in each sink's data.
base::WeakPtr<FrameDocumentRenderer>& FocusWatchingRenderer() {
  static base::WeakPtr<FrameDocumentRenderer> renderer;
  return renderer;
}

// Steps across frames are bounded by the tree; this only stops a page
// that keeps changing it under the walk.
constexpr int kMostFocusSteps = 4096;

}  // namespace

// Gives the document a function to call on focus and selection changes, with the frame's routing
// id bound in as its data. The call has to be made for each new document, since the function is
// handed to that document's realm.
void FrameDocumentRenderer::WatchFrameFocus(int32_t routing_id) {
  blink::PageDocument* document = GetDocument(routing_id);
  if (!document) {
    return;
  }
  FocusWatchingRenderer() = weak_factory_.GetWeakPtr();
  // A new document: the browser hears that the last one's selection went.
  if (selected_frames_.count(routing_id)) {
    ScheduleSelectionReport(routing_id);
  }
  v8::HandleScope handle_scope(isolate_);
  v8::Local<v8::Context> context = document->context();
  v8::Context::Scope context_scope(context);
  v8::TryCatch try_catch(isolate_);
  v8::Local<v8::Value> id = v8::Integer::New(isolate_, routing_id);
  v8::Local<v8::Function> sink;
  if (!v8::Function::New(context, &FrameDocumentRenderer::OnFocusNotice, id)
           .ToLocal(&sink)) {
    return;
  }
  v8::Local<v8::Value> argv[] = {document->document(), sink};
  // Only the call's effect matters; a throw ends in try_catch, and the frame then simply goes
  // unwatched.
  document->realm()->Call("watchFocus", 2, argv).IsEmpty();
}

// static
void FrameDocumentRenderer::OnFocusNotice(
    const v8::FunctionCallbackInfo<v8::Value>& info) {
  // The script function can outlive the renderer, so it is reached through a weak pointer that
  // turns null when the renderer goes.
  FrameDocumentRenderer* self = FocusWatchingRenderer().get();
  if (!self || !info.Data()->IsInt32() || info.Length() < 1) {
    return;
  }
  const int32_t routing_id = info.Data().As<v8::Int32>()->Value();
  if (!self->GetDocument(routing_id)) {
    return;
  }
  // Any text other than "selection" is taken as a notice of focus.
  if (gin::V8ToString(info.GetIsolate(), info[0]) == "selection") {
    self->ScheduleSelectionReport(routing_id);
    return;
  }
  // Focus calls made by this class set off notices too. Acting on them would start another climb
  // through the parents in the middle of a move.
  if (self->moving_focus_) {
    return;
  }
  // The iframes above must hold the focus before the report runs, because the report finds the
  // focused frame by walking down from the root through focused iframes.
  self->FocusFrameElements(routing_id);
  self->ScheduleFocusReport(routing_id);
}

// Climbs parents_ until an id has no entry there. With 3 under 2 and 2 under 1, asking for 3 gives
// 1; an id without a parent entry comes back unchanged.
int32_t FrameDocumentRenderer::LocalRootOf(int32_t routing_id) const {
  for (auto up = parents_.find(routing_id); up != parents_.end();
       up = parents_.find(routing_id)) {
    routing_id = up->second;
  }
  return routing_id;
}

// Asks the document for the index of its focused iframe and looks for the child frame at that
// index. Zero stands for no such child, so callers can test the result directly; it also covers a
// failed call and an iframe with no frame in this renderer.
int32_t FrameDocumentRenderer::FocusedChildOf(int32_t routing_id) const {
  blink::PageDocument* document = GetDocument(routing_id);
  if (!document) {
    return 0;
  }
  v8::HandleScope handle_scope(isolate_);
  v8::Local<v8::Context> context = document->context();
  v8::Context::Scope context_scope(context);
  v8::TryCatch try_catch(isolate_);
  v8::Local<v8::Value> argv[] = {document->document()};
  v8::Local<v8::Value> answer;
  if (!document->realm()->Call("focusedFrameIndex", 1, argv).ToLocal(&answer) ||
      !answer->IsInt32() || answer.As<v8::Int32>()->Value() < 0) {
    return 0;
  }
  const int index = answer.As<v8::Int32>()->Value();
  for (const auto& [child, parent] : parents_) {
    RenderFrameImpl* frame =
        parent == routing_id ? GetRenderFrame(child) : nullptr;
    // A child that has no document yet does not count, so a walk down stops at its parent.
    if (frame && frame->GetWebFrame()->index_in_parent() == index &&
        frame->GetWebFrame()->document()) {
      return child;
    }
  }
  return 0;
}

// Starts at the local root, not at the given frame, so each frame of one tree gets the same
// answer. If 1 has its focus on the iframe of 2, and 2 on that of 3, the result is 3; with no
// iframe focused it is the root.
int32_t FrameDocumentRenderer::FocusedFrameBelow(int32_t routing_id) const {
  int32_t at = LocalRootOf(routing_id);
  for (int step = 0; step < kMostFocusSteps; ++step) {
    const int32_t child = FocusedChildOf(at);
    if (!child) {
      break;
    }
    at = child;
  }
  return at;
}

// Climbs from the frame to its local root, focusing in each parent the iframe that leads down. For
// 3 under 2 under 1, document 2 focuses the iframe of 3, then document 1 that of 2. A missing
// frame or parent document ends the climb early.
void FrameDocumentRenderer::FocusFrameElements(int32_t routing_id) {
  // Saved and put back, not cleared, because callers may have set the flag already and still need
  // it after this returns.
  const bool was_moving = moving_focus_;
  moving_focus_ = true;
  for (auto up = parents_.find(routing_id); up != parents_.end();
       up = parents_.find(routing_id)) {
    RenderFrameImpl* frame = GetRenderFrame(routing_id);
    blink::PageDocument* parent = GetDocument(up->second);
    if (!frame || !parent) {
      break;
    }
    v8::HandleScope handle_scope(isolate_);
    v8::Local<v8::Context> context = parent->context();
    v8::Context::Scope context_scope(context);
    v8::TryCatch try_catch(isolate_);
    v8::Local<v8::Value> argv[] = {
        parent->document(),
        v8::Integer::New(isolate_, frame->GetWebFrame()->index_in_parent()),
    };
    parent->realm()->Call("focusFrameElement", 2, argv).IsEmpty();
    routing_id = up->second;
  }
  moving_focus_ = was_moving;
}

// Runs one focus function of the page's realm. False means that the document did not take the
// focus, whether for want of a document, through a throw, or by its answer; MoveFocus then goes on
// in the parent.
bool FrameDocumentRenderer::CallFocus(int32_t routing_id,
                                      const char* name,
                                      bool reverse) {
  blink::PageDocument* document = GetDocument(routing_id);
  if (!document) {
    return false;
  }
  v8::HandleScope handle_scope(isolate_);
  v8::Local<v8::Context> context = document->context();
  v8::Context::Scope context_scope(context);
  v8::TryCatch try_catch(isolate_);
  v8::Local<v8::Value> argv[] = {
      document->document(),
      v8::Boolean::New(isolate_, reverse),
  };
  v8::Local<v8::Value> answer;
  return document->realm()->Call(name, 2, argv).ToLocal(&answer) &&
         answer->IsTrue();
}

// Moves the focus one stop, crossing iframes in both directions. Each pass either climbs out of a
// document that had nothing to focus or goes down into the iframe just reached. The result is
// false only when the walk leaves the local root; the caller can then offer the focus to the
// browser.
bool FrameDocumentRenderer::MoveFocus(int32_t routing_id,
                                      bool reverse,
                                      bool from_edge) {
  const bool was_moving = moving_focus_;
  moving_focus_ = true;
  int32_t at = routing_id;
  bool moved = CallFocus(at, from_edge ? "focusEdge" : "advanceFocus", reverse);
  bool inside = true;
  for (int step = 0; step < kMostFocusSteps; ++step) {
    if (!moved) {
      // Past this document's ends: on from its iframe in the parent.
      auto up = parents_.find(at);
      if (up == parents_.end()) {
        inside = false;
        break;
      }
      at = up->second;
      // The parent's focus is expected on the iframe just left, so it advances from there.
      // Entering at its edge instead would start the parent over. If 2 has nothing left, its
      // parent 1 moves on to what follows the iframe of 2.
      moved = CallFocus(at, "advanceFocus", reverse);
      continue;
    }
    // Onto an iframe of this renderer: into its document, from its first
    // (or last) element; onto one of another renderer: the browser takes
    // the focus there.
    const int32_t child = FocusedChildOf(at);
    if (!child) {
      // The direction is kept under the root for the posted report, which passes it to the browser
      // as the mode.
      if (RemoteFocusedChild(at) >= 0) {
        tab_entries_[LocalRootOf(at)] = reverse;
      }
      break;
    }
    at = child;
    // A document with nothing to focus gives false here, and the next pass climbs back out and
    // steps past its iframe.
    moved = CallFocus(at, "focusEdge", reverse);
  }
  moving_focus_ = was_moving;
  ScheduleFocusReport(routing_id);
  return inside;
}

// The counterpart of FocusedChildOf: gives the index of the focused iframe when no frame here
// stands at that index, else -1. With local children at 0 and 1 and the focus on iframe 2, the
// result is 2.
int FrameDocumentRenderer::RemoteFocusedChild(int32_t routing_id) const {
  blink::PageDocument* document = GetDocument(routing_id);
  if (!document) {
    return -1;
  }
  v8::HandleScope handle_scope(isolate_);
  v8::Local<v8::Context> context = document->context();
  v8::Context::Scope context_scope(context);
  v8::TryCatch try_catch(isolate_);
  v8::Local<v8::Value> argv[] = {document->document()};
  v8::Local<v8::Value> answer;
  if (!document->realm()->Call("focusedFrameIndex", 1, argv).ToLocal(&answer) ||
      !answer->IsInt32() || answer.As<v8::Int32>()->Value() < 0) {
    return -1;
  }
  const int index = answer.As<v8::Int32>()->Value();
  for (const auto& [child, parent] : parents_) {
    RenderFrameImpl* frame =
        parent == routing_id ? GetRenderFrame(child) : nullptr;
    // Unlike in FocusedChildOf, a child without a document counts as local, so the browser is not
    // asked to move the focus into it.
    if (frame && frame->GetWebFrame()->index_in_parent() == index) {
      return -1;
    }
  }
  return index;
}

// Brings the focus to a frame without scheduling a report, and the flag keeps notices from
// scheduling one meanwhile. Only a main frame's document gets the blurFrameElement call; the climb
// after it has work only for frames with a parent here.
void FrameDocumentRenderer::FocusDocument(int32_t routing_id) {
  RenderFrameImpl* frame = GetRenderFrame(routing_id);
  blink::PageDocument* document = GetDocument(routing_id);
  if (!frame || !document) {
    return;
  }
  const bool was_moving = moving_focus_;
  moving_focus_ = true;
  if (frame->GetWebFrame()->IsMainFrame()) {
    v8::HandleScope handle_scope(isolate_);
    v8::Local<v8::Context> context = document->context();
    v8::Context::Scope context_scope(context);
    v8::TryCatch try_catch(isolate_);
    v8::Local<v8::Value> argv[] = {document->document()};
    document->realm()->Call("blurFrameElement", 1, argv).IsEmpty();
  }
  FocusFrameElements(routing_id);
  moving_focus_ = was_moving;
  // With the last reported frame forgotten, the next report goes out even if it names that same
  // frame.
  focused_frames_.erase(LocalRootOf(routing_id));
}

// Puts the focus on the iframe at this index and on the iframes above it, without a report. A
// MoveFocus that follows can thus advance from that iframe, as input of kind "focusafter" does.
void FrameDocumentRenderer::FocusRemoteChild(int32_t routing_id, int index) {
  blink::PageDocument* document = GetDocument(routing_id);
  if (!document || index < 0) {
    return;
  }
  const bool was_moving = moving_focus_;
  moving_focus_ = true;
  {
    v8::HandleScope handle_scope(isolate_);
    v8::Local<v8::Context> context = document->context();
    v8::Context::Scope context_scope(context);
    v8::TryCatch try_catch(isolate_);
    v8::Local<v8::Value> argv[] = {document->document(),
                                   v8::Integer::New(isolate_, index)};
    document->realm()->Call("focusFrameElement", 2, argv).IsEmpty();
  }
  FocusFrameElements(routing_id);
  moving_focus_ = was_moving;
  focused_frames_.erase(LocalRootOf(routing_id));
}

// Target 0 means the frame's own window; other targets go straight to the browser. For target 0 a
// subframe is done once its focus report is scheduled, while a main frame also sends the window
// event.
void FrameDocumentRenderer::FocusWindowFromScript(int32_t routing_id,
                                                  uint32_t document,
                                                  int32_t target) {
  RenderFrameImpl* frame = GetRenderFrame(routing_id);
  if (!frame) {
    return;
  }
  if (target == 0) {
    // The frame's own window: its tree's focus comes here, and the browser
    // hears so even when it heard of this frame last.
    FocusFrameElements(routing_id);
    focused_frames_.erase(LocalRootOf(routing_id));
    ScheduleFocusReport(routing_id);
    if (!frame->GetWebFrame()->IsMainFrame()) {
      return;
    }
  }
  Report(routing_id, document, mojom::FrameDocumentEvent::kFocusWindow,
         static_cast<uint32_t>(target), true);
}

// Posts at most one task for each local root, however many notices come in before it runs. The
// task looks up the focus afresh, so steps in between are not reported, only where the focus
// ended.
void FrameDocumentRenderer::ScheduleFocusReport(int32_t routing_id) {
  const int32_t root = LocalRootOf(routing_id);
  if (!focus_reports_posted_.insert(root).second) {
    return;
  }
  base::SequencedTaskRunner::GetCurrentDefault()->PostTask(
      FROM_HERE,
      base::BindOnce(
          [](base::WeakPtr<FrameDocumentRenderer> self, int32_t root) {
            if (!self) {
              return;
            }
            // Comes before the early returns; an entry left behind would block later reports for
            // this root.
            self->focus_reports_posted_.erase(root);
            auto entry = self->tab_entries_.find(root);
            const char* mode = "";
            // The direction serves one report only. It is dropped even when nothing is sent, so
            // that a later move made without Tab does not carry it.
            if (entry != self->tab_entries_.end()) {
              mode = entry->second ? "reverse" : "forward";
              self->tab_entries_.erase(entry);
            }
            if (!self->GetDocument(root)) {
              return;
            }
            const int32_t focused = self->FocusedFrameBelow(root);
            // On an iframe of another renderer: the browser moves the
            // focus into its frame, and knows the tree's focus is there.
            const int remote = self->RemoteFocusedChild(focused);
            if (remote >= 0) {
              // Once the focus has left for another renderer, a return to the frame reported last
              // must count as news. If 2 was last, keeping the entry would drop the report when 2
              // gets the focus back.
              self->focused_frames_.erase(root);
              self->Report(focused, self->GetDocumentNumber(focused),
                           mojom::FrameDocumentEvent::kFocusChildFrame,
                           static_cast<uint32_t>(remote), true, mode);
              return;
            }
            auto last = self->focused_frames_.find(root);
            if (last != self->focused_frames_.end() &&
                last->second == focused) {
              return;
            }
            self->focused_frames_[root] = focused;
            self->Report(focused, self->GetDocumentNumber(focused),
                         mojom::FrameDocumentEvent::kFocusedFrame);
          },
          weak_factory_.GetWeakPtr(), root));
}

// Works like the focus report but for each frame by itself, since every document has its own
// selection. Several notices before the task runs lead to one check.
void FrameDocumentRenderer::ScheduleSelectionReport(int32_t routing_id) {
  if (!selection_reports_posted_.insert(routing_id).second) {
    return;
  }
  base::SequencedTaskRunner::GetCurrentDefault()->PostTask(
      FROM_HERE,
      base::BindOnce(
          [](base::WeakPtr<FrameDocumentRenderer> self, int32_t id) {
            if (!self) {
              return;
            }
            self->selection_reports_posted_.erase(id);
            blink::PageDocument* document = self->GetDocument(id);
            if (!document) {
              return;
            }
            v8::HandleScope handle_scope(self->isolate_);
            v8::Local<v8::Context> context = document->context();
            v8::Context::Scope context_scope(context);
            v8::TryCatch try_catch(self->isolate_);
            v8::Local<v8::Value> argv[] = {document->document()};
            v8::Local<v8::Value> answer;
            const bool selected = document->realm()
                                      ->Call("hasSelection", 1, argv)
                                      .ToLocal(&answer) &&
                                  answer->IsTrue();
            // Only a change between some and none is told. Stretching a selection from three
            // letters to five reports nothing, nor does a frame that never had one, as absence
            // from the set means no selection.
            if (selected == (self->selected_frames_.count(id) != 0)) {
              return;
            }
            if (selected) {
              self->selected_frames_.insert(id);
            } else {
              self->selected_frames_.erase(id);
            }
            self->Report(id, self->GetDocumentNumber(id),
                         mojom::FrameDocumentEvent::kSelectionChanged,
                         selected ? 1 : 0);
          },
          weak_factory_.GetWeakPtr(), routing_id));
}

}  // namespace content
