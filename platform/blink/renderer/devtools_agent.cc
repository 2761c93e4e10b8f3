#include "platform/blink/renderer/devtools_agent.h"

#include <v8-microtask-queue.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <deque>
#include <string_view>
#include <utility>

#include "platform/base/functional/bind.h"
#include "platform/base/location.h"
#include "platform/base/strings/utf_string_conversions.h"
#include "platform/blink/public/common/devtools/devtools_session.h"
#include "platform/blink/renderer/devtools_message_text.h"
#include "platform/blink/renderer/page_windows.h"
#include "platform/blink/renderer/web_local_frame.h"
#include "platform/mojo/core/message.h"
#include "platform/mojo/core/pipe_core.h"
#include "platform/network/url/origin.h"

namespace blink {
namespace {

std::atomic<DevToolsAgent*> g_agent{nullptr};
// The agent of the current worker thread's isolate.
thread_local DevToolsAgent* t_worker_agent = nullptr;
// The context group of a worker's one context.
constexpr int kWorkerGroup = 1;

v8_inspector::StringView View(const std::string& text) {
  return v8_inspector::StringView(reinterpret_cast<const uint8_t*>(text.data()),
                                  text.size());
}

// V8's strings are Latin-1 or UTF-16; the pipe carries UTF-8, written
// straight into the message's payload.
void AppendUtf8(const v8_inspector::StringView& view,
                std::vector<uint8_t>* out) {
  if (!view.is8Bit()) {
    const std::string utf8 = base::UTF16ToUTF8(std::u16string_view(
        reinterpret_cast<const char16_t*>(view.characters16()), view.length()));
    const auto* bytes = reinterpret_cast<const uint8_t*>(utf8.data());
    out->assign(bytes, bytes + utf8.size());
    return;
  }
  const uint8_t* chars = view.characters8();
  const size_t length = view.length();
  // Protocol JSON is ASCII nearly always: one copy then.
  size_t ascii = 0;
  constexpr uint64_t kHighBits = 0x8080808080808080ull;
  for (uint64_t word; ascii + 8 <= length; ascii += 8) {
    std::memcpy(&word, chars + ascii, 8);
    if (word & kHighBits) {
      break;
    }
  }
  while (ascii < length && chars[ascii] < 0x80) {
    ++ascii;
  }
  out->reserve(length + (length - ascii));
  out->assign(chars, chars + ascii);
  for (size_t i = ascii; i < length; ++i) {
    const uint8_t c = chars[i];
    if (c < 0x80) {
      out->push_back(c);
    } else {
      out->push_back(static_cast<uint8_t>(0xC0 | (c >> 6)));
      out->push_back(static_cast<uint8_t>(0x80 | (c & 0x3F)));
    }
  }
}

std::string JsonText(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(c);
    } else if (static_cast<unsigned char>(c) < 0x20) {
      static const char kHex[] = "0123456789abcdef";
      out += "\\u00";
      out.push_back(kHex[(c >> 4) & 0xF]);
      out.push_back(kHex[c & 0xF]);
    } else {
      out.push_back(c);
    }
  }
  out.push_back('"');
  return out;
}

}  // namespace

// What a session pipe's writer, on any thread, needs to wake the agent;
// outlives it (the agent is gone once `agent` is null).
struct DevToolsAgent::WakeState {
  WakeState(v8::Isolate* isolate,
            scoped_refptr<base::SingleThreadTaskRunner> runner)
      : isolate(isolate), runner(std::move(runner)) {}

  v8::Isolate* const isolate;
  const scoped_refptr<base::SingleThreadTaskRunner> runner;
  // Read on the agent's thread only.
  DevToolsAgent* agent = nullptr;
  std::mutex lock;
  std::condition_variable woken;
  bool wake_pending = false;
  bool alive = true;
  bool stop_pausing = false;
  std::atomic<bool> pump_posted{false};
  std::atomic<bool> interrupt_requested{false};
};

