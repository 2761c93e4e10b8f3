/*
 * Drives SimpleURLLoader's streaming download from a fake network side and checks the exact order
 * of its callbacks. The test calls Respond, Write, Finish or Redirect on ScriptedLoad, and the
 * loader handles them once RunUntilIdle lets the tasks run. StreamJournal and the listeners
 * registered by Start write to one shared list of strings, so a single comparison covers the order
 * of start, progress, data and completion. The journal also keeps the resume closures, which a
 * test runs to let the stream go on.
 */
#include "platform/network/public/cpp/simple_url_loader.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/functional/bind.h"
#include "platform/base/test/task_environment.h"
#include "platform/network/net/base/net_errors.h"

namespace network {
namespace {

// A factory and loader the test drives by hand: it keeps the one load's
// client and records what the loader asked of it.
class ScriptedLoad : public mojom::URLLoaderFactory, public mojom::URLLoader {
 public:
  void CreateLoaderAndStart(mojo::PendingReceiver<mojom::URLLoader> loader,
                            int32_t /*request_id*/,
                            uint32_t options,
                            const ResourceRequest& request,
                            mojo::PendingRemote<mojom::URLLoaderClient> client,
                            int32_t /*traffic_annotation*/) override {
    options_ = options;
    request_ = request;
    // Binding both ends here is what lets the test play the server: calls from the loader arrive
    // on receiver_, and Respond, Redirect and Finish talk back through client_. None of those
    // three may be used before the load has started.
    receiver_.Bind(std::move(loader));
    client_.Bind(std::move(client));
  }
  void Clone(mojo::PendingReceiver<mojom::URLLoaderFactory>) override {}
  void FollowRedirect(const std::vector<std::string>& removed_headers,
                      const net::HttpRequestHeaders&,
                      const net::HttpRequestHeaders&,
                      const std::optional<GURL>&) override {
    followed_.push_back(removed_headers);
  }
  void SetPriority(int32_t, int32_t) override {}

  // Sends a head with `status` and keeps the body pipe's writing end.
  void Respond(int status) {
    auto head = std::make_unique<mojom::URLResponseHead>();
    head->headers = base::MakeRefCounted<net::HttpResponseHeaders>(
        "HTTP/1.1 " + std::to_string(status) + " X\r\n\r\n");
    mojo::ScopedDataPipeConsumerHandle consumer;
    // The ASSERT returns from Respond when the pipe can't be made, so no head is sent without a
    // body pipe.
    ASSERT_EQ(mojo::CreateDataPipe(nullptr, producer_, consumer),
              mojo::MOJO_RESULT_OK);
    client_->OnReceiveResponse(std::move(head), std::move(consumer));
  }
  void Write(const std::string& bytes) {
    // WriteData takes the size by pointer, hence the local copy. Respond must have run first,
    // since it creates the pipe that producer_ writes to.
    size_t size = bytes.size();
    ASSERT_EQ(producer_.WriteData(bytes.data(), &size), mojo::MOJO_RESULT_OK);
  }
  void Finish(int error) {
    // Dropping the writing end marks the end of the body. The loader can still read what was
    // written before, so Finish may follow Write at once.
    producer_.reset();
    client_->OnComplete(mojom::URLLoaderCompletionStatus(error));
  }
  void Redirect(const std::string& url) {
    net::RedirectInfo info;
    info.status_code = 302;
    info.new_method = "GET";
    info.new_url = GURL(url);
    auto head = std::make_unique<mojom::URLResponseHead>();
    head->headers = base::MakeRefCounted<net::HttpResponseHeaders>(
        "HTTP/1.1 302 Found\r\n\r\n");
    client_->OnReceiveRedirect(info, std::move(head));
  }

  mojo::Remote<mojom::URLLoaderClient>& client() { return client_; }
  uint32_t options() const { return options_; }
  const ResourceRequest& request() const { return request_; }
  const std::vector<std::vector<std::string>>& followed() const {
    return followed_;
  }

