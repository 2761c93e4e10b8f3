// The front end's loads over a hand-answered network: pieces as text or
// Base64 under the stream id, the answer's status and headers, and the
// growing waits between tries of a load that ran out of resources (mock
// time).

#include "src/devtools/front_end_resource_loader.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/functional/bind.h"
#include "platform/base/test/task_environment.h"
#include "platform/network/net/base/net_errors.h"
#include "platform/network/net/http/http_response_headers.h"
#include "tests/support/scriptable_loader_factory.h"

namespace vireo {
namespace {

TEST(FrontEndResourceLoaderTest, AnnotationHashMatchesTheFormula) {
  // Computed apart from this code, over the same id.
  EXPECT_EQ(FrontEndLoadAnnotation(), 63854885);
  // Each character is added to 31 times the hash so far, so "ab" gives 97 * 31 + 98 = 3105.
  EXPECT_EQ(ComputeTrafficAnnotationHash("a"), 97);
  EXPECT_EQ(ComputeTrafficAnnotationHash("ab"), 97 * 31 + 98);
}

TEST(FrontEndResourceLoaderTest, RetriesOnlyRunningOutOfResourcesForAWhile) {
  struct Case {
    int error;
    // The delay that preceded the failed try, zero for the first one; it alone decides whether
    // another try follows and how long that one waits.
    int64_t waited_us;
    bool retried;
    // Read only in rows that are retried; elsewhere the zero is a filler.
    int64_t next_us;
  };
  // The first retry waits 250 ms and later ones double the last wait. The limit is on the previous
  // wait, not the next: 9999999 is still under ten seconds and doubles to 19999998, while exactly
  // 10000000 ends the tries. Other errors are final whatever the wait was.
  const Case cases[] = {
      {net::ERR_INSUFFICIENT_RESOURCES, 0, true, 250000},
      {net::ERR_INSUFFICIENT_RESOURCES, 250000, true, 500000},
      {net::ERR_INSUFFICIENT_RESOURCES, 9999999, true, 19999998},
      {net::ERR_INSUFFICIENT_RESOURCES, 10000000, false, 0},
      {net::ERR_FAILED, 0, false, 0},
      {net::ERR_CONNECTION_REFUSED, 250000, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.error << " " << c.waited_us);
    const base::TimeDelta waited = base::Microseconds(c.waited_us);
    EXPECT_EQ(ShouldRetryFrontEndLoad(c.error, waited), c.retried);
    if (c.retried) {
      EXPECT_EQ(NextFrontEndLoadRetryDelay(waited).InMicroseconds(), c.next_us);
    }
  }
  // The wait saturates rather than wrapping.
  EXPECT_GT(NextFrontEndLoadRetryDelay(base::TimeDelta::Max()),
            base::TimeDelta());
}

TEST(FrontEndResourceLoaderTest, AnswersStatusHeadersOrTheNetworkError) {
  auto headers = base::MakeRefCounted<net::HttpResponseHeaders>(
      "HTTP/1.1 404 Not Found\r\nA: 1\r\nB: x\r\nA: 2\r\n");
  // The header A comes twice, and the dictionary has one entry per name, so the later value
  // replaces the first.
  base::Value::Dict answer = FrontEndLoadAnswer(headers.get(), true, 0);
  EXPECT_EQ(answer.FindInt("statusCode"), 404);
  const base::Value::Dict* lines = answer.FindDict("headers");
  ASSERT_TRUE(lines);
  EXPECT_EQ(*lines->FindString("A"), "2");
  EXPECT_EQ(*lines->FindString("B"), "x");

  // With no headers to take a status from, a failed load reports 404, and the network error
  // travels beside it as number and name.
  base::Value::Dict failed =
      FrontEndLoadAnswer(nullptr, false, net::ERR_CONNECTION_REFUSED);
  EXPECT_EQ(failed.FindInt("statusCode"), 404);
  EXPECT_EQ(failed.FindInt("netError"), net::ERR_CONNECTION_REFUSED);
  EXPECT_EQ(*failed.FindString("netErrorString"), "ERR_CONNECTION_REFUSED");

  // Success without headers counts as 200, and the headers dictionary is present but empty, so a
  // reader need not test for it.
  base::Value::Dict empty = FrontEndLoadAnswer(nullptr, false, net::OK);
  EXPECT_EQ(empty.FindInt("statusCode"), 200);
  EXPECT_TRUE(empty.FindDict("headers")->empty());
}

TEST(FrontEndResourceLoaderTest, ReadsHeaderLines) {
  network::ResourceRequest request;
  // Lines without a colon or with a blank name are dropped without ending the parse, since B and
  // the second A after them still arrive. Values lose their surrounding spaces, and a repeated
  // name keeps its last value.
  AddFrontEndRequestHeaders("A: 1\r\nno colon\n : nameless\nB:  two \nA: 3",
                            &request);
  std::string value;
  EXPECT_TRUE(request.headers.GetHeader("A", &value));
  EXPECT_EQ(value, "3");
  EXPECT_TRUE(request.headers.GetHeader("B", &value));
  EXPECT_EQ(value, "two");
  EXPECT_FALSE(request.headers.HasHeader("no colon"));
}

// Keeps the loads as the host does, and what they told it.
class RecordingOwner : public FrontEndResourceLoader::Owner {
 public:
  // The first try goes through the same method as the later ones, with no delay, which is why
  // `delays` starts with a 0. The reply holds a bare pointer to `answers`, so this object has to
  // outlive the load.
  void Start(test::ScriptableLoaderFactory* network) {
    network::ResourceRequest request;
    request.url = GURL("http://127.0.0.1/x");
    FrontEndLoadFactory factory;
    factory.shared = network;
    RetryFrontEndLoad(
        7, request, FrontEndLoadAnnotation(), std::move(factory),
        base::BindOnce(
            [](std::vector<base::Value>* answers, base::Value answer) {
              answers->push_back(std::move(answer));
            },
            &answers),
        base::TimeDelta());
  }