namespace {

// The wake states of workers' agents, for their termination.
std::mutex& WorkerStatesLock() {
  static std::mutex* lock = new std::mutex;
  return *lock;
}
std::map<v8::Isolate*, std::weak_ptr<void>>& WorkerStates() {
  static auto* states = new std::map<v8::Isolate*, std::weak_ptr<void>>;
  return *states;
}

}  // namespace

// One client's session: V8's session in a context group, and the pipe its
// messages come and go over.
class DevToolsAgent::Session : public v8_inspector::V8Inspector::Channel {
 public:
  Session(DevToolsAgent* agent, int group, mojo::ScopedMessagePipeHandle pipe)
      : agent_(agent), group_(group), pipe_(std::move(pipe)) {
    pipe_.core()->SetListener(pipe_.side(),
                              base::BindRepeating(
                                  [](std::shared_ptr<WakeState> state) {
                                    DevToolsAgent::Wake(state);
                                  },
                                  agent_->wake_));
  }
  ~Session() override {
    if (pipe_.is_valid()) {
      pipe_.core()->SetListener(pipe_.side(), base::RepeatingClosure());
    }
  }

  bool closed() const { return closed_; }
  int group() const { return group_; }
  bool workers_wait() const { return workers_wait_; }
  v8_inspector::V8InspectorSession* v8_session() const {
    return v8_session_.get();
  }

  // Runs what the pipe has, in order. Re-entrant: a command that pauses
  // its script is followed by the ones that resume it. While a command's
  // script runs unpaused, only the commands that break into it run at its
  // interrupts; the others wait for it, so answers keep their order.
  void Drain() {
    while (!closed_) {
      while (std::optional<mojo::Message> message =
                 pipe_.core()->Read(pipe_.side())) {
        queued_.push_back(std::move(*message));
      }
      if (handling_ > 0 && !agent_->paused_) {
        for (auto it = queued_.begin(); it != queued_.end();) {
          if (!BreaksIn(*it)) {
            ++it;
            continue;
          }
          mojo::Message message = std::move(*it);
          it = queued_.erase(it);
          Handle(std::move(message));
          // What ran may have changed the queue.
          it = queued_.begin();
          if (closed_) {
            return;
          }
        }
        return;
      }
      if (queued_.empty()) {
        if (pipe_.core()->IsPeerClosed(pipe_.side())) {
          Close();
        }
        break;
      }
      mojo::Message message = std::move(queued_.front());
      queued_.pop_front();
      Handle(std::move(message));
    }
  }

  void Close() {
    if (closed_) {
      return;
    }
    closed_ = true;
    // A session that goes while its script is paused lets the script go.
    if (v8_session_) {
      v8_session_->resume();
    }
  }

  // Called once nothing of the session runs any more.
  void Disconnect() { v8_session_.reset(); }

  // V8Inspector::Channel:
  void sendResponse(
      int /*call_id*/,
      std::unique_ptr<v8_inspector::StringBuffer> message) override {
    SendText(message->string());
  }
  void sendNotification(
      std::unique_ptr<v8_inspector::StringBuffer> message) override {
    SendText(message->string());
  }
  void flushProtocolNotifications() override {}

 private:
  // Commands that act on a running script: they may not wait for it.
  static bool BreaksIn(const mojo::Message& message) {
    if (message.name() != blink::kDevToolsSessionMessage) {
      return false;
    }
    static constexpr std::string_view kMethods[] = {
        "Debugger.pause",
        "Runtime.terminateExecution",
        "Debugger.setBreakpointsActive",
        "Debugger.setBreakpoint",
        "Debugger.setBreakpointByUrl",
        "Debugger.removeBreakpoint",
    };
    const std::vector<uint8_t>& payload = message.payload();
    const std::string_view text(reinterpret_cast<const char*>(payload.data()),
                                payload.size());
    for (std::string_view method : kMethods) {
      const std::string quoted = "\"" + std::string(method) + "\"";
      size_t at = text.find(quoted);
      // As the method's value, not inside some parameter.
      while (at != std::string_view::npos) {
        const size_t key = text.rfind("\"method\"", at);
        if (key != std::string_view::npos &&
            text.find_first_not_of(" \t\r\n:", key + 8) == at) {
          return true;
        }
        at = text.find(quoted, at + 1);
      }
    }
    return false;
  }

