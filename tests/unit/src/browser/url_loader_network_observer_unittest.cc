/*
 * Sends login challenges through a network observer and checks that they reach an application's
 * login event and that its answer travels back over a message pipe. The fixture makes the fake
 * application the browser client's delegate, and the fake keeps each event's answer function, so a
 * test decides when and in what order to answer. A responder for each challenge records what
 * arrives. The steps run as tasks, so the tests run the loop after a challenge, and again after an
 * answer, before they check.
 */
#include "src/browser/url_loader_network_observer.h"

#include <gtest/gtest.h>
#include <v8.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/run_loop.h"
#include "platform/base/strings/utf_string_conversions.h"
#include "platform/base/test/task_environment.h"
#include "platform/mojo/bindings/receiver.h"
#include "platform/mojo/bindings/remote.h"
#include "platform/network/net/base/net_errors.h"
#include "platform/network/net/http/http_response_headers.h"
#include "src/browser/app_browser_client.h"
#include "src/browser/app_browser_client_delegate.h"
#include "tests/unit/src/bridge/isolate_host_test_util.h"

namespace vireo {
namespace {

// Plays the application: records each login event and keeps its answer
// function for the test to call.
class FakeApplication : public AppBrowserClientDelegate {
 public:
  // The event's values are kept as JSON text, so a test can compare them after the V8 handles are
  // gone.
  struct Event {
    bool had_contents = false;
    std::string details;
    std::string auth_info;
    // A global handle, because the function is called long after the event's own handle scope has
    // closed.
    v8::Global<v8::Function> answer;
  };

  explicit FakeApplication(v8::Isolate* isolate) : isolate_(isolate) {}
  // Lets go of the functions while the isolate still exists: the fixture declares its host before
  // the application, so the host is destroyed later.
  ~FakeApplication() override {
    for (Event& event : events_) {
      event.answer.Reset();
    }
  }

  // Records the event and returns at once without answering. The result tells the caller whether
  // the default was prevented: with true the challenge waits for Answer, with false it is
  // cancelled without one.
  std::optional<bool> EmitLoginEvent(content::WebContents* contents,
                                     v8::Local<v8::Value> details,
                                     v8::Local<v8::Value> auth_info,
                                     v8::Local<v8::Value> answer) override {
    v8::Local<v8::Context> context = isolate_->GetCurrentContext();
    Event event;
    event.had_contents = contents != nullptr;
    event.details = Json(context, details);
    event.auth_info = Json(context, auth_info);
    event.answer.Reset(isolate_, answer.As<v8::Function>());
    events_.push_back(std::move(event));
    return prevent_;
  }

  // Calls the answer function of event `index` with string arguments.
  void Answer(size_t index, const std::vector<std::string>& args) {
    v8::HandleScope scope(isolate_);
    // No context is entered here, so this relies on one being entered on the isolate already.
    v8::Local<v8::Context> context = isolate_->GetCurrentContext();
    std::vector<v8::Local<v8::Value>> values;
    for (const std::string& arg : args) {
      values.push_back(gin::StringToV8(isolate_, arg));
    }
    // The call's own result is dropped; its effect is checked at the responder.
    std::ignore = events_[index].answer.Get(isolate_)->Call(
        context, v8::Undefined(isolate_), static_cast<int>(values.size()),
        values.data());
  }

  void set_prevent(bool prevent) { prevent_ = prevent; }
  std::vector<Event>& events() { return events_; }

 private:
  // Gives an empty string if the value can't be turned into JSON. Properties keep their order of
  // creation, so the tests' exact strings also fix the order of the fields.
  static std::string Json(v8::Local<v8::Context> context,
                          v8::Local<v8::Value> value) {
    v8::Local<v8::String> json;
    if (!v8::JSON::Stringify(context, value).ToLocal(&json)) {
      return std::string();
    }
    return gin::V8ToString(context->GetIsolate(), json);
  }

  v8::Isolate* const isolate_;
  bool prevent_ = true;
  std::vector<Event> events_;
};

// The network side's end of one challenge.
class FakeResponder : public network::mojom::AuthChallengeResponder {
 public:
  // Binds this object's one receiver to a new pipe, so a responder serves a single challenge.
  mojo::PendingRemote<network::mojom::AuthChallengeResponder> Remote() {
    return receiver_.BindNewPipeAndPassRemote();
  }
  void OnAuthCredentials(
      const std::optional<net::AuthCredentials>& credentials) override {
    // Credentials are noted as "user:secret". A cancelled challenge is noted as "none", which has
    // no colon and so can't be mistaken for credentials.
    answers_.push_back(credentials
                           ? base::UTF16ToUTF8(credentials->username) + ":" +
                                 base::UTF16ToUTF8(credentials->password)
                           : "none");
  }
  // The load was given up.
  void Close() { receiver_.reset(); }
  const std::vector<std::string>& answers() const { return answers_; }

 private:
  mojo::Receiver<network::mojom::AuthChallengeResponder> receiver_{this};
  std::vector<std::string> answers_;
};

class UrlLoaderNetworkObserverTest : public testing::Test {
 protected:
  UrlLoaderNetworkObserverTest() : application_(host_.isolate()) {
    client_.set_delegate(&application_);
    // Comes back as "pid":42 in the event's details.
    observer_.set_process_id(42);
  }
  // The body runs before the members are destroyed, so the client has lost its pointer by the time
  // the application goes.
  ~UrlLoaderNetworkObserverTest() override { client_.set_delegate(nullptr); }

