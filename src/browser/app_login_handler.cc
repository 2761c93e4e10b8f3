/*
 * Turns one authentication challenge into a login event and hands the listener's answer, or a
 * cancellation, to the requester's callback. The constructor packs the request into a Details and
 * posts EmitEvent, which calls the delegate; the script's answer comes back through OnAnswer,
 * during the event or long after it. Both paths end in Finish. An empty auth_required_callback_
 * marks the challenge as settled, and weak pointers cover the posted task and the script function,
 * since either can outlive the handler.
 */
#include "src/browser/app_login_handler.h"

#include <v8.h>

#include <string>
#include <utility>

#include "platform/base/functional/bind.h"
#include "platform/base/location.h"
#include "platform/base/strings/string_number_conversions.h"
#include "platform/base/task/sequenced_task_runner.h"
#include "platform/content/public/browser/web_contents.h"
#include "platform/gin/arguments.h"
#include "platform/gin/converter.h"
#include "platform/network/net/http/http_response_headers.h"
#include "src/bridge/converters/network_converters.h"
#include "src/bridge/isolate_host.h"
#include "src/bridge/method_binding.h"
#include "src/bridge/script_dictionary.h"
#include "src/browser/app_browser_client.h"
#include "src/browser/app_browser_client_delegate.h"
#include "src/browser/browser_names.h"

namespace vireo {

struct AppLoginHandler::Details {
  net::AuthChallengeInfo auth_info;
  // Tells a request that never had a page from one whose page has since gone; the weak pointer is
  // null in both cases.
  bool has_web_contents = false;
  base::WeakPtr<content::WebContents> web_contents;
  bool is_request_for_main_frame = false;
  bool is_request_for_navigation = false;
  int32_t process_id = 0;
  GURL url;
  scoped_refptr<net::HttpResponseHeaders> response_headers;
  bool first_auth_attempt = false;
};

namespace {

v8::Local<v8::Value> ConvertAuthChallengeToV8(
    v8::Isolate* isolate,
    const net::AuthChallengeInfo& info) {
  // The challenger is "scheme://host:port".
  const GURL challenger(info.challenger);
  int32_t port = 0;
  // GURL drops a scheme's default port, so an https challenger on 443 has an empty port string,
  // the parse fails and 443 is filled in. An explicit 8080 parses as it stands.
  if (!base::StringToInt(challenger.port(), &port)) {
    port = challenger.SchemeIs("https") ? 443 : 80;
  }
  ScriptDictionary dict = ScriptDictionary::CreateEmpty(isolate);
  dict.Set(kAuthIsProxy, info.is_proxy);
  dict.Set(kAuthScheme, info.scheme);
  dict.Set(kAuthHost, challenger.host());
  dict.Set(kAuthPort, port);
  dict.Set(kAuthRealm, info.realm);
  return dict.GetHandle();
}

}  // namespace

AppLoginHandler::AppLoginHandler(
    const net::AuthChallengeInfo& auth_info,
    content::WebContents* web_contents,
    bool is_request_for_main_frame,
    bool is_request_for_navigation,
    int32_t process_id,
    const GURL& url,
    scoped_refptr<net::HttpResponseHeaders> response_headers,
    bool first_auth_attempt,
    LoginAuthRequiredCallback auth_required_callback)
    : auth_required_callback_(std::move(auth_required_callback)) {
  Details details;
  details.auth_info = auth_info;
  details.has_web_contents = web_contents != nullptr;
  if (web_contents) {
    details.web_contents = web_contents->GetWeakPtr();
  }
  details.is_request_for_main_frame = is_request_for_main_frame;
  details.is_request_for_navigation = is_request_for_navigation;
  details.process_id = process_id;
  details.url = url;
  details.response_headers = std::move(response_headers);
  details.first_auth_attempt = first_auth_attempt;
  // Posting lets the creator receive the handler before its callback can run. If the handler is
  // destroyed first, the weak pointer turns the task into a no-op.
  base::SequencedTaskRunner::GetCurrentDefault()->PostTask(
      FROM_HERE,
      base::BindOnce(&AppLoginHandler::EmitEvent, weak_factory_.GetWeakPtr(),
                     std::move(details)));
}

AppLoginHandler::~AppLoginHandler() {
  // A pending emit or a late answer finds nothing to do.
  weak_factory_.InvalidateWeakPtrs();
}

void AppLoginHandler::EmitEvent(const Details& details) {
  content::WebContents* web_contents = details.web_contents.get();
  AppBrowserClient* client = AppBrowserClient::Get();
  AppBrowserClientDelegate* delegate = client ? client->delegate() : nullptr;
  // A page that went meanwhile has no script object either.
  if (!delegate || (details.has_web_contents && !web_contents)) {
    Finish(std::nullopt);
    return;
  }
  v8::Isolate* isolate = GetMainIsolate();
  // The task starts outside any script call, so the local handles made below need a scope of their
  // own.
  v8::HandleScope handle_scope(isolate);
  ScriptDictionary dict = ScriptDictionary::CreateEmpty(isolate);
  dict.Set(kLoginUrl, details.url.spec());
  dict.Set(kLoginProcessId, details.process_id);
  dict.Set(kLoginIsMainFrame, details.is_request_for_main_frame);
  dict.Set(kLoginIsNavigation, details.is_request_for_navigation);
  dict.Set(kLoginFirstAttempt, details.first_auth_attempt);
  dict.SetValue(
      kLoginResponseHeaders,
      ConvertResponseHeadersToV8(isolate, details.response_headers.get()));
  // Later calls find the callback used and do nothing.
  v8::Local<v8::Function> answer = CreateFunctionFromNativeCallback(
      isolate, base::BindRepeating(&AppLoginHandler::OnAnswer,
                                   weak_factory_.GetWeakPtr()));
  // Taken before the event because listeners run inside the call below and may destroy this
  // handler; afterwards no member may be read until this pointer has been checked.
  base::WeakPtr<AppLoginHandler> alive = weak_factory_.GetWeakPtr();
  std::optional<bool> prevented = delegate->EmitLoginEvent(
      web_contents, dict.GetHandle(),
      ConvertAuthChallengeToV8(isolate, details.auth_info), answer);
  // A listener may have answered, or its owner destroyed this handler.
  if (!alive || !auth_required_callback_) {
    return;
  }
  // No result counts as not prevented, and the challenge is cancelled at once. When prevented, the
  // callback stays stored until the script calls the answer function.
  if (!prevented.value_or(false)) {
    Finish(std::nullopt);
  }
}

void AppLoginHandler::OnAnswer(gin::Arguments* args) {
  if (!auth_required_callback_) {
    return;
  }
  std::u16string username;
  std::u16string password;
  // GetNext moves through the arguments, so the user name must be read first. A single string, as
  // in answer("user"), fails at the second read and cancels; empty strings still count as
  // credentials.
  if (args->GetNext(&username) && args->GetNext(&password)) {
    Finish(net::AuthCredentials(username, password));
    return;
  }
  Finish(std::nullopt);
}

void AppLoginHandler::Finish(
    const std::optional<net::AuthCredentials>& credentials) {
  if (auth_required_callback_) {
    // Moving the callback out empties the member before the run, so a nested or later call finds
    // nothing to run. The callback may destroy this handler, so neither this method nor its
    // callers may touch a member afterwards.
    std::move(auth_required_callback_).Run(credentials);
  }
}

}  // namespace vireo