  void Handle(mojo::Message message) {
    ++handling_;
    HandleNow(std::move(message));
    --handling_;
  }

  void HandleNow(mojo::Message message) {
    const std::vector<uint8_t>& payload = message.payload();
    const std::string text(payload.begin(), payload.end());
    if (message.name() == blink::kDevToolsSessionConnect) {
      if (!v8_session_) {
        agent_->EnsureInspector();
        // V8 answers in its binary form, which becomes text here in one
        // pass rather than through its own text and a 16-bit copy.
        // (The state V8 reads: {"use_binary_protocol": true}, in its
        // binary form.)
        static constexpr char kBinaryState[] =
            "\xd8\x5a\x00\x00\x00\x17\xbf\x73use_binary_protocol\xf5\xff";
        v8_session_ = agent_->inspector_->connect(
            group_, this,
            text.empty()
                ? View(std::string(kBinaryState, sizeof(kBinaryState) - 1))
                : View(text));
      }
      return;
    }
    if (message.name() == blink::kDevToolsSessionWorkersWait) {
      workers_wait_ = text == "1";
      return;
    }
    if (message.name() != blink::kDevToolsSessionMessage || !v8_session_) {
      return;
    }
    const std::u16string wide = base::UTF8ToUTF16(text);
    v8::HandleScope handle_scope(agent_->isolate_);
    v8_session_->dispatchProtocolMessage(v8_inspector::StringView(
        reinterpret_cast<const uint16_t*>(wide.data()), wide.size()));
    if (v8_session_ && !closed_) {
      const std::vector<uint8_t> state = v8_session_->state();
      Send(blink::kDevToolsSessionState,
           std::string(state.begin(), state.end()));
    }
  }

  void SendText(const v8_inspector::StringView& text) {
    mojo::Message message(blink::kDevToolsSessionMessage, 0);
    if (text.is8Bit() &&
        IsBinaryProtocolMessage(text.characters8(), text.length())) {
      if (!BinaryProtocolMessageToJson(text.characters8(), text.length(),
                                       &message.payload())) {
        return;
      }
    } else {
      AppendUtf8(text, &message.payload());
    }
    pipe_.core()->Write(pipe_.side(), std::move(message));
  }

  void Send(uint32_t name, const std::string& payload) {
    mojo::Message message(name, 0);
    message.payload().assign(payload.begin(), payload.end());
    pipe_.core()->Write(pipe_.side(), std::move(message));
  }

  DevToolsAgent* const agent_;
  const int group_;
  mojo::ScopedMessagePipeHandle pipe_;
  std::unique_ptr<v8_inspector::V8InspectorSession> v8_session_;
  bool closed_ = false;
  bool workers_wait_ = false;
  // Commands read from the pipe and not yet run.
  std::deque<mojo::Message> queued_;
  // How deep this session's commands are nested.
  int handling_ = 0;
};

// static
DevToolsAgent* DevToolsAgent::For(v8::Isolate* isolate) {
  if (!g_agent) {
    // Lives as long as the process.
    g_agent = new DevToolsAgent(isolate, /*worker=*/false);
  }
  return g_agent;
}

// static
DevToolsAgent* DevToolsAgent::Existing() {
  return g_agent;
}