  // Sends the same first-attempt challenge each time, so only the responder tells two of them
  // apart. It returns before the application has heard of it.
  void Challenge(FakeResponder* responder) {
    net::AuthChallengeInfo info;
    info.challenger = "http://127.0.0.1:8080";
    info.scheme = "basic";
    info.realm = "vault";
    auto headers = base::MakeRefCounted<net::HttpResponseHeaders>(
        "HTTP/1.1 401 Unauthorized\nWWW-Authenticate: Basic realm=\"vault\"\n");
    observer_.OnAuthRequired(std::nullopt, 1, GURL("http://127.0.0.1:8080/x"),
                             true, info, headers, responder->Remote());
  }

  void RunUntilIdle() { base::RunLoop().RunUntilIdle(); }

  // The order matters at destruction: the observer goes first, then the application, then the
  // client and the host whose isolate the application uses, and the task environment last.
  base::test::TaskEnvironment task_environment_;
  test::IsolateHostForTesting host_;
  AppBrowserClient client_;
  FakeApplication application_;
  UrlLoaderNetworkObserver observer_;
};

TEST_F(UrlLoaderNetworkObserverTest, ChallengesReachTheApplicationAndBack) {
  FakeResponder answered;
  Challenge(&answered);
  // The event comes in a later task.
  EXPECT_TRUE(application_.events().empty());
  RunUntilIdle();
  ASSERT_EQ(application_.events().size(), 1u);
  const FakeApplication::Event& event = application_.events()[0];
  EXPECT_FALSE(event.had_contents);
  // The header name arrives in lower case and its values as a list, although the raw header had
  // capitals and one value.
  EXPECT_EQ(
      event.details,
      R"({"url":"http://127.0.0.1:8080/x","pid":42,"isMainFrame":false,)"
      R"("isRequestForNavigation":false,"firstAuthAttempt":true,)"
      R"("responseHeaders":{"www-authenticate":["Basic realm=\"vault\""]}})");
  EXPECT_EQ(event.auth_info,
            R"({"isProxy":false,"scheme":"basic","host":"127.0.0.1",)"
            R"("port":8080,"realm":"vault"})");
  application_.Answer(0, {"user", "secret"});
  // A second answer does nothing.
  application_.Answer(0, {"other", "answer"});
  RunUntilIdle();
  EXPECT_EQ(answered.answers(), std::vector<std::string>{"user:secret"});
}

TEST_F(UrlLoaderNetworkObserverTest, AnswersWithoutCredentialsCancel) {
  struct Case {
    const char* name;
    bool prevent;
    std::vector<std::string> answer;
  };
  // A user name without a password counts as no credentials. The last case never calls the answer
  // function: not preventing the event is enough to cancel.
  const Case kCases[] = {
      {"one argument", true, {"user"}},
      {"no arguments", true, {}},
      {"not prevented", false, {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // The application is shared by the cases, and the size check and index 0 below need an empty
    // list.
    application_.events().clear();
    application_.set_prevent(c.prevent);
    FakeResponder responder;
    Challenge(&responder);
    RunUntilIdle();
    ASSERT_EQ(application_.events().size(), 1u);
    if (c.prevent) {
      // A prevented event sends nothing until the application has answered.
      EXPECT_TRUE(responder.answers().empty());
      application_.Answer(0, c.answer);
    }
    RunUntilIdle();
    EXPECT_EQ(responder.answers(), std::vector<std::string>{"none"});
  }
}

TEST_F(UrlLoaderNetworkObserverTest, RelaysAreIndependentAndEndWithTheirLoad) {
  FakeResponder first;
  FakeResponder second;
  FakeResponder dropped;
  Challenge(&first);
  Challenge(&second);
  Challenge(&dropped);
  RunUntilIdle();
  ASSERT_EQ(application_.events().size(), 3u);
  // The load behind the third is given up while the application decides.
  dropped.Close();
  RunUntilIdle();
  // Answered out of order on purpose: each function must reach the responder of its own challenge
  // and not the one that has waited longest.
  application_.Answer(1, {"b", "2"});
  application_.Answer(0, {"a", "1"});
  // The third pipe is already closed, so this answer must be dropped without harm to the other
  // two.
  application_.Answer(2, {"late", "answer"});
  RunUntilIdle();
  EXPECT_EQ(first.answers(), std::vector<std::string>{"a:1"});
  EXPECT_EQ(second.answers(), std::vector<std::string>{"b:2"});
  EXPECT_TRUE(dropped.answers().empty());
}

// The loop is never run here, so each callback must have run before its call returned.
TEST_F(UrlLoaderNetworkObserverTest, OtherQuestionsAreAnsweredAtOnce) {
  int ssl_answer = 0;
  observer_.OnSSLCertificateError(
      GURL("https://127.0.0.1/"), net::ERR_CERT_AUTHORITY_INVALID,
      net::SSLInfo(), /*fatal=*/false,
      base::BindOnce([](int* out, int error) { *out = error; }, &ssl_answer));
  // The caller gets the same error back, so the certificate problem is not overridden.
  EXPECT_EQ(ssl_answer, net::ERR_CERT_AUTHORITY_INVALID);
  int acknowledged = 0;
  auto count = [](int* n) { ++*n; };
  observer_.OnClearSiteData(GURL("https://127.0.0.1/"), "\"cache\"", 0,
                            base::BindOnce(count, &acknowledged));
  observer_.OnLoadingStateUpdate(network::mojom::LoadInfo(),
                                 base::BindOnce(count, &acknowledged));
  observer_.OnSharedStorageHeaderReceived("https://127.0.0.1", "clear",
                                          base::BindOnce(count, &acknowledged));
  // One counter serves three different notifications, so 3 means that none was left waiting.
  EXPECT_EQ(acknowledged, 3);
}

}  // namespace
}  // namespace vireo
