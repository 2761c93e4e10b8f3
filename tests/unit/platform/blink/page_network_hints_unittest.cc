// The network hints of a frame's documents: which links become preconnect
// and DNS-prefetch hints, with which credentials, as the browser's handler
// receives them over the hints pipe.

#include "platform/blink/renderer/page_network_hints.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/blink/public/common/network_hints/network_hints_ipc.h"
#include "platform/blink/renderer/web_local_frame.h"
#include "platform/mojo/bindings/receiver.h"
#include "tests/support/node/node_test_environment.h"

namespace blink {
namespace {

// The browser's handler: one line per hint.
class RecordingHintsHandler : public mojom::NetworkHintsHandler {
 public:
  // Lines are kept in order of arrival, so the tests check the order of the hints as well.
  std::vector<std::string> log;

  void PrefetchDNS(const std::vector<url::SchemeHostPort>& urls) override {
    std::string line = "dns";
    for (const url::SchemeHostPort& url : urls) {
      line += " " + url.scheme() + "://" + url.host() + ":" +
              std::to_string(url.port());
    }
    log.push_back(line);
  }
  void Preconnect(const url::SchemeHostPort& url,
                  bool allow_credentials) override {
    log.push_back("preconnect " + url.GetURL().spec() +
                  (allow_credentials ? " credentials" : " anonymous"));
  }
};

// A frame whose browser serves only the hints interface, or nothing.
class HintsFrameClient : public WebLocalFrameClient {
 public:
  explicit HintsFrameClient(bool has_browser) : has_browser_(has_browser) {}

  bool BindBrowserInterface(const std::string& name,
                            mojo::ScopedMessagePipeHandle pipe) override {
    // Counted before the check, so that refused requests show up too.
    ++requests;
    if (!has_browser_ || name != mojom::NetworkHintsHandler::Name_) {
      return false;
    }
    // A receiver must be unbound before Bind, so an earlier pipe is let go when a frame asks
    // again.
    receiver_.reset();
    receiver_.Bind(
        mojo::PendingReceiver<mojom::NetworkHintsHandler>(std::move(pipe)));
    return true;
  }

  RecordingHintsHandler handler;
  int requests = 0;

 private:
  const bool has_browser_;
  // Declared after the handler it points to, so it is destroyed first and can't deliver a message
  // to a dead handler.
  mojo::Receiver<mojom::NetworkHintsHandler> receiver_{&handler};
};

class PageNetworkHintsTest : public testing::Test {
 protected:
  // The hints the browser heard of `html` at `url`, once the frame's
  // tasks ran.
  std::vector<std::string> HintsOf(HintsFrameClient* client,
                                   const std::string& url,
                                   const std::string& html) {
    // Needed for the V8 handles created on this stack while the frame is made and loaded.
    v8::HandleScope scope(env_.isolate());
    std::unique_ptr<WebLocalFrame> frame =
        WebLocalFrame::Create(env_.isolate(), client, nullptr);
    std::string error;
    EXPECT_TRUE(frame->LoadDocument(GURL(url), html, &error)) << error;
    // Hints cross a message pipe and reach the handler as tasks, so the log is read only after
    // these have run. The frame has to stay alive until then.
    env_.task_environment().RunUntilIdle();
    // This is all the client has logged so far, not just this page's part, so a caller that wants
    // one page's hints passes a new client.
    return client->handler.log;
  }

  vireo::test::NodeTestEnvironment env_;
};

TEST_F(PageNetworkHintsTest, LinksBecomeHintsWithTheirCredentials) {
  struct Case {
    const char* name;
    const char* html;
    std::vector<std::string> hints;
  } cases[] = {
      {"preconnect without crossorigin carries credentials",
       "<link rel=preconnect href='http://a.test:8080/path?q'>",
       {"preconnect http://a.test:8080/ credentials"}},
      {"every crossorigin value but use-credentials is anonymous",
       "<link rel=preconnect href='https://b.test/' crossorigin=anonymous>"
       "<link rel=preconnect href='https://c.test/' crossorigin>"
       "<link rel=preconnect href='https://d.test/' crossorigin=bogus>"
       "<link rel=preconnect href='https://e.test/' "
       "crossorigin=USE-CREDENTIALS>",
       {"preconnect https://b.test/ anonymous",
        "preconnect https://c.test/ anonymous",
        "preconnect https://d.test/ anonymous",
        "preconnect https://e.test/ credentials"}},
      {"dns-prefetch hosts go in one list, resolved against the base",
       "<base href='http://base.test/dir/'>"
       "<link rel=dns-prefetch href='//f.test'>"
       "<link rel=DNS-Prefetch href='https://g.test:444/x'>",
       {"dns http://f.test:80 https://g.test:444"}},
      {"one link may be both",
       "<link rel='preconnect dns-prefetch' href='http://h.test/'>",
       {"preconnect http://h.test/ credentials", "dns http://h.test:80"}},
      {"no hint for other links, other schemes or no href",
       "<link rel=stylesheet href='http://i.test/s.css'>"
       "<link rel=preconnect href='file:///j'>"
       "<link rel=preconnect href='data:text/plain,k'>"
       "<link rel=preconnect><link rel=dns-prefetch>",
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HintsFrameClient client(/*has_browser=*/true);
    EXPECT_EQ(HintsOf(&client, "file:///p/page.html", c.html), c.hints);
  }
}

TEST_F(PageNetworkHintsTest, APageWithoutHintsAsksTheBrowserNothing) {
  HintsFrameClient client(/*has_browser=*/true);
  EXPECT_TRUE(HintsOf(&client, "file:///p/page.html", "<p>plain</p>").empty());
  // The interface is requested only when there is a hint to send.
  EXPECT_EQ(client.requests, 0);
}

TEST_F(PageNetworkHintsTest, EachDocumentOfAFrameSendsItsHintsOnOnePipe) {
  HintsFrameClient client(/*has_browser=*/true);
  v8::HandleScope scope(env_.isolate());
  std::unique_ptr<WebLocalFrame> frame =
      WebLocalFrame::Create(env_.isolate(), &client, nullptr);
  std::string error;
  // Both documents load before any task runs, so two messages wait on the pipe and must arrive in
  // the order of loading.
  for (const char* host : {"a.test", "b.test"}) {
    ASSERT_TRUE(frame->LoadDocument(
        GURL("file:///p/page.html"),
        std::string("<link rel=dns-prefetch href='http://") + host + "/'>",
        &error))
        << error;
  }
  env_.task_environment().RunUntilIdle();
  EXPECT_EQ(client.handler.log,
            (std::vector<std::string>{"dns http://a.test:80",
                                      "dns http://b.test:80"}));
  // The second document reuses the connection made for the first, as it belongs to the frame and
  // not to the document.
  EXPECT_EQ(client.requests, 1);
}

TEST_F(PageNetworkHintsTest, AFrameWithoutABrowserDropsItsHints) {
  HintsFrameClient client(/*has_browser=*/false);
  // HintsOf also expects the load to succeed, so a refused interface may cost the hints but not
  // the page.
  EXPECT_TRUE(HintsOf(&client, "file:///p/page.html",
                      "<link rel=preconnect href='http://a.test/'>"
                      "<link rel=dns-prefetch href='http://b.test/'>")
                  .empty());
  // Asked once per hint, since nothing got bound.
  EXPECT_EQ(client.requests, 2);
}

}  // namespace
}  // namespace blink
