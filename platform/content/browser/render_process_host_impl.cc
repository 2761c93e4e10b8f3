/*
 * Runs one renderer child process for a browser context and carries messages between it and the
 * frame hosts that live in it. `Init` takes a spare child or launches one, sets up its channel and
 * binds `committer_`, through which commands go out; the child's reports come in through
 * `document_host_`. `CommitDocument` numbers each document in `documents_`, and many page reports
 * are dropped once their number is out of date. When the child ends, `OnChildGone` marks it gone
 * at once and `DropChild` clears up in a later task, or earlier if `Init` or the destructor runs
 * first.
 */
#include "platform/content/browser/render_process_host_impl.h"

#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <utility>

#include "platform/base/command_line.h"
#include "platform/base/functional/bind.h"
#include "platform/base/location.h"
#include "platform/base/logging.h"
#include "platform/base/no_destructor.h"
#include "platform/base/strings/string_number_conversions.h"
#include "platform/base/strings/string_util.h"
#include "platform/base/strings/utf_string_conversions.h"
#include "platform/base/task/sequenced_task_runner.h"
#include "platform/content/browser/broadcast_channel_hub.h"
#include "platform/content/browser/dedicated_worker_targets.h"
#include "platform/content/browser/document_cookies.h"
#include "platform/content/browser/document_referrer.h"
#include "platform/content/browser/ending_render_processes.h"
#include "platform/content/browser/page_cursor.h"
#include "platform/content/browser/page_input_routing.h"
#include "platform/content/browser/spare_render_process.h"
#include "platform/content/browser/web_contents_impl.h"
#include "platform/content/browser/web_locks.h"
#include "platform/content/browser/web_ui_impl.h"
#include "platform/content/public/browser/child_process_host.h"
#include "platform/content/public/browser/content_browser_client.h"
#include "platform/content/public/browser/context_menu_params.h"
#include "platform/content/public/browser/frame_geometry.h"
#include "platform/content/public/browser/page_input.h"
#include "platform/content/public/browser/render_frame_host.h"
#include "platform/content/public/browser/web_contents.h"
#include "platform/content/public/browser/web_contents_delegate.h"
#include "platform/content/public/common/content_client.h"
#include "platform/content/public/common/content_switches.h"
#include "platform/content/public/common/draggable_region.h"
#include "platform/content/public/common/favicon_url.h"

