// The factories a frame's subresources load through cross the committer's
// pipe to the renderer, and each load there starts on its scheme's factory,
// else on the default one, else completes with ERR_UNKNOWN_URL_SCHEME; a
// data URL without a factory answers in place.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/base/run_loop.h"
#include "platform/base/test/task_environment.h"
#include "platform/blink/public/common/loader/url_loader_factory_bundle.h"
#include "platform/content/common/frame_document_ipc.h"
#include "platform/mojo/bindings/receiver.h"
#include "platform/mojo/bindings/remote.h"
#include "platform/network/public/cpp/recording_url_loader_client.h"
#include "platform/network/public/cpp/self_deleting_url_loader_factory.h"

namespace content {
namespace {

// Completes every load with its own error code, which names the factory.
class NumberedFactory : public network::SelfDeletingURLLoaderFactory {
 public:
  // Nobody keeps a pointer to the new object: its life hangs on the pipe whose receiving end it is
  // given. The caller owns the other end, and closing that lets the factory go.
  static mojo::PendingRemote<network::mojom::URLLoaderFactory> Create(
      int error) {
    mojo::PendingRemote<network::mojom::URLLoaderFactory> remote;
    new NumberedFactory(remote.InitWithNewPipeAndPassReceiver(), error);
    return remote;
  }

  void CreateLoaderAndStart(
      mojo::PendingReceiver<network::mojom::URLLoader> /*loader*/,
      int32_t /*request_id*/,
      uint32_t /*options*/,
      const network::ResourceRequest& /*request*/,
      mojo::PendingRemote<network::mojom::URLLoaderClient> client,
      int32_t /*traffic_annotation*/) override {
    // The client's pipe is bound for this one message and closes on return, so the test relies on
    // a completion sent before the close still arriving. No response or body goes out.
    mojo::Remote<network::mojom::URLLoaderClient> answer(std::move(client));
    answer->OnComplete(network::mojom::URLLoaderCompletionStatus(error_));
  }

 private:
  // Private, so instances come only from Create and are on the heap, as an object that deletes
  // itself must be.
  NumberedFactory(mojo::PendingReceiver<network::mojom::URLLoaderFactory> r,
                  int error)
      : SelfDeletingURLLoaderFactory(std::move(r)), error_(error) {}

  const int error_;
};

// Keeps what the browser sent for one frame.
class Committer : public mojom::FrameDocumentCommitter {
 public:
  // The empty overrides are for messages this test never sends; only the factories' update is
  // acted on.
  void CommitDocument(int32_t,
                      uint32_t,
                      const std::string&,
                      const std::string&) override {}
  void DeleteFrame(int32_t) override {}
  void CreateFrame(int32_t,
                   int32_t,
                   uint32_t,
                   const std::vector<std::string>&) override {}
  void RunScript(int32_t,
                 uint32_t,
                 int32_t,
                 uint32_t,
                 const std::string&) override {}
  void CallMethod(int32_t,
                  uint32_t,
                  int32_t,
                  uint32_t,
                  const std::string&,
                  const std::string&,
                  const std::vector<std::string_view>&) override {}
  void UpdateDocumentHistory(int32_t,
                             uint32_t,
                             int32_t,
                             int32_t,
                             const std::string&,
                             const std::string&) override {}
  void UpdateSubresourceLoaderFactories(
      int32_t routing_id,
      blink::PendingURLLoaderFactoryBundle factories) override {
    routing_id_ = routing_id;
    factories_ = std::move(factories);
    // Runs after both fields are stored, because the closure ends the test's run loop and the test
    // reads them next. A null closure must not be run, hence the check.
    if (on_update_) {
      std::move(on_update_).Run();
    }
  }
  void UpdatePageState(int32_t,
                       uint32_t,
                       const std::string&,
                       const std::vector<std::string>&,
                       uint32_t) override {}
  void DeliverWindowNotice(int32_t,
                           mojom::WindowNotice,
                           int32_t,
                           const std::string&,
                           const std::string&) override {}

  int32_t routing_id_ = 0;
  // Still unbound pipe ends; the test moves them out into a bundle of its own.
  blink::PendingURLLoaderFactoryBundle factories_;
  base::OnceClosure on_update_;
};

TEST(SubresourceLoaderFactoriesTest, LoadsStartOnTheirSchemesFactory) {
  struct Case {
    bool with_default;
    const char* url;
    int expected_error;
    // Stays empty for the numbered factories, which send no body; only data URLs that parse name
    // one.
    const char* body = "";
  } cases[] = {
      {true, "app://host/a.js", -101},
      {true, "file:///tmp/a.js", -102},
      {true, "https://example.test/a.js", -100},
      {true, "other://x/", -100},
      {false, "https://example.test/a.js", -302},
      {false, "app://host/a.js", -101},
      {true, "data:text/plain,a%20b", 0, "a b"},
      {false, "data:;base64,aGk=", 0, "hi"},
      {false, "data:no-comma", -300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    // Declared first and so destroyed last, after the pipes and run loops of the case that depend
    // on it.
    base::test::TaskEnvironment task_environment;
    Committer committer;
    mojo::Remote<mojom::FrameDocumentCommitter> remote;
    mojo::Receiver<mojom::FrameDocumentCommitter> receiver(
        &committer, remote.BindNewPipeAndPassReceiver());
    blink::PendingURLLoaderFactoryBundle sent;
    if (c.with_default) {
      sent.default_factory = NumberedFactory::Create(-100);
    }
    // Present in every case, so "app" gives -101 even without a default, while "https" falls to
    // the default's -100 or, without one, to -302.
    sent.scheme_specific_factories["app"] = NumberedFactory::Create(-101);
    sent.scheme_specific_factories["file"] = NumberedFactory::Create(-102);
    base::RunLoop updated;
    // Set before the message is sent, so the closure is in place whenever the update arrives.
    committer.on_update_ = updated.QuitClosure();
    remote->UpdateSubresourceLoaderFactories(7, std::move(sent));
    updated.Run();
    EXPECT_EQ(committer.routing_id_, 7);

    {
      // The inner scope ends the bundle before RunUntilIdle below; were it still alive there, its
      // pipes would stay open and the factories would not be deleted.
      blink::URLLoaderFactoryBundle bundle(std::move(committer.factories_));
      base::RunLoop loaded;
      network::RecordingURLLoaderClient client;
      // Set before Start, since a load answered in place may finish early; a RunLoop told to quit
      // before Run returns from it at once.
      client.set_on_done(loaded.QuitClosure());
      network::ResourceRequest request;
      request.url = GURL(c.url);
      client.Start(&bundle, request);
      loaded.Run();
      // Has to be an ASSERT, as the next check dereferences the status.
      ASSERT_TRUE(client.status());
      // A data URL without a comma ends with -300, not -302: its scheme is handled, and it is the
      // URL that fails.
      EXPECT_EQ(client.status()->error_code, c.expected_error);
      EXPECT_EQ(client.body(), c.body);
    }
    // The factories hear their pipes close and go.
    task_environment.RunUntilIdle();
  }
}

}  // namespace
}  // namespace content
