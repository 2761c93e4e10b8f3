/*
 * Arbitrates web locks between documents and dedicated workers in different renderers, using one
 * process-wide list that holds both granted and waiting requests. OnWebLockEvent turns a
 * renderer's message into a Request, then adds, answers or removes entries; the functions at the
 * end drop the entries of a frame, worker or process that is gone. Removals made through Forget
 * are followed by Pump, which grants what has become possible. Answers go back through Tell. The
 * list has no mutex, so callers must all be on one thread.
 */
#include "platform/content/browser/web_locks.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <list>
#include <utility>

#include "platform/base/json/json_writer.h"
#include "platform/base/no_destructor.h"
#include "platform/base/values.h"
#include "platform/content/browser/render_process_host_impl.h"
#include "platform/content/public/browser/render_frame_host.h"
#include "platform/content/public/browser/web_contents.h"
#include "platform/network/url/origin.h"

namespace content {
namespace {

// Requests of one renderer's frame at a time are few; a page that sends
// more than this many at once gets the rest refused.
constexpr size_t kMaxRequestsPerProcess = 4096;

// Session, origin and name together are the lock's key. Process, routing id and id address the
// answer and match a later release. The document number only feeds the client id, while the worker
// number also selects what to drop when that worker ends.
struct Request {
  BrowserContext* session = nullptr;
  std::string origin;
  int process_id = 0;
  int routing_id = 0;
  uint32_t document = 0;
  uint32_t id = 0;
  int worker = 0;  // the frame's dedicated worker that asked; 0: the document
  std::string name;
  bool shared = false;
  bool held = false;
};

// Every request in the order it came: held ones and waiting ones.
std::list<Request>& Requests() {
  // A std::list keeps the address of an entry stable while others come and go, which Grantable
  // needs to recognise the request it was given.
  static base::NoDestructor<std::list<Request>> requests;
  return *requests;
}

bool SameKey(const Request& a, const Request& b) {
  return a.session == b.session && a.origin == b.origin && a.name == b.name;
}

// A renderer that is already gone has no host, and its answer is dropped.
void Tell(const Request& request, const std::string& answer) {
  auto* host = static_cast<RenderProcessHostImpl*>(
      RenderProcessHost::FromID(request.process_id));
  if (host) {
    host->DeliverWindowNotice(request.routing_id, mojom::WindowNotice::kWebLock,
                              static_cast<int32_t>(request.id), std::string(),
                              answer);
  }
}

// Whether `request` could be held beside the locks held now.
bool Grantable(const Request& request) {
  for (const Request& other : Requests()) {
    // In Pump the request is itself an entry of the list, hence the identity test; the
    // "ifAvailable" path passes a local one that isn't listed yet. Two locks of one key go
    // together only if both are shared.
    if (other.held && &other != &request && SameKey(other, request) &&
        !(other.shared && request.shared)) {
      return false;
    }
  }
  return true;
}

// Grants the waiting requests that may go on, each name's in the order
// they came.
void Pump() {
  std::list<Request>& requests = Requests();
  for (auto it = requests.begin(); it != requests.end(); ++it) {
    if (it->held) {
      continue;
    }
    // An earlier waiting request of the same key blocks this one even where the modes would allow
    // it. With a shared lock held, an exclusive request waiting and a shared one behind it, the
    // last stays waiting, so a stream of shared requests can't starve the exclusive one.
    bool earlier = false;
    for (auto before = requests.begin(); before != it; ++before) {
      if (!before->held && SameKey(*before, *it)) {
        earlier = true;
        break;
      }
    }
    if (!earlier && Grantable(*it)) {
      // Marking it held at once lets a single pass suffice: for waiting shared, shared, exclusive,
      // the first two are granted in turn and the third then fails Grantable.
      it->held = true;
      Tell(*it, "granted");
    }
  }
}

template <typename Predicate>
void Forget(Predicate gone) {
  // The size tells whether anything matched, so Pump runs only after a real removal. Dropping a
  // waiting entry counts too, as it may have blocked those behind it.
  const size_t before = Requests().size();
  Requests().remove_if(gone);
  if (Requests().size() != before) {
    Pump();
  }
}

std::string ClientIdOf(const Request& request) {
  // Process 5, frame 2, document 7 and worker 3 give "5-2-7-w3"; the document itself gives
  // "5-2-7".
  return std::to_string(request.process_id) + "-" +
         std::to_string(request.routing_id) + "-" +
         std::to_string(request.document) +
         (request.worker ? "-w" + std::to_string(request.worker) : "");
}

std::string Query(BrowserContext* session, const std::string& origin) {
  base::Value::List held;
  base::Value::List pending;
  for (const Request& request : Requests()) {
    if (request.session != session || request.origin != origin) {
      continue;
    }
    base::Value::Dict info;
    info.Set("name", request.name);
    info.Set("mode", request.shared ? "shared" : "exclusive");
    info.Set("clientId", ClientIdOf(request));
    (request.held ? held : pending).Append(base::Value(std::move(info)));
  }
  base::Value::Dict answer;
  answer.Set("held", std::move(held));
  answer.Set("pending", std::move(pending));
  std::string json;
  base::JSONWriter::Write(base::Value(std::move(answer)), &json);
  return json;
}

}  // namespace

void OnWebLockEvent(RenderFrameHost* frame,
                    uint32_t document,
                    uint32_t id,
                    const std::vector<std::string>& items) {
  WebContents* contents = WebContents::FromRenderFrameHost(frame);
  if (!contents || items.empty()) {
    return;
  }
  Request request;
  request.session = contents->GetBrowserContext();
  request.process_id = frame->GetProcess()->GetID();
  request.routing_id = frame->GetRoutingID();
  request.document = document;
  request.id = id;
  const url::Origin origin = frame->GetLastCommittedOrigin();
  const std::string& op = items[0];
  // Handled before the origin is looked at, since process, frame and id are enough to find the
  // entry, held or waiting.
  if (op == "release") {
    Forget([&](const Request& r) {
      return r.process_id == request.process_id &&
             r.routing_id == request.routing_id && r.id == id;
    });
    return;
  }
  // An opaque origin shares its locks with no one; the renderer refuses
  // it before asking, so this only guards the browser's side.
  if (origin.opaque()) {
    Tell(request, "refused");
    return;
  }
  request.origin = origin.Serialize();
  if (op == "query") {
    Tell(request, Query(request.session, request.origin));
    return;
  }
  if (op != "request" || items.size() < 4) {
    return;
  }
  size_t of_process = 0;
  for (const Request& r : Requests()) {
    // Adds one for each match, held or waiting. With 4096 entries present the next request is
    // refused, even one that would steal.
    of_process += r.process_id == request.process_id;
  }
  if (of_process >= kMaxRequestsPerProcess) {
    Tell(request, "refused");
    return;
  }
  if (items.size() > 4) {
    // Text that isn't a number gives 0 and negative numbers are raised to 0, so both count as the
    // document.
    request.worker = std::max(0, std::atoi(items[4].c_str()));
  }
  request.name = items[1];
  request.shared = items[2] == "shared";
  const std::string& flag = items[3];
  std::list<Request>& requests = Requests();
  if (flag == "steal") {
    // The holders lose their locks at once; waiting requests stay.
    for (auto it = requests.begin(); it != requests.end();) {
      if (it->held && SameKey(*it, request)) {
        // The notice reads the entry, so it must go out before the erase.
        Tell(*it, "stolen");
        it = requests.erase(it);
      } else {
        ++it;
      }
    }
    request.held = true;
    // Its place at the front changes nobody's turn, as Pump counts only waiting entries as
    // earlier.
    requests.push_front(request);
    Tell(request, "granted");
    return;
  }
  if (flag == "ifAvailable") {
    bool waiting = false;
    for (const Request& r : requests) {
      // Taking the lock now would overtake a request already queued for this name, so a waiting
      // one is reason enough to answer "unavailable".
      waiting = waiting || (!r.held && SameKey(r, request));
    }
    if (waiting || !Grantable(request)) {
      Tell(request, "unavailable");
      return;
    }
    request.held = true;
    requests.push_back(request);
    Tell(request, "granted");
    return;
  }
  // Queued first and then pumped, so a free lock is granted within this call; otherwise the answer
  // comes from a later Pump.
  requests.push_back(request);
  Pump();
}

void ForgetWebLocksOfFrame(int process_id, int routing_id) {
  Forget([&](const Request& r) {
    return r.process_id == process_id && r.routing_id == routing_id;
  });
}

void ForgetWebLocksOfWorker(int process_id, int routing_id, int worker) {
  Forget([&](const Request& r) {
    return r.process_id == process_id && r.routing_id == routing_id &&
           r.worker == worker;
  });
}

void ForgetWebLocksOfProcess(int process_id) {
  Forget([&](const Request& r) { return r.process_id == process_id; });
}

}  // namespace content
