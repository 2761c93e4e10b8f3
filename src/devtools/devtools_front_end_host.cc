#include "src/devtools/devtools_front_end_host.h"

#include <optional>
#include <utility>

#include "platform/base/base64.h"
#include "platform/base/functional/bind.h"
#include "platform/base/functional/callback_helpers.h"
#include "platform/base/json/json_reader.h"
#include "platform/base/json/json_writer.h"
#include "platform/base/logging.h"
#include "platform/base/strings/utf_string_conversions.h"
#include "platform/base/task/single_thread_task_runner.h"
#include "platform/content/public/browser/devtools_agent_host.h"
#include "platform/content/public/browser/navigation_controller.h"
#include "platform/content/public/browser/render_frame_host.h"
#include "platform/content/public/browser/web_contents.h"
#include "platform/ui/views/view.h"
#include "src/devtools/devtools_front_end_page.h"
#include "src/devtools/devtools_names.h"

namespace vireo {

namespace names = devtools_names;

VIEWS_DEFINE_METADATA(DevToolsFrontEndView, views::View);

namespace {

// The front end's window when nothing else was stored.
constexpr int kWindowWidth = 800;
constexpr int kWindowHeight = 600;

bool IsDockSide(std::string_view state) {
  return state == names::kDockRight || state == names::kDockBottom ||
         state == names::kDockLeft;
}

std::string JsonText(const base::Value& value) {
  std::string json;
  base::JSONWriter::Write(value, &json);
  return json;
}

}  // namespace

DevToolsFrontEndHost::DevToolsFrontEndHost(
    std::unique_ptr<content::WebContents> inspected,
    bool is_guest)
    : inspected_(std::move(inspected)),
      view_(std::make_unique<DevToolsFrontEndView>()),
      is_guest_(is_guest) {
  // Shown inside a page view, which never deletes it.
  view_->set_owned_by_client();
}

DevToolsFrontEndHost::~DevToolsFrontEndHost() {
  CloseDevTools();
  CloseWindow();
  // The view first: it shows the page.
  view_.reset();
  std::unique_ptr<content::WebContents> inspected = std::move(inspected_);
  inspected.reset();
}

// static
std::string DevToolsFrontEndHost::FrontEndUrl() {
  return "data:text/html;base64," + base::Base64Encode(kDevToolsFrontEndPage);
}

std::unique_ptr<content::WebContents>
DevToolsFrontEndHost::ReleaseWebContents() {
  CloseDevTools();
  CloseWindow();
  front_end_view_.reset();
  view_.reset();
  return std::move(inspected_);
}

void DevToolsFrontEndHost::SetDockState(const std::string& state) {
  if (IsDockSide(state)) {
    dock_side_ = state;
    dock_state_ = state;
  } else if (state == names::kUndocked || state == names::kDetachEvent) {
    dock_state_ = state;
  } else {
    dock_state_.clear();
  }
}

bool DevToolsFrontEndHost::IsDocked() const {
  return dock_state_.empty() || IsDockSide(dock_state_);
}

void DevToolsFrontEndHost::SetDevToolsTitle(const std::u16string& title) {
  title_ = title;
  if (window_) {
    SetTitle(title);
    window_->UpdateWindowTitle();
  }
}

void DevToolsFrontEndHost::ShowDevTools(bool activate) {
  if (!inspected_ || !delegate_) {
    return;
  }
  if (front_end_) {
    // A second show before the front end loaded waits for the same load.
    activate_on_load_ = activate;
    if (loaded_) {
      PlaceFrontEnd(activate);
      delegate_->HandleFrontEndOpened();
    }
    return;
  }
  content::WebContents* front_end = delegate_->MakeFrontEndContents();
  if (!front_end) {
    return;
  }
  front_end_ = front_end;
  loaded_ = false;
  shown_ = false;
  activate_on_load_ = activate;
  Observe(front_end_);
  front_end_view_ = std::make_unique<views::View>();
  front_end_view_->set_owned_by_client();
  if (content::NavigationController* controller = front_end_->GetController()) {
    controller->LoadURLWithParams(
        content::NavigationController::LoadURLParams(GURL(FrontEndUrl())));
  }
}

void DevToolsFrontEndHost::CloseDevTools() {
  if (!front_end_) {
    return;
  }
  content::WebContents* front_end = front_end_;
  Detach();
  // Heard as the contents goes (`WebContentsDestroyed`).
  if (delegate_) {
    delegate_->DestroyFrontEndContents(front_end);
  }
  // A delegate that kept it: let it go here all the same.
  if (front_end_ == front_end) {
    WebContentsDestroyed();
  }
}

bool DevToolsFrontEndHost::IsDevToolsViewShowing() const {
  return front_end_ && shown_;
}

bool DevToolsFrontEndHost::IsDevToolsFocused() const {
  if (!IsDevToolsViewShowing() || !front_end_view_) {
    return false;
  }
  if (window_) {
    return window_->IsActive();
  }
  return front_end_view_->HasFocus();
}

void DevToolsFrontEndHost::CallClientFunction(std::string_view method,
                                              const base::Value::List& values) {
  if (!loaded_) {
    return;
  }
  std::string script =
      std::string(names::kClientObject) + "." + std::string(method) + "(";
  bool first = true;
  for (const base::Value& value : values) {
    if (!first) {
      script += ",";
    }
    first = false;
    script += JsonText(value);
  }
  script += ")";
  RunInFrontEnd(script);
}

void DevToolsFrontEndHost::RunInFrontEnd(const std::string& script) {
  if (!FrontEndIsOurs()) {
    return;
  }
  front_end_->GetPrimaryMainFrame()->ExecuteJavaScriptInWorld(
      base::UTF8ToUTF16(script), /*world_id=*/0, /*has_user_gesture=*/false,
      /*wait_for_promise=*/false, /*honor_js_content_settings=*/false,
      base::DoNothing());
}

bool DevToolsFrontEndHost::FrontEndIsOurs() const {
  content::RenderFrameHost* frame =
      front_end_ ? front_end_->GetPrimaryMainFrame() : nullptr;
  return frame && frame->GetLastCommittedURL().spec() == FrontEndUrl();
}

void DevToolsFrontEndHost::HandleProtocolMessage(
    content::DevToolsAgentHost* /*host*/,
    std::string_view message) {
  base::Value::List values;
  values.Append(std::string(message));
  CallClientFunction(names::kDispatchMessage, values);
}

void DevToolsFrontEndHost::HandleHostClosed(
    content::DevToolsAgentHost* /*host*/) {
  agent_host_ = nullptr;
}

void DevToolsFrontEndHost::OnDidAddMessageToConsole(
    content::RenderFrameHost* frame,
    int32_t /*level*/,
    const std::u16string& message,
    int32_t /*line*/,
    const std::u16string& /*source*/) {
  // Only our page's own main frame speaks for the front end.
  if (!front_end_ || frame != front_end_->GetPrimaryMainFrame() ||
      !FrontEndIsOurs()) {
    return;
  }
  static const std::u16string prefix =
      base::UTF8ToUTF16(names::kEmbedderPrefix);
  if (!message.starts_with(prefix)) {
    return;
  }
  HandleEmbedderMessage(base::UTF16ToUTF8(message.substr(prefix.size())));
}

void DevToolsFrontEndHost::HandleEmbedderMessage(const std::string& json) {
  std::optional<base::Value> parsed = base::JSONReader::Read(json);
  if (!parsed || !parsed->is_dict()) {
    LOG(ERROR) << "Invalid embedder message";
    return;
  }
  const base::Value::Dict& dict = parsed->GetDict();
  const std::string* method = dict.FindString(names::kMethodMember);
  const base::Value::List* params = dict.FindList(names::kParamsMember);
  const int id = dict.FindInt(names::kIdMember).value_or(0);
  base::WeakPtr<DevToolsFrontEndHost> weak = weak_factory_.GetWeakPtr();
  if (!method || !params) {
    LOG(ERROR) << "Invalid embedder message";
  } else if (*method == names::kLoadCompletedMessage) {
    if (!loaded_) {
      loaded_ = true;
      Attach();
      PlaceFrontEnd(activate_on_load_);
      if (delegate_) {
        delegate_->HandleFrontEndOpened();
      }
    }
  } else if (*method == names::kDispatchProtocolMessage) {
    const std::string* message =
        !params->empty() ? (*params)[0].GetIfString() : nullptr;
    // Messages sent while loading attach first.
    if (message) {
      Attach();
    }
    if (message && agent_host_) {
      agent_host_->DispatchProtocolMessage(this, *message);
    }
  } else if (*method == names::kCloseWindowMessage) {
    CloseDevTools();
    return;
  } else if (*method == names::kBringToFrontMessage) {
    if (window_) {
      window_->Activate();
    }
  } else {
    LOG(ERROR) << "Unknown embedder message: " << *method;
  }
  // Each message is acknowledged once, so no front-end call waits forever.
  if (weak && id) {
    base::Value::List values;
    values.Append(id);
    CallClientFunction(names::kEmbedderMessageAck, values);
  }
}

void DevToolsFrontEndHost::PlaceFrontEnd(bool activate) {
  if (!front_end_view_) {
    return;
  }
  if (IsDocked()) {
    CloseWindow();
    if (front_end_view_->parent() != view_.get() && view_) {
      view_->AddChildView(front_end_view_.get());
    }
  } else {
    if (views::View* parent = front_end_view_->parent()) {
      parent->RemoveChildView(front_end_view_.get());
    }
    if (!window_) {
      window_ = std::make_unique<views::Widget>();
      views::Widget::InitParams params;
      params.ownership =
          views::Widget::InitParams::Ownership::kClientOwnsWidget;
      params.bounds = gfx::Rect(0, 0, kWindowWidth, kWindowHeight);
      params.delegate = this;
      SetTitle(title_);
      window_->Init(std::move(params));
      window_->AddObserver(this);
    }
    if (activate) {
      window_->Show();
    } else {
      window_->ShowInactive();
    }
  }
  shown_ = true;
}

void DevToolsFrontEndHost::CloseWindow() {
  if (!window_) {
    return;
  }
  std::unique_ptr<views::Widget> window = std::move(window_);
  window->RemoveObserver(this);
  if (!window->IsClosed()) {
    window->CloseNow();
  }
}

void DevToolsFrontEndHost::OnWidgetDestroyed(views::Widget* widget) {
  if (widget != window_.get()) {
    return;
  }
  // The user closed the front end's window: the front end goes with it,
  // once, after the widget's own notice.
  base::SingleThreadTaskRunner::GetCurrentDefault()->PostTask(
      FROM_HERE, base::BindOnce(
                     [](base::WeakPtr<DevToolsFrontEndHost> host) {
                       if (host) {
                         host->CloseWindow();
                         host->CloseDevTools();
                       }
                     },
                     weak_factory_.GetWeakPtr()));
}

void DevToolsFrontEndHost::Attach() {
  if (agent_host_ || !inspected_) {
    return;
  }
  agent_host_ = content::DevToolsAgentHost::GetOrCreateFor(inspected_.get());
  if (agent_host_ && !agent_host_->AttachClient(this)) {
    agent_host_ = nullptr;
  }
}

void DevToolsFrontEndHost::Detach() {
  if (scoped_refptr<content::DevToolsAgentHost> host = std::move(agent_host_)) {
    host->DetachClient(this);
  }
}

void DevToolsFrontEndHost::OnWebContentsFocused() {
  if (delegate_ && shown_) {
    delegate_->HandleFrontEndFocused();
  }
}

void DevToolsFrontEndHost::WebContentsDestroyed() {
  if (!front_end_) {
    return;
  }
  Detach();
  Observe(nullptr);
  front_end_ = nullptr;
  loaded_ = false;
  shown_ = false;
  CloseWindow();
  front_end_view_.reset();
  if (delegate_) {
    delegate_->HandleFrontEndClosed();
  }
}

}  // namespace vireo
