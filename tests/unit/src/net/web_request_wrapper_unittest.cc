#include "src/net/web_request_wrapper.h"

#include <gtest/gtest.h>
#include <v8-context.h>
#include <v8-object.h>

#include <set>
#include <string>
#include <vector>

#include "platform/base/functional/bind.h"
#include "platform/extensions/web_request_info.h"
#include "platform/gin/converter.h"
#include "platform/network/net/base/net_errors.h"
#include "src/bridge/emitter_prototype.h"
#include "tests/support/node/node_test_environment.h"

namespace vireo {
namespace {

extensions::WebRequestInfo MakeInfo(
    uint64_t id,
    const std::string& url,
    extensions::WebRequestResourceType type =
        extensions::WebRequestResourceType::kScript) {
  network::ResourceRequest request;
  request.url = GURL(url);
  // The 9 is the frame routing id, the one for which WriteTestFrame adds a key.
  extensions::WebRequestInfo info(id, 3, 9, request, false, true, false,
                                  std::nullopt);
  // Set by hand, so that a test picks the type without having to shape a request that leads to it.
  info.resource_type = type;
  return info;
}

// For tests that look at the details or the out parameters and not at the result code.
WebRequestStageHandler::CompletionCallback Ignore() {
  return base::BindOnce([](int) {});
}

extensions::URLPattern Pattern(const std::string& text) {
  extensions::URLPattern pattern(extensions::URLPattern::kSchemeAll);
  // EXPECT, because ASSERT cannot be used in a function that returns a value; a pattern that fails
  // to parse is reported, and the test goes on with it.
  EXPECT_EQ(pattern.Parse(text), extensions::URLPattern::ParseResult::kSuccess);
  return pattern;
}

TEST(WebRequestListenerTest, Matches) {
  using Type = extensions::WebRequestResourceType;
  // No include pattern matches nothing, not everything. An exclude pattern that fits overrides the
  // include, and one that does not fit changes nothing. Empty types admit any type, while {3}
  // admits the script request and turns the image away.
  struct Case {
    std::vector<const char*> include;
    std::vector<const char*> exclude;
    std::set<uint8_t> types;
    const char* url;
    Type type;
    bool matches;
  } cases[] = {
      {{}, {}, {}, "http://a.test/", Type::kScript, false},
      {{"<all_urls>"}, {}, {}, "http://a.test/", Type::kScript, true},
      {{"<all_urls>"},
       {"http://a.test/*"},
       {},
       "http://a.test/",
       Type::kScript,
       false},
      {{"<all_urls>"},
       {"http://b.test/*"},
       {},
       "http://a.test/",
       Type::kScript,
       true},
      {{"http://a.test/*"}, {}, {3}, "http://a.test/", Type::kScript, true},
      {{"http://a.test/*"}, {}, {3}, "http://a.test/", Type::kImage, false},
      {{"http://a.test/*"}, {}, {}, "http://b.test/", Type::kScript, false},
      // The same pattern twice is one.
      {{"http://a.test/*", "http://a.test/*"},
       {},
       {},
       "http://a.test/",
       Type::kScript,
       true},
  };
  for (const Case& c : cases) {
    WebRequestListener listener;
    for (const char* text : c.include) {
      listener.include.insert(Pattern(text));
    }
    for (const char* text : c.exclude) {
      listener.exclude.insert(Pattern(text));
    }
    listener.types = c.types;
    EXPECT_EQ(listener.Matches(MakeInfo(1, c.url, c.type)), c.matches) << c.url;
  }
  WebRequestListener twice;
  twice.include.insert(Pattern("http://a.test/*"));
  twice.include.insert(Pattern("http://a.test/*"));
  // Equal patterns collapse in the set, so patterns must compare by their content.
  EXPECT_EQ(twice.include.size(), 1u);
}

// Frame keys for the frame with routing id 9 only.
void WriteTestFrame(v8::Isolate* isolate,
                    v8::Local<v8::Object> details,
                    int32_t render_process_id,
                    int32_t frame_routing_id) {
  if (frame_routing_id != 9) {
    return;
  }
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  // Null is enough as a value, since the test lists the keys alone.
  details->Set(context, gin::StringToV8(isolate, "frame"), v8::Null(isolate))
      .Check();
}

class WebRequestWrapperTest : public testing::Test {
 protected:
  void SetUp() override {
    v8::Isolate* isolate = env_.isolate();
    v8::Local<v8::Object> prototype =
        env_.RunScript("require('events').EventEmitter.prototype")
            .As<v8::Object>();
    StoreEmitterPrototype(isolate, &prototype);
    WebRequestWrapper::Created created =
        WebRequestWrapper::Create(isolate, nullptr);
    ASSERT_FALSE(created.first.IsEmpty());
    object_ = created.second;
    wrapper_.Reset(isolate, created.first);
    env_.context()
        ->Global()
        ->Set(env_.context(), gin::StringToV8(isolate, "wr"), created.first)
        .Check();
    Run("globalThis.log = []; globalThis.answers = [];"
        "process.emitWarning = (text, type) => log.push("
        "  'warning ' + String(text).length);"
        "globalThis.attempt = (f) => { try { f(); return 'ok'; } catch (e) {"
        "  return e.constructor.name + ' ' + e.message; } };");
  }
  void TearDown() override {
    WebRequestWrapper::SetFrameDetailsWriter(nullptr);
    wrapper_.Reset();
    // Collected before the isolate goes, so its native half is freed.
    Run("delete globalThis.wr");
    env_.CollectGarbage();
  }

