/*
 * Sends one code injection to a set of frames and turns their separate replies into a single
 * callback. Execute resolves ids to frame hosts, registers each live frame with a shared
 * ResultCollector and then sends the request; OnFrameAnswered parses the JSON reply and hands it
 * to that collector. References held by the pending reply callbacks keep the collector alive. It
 * runs the caller's callback at most once: when Sent has been called and no frame is awaited, or
 * else from its destructor. A frame must be registered before its request goes out, and Sent must
 * come last.
 */
#include "src/extensions/api/script_executor.h"

#include <map>
#include <optional>
#include <string>
#include <utility>

#include "platform/base/functional/bind.h"
#include "platform/base/json/json_reader.h"
#include "platform/base/memory/ref_counted.h"
#include "platform/base/memory/scoped_refptr.h"
#include "platform/content/public/browser/render_frame_host.h"
#include "platform/content/public/browser/web_contents.h"
#include "platform/content/public/browser/web_contents_observer.h"
#include "src/extensions/extension_renderer_link.h"

namespace vireo {

namespace {

constexpr char kFrameGone[] = "The frame was removed.";
constexpr char kNoAnswer[] = "The frame answered nothing.";

// Gathers the frames' answers: each frame sent to answers once, by its
// reply or by going away first (its renderer may never have made it).
// Answers the call when every frame has, or when the last reply's pipe is
// gone.
class ResultCollector : public base::RefCounted<ResultCollector>,
                        public content::WebContentsObserver {
 public:
  ResultCollector(content::WebContents* contents,
                  ScriptExecutor::ResultsCallback callback)
      : content::WebContentsObserver(contents),
        callback_(std::move(callback)) {}

  void Expect(std::pair<int, int> frame, int frame_id) {
    awaited_[frame] = frame_id;
  }
  void Add(FrameScriptResult result) { results_.push_back(std::move(result)); }
  // The reply of `frame`; one after the frame went counts no more.
  void Answer(std::pair<int, int> frame, FrameScriptResult result) {
    // Erasing the entry claims the frame: a reply that finds none, because RenderFrameDeleted has
    // already reported the frame, is dropped, so one frame never yields two results.
    if (awaited_.erase(frame)) {
      Add(std::move(result));
      MaybeFinish();
    }
  }
  // Everything is sent.
  void Sent() {
    sent_ = true;
    MaybeFinish();
  }

  // content::WebContentsObserver:
  void RenderFrameDeleted(content::RenderFrameHost* frame) override {
    auto found = awaited_.find(frame->GetGlobalId());
    if (found == awaited_.end()) {
      return;
    }
    FrameScriptResult gone;
    gone.frame_id = found->second;
    gone.error = kFrameGone;
    awaited_.erase(found);
    Add(std::move(gone));
    MaybeFinish();
  }
  void WebContentsDestroyed() override {
    // Add leaves awaited_ untouched, so the loop can walk it; clearing it afterwards lets
    // MaybeFinish see that nothing is pending.
    for (const auto& [frame, frame_id] : awaited_) {
      FrameScriptResult gone;
      gone.frame_id = frame_id;
      gone.error = kFrameGone;
      Add(std::move(gone));
    }
    awaited_.clear();
    MaybeFinish();
  }

 private:
  friend class base::RefCounted<ResultCollector>;
  ~ResultCollector() override {
    // The callback is still set here when the reply callbacks were dropped without being run; the
    // caller then gets the results gathered so far.
    if (callback_) {
      std::move(callback_).Run(std::move(results_));
    }
  }

  void MaybeFinish() {
    if (sent_ && awaited_.empty() && callback_) {
      // Observing stops first, so later frame or contents events no longer reach a collector that
      // has answered.
      Observe(nullptr);
      std::move(callback_).Run(std::move(results_));
    }
  }

  ScriptExecutor::ResultsCallback callback_;
  std::vector<FrameScriptResult> results_;
  // Keyed by the frame's global id, which both replies and observer events carry; the value is the
  // id reported in the result.
  std::map<std::pair<int, int>, int> awaited_;
  bool sent_ = false;
};

// The reverse of FindTargetFrame: the id returned here leads back to the same frame when passed to
// it.
int TargetFrameId(content::WebContents* contents,
                  content::RenderFrameHost* frame) {
  return frame == contents->GetPrimaryMainFrame() ? kTopFrameId
                                                  : frame->GetFrameTreeNodeId();
}

// One frame's reply as a result; the document is the one the frame holds
// now, which is the one the code ran in.
void OnFrameAnswered(scoped_refptr<ResultCollector> collector,
                     int frame_id,
                     std::pair<int, int> frame_global_id,
                     const std::string& answer) {
  FrameScriptResult result;
  result.frame_id = frame_id;
  content::RenderFrameHost* frame = content::RenderFrameHost::FromID(
      frame_global_id.first, frame_global_id.second);
  if (frame) {
    result.document_id = frame->GetDocumentToken().ToString();
  }
  std::optional<base::Value> value = base::JSONReader::Read(answer);
  if (!value || !value->is_dict()) {
    result.error = kNoAnswer;
  } else if (const std::string* error =
                 value->GetDict().FindString(kCodeResultError)) {
    // An empty error text is replaced because CollectInjectionResults recognises a failure only by
    // a non-empty error.
    result.error = error->empty() ? std::string(kNoAnswer) : *error;
  } else if (base::Value* found = value->GetDict().Find(kCodeResultValue)) {
    result.value = std::move(*found);
  }
  collector->Answer(frame_global_id, std::move(result));
}

}  // namespace

content::RenderFrameHost* FindTargetFrame(content::WebContents* contents,
                                          int frame_id) {
  if (frame_id == kTopFrameId) {
    return contents->GetPrimaryMainFrame();
  }
  content::RenderFrameHost* frame =
      content::RenderFrameHost::FromFrameTreeNodeId(frame_id);
  // A frame of another contents is no frame of this tab.
  if (!frame || content::WebContents::FromRenderFrameHost(frame) != contents) {
    return nullptr;
  }
  return frame;
}

ScriptExecutor::ScriptExecutor(content::WebContents* contents)
    : contents_(contents) {}

ScriptExecutor::~ScriptExecutor() = default;

void ScriptExecutor::Execute(const CodeInjection& injection,
                             FrameScope scope,
                             const std::set<int>& frame_ids,
                             ResultsCallback callback) {
  std::vector<content::RenderFrameHost*> frames;
  std::set<content::RenderFrameHost*> seen;
  for (int id : frame_ids) {
    content::RenderFrameHost* frame = FindTargetFrame(contents_, id);
    if (!frame) {
      continue;
    }
    if (scope == FrameScope::kListedFrames) {
      if (seen.insert(frame).second) {
        frames.push_back(frame);
      }
      continue;
    }
    frame->ForEachRenderFrameHost([&](content::RenderFrameHost* each) {
      // Listed frames can overlap: if ids 0 and 7 are given and 7 lies inside the top frame, the
      // walk from 0 already adds it and the walk from 7 adds nothing. Hosts that are not their
      // node's current one are passed over.
      if (each->IsCurrentHostOfNode() && seen.insert(each).second) {
        frames.push_back(each);
      }
    });
  }
  auto collector =
      base::MakeRefCounted<ResultCollector>(contents_, std::move(callback));
  const std::string request = WriteCodeInjection(injection);
  for (content::RenderFrameHost* frame : frames) {
    const int frame_id = TargetFrameId(contents_, frame);
    mojom::ExtensionRendererIpc* renderer =
        frame->IsRenderFrameLive()
            ? ExtensionRendererUpdater::Get().RendererFor(frame->GetProcess())
            : nullptr;
    if (!renderer) {
      // No reply will come for this frame, so its result is added directly instead of being
      // awaited.
      FrameScriptResult gone;
      gone.frame_id = frame_id;
      gone.error = kFrameGone;
      collector->Add(std::move(gone));
      continue;
    }
    collector->Expect(frame->GetGlobalId(), frame_id);
    renderer->ExecuteCode(frame->GetRoutingID(), request,
                          base::BindOnce(&OnFrameAnswered, collector, frame_id,
                                         frame->GetGlobalId()));
  }
  // If nothing is awaited, as when no id matched a frame, this runs the callback before Execute
  // returns.
  collector->Sent();
}

}  // namespace vireo