// static
std::unique_ptr<DevToolsAgent> DevToolsAgent::CreateForWorker(
    v8::Local<v8::Context> context) {
  v8::Isolate* isolate = context->GetIsolate();
  std::unique_ptr<DevToolsAgent> agent(
      new DevToolsAgent(isolate, /*worker=*/true));
  auto known = std::make_unique<KnownContext>();
  known->context.Reset(isolate, context);
  known->group = kWorkerGroup;
  known->is_default = true;
  known->aux_data = "{\"isDefault\":true,\"type\":\"default\"}";
  // Before the worker's script compiles, so that its sessions see it.
  agent->EnsureInspector();
  agent->Report(*known);
  agent->contexts_.push_back(std::move(known));
  t_worker_agent = agent.get();
  std::lock_guard<std::mutex> guard(WorkerStatesLock());
  WorkerStates()[isolate] = agent->wake_;
  return agent;
}

DevToolsAgent::DevToolsAgent(v8::Isolate* isolate, bool worker)
    : isolate_(isolate),
      worker_(worker),
      wake_(std::make_shared<WakeState>(
          isolate,
          base::SingleThreadTaskRunner::GetCurrentDefault())) {
  wake_->agent = this;
}

DevToolsAgent::~DevToolsAgent() {
  {
    // No writer wakes this agent from here on.
    std::lock_guard<std::mutex> guard(wake_->lock);
    wake_->alive = false;
  }
  wake_->agent = nullptr;
  if (worker_) {
    std::lock_guard<std::mutex> guard(WorkerStatesLock());
    WorkerStates().erase(isolate_);
  }
  if (t_worker_agent == this) {
    t_worker_agent = nullptr;
  }
  // Closing the pipes tells the browser the sessions ended.
  for (const std::unique_ptr<Session>& session : sessions_) {
    session->Close();
    session->Disconnect();
  }
  sessions_.clear();
  if (inspector_) {
    v8::HandleScope handle_scope(isolate_);
    for (const std::unique_ptr<KnownContext>& known : contexts_) {
      inspector_->contextDestroyed(known->context.Get(isolate_));
    }
  }
  contexts_.clear();
  inspector_.reset();
}

// static
void DevToolsAgent::StopPausing(v8::Isolate* isolate) {
  std::shared_ptr<WakeState> state;
  {
    std::lock_guard<std::mutex> guard(WorkerStatesLock());
    auto found = WorkerStates().find(isolate);
    if (found == WorkerStates().end()) {
      return;
    }
    state = std::static_pointer_cast<WakeState>(found->second.lock());
  }
  if (!state) {
    return;
  }
  {
    std::lock_guard<std::mutex> guard(state->lock);
    state->stop_pausing = true;
    state->wake_pending = true;
  }
  state->woken.notify_one();
}

// static
DevToolsAgent* DevToolsAgent::InspectingAgent(v8::Isolate* isolate) {
  DevToolsAgent* agent = t_worker_agent;
  if (!agent || agent->isolate_ != isolate) {
    agent = g_agent;
  }
  return agent && agent->inspecting(isolate) ? agent : nullptr;
}

// static
bool DevToolsAgent::IsInspecting(v8::Isolate* isolate) {
  return InspectingAgent(isolate) != nullptr;
}

void DevToolsAgent::ExceptionThrown(v8::Local<v8::Context> context,
                                    v8::Local<v8::Value> exception,
                                    const std::string& message,
                                    const std::string& url,
                                    int line) {
  if (!inspector_ || sessions_.empty()) {
    return;
  }
  v8::HandleScope handle_scope(isolate_);
  std::unique_ptr<v8_inspector::V8StackTrace> stack;
  if (v8::Local<v8::StackTrace> trace = v8::Exception::GetStackTrace(exception);
      !trace.IsEmpty()) {
    stack = inspector_->createStackTrace(trace);
  }
  inspector_->exceptionThrown(
      context, View("Uncaught"), exception, View(message), View(url),
      static_cast<unsigned>(line < 0 ? 0 : line), 0, std::move(stack), 0);
}

void DevToolsAgent::BindWorkerSession(mojo::ScopedMessagePipeHandle pipe) {
  AddSession(kWorkerGroup, std::move(pipe));
}