  std::string Run(const std::string& source) {
    return env_.RunScriptToString(source);
  }
  std::string Log() {
    // Lets posted work finish before the log is read. The entries are sorted, so their order
    // proves nothing, and the log is emptied so that the next call returns just what is new.
    env_.RunUntilIdle();
    return Run(
        "(() => { const text = log.sort().join('|'); log.length = 0;"
        "  return text; })()");
  }

  test::NodeTestEnvironment env_;
  WebRequestWrapper* object_ = nullptr;
  v8::Global<v8::Object> wrapper_;
  network::ResourceRequest request_;
};

TEST_F(WebRequestWrapperTest, SetterArgumentsAndFilters) {
  // The cases share one wrapper and build on each other. A setter that throws leaves the earlier
  // listener in force, so "empty" keeps answering after each TypeError until "typed" replaces it.
  // An empty urls list matches the request but warns once, when it is set. A types value that is
  // not an array is ignored, and null removes the listener even with a function after it.
  struct Case {
    const char* call;
    const char* outcome;
    // What a script request to http://a.test/s.js then logs.
    const char* seen;
  } cases[] = {
      {"wr.onSendHeaders(() => log.push('all'))", "ok", "all"},
      {"wr.onSendHeaders({urls: []}, () => log.push('empty'))", "ok",
       "empty|warning 108"},
      {"wr.onSendHeaders({}, () => log.push('x'))",
       "TypeError Parameter 'filter' must have property 'urls'.", "empty"},
      {"wr.onSendHeaders({urls: [1]}, () => log.push('x'))",
       "TypeError Parameter 'filter' must have property 'urls'.", "empty"},
      {"wr.onSendHeaders({urls: ['<all_urls>'], types: ['nope']}, () => "
       "log.push('x'))",
       "TypeError Invalid type nope", "empty"},
      {"wr.onSendHeaders({urls: ['http://a.test']}, () => log.push('x'))",
       "TypeError Invalid url pattern http://a.test: Empty path.", "empty"},
      {"wr.onSendHeaders(undefined)", "TypeError Must pass null or a Function",
       "empty"},
      {"wr.onSendHeaders({urls: ['<all_urls>']})",
       "TypeError Must pass null or a Function", "empty"},
      {"wr.onSendHeaders({urls: ['http://a.test/*'], types: 'x'}, () => "
       "log.push('typed'))",
       "ok", "typed"},
      {"wr.onSendHeaders({urls: ['<all_urls>'], types: ['image']}, () => "
       "log.push('image'))",
       "ok", ""},
      {"wr.onSendHeaders({urls: ['<all_urls>'], excludeUrls: "
       "['http://a.test/*']}, () => log.push('excluded'))",
       "ok", ""},
      {"wr.onSendHeaders(null, () => log.push('ignored'))", "ok", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    EXPECT_EQ(Run(std::string("attempt(() => ") + c.call + ")"), c.outcome);
    extensions::WebRequestInfo info = MakeInfo(1, "http://a.test/s.js");
    // Sent after failed setters too, to show which listener is still in place.
    object_->NotifySendHeaders(&info, request_, {});
    EXPECT_EQ(Log(), c.seen);
  }
  // The last case passed null, so nothing is left.
  EXPECT_FALSE(object_->HasListeners());
}

TEST_F(WebRequestWrapperTest, NullRemovesOnlyItsOwnEvent) {
  Run("wr.onCompleted(() => log.push('completed'));"
      "wr.onErrorOccurred((d) => log.push('error ' + d.error));"
      "wr.onCompleted(null);");
  extensions::WebRequestInfo info = MakeInfo(1, "http://a.test/");
  object_->NotifyCompleted(&info, request_, net::OK);
  // Sent for the same request as the completion, so the one log entry shows that the two events
  // keep separate listeners.
  object_->NotifyErrorOccurred(&info, request_, net::ERR_BLOCKED_BY_CLIENT);
  EXPECT_EQ(Log(), "error net::ERR_BLOCKED_BY_CLIENT");
  EXPECT_TRUE(object_->HasListeners());
}

TEST_F(WebRequestWrapperTest, NoListenerOrNoMatchGoesOnUnasked) {
  bool ran = false;
  extensions::WebRequestInfo info = MakeInfo(1, "http://a.test/");
  GURL redirect;
  // OK tells the caller to go on at once, and the callback must then stay unused, or the request
  // would continue twice. The first call has no listener, and the second has one whose pattern
  // does not fit.
  EXPECT_EQ(
      object_->HandleBeforeRequest(
          &info, request_,
          base::BindOnce([](bool* ran, int) { *ran = true; }, &ran), &redirect),
      net::OK);
  Run("wr.onBeforeRequest({urls: ['http://b.test/*']}, () => log.push('b'))");
  EXPECT_EQ(
      object_->HandleBeforeRequest(
          &info, request_,
          base::BindOnce([](bool* ran, int) { *ran = true; }, &ran), &redirect),
      net::OK);
  // A callback posted by mistake would run here and be caught by the next check.
  env_.RunUntilIdle();
  EXPECT_FALSE(ran);
  EXPECT_EQ(Log(), "");
}

TEST_F(WebRequestWrapperTest, DetailsKeysComeInOrder) {
  WebRequestWrapper::SetFrameDetailsWriter(&WriteTestFrame);
  // Object.keys gives names in the order they were added, so the log shows the order in which the
  // details were written.
  Run("wr.onBeforeRequest((d, answer) => { log.push(Object.keys(d).join());"
      "  answers.push(answer); });"
      "wr.onResponseStarted((d) => log.push(Object.keys(d).join() + ' ' +"
      "  JSON.stringify(d.responseHeaders) + ' ' + d.statusCode));");
  extensions::WebRequestInfo framed = MakeInfo(1, "http://a.test/");
  GURL redirect;
  EXPECT_EQ(
      object_->HandleBeforeRequest(&framed, request_, Ignore(), &redirect),
      net::ERR_IO_PENDING);
  // The frame key comes from WriteTestFrame and lands between resourceType and referrer.
  EXPECT_EQ(Log(),
            "id,url,method,timestamp,resourceType,frame,referrer,"
            "redirectURL");

  extensions::WebRequestInfo frameless = MakeInfo(2, "http://a.test/");
  // The writer adds nothing for id 4, so the frame key is missing from the second list.
  frameless.frame_routing_id = 4;
  net::IPEndPoint endpoint;
  endpoint.address = net::IPAddress::IPv4Localhost();
  // Header names keep their case: b: 1 and b: 4 gather into one list in the order received, while
  // B stays apart. The names then come out in byte order, which puts B before a and a before b.
  frameless.AddResponseInfo(
      base::MakeRefCounted<net::HttpResponseHeaders>(
          "HTTP/1.1 201 Made\r\nb: 1\r\nB: 2\r\na: 3\r\nb: 4\r\n"),
      endpoint, false);
  object_->NotifyResponseStarted(&frameless, request_);
  EXPECT_EQ(Log(),
            "id,url,method,timestamp,resourceType,ip,fromCache,statusLine,"
            "statusCode,responseHeaders,referrer "
            "{\"B\":[\"2\"],\"a\":[\"3\"],\"b\":[\"1\",\"4\"]} 201");
}

TEST_F(WebRequestWrapperTest, BeforeRequestAnswers) {
  Run("wr.onBeforeRequest((d, answer) => answers.push(answer));");
  // cancel wins over a redirect given with it, and the redirect stays empty. A redirectURL that is
  // not a string is ignored without an error, cancel: 0 does not cancel, and undefined counts as
  // an empty answer.
  struct Case {
    const char* answer;
    int result;
    const char* redirect;
  } cases[] = {
      {"{}", net::OK, ""},
      {"undefined", net::OK, ""},
      {"{redirectURL: 'http://b.test/'}", net::OK, "http://b.test/"},
      {"{redirectURL: 5}", net::OK, ""},
      {"{cancel: true, redirectURL: 'http://b.test/'}",
       net::ERR_BLOCKED_BY_CLIENT, ""},
      {"{cancel: 0}", net::OK, ""},
  };
  uint64_t id = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    extensions::WebRequestInfo info = MakeInfo(id++, "http://a.test/");
    GURL redirect;
    // net::OK is a value too, so an optional is needed to tell a callback that succeeded from one
    // that has not run.
    std::optional<int> result;
    ASSERT_EQ(object_->HandleBeforeRequest(
                  &info, request_,
                  base::BindOnce(
                      [](std::optional<int>* out, int error) { *out = error; },
                      &result),
                  &redirect),
              net::ERR_IO_PENDING);
    // The listener ran inside HandleBeforeRequest, so its answer function is already on the list,
    // and pop takes the one for this request.
    Run(std::string("answers.pop()(") + c.answer + ")");
    // Always posted, never run inside the answer.
    EXPECT_FALSE(result);
    // The posted callback writes to result, a local of this pass, so it has to run before the pass
    // ends.
    env_.RunUntilIdle();
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(redirect.spec(), c.redirect);
  }
  // Each answer must have taken its call off the pending list.
  EXPECT_EQ(object_->pending_call_count_for_testing(), 0u);
}

TEST_F(WebRequestWrapperTest, BeforeSendHeadersNameSets) {
  Run("wr.onBeforeSendHeaders((d, answer) => answers.push(answer));");
  // In the first case Keep is unchanged and is in neither set, Drop is missing from the answer and
  // so removed, and Added and x-value are set. Names are compared without case, so x-value
  // replaces X-Value and does not also remove it. An answer without requestHeaders changes
  // nothing. A value with a line break is dropped with its name, so Bad appears nowhere.
  struct Case {
    const char* answer;
    const char* removed;
    const char* set;
    const char* headers;
  } cases[] = {
      {"{requestHeaders: {Keep: '1', 'x-value': 'new', Added: 'a'}}", "Drop",
       "Added,x-value", "Added=a,Keep=1,x-value=new"},
      {"{}", "", "", "Keep=1,Drop=2,X-Value=old"},
      {"{requestHeaders: {Keep: '1', Bad: 'a\\r\\nInjected: b'}}",
       "Drop,X-Value", "", "Keep=1"},
  };
  uint64_t id = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    net::HttpRequestHeaders headers;
    headers.SetHeader("Keep", "1");
    headers.SetHeader("Drop", "2");
    headers.SetHeader("X-Value", "old");
    extensions::WebRequestInfo info = MakeInfo(id++, "http://a.test/");
    // An empty list is a valid outcome, so this start value shows up if the callback never ran.
    std::string removed = "unset";
    std::string set;
    object_->HandleBeforeSendHeaders(
        &info, request_,
        base::BindOnce(
            [](std::string* removed_out, std::string* set_out,
               const std::set<std::string>& removed,
               const std::set<std::string>& set, int) {
              // A std::set iterates in byte order, which puts capitals first and gives
              // "Added,x-value".
              auto join = [](const std::set<std::string>& names) {
                std::string text;
                for (const std::string& name : names) {
                  text += (text.empty() ? "" : ",") + name;
                }
                return text;
              };
              *removed_out = join(removed);
              *set_out = join(set);
            },
            &removed, &set),
        &headers);
    Run(std::string("answers.pop()(") + c.answer + ")");
    env_.RunUntilIdle();
    EXPECT_EQ(removed, c.removed);
    EXPECT_EQ(set, c.set);
    std::string now;
    // The headers are read after the callback, since the answer edits them in place.
    for (const auto& header : headers.GetHeaderVector()) {
      now += (now.empty() ? "" : ",") + header.key + "=" + header.value;
    }
    EXPECT_EQ(now, c.headers);
  }
}

TEST_F(WebRequestWrapperTest, HeadersReceivedOverrides) {
  Run("wr.onHeadersReceived((d, answer) => answers.push(answer));");
  // A statusLine alone makes no override; it counts only beside responseHeaders. Headers alone
  // keep the received status line. A list of values becomes one line per value, and an entry with
  // a line break in its name or value is left out while the others stay, so just Fine survives.
  struct Case {
    const char* answer;
    const char* override_text;
  } cases[] = {
      {"{statusLine: 'HTTP/1.1 404 Gone'}", ""},
      {"{responseHeaders: {'X-A': ['1', '2']}}",
       "HTTP/1.1 200 OK|X-A: 1|X-A: 2"},
      {"{statusLine: 'HTTP/1.1 302 Found', responseHeaders: {Location: "
       "'/x'}}",
       "HTTP/1.1 302 Found|Location: /x"},
      {"{responseHeaders: {'Bad\\n': 'a', Ok: 'b\\rc', Fine: 'd'}}",
       "HTTP/1.1 200 OK|Fine: d"},
  };
  uint64_t id = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    // Held here for the whole pass, because the wrapper gets a bare pointer and the answer comes
    // later.
    auto received =
        base::MakeRefCounted<net::HttpResponseHeaders>("HTTP/1.1 200 OK\r\n");
    extensions::WebRequestInfo info = MakeInfo(id++, "http://a.test/");
    scoped_refptr<net::HttpResponseHeaders> override_headers;
    GURL redirect;
    // override_headers is still null when this returns; it is filled in once the answer arrives.
    object_->HandleHeadersReceived(&info, request_, Ignore(), received.get(),
                                   &override_headers, &redirect);
    Run(std::string("answers.pop()(") + c.answer + ")");
    env_.RunUntilIdle();
    std::string text;
    // A null override leaves text empty, which is how the first case shows that the response
    // stands as received.
    if (override_headers) {
      text = override_headers->GetStatusLine();
      // The position carried from call to call; it has to start at 0.
      size_t iter = 0;
      std::string name;
      std::string value;
      while (override_headers->EnumerateHeaderLines(&iter, &name, &value)) {
        text += "|" + name + ": " + value;
      }
    }
    EXPECT_EQ(text, c.override_text);
  }
}