  void WriteFrontEndStream(int32_t stream_id,
                           std::string_view piece,
                           bool base64) override {
    // One string per piece, as id, text and an optional mark: "7:b2v/:b64" is a Base64 piece of
    // stream 7.
    writes.push_back(std::to_string(stream_id) + ":" + std::string(piece) +
                     (base64 ? ":b64" : ""));
  }
  void RetryFrontEndLoad(int32_t stream_id,
                         const network::ResourceRequest& request,
                         int32_t annotation,
                         FrontEndLoadFactory factory,
                         FrontEndResourceLoader::Reply reply,
                         base::TimeDelta delay) override {
    // Called by a loader that gives up its try. The reply moves on into the next loader, so
    // however many tries there are, one answer comes out at the end.
    delays.push_back(delay.InMicroseconds());
    loaders.push_back(std::make_unique<FrontEndResourceLoader>(
        stream_id, this, request, annotation, std::move(factory),
        std::move(reply), delay));
  }
  // Only counts. Finished loaders stay in `loaders` until the owner goes, so none is destroyed
  // while it is still calling its owner.
  void FrontEndLoadDone(FrontEndResourceLoader* /*loader*/) override { ++done; }

  std::vector<std::unique_ptr<FrontEndResourceLoader>> loaders;
  std::vector<std::string> writes;
  std::vector<int64_t> delays;
  std::vector<base::Value> answers;
  int done = 0;
};

TEST(FrontEndResourceLoaderTest, StreamsPiecesAndRetriesAfterGrowingWaits) {
  // Under mock time the waits pass only when the test moves the clock forward. The owner is
  // declared last and so destroyed first, taking its loaders away before the network and the
  // environment they use.
  base::test::TaskEnvironment environment(
      base::test::TaskEnvironment::TimeSource::kMockTime);
  test::ScriptableLoaderFactory network;
  RecordingOwner owner;
  owner.Start(&network);
  environment.RunUntilIdle();
  // Has to stop the test on failure, because the next line indexes the load.
  ASSERT_EQ(network.loads.size(), 1u);
  network.loads[0]->Complete(net::ERR_INSUFFICIENT_RESOURCES);
  environment.RunUntilIdle();
  // The next try waits 250 ms, then twice as long.
  EXPECT_EQ(owner.delays, (std::vector<int64_t>{0, 250000}));
  // One microsecond short of the wait nothing may have started; the microsecond after it completes
  // the 250 ms and the second load appears.
  environment.FastForwardBy(base::Microseconds(249999));
  EXPECT_EQ(network.loads.size(), 1u);
  environment.FastForwardBy(base::Microseconds(1));
  ASSERT_EQ(network.loads.size(), 2u);
  network.loads[1]->Complete(net::ERR_INSUFFICIENT_RESOURCES);
  environment.RunUntilIdle();
  EXPECT_EQ(owner.delays, (std::vector<int64_t>{0, 250000, 500000}));
  environment.FastForwardBy(base::Microseconds(500000));
  ASSERT_EQ(network.loads.size(), 3u);
  // The two failed tries stay hidden from the caller: no answer is given while a retry is still to
  // come.
  EXPECT_TRUE(owner.answers.empty());

  // The third try answers, with its body in pieces under the same id.
  network.loads[2]->Respond("HTTP/1.1 200 OK\r\nX: y\r\n",
                            std::string("ok\xff", 3));
  network.loads[2]->Complete(net::OK);
  environment.RunUntilIdle();
  // The byte 0xFF cannot occur in UTF-8, so the piece is sent as Base64: 6F 6B FF becomes "b2v/".
  EXPECT_EQ(owner.writes, (std::vector<std::string>{"7:b2v/:b64"}));
  ASSERT_EQ(owner.answers.size(), 1u);
  EXPECT_EQ(owner.answers[0].GetDict().FindInt("statusCode"), 200);
  // Every try reports its own end, the two that were retried as well as the one that answered.
  EXPECT_EQ(owner.done, 3);
}

}  // namespace
}  // namespace vireo