// static
void DevToolsAgent::ContextCreated(WebLocalFrame* frame,
                                   v8::Local<v8::Context> context,
                                   int world_id) {
  DevToolsAgent* agent = For(context->GetIsolate());
  auto known = std::make_unique<KnownContext>();
  known->context.Reset(agent->isolate_, context);
  known->group = agent->GroupOf(frame);
  known->world_id = world_id;
  known->is_default = world_id == 0;
  if (const WebIsolatedWorldInfo* info =
          world_id ? frame->GetIsolatedWorldInfo(world_id) : nullptr) {
    known->name = info->human_readable_name;
  }
  const int frame_id =
      frame->page_windows() ? frame->page_windows()->self_id() : 0;
  known->aux_data =
      std::string("{\"isDefault\":") + (known->is_default ? "true" : "false") +
      ",\"type\":" + (known->is_default ? "\"default\"" : "\"isolated\"") +
      ",\"frameId\":" + JsonText(std::to_string(frame_id)) + "}";
  // Made with the first context: V8 ties a script to its context's group
  // when it compiles it, so a later inspector would not see the scripts
  // that ran before it.
  agent->EnsureInspector();
  agent->Report(*known);
  agent->contexts_.push_back(std::move(known));
}

// static
void DevToolsAgent::ContextReleased(v8::Local<v8::Context> context) {
  DevToolsAgent* agent = g_agent;
  if (!agent) {
    return;
  }
  auto it = std::find_if(agent->contexts_.begin(), agent->contexts_.end(),
                         [&](const std::unique_ptr<KnownContext>& known) {
                           return known->context == context;
                         });
  if (it == agent->contexts_.end()) {
    return;
  }
  if (agent->inspector_) {
    agent->inspector_->contextDestroyed(context);
  }
  agent->contexts_.erase(it);
}

int DevToolsAgent::GroupOf(WebLocalFrame* frame) {
  WebLocalFrame* root = frame;
  while (root->Parent()) {
    root = root->Parent();
  }
  int& group = groups_[root];
  if (!group) {
    group = ++last_group_;
  }
  return group;
}

void DevToolsAgent::EnsureInspector() {
  if (inspector_) {
    return;
  }
  inspector_ = v8_inspector::V8Inspector::create(isolate_, this);
  for (const std::unique_ptr<KnownContext>& known : contexts_) {
    Report(*known);
  }
}

void DevToolsAgent::Report(const KnownContext& known) {
  v8::HandleScope handle_scope(isolate_);
  v8::Local<v8::Context> context = known.context.Get(isolate_);
  v8_inspector::V8ContextInfo info(context, known.group, View(known.name));
  info.auxData = View(known.aux_data);
  inspector_->contextCreated(info);
}

void DevToolsAgent::BindSession(WebLocalFrame* frame,
                                mojo::ScopedMessagePipeHandle pipe) {
  AddSession(GroupOf(frame), std::move(pipe));
}

void DevToolsAgent::AddSession(int group, mojo::ScopedMessagePipeHandle pipe) {
  if (!pipe.is_valid()) {
    return;
  }
  sessions_.push_back(std::make_unique<Session>(this, group, std::move(pipe)));
  had_session_ = true;
  PostPump(wake_);
}

void DevToolsAgent::HoldUntilDebuggerRuns(base::OnceClosure run) {
  held_script_ = std::move(run);
}

bool DevToolsAgent::WorkersWaitForDebugger(WebLocalFrame* frame) {
  const int group = GroupOf(frame);
  return std::any_of(sessions_.begin(), sessions_.end(),
                     [group](const std::unique_ptr<Session>& s) {
                       return !s->closed() && s->group() == group &&
                              s->workers_wait();
                     });
}

void DevToolsAgent::runIfWaitingForDebugger(int /*context_group_id*/) {
  // After the command's answer, outside the engine's dispatch.
  if (held_script_) {
    wake_->runner->PostTask(FROM_HERE, std::move(held_script_));
  }
}