TEST_F(WebRequestWrapperTest, LateAndRepeatedAnswersDoNothing) {
  Run("wr.onBeforeRequest((d, answer) => answers.push(answer));");
  int runs = 0;
  // A repeating callback, so that the same counter can serve three requests.
  auto count = base::BindRepeating([](int* runs, int) { ++*runs; }, &runs);
  GURL redirect;
  extensions::WebRequestInfo first = MakeInfo(1, "http://a.test/");
  object_->HandleBeforeRequest(&first, request_, count, &redirect);
  // The first answer settles the request, and the cancel after it is ignored.
  Run("answers[0]({}); answers[0]({cancel: true});");
  // No argument: a TypeError, and the answer can still come.
  extensions::WebRequestInfo second = MakeInfo(2, "http://a.test/");
  object_->HandleBeforeRequest(&second, request_, count, &redirect);
  // Compares the nine letters of the class name and leaves the message open.
  EXPECT_EQ(Run("attempt(() => answers[1]())").substr(0, 9), "TypeError");
  // After completion the call is gone.
  object_->NotifyCompleted(&second, request_, net::OK);
  // The answer function is still callable but its request is gone, so the counter stays at the 1
  // from the first request.
  Run("answers[1]({})");
  env_.RunUntilIdle();
  EXPECT_EQ(runs, 1);

  // Removing every listener leaves pending calls pending, and no listener.
  extensions::WebRequestInfo third = MakeInfo(3, "http://a.test/");
  object_->HandleBeforeRequest(&third, request_, count, &redirect);
  Run("wr.onBeforeRequest(null)");
  EXPECT_FALSE(object_->HasListeners());
  // Removing the listener neither answers nor drops the third request's call.
  EXPECT_EQ(object_->pending_call_count_for_testing(), 1u);
  // Forgetting the request is what clears a call that will get no answer.
  object_->ForgetRequestInfo(third);
  EXPECT_EQ(object_->pending_call_count_for_testing(), 0u);
}

}  // namespace
}  // namespace vireo