 private:
  uint32_t options_ = 0;
  ResourceRequest request_;
  std::vector<std::vector<std::string>> followed_;
  mojo::Receiver<mojom::URLLoader> receiver_{this};
  mojo::Remote<mojom::URLLoaderClient> client_;
  mojo::ScopedDataPipeProducerHandle producer_;
};

// Writes down every callback of a streaming load, and may delete the
// loader from inside one of them.
class StreamJournal : public SimpleURLLoaderStreamConsumer {
 public:
  void OnDataReceived(std::string_view data,
                      base::OnceClosure resume) override {
    entries.push_back("data " + std::string(data));
    // Keeping the closure unrun holds the stream back, which lets a test look at the moment
    // between two pieces.
    resumes.push_back(std::move(resume));
  }
  void OnComplete(bool success) override {
    entries.push_back(success ? "complete" : "failed");
  }
  void OnRetry(base::OnceClosure) override {}

  std::vector<std::string> entries;
  std::vector<base::OnceClosure> resumes;
};

class SimpleURLLoaderTest : public testing::Test {
 protected:
  void Start(bool allow_http_errors = true) {
    // The old loader goes first because it was started with a raw pointer to the old ScriptedLoad,
    // which the next line destroys.
    loader_.reset();
    load_ = std::make_unique<ScriptedLoad>();
    auto request = std::make_unique<ResourceRequest>();
    request->url = GURL("http://a.test/");
    request->headers.SetHeader("X-Drop", "1");
    loader_ = SimpleURLLoader::Create(std::move(request), 0);
    loader_->SetAllowHttpErrorResults(allow_http_errors);
    // The first test reads this value back from the factory's side to see that the options arrive
    // unchanged.
    loader_->SetURLLoaderFactoryOptions(0x40000002);
    loader_->SetOnResponseStartedCallback(base::BindOnce(
        [](StreamJournal* journal, const GURL& url,
           const mojom::URLResponseHead& head) {
          journal->entries.push_back(
              "started " + url.spec() + " " +
              std::to_string(head.headers->response_code()));
        },
        &journal_));
    loader_->SetOnDownloadProgressCallback(base::BindRepeating(
        [](StreamJournal* journal, uint64_t current) {
          journal->entries.push_back("progress " + std::to_string(current));
        },
        &journal_));
    loader_->SetOnUploadProgressCallback(base::BindRepeating(
        [](StreamJournal* journal, uint64_t position, uint64_t total) {
          journal->entries.push_back("upload " + std::to_string(position) +
                                     "/" + std::to_string(total));
        },
        &journal_));
    loader_->DownloadAsStream(load_.get(), &journal_);
  }

  std::vector<std::string> Take() {
    // Empties the journal as it reads it, so each comparison covers just what happened since the
    // last one.
    return std::exchange(journal_.entries, {});
  }