void DevToolsAgent::runMessageLoopOnPause(int /*context_group_id*/) {
  if (paused_) {
    return;
  }
  paused_ = true;
  quit_pause_ = false;
  while (!quit_pause_) {
    {
      // A terminated worker's script does not wait for its clients.
      std::lock_guard<std::mutex> guard(wake_->lock);
      if (wake_->stop_pausing || isolate_->IsExecutionTerminating()) {
        break;
      }
    }
    Pump();
    const bool any_open = std::any_of(
        sessions_.begin(), sessions_.end(),
        [](const std::unique_ptr<Session>& s) { return !s->closed(); });
    if (quit_pause_ || !any_open) {
      break;
    }
    std::unique_lock<std::mutex> lock(wake_->lock);
    wake_->woken.wait(lock, [this] { return wake_->wake_pending; });
    wake_->wake_pending = false;
  }
  paused_ = false;
}

void DevToolsAgent::quitMessageLoopOnPause() {
  quit_pause_ = true;
}

v8::Local<v8::Context> DevToolsAgent::ensureDefaultContextInGroup(
    int context_group_id) {
  for (const std::unique_ptr<KnownContext>& known : contexts_) {
    if (known->group == context_group_id && known->is_default) {
      return known->context.Get(isolate_);
    }
  }
  return {};
}

double DevToolsAgent::currentTimeMS() {
  return std::chrono::duration<double, std::milli>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// static
void DevToolsAgent::Wake(const std::shared_ptr<WakeState>& state) {
  {
    std::lock_guard<std::mutex> guard(state->lock);
    if (!state->alive) {
      return;
    }
    state->wake_pending = true;
    // A script that runs long takes the message at its next interrupt.
    // The isolate lives while the agent does.
    if (!state->interrupt_requested.exchange(true)) {
      state->isolate->RequestInterrupt(&DevToolsAgent::OnInterrupt,
                                       new std::shared_ptr<WakeState>(state));
    }
  }
  state->woken.notify_one();
  PostPump(state);
}

// static
void DevToolsAgent::OnInterrupt(v8::Isolate* /*isolate*/, void* data) {
  std::unique_ptr<std::shared_ptr<WakeState>> state(
      static_cast<std::shared_ptr<WakeState>*>(data));
  (*state)->interrupt_requested = false;
  if (DevToolsAgent* agent = (*state)->agent) {
    agent->Pump();
  }
}

// static
void DevToolsAgent::PostPump(const std::shared_ptr<WakeState>& state) {
  if (state->pump_posted.exchange(true)) {
    return;
  }
  state->runner->PostTask(FROM_HERE,
                          base::BindOnce(
                              [](std::shared_ptr<WakeState> state) {
                                state->pump_posted = false;
                                if (DevToolsAgent* agent = state->agent) {
                                  agent->Pump();
                                }
                              },
                              state));
}

void DevToolsAgent::Pump() {
  ++pump_depth_;
  {
    std::lock_guard<std::mutex> guard(wake_->lock);
    wake_->wake_pending = false;
  }
  // Sessions bound while this runs are drained at the next pump.
  const size_t count = sessions_.size();
  for (size_t i = 0; i < count && i < sessions_.size(); ++i) {
    sessions_[i]->Drain();
  }
  --pump_depth_;
  if (pump_depth_ == 0 && !paused_) {
    // Closed sessions go once none of their messages runs.
    auto closed = std::stable_partition(
        sessions_.begin(), sessions_.end(),
        [](const std::unique_ptr<Session>& s) { return !s->closed(); });
    for (auto it = closed; it != sessions_.end(); ++it) {
      (*it)->Disconnect();
    }
    sessions_.erase(closed, sessions_.end());
    // No one is left to run a held script.
    if (held_script_ && had_session_ && sessions_.empty()) {
      wake_->runner->PostTask(FROM_HERE, std::move(held_script_));
    }
  }
}

}  // namespace blink