namespace content {
namespace {

// A page's context menu, as its renderer described it (see
// `FrameDocumentEvent::kContextMenu`).
void ShowPageContextMenu(WebContents* contents,
                         RenderFrameHost* frame,
                         const std::vector<std::string>& items) {
  // The fixed items are x, y, the editable word, the spellcheck word, the selected text and the
  // misspelled word; spelling suggestions follow from index 6.
  constexpr size_t kFixedItems = 6;
  ContextMenuParams params;
  // A short list or a coordinate that is no number shows no menu at all, since the menu would have
  // no place.
  if (items.size() < kFixedItems || !base::StringToInt(items[0], &params.x) ||
      !base::StringToInt(items[1], &params.y)) {
    return;
  }
  // Can paste (when the clipboard holds text) and select all; what the
  // field's selection and history allow is not told.
  constexpr int32_t kFieldEditFlags = 0x10 | 0x40;
  params.is_editable = items[2] == "editable";
  params.edit_flags = params.is_editable ? kFieldEditFlags : 0;
  params.spellcheck_enabled = items[3] == "spellcheck";
  params.selection_text = base::UTF8ToUTF16(items[4]);
  params.misspelled_word = base::UTF8ToUTF16(items[5]);
  // Suggestions are taken only along with a misspelled word. Items ending in "teh", "the", "tea"
  // give the word "teh" and the suggestions "the" and "tea"; with an empty sixth item the later
  // ones are ignored.
  if (!params.misspelled_word.empty()) {
    for (size_t i = kFixedItems; i < items.size(); ++i) {
      params.dictionary_suggestions.push_back(base::UTF8ToUTF16(items[i]));
    }
  }
  // A frame's point is in its own client area; the menu's in the view.
  const gfx::Point origin = FrameOriginInContents(frame);
  // For a frame whose origin in the view is (100, 50), a click at (10, 20) in the frame puts the
  // menu at (110, 70).
  params.x += origin.x();
  params.y += origin.y();
  // The mouse asked for it.
  params.source_type = 1;
  params.frame_url = frame->GetLastCommittedURL();
  params.page_url = contents->GetLastCommittedURL();
  // The process id and routing id together are the key by which `RenderFrameHost::FromID` can find
  // the frame again later.
  params.render_process_id = frame->GetProcess()->GetID();
  params.render_frame_id = frame->GetRoutingID();
  contents->OnContextMenu(frame, params);
}

// Null while no content client is set, so callers have to test the result.
ContentBrowserClient* GetBrowserClient() {
  return GetContentClient() ? GetContentClient()->browser() : nullptr;
}

// The live hosts; touched only on the UI thread.
std::set<RenderProcessHostImpl*>& LiveHosts() {
  // The set is ordered by address, not by age; `FindPageHostOfSite` therefore compares ids itself.
  static base::NoDestructor<std::set<RenderProcessHostImpl*>> hosts;
  return *hosts;
}

// Whether window features ask that the new window get no referrer.
bool HasNoReferrerFeature(const std::string& features) {
  // Walks the features item by item. In "width=300,NoReferrer" the first item ends at 9, the next
  // starts at 10 and matches once lowered.
  size_t start = 0;
  while (start <= features.size()) {
    // The two characters are a set, not a sequence: a comma or a space each ends an item. "a, b"
    // thus yields an empty item between the two, which matches nothing.
    size_t end = features.find_first_of(", ", start);
    if (end == std::string::npos) {
      end = features.size();
    }
    const std::string item =
        base::ToLowerASCII(features.substr(start, end - start));
    // The whole item must match, so "noreferrer=0" does not count as asking for no referrer.
    if (item == "noreferrer" || item == "noreferrer=yes" ||
        item == "noreferrer=1" || item == "noreferrer=true") {
      return true;
    }
    // After the last item this is one past the size, which ends the loop; an empty string is
    // looked at once.
    start = end + 1;
  }
  return false;
}

}  // namespace

RenderProcessHostImpl::RenderProcessHostImpl(BrowserContext* browser_context)
    : RenderProcessHostImpl(ChildProcessHost::GenerateChildProcessUniqueId(),
                            browser_context) {}

RenderProcessHostImpl::RenderProcessHostImpl(int id,
                                             BrowserContext* browser_context)
    : RenderProcessHost(id), id_(id), browser_context_(browser_context) {
  // From here `FindPageHostOfSite` can see the host, though it passes over it until a child runs
  // and a document is committed.
  LiveHosts().insert(this);
}

RenderProcessHostImpl::~RenderProcessHostImpl() {
  // Taken out first, so that code run by the calls below cannot find a host that is going away.
  LiveHosts().erase(this);
  DedicatedWorkerTargets::ProcessGone(id_);
  ForgetWebLocksOfProcess(id_);
  for (RenderProcessHostObserver& observer : observers_) {
    // Observers hear this while the launcher and channel are still in place; both are let go after
    // the loop.
    observer.RenderProcessHostDestroyed(this);
  }
  // A running child is not killed but let end: with its channel closed it
  // takes its frames down, so their documents unload, within a bound.
  std::unique_ptr<ChildProcessLauncher> ending =
      child_running_ ? std::move(launcher_) : nullptr;
  // The launcher of a running child has been moved out by now, so this closes the channel without
  // destroying that launcher.
  DropChild();
  if (ending) {
    // The launcher's client is this host, which is about to be gone, so the link is cut before the
    // launcher is handed on.
    ending->set_client(nullptr);
    EndingRenderProcesses::Add(std::move(ending));
  }
}

pid_t RenderProcessHostImpl::GetProcessPid() const {
  // `launcher_` outlives the child until `DropChild`, so the flag is tested too: the pid of an
  // ended child is not given out.
  return child_running_ && launcher_ ? launcher_->pid() : 0;
}

void RenderProcessHostImpl::AddObserver(RenderProcessHostObserver* observer) {
  observers_.AddObserver(observer);
}

void RenderProcessHostImpl::RemoveObserver(
    RenderProcessHostObserver* observer) {
  observers_.RemoveObserver(observer);
}

void RenderProcessHostImpl::ProcessExited(
    const ChildProcessTerminationInfo& info) {
  // Runs after `OnChildGone` has cleared `child_running_`, so an observer that asks `IsReady` here
  // gets false.
  for (RenderProcessHostObserver& observer : observers_) {
    observer.RenderProcessExited(this, info);
  }
}

mojo::AssociatedInterfaceChannel* RenderProcessHostImpl::GetChannel() {
  // Null as soon as the child has ended, even though the channel object itself stays until
  // `DropChild`.
  return child_running_ ? channel_.get() : nullptr;
}

// static
std::string RenderProcessHostImpl::SiteOf(BrowserContext* context,
                                          const GURL& url) {
  // With no client the scheme and the built-in page test alone decide.
  ContentBrowserClient* client =
      GetContentClient() ? GetContentClient()->browser() : nullptr;
  // A built-in page never shares a process with other sites.
  if (url.SchemeIs("http") || url.SchemeIs("https") ||
      WebUIImpl::IsWebUIURL(context, url) ||
      (client && client->DoesSiteRequireDedicatedProcess(context, url))) {
    // The port is part of the site, so two ports of one host are two sites; a URL with no explicit
    // port adds nothing after the host.
    return url.scheme() + "://" + url.host() +
           (url.port().empty() ? "" : ":" + url.port());
  }
  // All file URLs form one site and all data URLs another, whatever their path or content.
  if (url.SchemeIs("file") || url.SchemeIs("data")) {
    return url.scheme() + ":";
  }
  // An empty site means there is nothing to share by: `FindPageHostOfSite` returns null for it.
  return std::string();
}

// static
RenderProcessHostImpl* RenderProcessHostImpl::FindPageHostOfSite(
    BrowserContext* context,
    const std::string& site) {
  if (site.empty()) {
    return nullptr;
  }
  // The oldest such host, so that the choice is the same each time.
  RenderProcessHostImpl* found = nullptr;
  for (RenderProcessHostImpl* host : LiveHosts()) {
    // A host qualifies with the same context and site, a running child and at least one committed
    // document. Among hosts with ids 9, 4 and 6 that all qualify, 4 is returned.
    if (host->browser_context_ == context && host->site_ == site &&
        host->child_running_ && !host->documents_.empty() &&
        (!found || host->id_ < found->id_)) {
      found = host;
    }
  }
  return found;
}

bool RenderProcessHostImpl::IsReady() const {
  // True as soon as `Init` has a child, which is before observers are told through `NotifyReady`.
  return child_running_;
}

bool RenderProcessHostImpl::Shutdown(int exit_code) {
  // False means there was nothing to kill, and no exit code is stored for a later child.
  if (!child_running_ || !launcher_) {
    return false;
  }
  // The kill is reaped like any other; the reap reports the asked code.
  shutdown_exit_code_ = exit_code;
  // The host still counts as running after this; that changes when the launcher reports the end
  // through `OnChildProcessExited` or `OnChildProcessCrashed`.
  launcher_->Terminate();
  return true;
}

bool RenderProcessHostImpl::Init(RenderFrameHost* frame) {
  // Callers may ask again at any time: a running child is kept, and neither the client nor the
  // observers are told a second time.
  if (child_running_) {
    return true;
  }
  // With renderer children switched off nothing is launched, and calls that need a child go on
  // returning false or doing nothing.
  if (!run_renderer_children()) {
    return false;
  }
  // An ended child still waiting for its posted clean-up goes now.
  DropChild();
  ContentBrowserClient* client = GetBrowserClient();
  if (client) {
    // A process started for service workers has no frame.
    if (frame) {
      client->RenderFrameProcessWillLaunch(frame, this);
    }
    // Both client calls come before the command line is built and before a child exists.
    client->RenderProcessWillLaunch(this);
  }
  // The renderer names its script contexts after this process's id.
  base::CommandLine extra(base::CommandLine::NO_PROGRAM);
  // A spare child was started before this host took it, but it is matched by `spare.Take` below
  // against a command line that holds this switch.
  extra.AppendSwitchASCII(switches::kRendererClientId,
                          base::NumberToString(id_));
  base::CommandLine command_line = ChildProcessLauncher::CommandLineFor(
      switches::kRendererProcess, id_, extra);
  // Without an executable the launch is given up here, with `child_running_` still false.
  if (command_line.GetProgram().empty()) {
    LOG(ERROR) << "no child-process executable";
    return false;
  }
  // A spare started with the same switches serves as well as a fresh child,
  // and is ready sooner.
  SpareRenderProcess& spare = SpareRenderProcess::Get();
  // Null when no spare fits, in which case a fresh child is launched below.
  launcher_ = spare.Take(command_line);
  if (launcher_) {
    // From now on the spare's exit notices come to this host.
    launcher_->set_client(this);
  } else {
    // Must come before the launch, which moves `command_line` away.
    spare.NoteFreshLaunch(command_line);
    launcher_ = ChildProcessLauncher::LaunchCommandLine(std::move(command_line),
                                                        id_, this);
    // The flag is still false and no channel has been made, so a later `Init` starts over.
    if (!launcher_) {
      return false;
    }
  }
  // Set only once there is a launcher: `GetProcessPid`, `GetChannel` and the senders below go by
  // this flag.
  child_running_ = true;
  channel_ = std::make_unique<mojo::AssociatedInterfaceChannel>(
      launcher_->TakeChannel());
  // The callbacks on the channel hold a bare pointer to this host. That rests on `channel_` being
  // owned here and reset by `DropChild`, which the destructor runs too.
  channel_->AddAssociatedInterface(
      mojom::FrameDocumentHost::Name_,
      base::BindRepeating(
          [](RenderProcessHostImpl* self,
             mojo::PendingAssociatedEndpoint endpoint) {
            // An endpoint that arrives while another is bound replaces it; the receiver must be
            // unbound before it binds again.
            self->document_host_.reset();
            self->document_host_.Bind(
                mojo::PendingAssociatedReceiver<mojom::FrameDocumentHost>(
                    std::move(endpoint)));
          },
          base::Unretained(this)));
  channel_->SetFrameAssociatedBinder(base::BindRepeating(
      [](RenderProcessHostImpl* self, const std::string& name,
         int32_t routing_id, mojo::PendingAssociatedEndpoint endpoint) {
        // Only a frame of this process that is still there binds.
        auto* frame = static_cast<RenderFrameHostImpl*>(
            RenderFrameHost::FromID(self->id_, routing_id));
        // The frame is looked up at the time of the request, so one deleted meanwhile is simply
        // not found, and its endpoint is dropped.
        if (frame && frame->GetProcess() == self) {
          frame->BindAssociatedInterface(name, std::move(endpoint));
        }
      },
      base::Unretained(this)));
  channel_->SetFrameInterfaceBinder(base::BindRepeating(
      [](RenderProcessHostImpl* self, const std::string& name,
         int32_t routing_id, mojo::ScopedMessagePipeHandle pipe) {
        auto* frame = static_cast<RenderFrameHostImpl*>(
            RenderFrameHost::FromID(self->id_, routing_id));
        // The same rule as for associated interfaces: without a matching frame the pipe closes
        // when `pipe` goes out of scope.
        if (frame && frame->GetProcess() == self) {
          frame->BindBrowserInterface(name, std::move(pipe));
        }
      },
      base::Unretained(this)));
  // This binds the remote end, after which the `if (committer_)` tests in the senders pass.
  channel_->GetInterface(committer_.BindNewPipeAndPassReceiver());
  if (client) {
    // Told after the channel and `committer_` are set up, so the client finds the host ready for
    // use.
    client->RenderProcessConnected(this);
  }
  // Posted, so observers hear of the ready child after `Init` has returned to its caller. The weak
  // pointer cancels the notice if the host is destroyed first.
  base::SequencedTaskRunner::GetCurrentDefault()->PostTask(
      FROM_HERE, base::BindOnce(&RenderProcessHostImpl::NotifyReady,
                                weak_factory_.GetWeakPtr()));
  return true;
}

void RenderProcessHostImpl::NotifyReady() {
  // The child may have ended between `Init` and this task; it is then not announced as ready.
  if (!child_running_) {
    return;
  }
  for (RenderProcessHostObserver& observer : observers_) {
    observer.RenderProcessReady(this);
  }
}

void RenderProcessHostImpl::CommitDocument(int routing_id,
                                           const GURL& url,
                                           const std::string& body) {
  if (committer_) {
    // Locks held by the frame's previous document end with it, before the new document takes its
    // number.
    ForgetWebLocksOfFrame(id_, routing_id);
    // One counter serves all frames of the host. If it stands at 4, committing frames 11 and 12
    // gives 5 and 6, and committing 11 again gives 7, so a report stamped 5 is out of date.
    // `DropChild` does not set the counter back, so a new child does not reuse an earlier child's
    // numbers.
    documents_[routing_id] = ++last_document_;
    // The renderer is told the number so that it can stamp its reports with it.
    committer_->CommitDocument(routing_id, last_document_, url.spec(), body);
  }
}

void RenderProcessHostImpl::UpdateSubresourceLoaderFactories(
    int routing_id,
    blink::PendingURLLoaderFactoryBundle factories) {
  // With no bound remote the update is dropped, and the factories are destroyed with the
  // parameter.
  if (committer_) {
    committer_->UpdateSubresourceLoaderFactories(routing_id,
                                                 std::move(factories));
  }
}

void RenderProcessHostImpl::UpdatePageState(
    int routing_id,
    uint32_t flags,
    const std::string& user_agent,
    const std::vector<std::string>& languages,
    uint32_t refresh_millihertz) {
  // Nothing is stored here for later: a state sent before `Init` does not reach the child by this
  // call.
  if (committer_) {
    committer_->UpdatePageState(routing_id, flags, user_agent, languages,
                                refresh_millihertz);
  }
}

void RenderProcessHostImpl::CreateFrame(
    int routing_id,
    int parent_routing_id,
    uint32_t index_in_parent,
    const std::vector<std::string>& enabled_fields) {
  // A created frame gets no entry in `documents_`; that comes with its first `CommitDocument`.
  if (committer_) {
    committer_->CreateFrame(routing_id, parent_routing_id, index_in_parent,
                            enabled_fields);
  }
}

void RenderProcessHostImpl::UpdatePageMedia(int routing_id,
                                            const gfx::Size& size,
                                            bool dark,
                                            double zoom_level,
                                            bool mobile,
                                            double device_scale_factor) {
  if (committer_) {
    // Negative sizes become 0 before the cast, since -1 would turn into 4294967295. The two
    // booleans travel as bits of one flags word.
    committer_->UpdatePageMedia(
        routing_id, static_cast<uint32_t>(std::max(size.width(), 0)),
        static_cast<uint32_t>(std::max(size.height(), 0)),
        (dark ? mojom::kPageMediaDark : 0) |
            (mobile ? mojom::kPageMediaMobile : 0),
        zoom_level, device_scale_factor);
  }
}

void RenderProcessHostImpl::UpdatePageScreen(int routing_id,
                                             const PageScreen& screen) {
  if (committer_) {
    committer_->UpdatePageScreen(routing_id, screen);
  }
}

void RenderProcessHostImpl::DeleteFrame(int routing_id) {
  // Forgotten even when no child runs, so reports still on their way from the frame's last
  // document fail the number check.
  documents_.erase(routing_id);
  ForgetWebLocksOfFrame(id_, routing_id);
  if (child_running_ && committer_) {
    committer_->DeleteFrame(routing_id);
  }
}

bool RenderProcessHostImpl::UpdateDocumentHistory(
    int routing_id,
    mojom::DocumentHistoryStep step,
    int index,
    int length,
    const GURL& url,
    const std::string& state) {
  // A history step needs a committed document in the frame. False tells the caller that nothing
  // was sent.
  if (!child_running_ || !committer_ || !documents_.count(routing_id)) {
    return false;
  }
  committer_->UpdateDocumentHistory(routing_id, static_cast<uint32_t>(step),
                                    index, length, url.spec(), state);
  return true;
}

bool RenderProcessHostImpl::CopyPageSurface(int routing_id,
                                            uint32_t request,
                                            const gfx::Rect& region,
                                            const gfx::Size& output,
                                            uint32_t zoom_permille,
                                            uint32_t background,
                                            uint32_t damage_key,
                                            uint32_t held_frame,
                                            uint32_t flags) {
  // On false, `RenderFrameHostImpl::CopyPageSurface` keeps no callback for the request, so nothing
  // is left waiting.
  if (!child_running_ || !committer_) {
    return false;
  }
  // Noted before the request goes out, so that `DropChild` can fail it if the child ends
  // unanswered. The set holds a frame once however many copies it asks for, and `FailPageSurfaces`
  // ends them all.
  surface_frames_.insert(routing_id);
  // The region's position keeps its sign, while the output size is sent unsigned;
  // `RenderFrameHostImpl::CopyPageSurface` has already refused negative outputs.
  committer_->CopyPageSurface(
      routing_id, request, region.x(), region.y(), region.width(),
      region.height(), static_cast<uint32_t>(output.width()),
      static_cast<uint32_t>(output.height()), zoom_permille, background,
      damage_key, held_frame, flags);
  return true;
}

bool RenderProcessHostImpl::PrintPageToPdf(
    int routing_id,
    uint32_t request,
    const std::vector<std::string>& params) {
  if (!child_running_ || !committer_) {
    return false;
  }
  // Shares the set used for surface copies, because `FailPageSurfaces` also ends waiting PDF
  // requests, with a print failure.
  surface_frames_.insert(routing_id);
  committer_->PrintPageToPdf(routing_id, request, params);
  return true;
}

bool RenderProcessHostImpl::RequestAccessibilityTree(int routing_id,
                                                     uint32_t request) {
  if (!child_running_ || !committer_) {
    return false;
  }
  // Failed with the surfaces when the renderer ends first.
  surface_frames_.insert(routing_id);
  // The answer comes back through `DidReport` as `kAccessibilityTree`, with the request number in
  // `value`.
  committer_->RequestAccessibilityTree(routing_id, request);
  return true;
}

void RenderProcessHostImpl::DispatchPageInput(
    int routing_id,
    int32_t x,
    int32_t y,
    const std::vector<std::string>& fields) {
  // Input has no answer, so without a child it is dropped and the caller is not told.
  if (child_running_ && committer_) {
    committer_->DispatchPageInput(routing_id, x, y, fields);
  }
}

bool RenderProcessHostImpl::RunScript(int routing_id,
                                      uint32_t request,
                                      int32_t world_id,
                                      uint32_t flags,
                                      const std::string& script) {
  if (!child_running_ || !committer_) {
    return false;
  }
  // True means the script was sent, not that it ran. Its outcome arrives later as a
  // `kScriptResult` report.
  committer_->RunScript(routing_id, request, world_id, flags, script);
  return true;
}

bool RenderProcessHostImpl::CallMethod(
    int routing_id,
    uint32_t request,
    int32_t world_id,
    uint32_t text_arguments,
    const std::string& object,
    const std::string& method,
    const std::vector<std::string_view>& arguments) {
  // The same contract as `RunScript`: false means that nothing was sent and no result will come
  // from this call.
  if (!child_running_ || !committer_) {
    return false;
  }
  committer_->CallMethod(routing_id, request, world_id, text_arguments, object,
                         method, arguments);
  return true;
}

void RenderProcessHostImpl::DeliverWindowNotice(int routing_id,
                                                mojom::WindowNotice notice,
                                                int32_t window,
                                                const std::string& origin,
                                                const std::string& data) {
  // Addressed to the frame, not to a document number, so a notice is not checked against
  // `documents_` on this side.
  if (child_running_ && committer_) {
    committer_->DeliverWindowNotice(routing_id, notice, window, origin, data);
  }
}

void RenderProcessHostImpl::DeliverWindowMessage(
    int routing_id,
    int32_t window,
    const std::string& origin,
    const std::string& data,
    std::vector<mojo::ScopedMessagePipeHandle> ports) {
  // Without a child the ports are destroyed with the parameter, which closes their pipes, so the
  // far ends see a disconnect instead of waiting.
  if (child_running_ && committer_) {
    committer_->DeliverWindowMessage(routing_id, window, origin, data,
                                     std::move(ports));
  }
}

void RenderProcessHostImpl::OpenWindow(int32_t routing_id,
                                       uint32_t document,
                                       const std::string& url,
                                       const std::string& name,
                                       const std::string& features,
                                       OpenWindowCallback callback) {
  // Looked up but not yet tested: the frame may have no committed document, which is allowed when
  // the asker is document 0.
  auto current = documents_.find(routing_id);
  RenderFrameHost* frame = RenderFrameHost::FromID(id_, routing_id);
  WebContents* contents = WebContents::FromRenderFrameHost(frame);
  const GURL target(url);
  // The asker is the current document of the frame, or (document 0) the
  // initial empty document of a window opened here, which the renderer
  // keeps until a document other than `about:blank` commits.
  const bool current_document =
      document == 0
          ? frame && frame->InitialDocumentOriginNow().has_value()
          : current != documents_.end() && current->second == document;
  if (!current_document || !contents || !target.is_valid()) {
    // Two zeros mean that no window can be reached. The callback is run on this path too, as the
    // asking page needs a reply.
    std::move(callback).Run(0, 0);
    return;
  }
  CreateNewWindowParams params;
  params.target_url = target;
  params.frame_name = name;
  // The raw text also decides the disposition below, by plain case-sensitive search: "width=300"
  // gives a window of its own, while "noopener" gives a foreground tab.
  params.raw_features = features;
  // A size or a place asks for a window of its own.
  params.disposition = features.find("width") != std::string::npos ||
                               features.find("height") != std::string::npos ||
                               features.find("left") != std::string::npos ||
                               features.find("top") != std::string::npos
                           ? kNewWindow
                           : kNewForegroundTab;
  params.referrer.url = frame->GetLastCommittedURL();
  // The feature takes precedence over the document's own policy. When neither branch applies, the
  // policy keeps its default value.
  if (HasNoReferrerFeature(features)) {
    params.referrer.policy = network::mojom::ReferrerPolicy::kNever;
  } else if (auto* host = dynamic_cast<RenderFrameHostImpl*>(frame)) {
    params.referrer.policy = host->referrer_policy();
  }
  // A window that already has this name is navigated first; only when this gives null is a new one
  // opened.
  WebContents* opened = contents->NavigateNamedWindowFromPage(frame, params);
  // Has to be read before `opened` is assigned again, or a new window could not be told from a
  // reused one.
  const bool created = !opened;
  if (!opened) {
    // This may give null as well; `main` is then null and the page is answered with two zeros.
    opened = contents->OpenWindowFromPage(frame, params);
  }
  RenderFrameHost* main = opened ? opened->GetPrimaryMainFrame() : nullptr;
  // The page reaches the new window only when it may be its opener; a new
  // one in this renderer is made there at once by the page.
  const bool reachable = main && opened->opener_frame_id() != 0;
  // All of these must hold: the page may reach the window, it was created just now, its main frame
  // belongs to this process, and that frame has not been made in the renderer yet.
  const bool here = reachable && created && main->GetProcess() == this &&
                    !HasFrame(main->GetRoutingID());
  // With node id 42 and routing id 7, a new window in this renderer answers (42, 7), one that is
  // reused or lives in another process (42, 0), and one the page may not reach (0, 0).
  std::move(callback).Run(reachable ? main->GetFrameTreeNodeId() : 0,
                          here ? main->GetRoutingID() : 0);
}

RenderFrameHost* RenderProcessHostImpl::CurrentDocumentFrame(
    int32_t routing_id,
    uint32_t document) {
  auto current = documents_.find(routing_id);
  RenderFrameHost* frame = RenderFrameHost::FromID(id_, routing_id);
  // If the frame now shows document 6, a request stamped 5 gets null. This keeps an old document
  // from acting as the one that replaced it, as in reading or setting its cookies.
  if (current == documents_.end() || current->second != document || !frame ||
      frame->GetProcess() != this) {
    return nullptr;
  }
  return frame;
}

void RenderProcessHostImpl::GetDocumentCookie(
    int32_t routing_id,
    uint32_t document,
    GetDocumentCookieCallback callback) {
  // An out-of-date document is passed on as a null frame, and the callback is run in either case.
  std::move(callback).Run(
      content::GetDocumentCookie(CurrentDocumentFrame(routing_id, document)));
}

void RenderProcessHostImpl::SetDocumentCookie(
    int32_t routing_id,
    uint32_t document,
    const std::string& line,
    SetDocumentCookieCallback callback) {
  if (RenderFrameHost* frame = CurrentDocumentFrame(routing_id, document)) {
    content::SetDocumentCookie(frame, line);
  }
  // Outside the test, so the page gets its reply even when the line was dropped.
  std::move(callback).Run();
}

void RenderProcessHostImpl::PostWindowMessage(
    int32_t routing_id,
    uint32_t document,
    int32_t target,
    const std::string& target_origin,
    const std::string& data,
    std::vector<mojo::ScopedMessagePipeHandle> ports) {
  // Null for an out-of-date document, whose message then goes nowhere.
  RenderFrameHost* frame = CurrentDocumentFrame(routing_id, document);
  if (WebContents* contents = WebContents::FromRenderFrameHost(frame)) {
    contents->PostWindowMessageFromPage(frame, target, target_origin, data,
                                        std::move(ports));
  }
}

void RenderProcessHostImpl::DidPrintPdf(int32_t routing_id,
                                        uint32_t request,
                                        int32_t result,
                                        mojo::SharedMemoryRegion region,
                                        uint64_t data_size) {
  // Answers any document of the frame.
  auto* frame = static_cast<RenderFrameHostImpl*>(
      RenderFrameHost::FromID(id_, routing_id));
  // No document number is compared: the request was made by the browser, and its number says what
  // is being answered.
  if (frame && frame->GetProcess() == this) {
    frame->OnPrintedPdfRegion(request, result, std::move(region), data_size);
  }
}

void RenderProcessHostImpl::DidPaintFrame(int32_t routing_id,
                                          uint32_t request,
                                          mojo::SharedMemoryRegion region,
                                          uint32_t width,
                                          uint32_t height,
                                          int32_t damage_x,
                                          int32_t damage_y,
                                          int32_t damage_width,
                                          int32_t damage_height) {
  auto* frame = static_cast<RenderFrameHostImpl*>(
      RenderFrameHost::FromID(id_, routing_id));
  if (frame && frame->GetProcess() == this) {
    // A negative damage size, such as -5, becomes 0 here. Fitting the rectangle into the frame is
    // left to `OnPageFrameRegion`, which knows the size that was asked for.
    frame->OnPageFrameRegion(
        request, std::move(region), width, height,
        gfx::Rect(damage_x, damage_y, std::max(0, damage_width),
                  std::max(0, damage_height)));
  }
}

void RenderProcessHostImpl::OnChildProcessExited(int exit_code) {
  // The child ended by itself, so a code stored by `Shutdown` does not replace the real one, nor
  // does it stay for the next child.
  shutdown_exit_code_.reset();
  // Exit code 0 is reported as a normal end; 3, for instance, as an abnormal one with code 3.
  OnChildGone({exit_code == 0 ? TerminationStatus::kNormalTermination
                              : TerminationStatus::kAbnormalTermination,
               exit_code});
}

void RenderProcessHostImpl::OnChildProcessCrashed(int signal) {
  // A kill comes from another process; any other signal is the child's own
  // fault.
  const bool killed = signal == SIGKILL || signal == SIGTERM;
  // Taken out whatever the signal was, so the code cannot be applied to a later child.
  const std::optional<int> asked = std::exchange(shutdown_exit_code_, {});
  // After `Shutdown(7)` a SIGKILL is reported as killed with code 7, and without it as killed with
  // 9, the signal's number. A SIGSEGV is reported as crashed with 11, even when a shutdown was
  // asked for.
  OnChildGone({killed ? TerminationStatus::kProcessWasKilled
                      : TerminationStatus::kProcessCrashed,
               killed && asked ? *asked : signal});
}

void RenderProcessHostImpl::OnChildGone(
    const ChildProcessTerminationInfo& info) {
  // Cleared before anything else, so code run by the steps below already sees a host without a
  // child.
  child_running_ = false;
  // Its workers and locks went with it.
  DedicatedWorkerTargets::ProcessGone(id_);
  ForgetWebLocksOfProcess(id_);
  // The launcher is inside its own notice: it goes in a later task.
  base::SequencedTaskRunner::GetCurrentDefault()->PostTask(
      FROM_HERE, base::BindOnce(
                     [](base::WeakPtr<RenderProcessHostImpl> self) {
                       // An `Init` that ran before this task has already dropped the old child and
                       // may have started a new one. The flag is then true, and the new child must
                       // not be dropped.
                       if (self && !self->child_running_) {
                         self->DropChild();
                       }
                     },
                     weak_factory_.GetWeakPtr()));
  // Observers come last: the clean-up is already posted, and this method touches nothing of the
  // host after they return.
  ProcessExited(info);
}

// Also works on a host that has no child, since resetting what is already empty does nothing. The
// set is emptied before the loop, so a frame noted again during a callback does not disturb the
// walk.
void RenderProcessHostImpl::DropChild() {
  // Copies the child will not answer answer empty.
  for (int routing_id : std::exchange(surface_frames_, {})) {
    // Looked up by id because a frame may have been deleted since it asked for its copy.
    if (auto* frame = dynamic_cast<RenderFrameHostImpl*>(
            RenderFrameHost::FromID(id_, routing_id))) {
      // The frame posts its callbacks instead of running them, so they do not run in the middle of
      // this clean-up.
      frame->FailPageSurfaces();
    }
  }
  // Without entries here, every document number from the dropped child counts as out of date.
  documents_.clear();
  // The two interfaces are unbound before the channel they were set up through, and the launcher
  // goes last.
  document_host_.reset();
  committer_.reset();
  channel_.reset();
  launcher_.reset();
  // Needed for the direct call from the destructor, which comes while a child may still be marked
  // as running.
  child_running_ = false;
}

void RenderProcessHostImpl::OnDedicatedWorkerReport(
    int32_t routing_id,
    uint32_t worker_id,
    uint32_t document,
    bool started,
    const std::string& url,
    const std::vector<std::string>& items) {
  // Workers of this renderer's own frames only: an unknown frame, or one
  // of another renderer, is refused.
  RenderFrameHost* frame = RenderFrameHost::FromID(id_, routing_id);
  // The id is handed on as an `int`; 2147483648 would turn negative, so anything above `INT32_MAX`
  // is refused.
  if (!frame || frame->GetProcess() != this ||
      worker_id > static_cast<uint32_t>(INT32_MAX)) {
    return;
  }
  // An end is taken without comparing document numbers, because a worker's end can be reported
  // after its document has been replaced.
  if (!started) {
    DedicatedWorkerTargets::OnEnded(frame, static_cast<int>(worker_id));
    // A worker that ends gives up its locks, as a frame does on a new document.
    ForgetWebLocksOfWorker(id_, routing_id, static_cast<int>(worker_id));
    return;
  }
  // A worker starts in the frame's current document.
  auto current = documents_.find(routing_id);
  // A start from a replaced document is ignored, so no target appears for a worker of a page that
  // has gone.
  if (current == documents_.end() || current->second != document) {
    return;
  }
  // The items are optional: with none, an empty string and false are passed; the flag is true only
  // when the second item is "waiting".
  DedicatedWorkerTargets::OnStarted(frame, static_cast<int>(worker_id),
                                    GURL(url),
                                    items.empty() ? std::string() : items[0],
                                    items.size() > 1 && items[1] == "waiting");
}

void RenderProcessHostImpl::DidReport(int32_t routing_id,
                                      mojom::FrameDocumentEvent event,
                                      uint32_t value,
                                      uint32_t document,
                                      bool has_value,
                                      const std::string& text,
                                      const std::vector<std::string>& items) {
  // PDF results are taken through `DidPrintPdf`, which brings the data in a shared region, so this
  // form is ignored.
  if (event == mojom::FrameDocumentEvent::kPrintedPdf) {
    return;
  }
  // These answer requests the browser made. `value` carries the request number, so they are
  // matched by that and not by document.
  if (event == mojom::FrameDocumentEvent::kScriptResult ||
      event == mojom::FrameDocumentEvent::kPageSurface ||
      event == mojom::FrameDocumentEvent::kAccessibilityTree) {
    auto* frame = static_cast<RenderFrameHostImpl*>(
        RenderFrameHost::FromID(id_, routing_id));
    if (frame && frame->GetProcess() == this) {
      if (event == mojom::FrameDocumentEvent::kAccessibilityTree) {
        frame->OnAccessibilityTree(value, has_value, text);
      } else if (event == mojom::FrameDocumentEvent::kPageSurface) {
        // Here `has_value` says whether anything was painted, `text` holds the pixel bytes and
        // `items` the sizes and rectangles.
        frame->OnPageSurface(value, has_value, text, items);
      } else {
        frame->OnScriptResult(value, has_value, text, items);
      }
    }
    return;
  }
  // An editing command's answer, from whichever document the frame has.
  if (event == mojom::FrameDocumentEvent::kClipboardText) {
    RenderFrameHost* frame = RenderFrameHost::FromID(id_, routing_id);
    if (frame && frame->GetProcess() == this) {
      TakePageClipboardText(frame, has_value, text);
    }
    return;
  }
  if (event == mojom::FrameDocumentEvent::kClipboardImage) {
    RenderFrameHost* frame = RenderFrameHost::FromID(id_, routing_id);
    if (frame && frame->GetProcess() == this) {
      TakePageClipboardImage(frame, has_value, text, items);
    }
    return;
  }
  // The pointer's cursor, from whichever document the frame has.
  if (event == mojom::FrameDocumentEvent::kCursor) {
    RenderFrameHost* frame = RenderFrameHost::FromID(id_, routing_id);
    if (frame && frame->GetProcess() == this) {
      TakePageCursor(frame, value, text, items);
    }
    return;
  }
  // Handled ahead of the document check below, because that check would drop the end of a worker
  // whose document was replaced.
  if (event == mojom::FrameDocumentEvent::kDedicatedWorker) {
    OnDedicatedWorkerReport(routing_id, value, document, has_value, text,
                            items);
    return;
  }
  // Everything from here on speaks for one document. A title sent by document 5 that arrives after
  // 6 was committed stops here and does not rename the new page.
  auto current = documents_.find(routing_id);
  if (current == documents_.end() || current->second != document) {
    return;
  }
  RenderFrameHost* frame = RenderFrameHost::FromID(id_, routing_id);
  WebContents* contents = WebContents::FromRenderFrameHost(frame);
  if (!contents) {
    return;
  }
  switch (event) {
    case mojom::FrameDocumentEvent::kChildFrame:
      // All three items are read below, even if only by a chosen bit, so a shorter list is
      // dropped.
      if (items.size() < 3) {
        return;
      }
      // The low bits of `value` tell a missing text from an empty one. With `value` 2 the second
      // item is passed as absent and the third as present, even if it is empty.
      contents->OnDocumentChildFrame(
          frame, items[0], GURL(text),
          (value & 1) ? std::optional<std::string>(items[1]) : std::nullopt,
          (value & 2) ? std::optional<std::string>(items[2]) : std::nullopt);
      return;
    case mojom::FrameDocumentEvent::kChildFrameSandbox:
      contents->OnDocumentChildFrameSandbox(
          frame, value,
          has_value ? std::optional<std::string>(text) : std::nullopt);
      return;
    case mojom::FrameDocumentEvent::kChildFrameRemoved:
      contents->OnDocumentChildFrameRemoved(frame, value);
      return;
    case mojom::FrameDocumentEvent::kChildFrameSrcdoc:
      contents->OnDocumentChildFrameSrcdoc(frame, value, text);
      return;
    case mojom::FrameDocumentEvent::kTitle:
      contents->OnDocumentTitle(frame, base::UTF8ToUTF16(text));
      return;
    case mojom::FrameDocumentEvent::kThemeColor:
      // Whether there is a colour is told apart from its value, as 0 is a value too.
      contents->OnDocumentThemeColor(
          frame, has_value ? std::optional<uint32_t>(value) : std::nullopt);
      return;
    case mojom::FrameDocumentEvent::kContentLoaded:
      contents->OnDocumentContentLoaded(frame);
      return;
    case mojom::FrameDocumentEvent::kFavicons: {
      std::vector<FaviconURL> icons;
      // Icons come as groups of three strings, and an incomplete last group is skipped: 7 items
      // give the groups at 0 and 3. The third string of a group is not used here.
      for (size_t i = 0; i + 2 < items.size(); i += 3) {
        const int type = std::atoi(items[i + 1].c_str());
        // The number comes from the renderer, so only 1, 2 and 4 are cast to the enum as they are;
        // 3, or a text that is no number, becomes 0.
        icons.push_back({GURL(items[i]),
                         static_cast<FaviconURL::IconType>(
                             type == 1 || type == 2 || type == 4 ? type : 0)});
      }
      contents->OnDocumentFavicons(frame, icons);
      return;
    }
    case mojom::FrameDocumentEvent::kLoaded:
      SpareRenderProcess::Get().OnDocumentLoaded();
      contents->OnDocumentLoaded(frame);
      return;
    case mojom::FrameDocumentEvent::kNavigate: {
      // A single item together with `value` 0 marks a download and not a navigation.
      if (items.size() == 1 && value == 0) {
        contents->DownloadFromPage(frame, GURL(text), items[0]);
        return;
      }
      // Fewer than five items cannot fill the parameters read below, so the page is navigated by
      // URL alone.
      if (items.size() < 5) {
        contents->NavigateFromPage(frame, GURL(text));
        return;
      }
      WebContents::PageNavigationParams params;
      // Any word other than "POST" becomes a GET, and the body and content type are then left
      // unset.
      params.method = items[0] == "POST" ? "POST" : "GET";
      if (params.method == "POST") {
        params.body = items[1];
        params.content_type = items[2];
      }
      params.replace_current_entry = items[3] == "replace";
      // Three outcomes: "proceed" stores true, "refuse" stores false, and any other word leaves
      // the field as it was, meaning that no answer was given.
      if (items[4] == "proceed" || items[4] == "refuse") {
        params.before_unload = items[4] == "proceed";
      }
      // The policy is an optional sixth item; lists of five are accepted without it.
      if (items.size() > 5) {
        params.referrer_policy = items[5];
      }
      contents->NavigateFromPage(frame, GURL(text), params);
      return;
    }
    case mojom::FrameDocumentEvent::kSameDocumentNavigation:
      // Values 0, 1 and 2 are accepted and larger ones ignored. Only 2 passes true; 0 and 1 are
      // not told apart here.
      if (value <= 2) {
        contents->OnDocumentSameDocumentNavigation(
            frame, GURL(text), value == 2,
            items.empty() ? std::string() : items[0]);
      }
      return;
    case mojom::FrameDocumentEvent::kHistoryTraversal:
      // The step travels as an unsigned number, and the cast restores its sign: 4294967295 becomes
      // -1.
      contents->OnDocumentHistoryTraversal(frame, static_cast<int32_t>(value));
      return;
    case mojom::FrameDocumentEvent::kBeforeUnloadListeners:
      contents->OnDocumentBeforeUnloadListeners(frame, value != 0);
      return;
    case mojom::FrameDocumentEvent::kBeforeUnloadAnswer:
      contents->OnDocumentBeforeUnloadAnswer(frame, value != 0);
      return;
    case mojom::FrameDocumentEvent::kConsoleMessage:
      if (value <= 3) {
        contents->OnConsoleMessage(
            frame, static_cast<int32_t>(value), base::UTF8ToUTF16(text),
            items.empty() ? 0 : std::atoi(items[0].c_str()),
            base::UTF8ToUTF16(items.size() > 1 ? items[1] : std::string()));
      }
      return;
    case mojom::FrameDocumentEvent::kReferrerPolicy:
      // A text that names no known policy leaves the present one in force.
      if (std::optional<network::mojom::ReferrerPolicy> policy =
              ReferrerPolicyFromHeader(text)) {
        if (auto* host = dynamic_cast<RenderFrameHostImpl*>(frame)) {
          // With a value, the policy of the iframe at that place.
          if (has_value) {
            host->set_child_referrer_policy(value, *policy);
          } else {
            host->set_referrer_policy(*policy);
          }
        }
      }
      return;
    case mojom::FrameDocumentEvent::kBroadcast:
      // The list must hold exactly one item; any other shape is dropped.
      if (items.size() == 1) {
        RelayBroadcast(frame, items[0], text);
      }
      return;
    case mojom::FrameDocumentEvent::kWebLock:
      // The document number goes along, so the locks can be tied to the document that asked.
      OnWebLockEvent(frame, document, value, items);
      return;
    case mojom::FrameDocumentEvent::kCloseWindow:
      contents->CloseWindowFromPage(frame, static_cast<int32_t>(value));
      return;
    case mojom::FrameDocumentEvent::kPostMessage:
      // The form of `PostWindowMessage` without ports: an empty list is passed in their place.
      if (items.size() == 1) {
        contents->PostWindowMessageFromPage(frame, static_cast<int32_t>(value),
                                            items[0], text, {});
      }
      return;
    case mojom::FrameDocumentEvent::kNavigateWindow: {
      WebContents::PageNavigationParams params;
      // A POST needs its body and content type as well; otherwise the parameters keep their
      // default method.
      if (items.size() >= 3 && items[0] == "POST") {
        params.method = "POST";
        params.body = items[1];
        params.content_type = items[2];
      }
      // The policy is read only from a list of exactly four items, and independently of the
      // method, so a GET can carry one too.
      if (items.size() == 4) {
        params.referrer_policy = items[3];
      }
      contents->NavigateWindowFromPage(frame, static_cast<int32_t>(value),
                                       GURL(text), params);
      return;
    }
    case mojom::FrameDocumentEvent::kDraggableRegions: {
      std::vector<DraggableRegion> regions;
      for (const std::string& item : items) {
        DraggableRegion region;
        int draggable = 0;
        // "1 0 0 200 30" gives a draggable region 200 wide and 30 high at the origin. An item with
        // fewer than five numbers is skipped and the others are kept.
        if (std::sscanf(item.c_str(), "%d %d %d %d %d", &draggable, &region.x,
                        &region.y, &region.width, &region.height) == 5) {
          region.draggable = draggable != 0;
          regions.push_back(region);
        }
      }
      // An empty list is passed on as well, so a page whose regions are all gone can say so.
      contents->OnDraggableRegions(frame, regions);
      return;
    }
    case mojom::FrameDocumentEvent::kTakeFocus:
      contents->OnTakeFocus(frame, value != 0);
      return;
    case mojom::FrameDocumentEvent::kKeyDownResult:
      contents->OnKeyDownResult(frame, value != 0);
      return;
    case mojom::FrameDocumentEvent::kContextMenu:
      // The point in `items` is relative to this frame and is moved into the view there.
      ShowPageContextMenu(contents, frame, items);
      return;
    case mojom::FrameDocumentEvent::kFocusedFrame:
      contents->OnFocusedFrameReported(frame);
      return;
    case mojom::FrameDocumentEvent::kFocusWindow:
      contents->FocusWindowFromPage(frame, static_cast<int32_t>(value));
      return;
    case mojom::FrameDocumentEvent::kFocusChildFrame:
      contents->FocusChildFrameFromPage(frame, value, text);
      return;
    case mojom::FrameDocumentEvent::kSelectionChanged:
      // Kept on the frame host itself, unlike most reports here, which go on to the web contents.
      frame->SetHasSelection(value != 0);
      return;
    case mojom::FrameDocumentEvent::kChildFrameBoxes:
      TakeChildFrameBoxes(frame, items);
      return;
    case mojom::FrameDocumentEvent::kPreferredSize: {
      int width = 0, height = 0;
      // Both numbers must parse and be at least 0; a half-readable size is dropped whole.
      if (items.size() == 2 && base::StringToInt(items[0], &width) &&
          base::StringToInt(items[1], &height) && width >= 0 && height >= 0) {
        contents->OnPreferredSize(frame, gfx::Size(width, height));
      }
      return;
    }
    // The branches ahead of the switch return for all of these, so none of them gets this far.
    case mojom::FrameDocumentEvent::kClipboardText:
    case mojom::FrameDocumentEvent::kClipboardImage:
    case mojom::FrameDocumentEvent::kCursor:
    case mojom::FrameDocumentEvent::kScriptResult:
    case mojom::FrameDocumentEvent::kPageSurface:
    case mojom::FrameDocumentEvent::kAccessibilityTree:
    case mojom::FrameDocumentEvent::kPrintedPdf:
      return;
  }
}

}  // namespace content