  // The order of these members matters for teardown, which runs from the last to the first. The
  // loader goes before the journal and the load it points to, and the task environment outlives
  // them all.
  base::test::TaskEnvironment task_environment_;
  std::unique_ptr<ScriptedLoad> load_;
  StreamJournal journal_;
  std::unique_ptr<SimpleURLLoader> loader_;
};

TEST_F(SimpleURLLoaderTest, StreamsOnePieceAtATimeWithProgress) {
  Start();
  EXPECT_EQ(load_->options(), 0x40000002u);
  // Start doesn't set this flag on its request, so the loader has to turn it on itself; Start does
  // register an upload progress listener.
  EXPECT_TRUE(load_->request().enable_upload_progress);
  bool acknowledged = false;
  // The bound callback is the acknowledgement the sender waits for. The flag checked below proves
  // that the loader ran it and did not just report 3/10.
  load_->client()->OnUploadProgress(
      3, 10, base::BindOnce([](bool* out) { *out = true; }, &acknowledged));
  load_->Respond(200);
  load_->Write("abc");
  task_environment_.RunUntilIdle();
  EXPECT_TRUE(acknowledged);
  EXPECT_EQ(Take(), (std::vector<std::string>{"upload 3/10",
                                              "started http://a.test/ 200",
                                              "progress 3", "data abc"}));
  // The next piece waits for the resume.
  load_->Write("de");
  load_->Finish(net::OK);
  task_environment_.RunUntilIdle();
  // Two more bytes and the end of the load have arrived by now, yet nothing may be reported while
  // the first resume is outstanding.
  EXPECT_TRUE(Take().empty());
  std::move(journal_.resumes[0]).Run();
  task_environment_.RunUntilIdle();
  // Progress counts all bytes so far: 3 for "abc" plus 2 for "de" makes 5. Completion is still
  // held back, because the second piece has not been resumed.
  EXPECT_EQ(Take(), (std::vector<std::string>{"progress 5", "data de"}));
  std::move(journal_.resumes[1]).Run();
  task_environment_.RunUntilIdle();
  EXPECT_EQ(Take(), (std::vector<std::string>{"complete"}));
  EXPECT_EQ(loader_->NetError(), net::OK);
}

// With errors allowed, a 404 streams its body like any other response. With errors refused, the
// start is still reported, but the body is not: neither progress nor data appears, and NetError
// gives the response code failure although the load itself finished with OK.
TEST_F(SimpleURLLoaderTest, ErrorStatusFailsUnlessAllowed) {
  struct Case {
    bool allow;
    std::vector<std::string> expected;
    int error;
  };
  const Case cases[] = {
      {true,
       {"started http://a.test/ 404", "progress 2", "data no", "complete"},
       net::OK},
      {false,
       {"started http://a.test/ 404", "failed"},
       net::ERR_HTTP_RESPONSE_CODE_FAILURE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.allow);
    Start(c.allow);
    load_->Respond(404);
    load_->Write("no");
    load_->Finish(net::OK);
    task_environment_.RunUntilIdle();
    // Only the allowed case has a piece waiting to be resumed. Clearing the list afterwards
    // matters because the journal is shared by both cases, and a used closure left behind would be
    // run again in the next one.
    if (!journal_.resumes.empty()) {
      std::move(journal_.resumes[0]).Run();
      journal_.resumes.clear();
      task_environment_.RunUntilIdle();
    }
    EXPECT_EQ(Take(), c.expected);
    EXPECT_EQ(loader_->NetError(), c.error);
  }
}

TEST_F(SimpleURLLoaderTest, RedirectListenerDropsHeadersOrTheLoader) {
  Start();
  std::vector<std::string> seen;
  bool delete_loader = false;
  // The listener gets pointers to the test's locals and to loader_ itself, so it can change its
  // behaviour between redirects and delete the loader that is calling it.
  loader_->SetOnRedirectCallback(base::BindRepeating(
      [](std::vector<std::string>* seen, bool* delete_loader,
         std::unique_ptr<SimpleURLLoader>* loader, const GURL& before,
         const net::RedirectInfo& info, const mojom::URLResponseHead& head,
         std::vector<std::string>* removed) {
        seen->push_back(before.spec() + " > " + info.new_url.spec() + " " +
                        std::to_string(head.headers->response_code()));
        removed->push_back("X-Drop");
        if (*delete_loader) {
          loader->reset();
        }
      },
      &seen, &delete_loader, &loader_));
  load_->Redirect("http://b.test/");
  task_environment_.RunUntilIdle();
  // The loader passes the listener's removed headers on to FollowRedirect, which records one list
  // per redirect followed.
  ASSERT_EQ(load_->followed().size(), 1u);
  EXPECT_EQ(load_->followed()[0], std::vector<std::string>{"X-Drop"});
  EXPECT_EQ(loader_->GetFinalURL().spec(), "http://b.test/");

  // Deleted inside the listener: nothing follows and nothing more is said.
  delete_loader = true;
  load_->Redirect("http://c.test/");
  task_environment_.RunUntilIdle();
  EXPECT_EQ(seen,
            (std::vector<std::string>{"http://a.test/ > http://b.test/ 302",
                                      "http://b.test/ > http://c.test/ 302"}));
  EXPECT_EQ(load_->followed().size(), 1u);
  EXPECT_FALSE(loader_);
  // Deleting the loader counts as neither success nor failure, so the journal must not get a
  // "failed" entry either.
  EXPECT_TRUE(Take().empty());
}

}  // namespace
}  // namespace network
