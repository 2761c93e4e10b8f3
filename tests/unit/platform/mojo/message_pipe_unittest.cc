/*
 * Tests for message pipes, the routers and connectors that bind to them, data pipes with their
 * watchers, and connections that carry pipes over a socket pair. The in-process tests write on one
 * end and then either read the other end directly or give it to a router, which delivers from the
 * test's task loop, so results appear only after a loop has run. RecordingEndpoint puts messages
 * and the final disconnect into one ordered log that is compared whole. The connection tests join
 * two connections inside one process and mostly block in a wait for the next message instead of
 * running a loop.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/functional/bind.h"
#include "platform/base/run_loop.h"
#include "platform/base/test/task_environment.h"
#include "platform/base/test/test_timeouts.h"
#include "platform/mojo/bindings/connector.h"
#include "platform/mojo/bindings/payload.h"
#include "platform/mojo/bindings/router.h"
#include "platform/mojo/core/data_pipe.h"
#include "platform/mojo/core/isolated_connection.h"
#include "platform/mojo/core/pipe_core.h"
#include "platform/mojo/core/simple_watcher.h"

namespace mojo {
namespace {

// The payload is the bare text with no struct header, which is enough because these endpoints
// compare bytes and do not parse. Flags 0 means that no reply is expected.
Message TextMessage(const std::string& text) {
  Message message(7, 0);
  message.payload().assign(text.begin(), text.end());
  return message;
}

std::string TextOf(const Message& message) {
  return std::string(message.payload().begin(), message.payload().end());
}

// Takes the message by value, so a sent message and its handles are gone from the caller. The
// result turns false once the peer is closed, and the unread-limit test uses that to end its loop.
bool Send(const ScopedMessagePipeHandle& end, Message message) {
  return end.core()->Write(end.side(), std::move(message));
}

// Records what a router hands its primary endpoint, each as its own task.
class RecordingEndpoint : public Router::Endpoint {
 public:
  explicit RecordingEndpoint(scoped_refptr<Router> router)
      : router_(std::move(router)) {
    // The router gets a pointer to this object, so the endpoint must stay at one address until the
    // destructor detaches it.
    router_->Attach(kPrimaryInterfaceId, this);
  }
  ~RecordingEndpoint() override {
    router_->Detach(kPrimaryInterfaceId, std::nullopt);
  }

  // The text is logged before the verdict, so a refused message still shows in the log. Returning
  // false, done only for the text "bad", tells the router to refuse the message.
  bool OnMessage(Message message) override {
    log.push_back(TextOf(message));
    if (on_message) {
      on_message.Run();
    }
    return TextOf(message) != "bad";
  }
  // A close with code 42 and text "exit" is logged as "closed:42:exit", and one without a reason
  // as plain "closed".
  void OnDisconnect(const std::optional<DisconnectReason>& reason) override {
    log.push_back(reason ? "closed:" + std::to_string(reason->code) + ":" +
                               reason->text
                         : "closed");
    // Tests that only run until idle leave this unset. Moving it out before running it means a
    // loop is quit at most once.
    if (quit) {
      std::move(quit).Run();
    }
  }

  Router* router() { return router_.get(); }
  std::vector<std::string> log;
  base::RepeatingClosure on_message;
  base::OnceClosure quit;

 private:
  scoped_refptr<Router> router_;
};

// The environment is a fixture member, so it exists before a test body posts its first task and
// outlives the pipes, routers and loops declared in that body.
class MessagePipeTest : public testing::Test {
 protected:
  base::test::TaskEnvironment task_environment_;
};

// Both writes and the close happen before end 1 has a router, so this checks that an unbound end
// queues messages and that the close, with its reason, is reported after them and not ahead of
// them.
TEST_F(MessagePipeTest, DeliversInOrderThenPeerClosedWithReason) {
  MessagePipe pipe;
  ASSERT_TRUE(Send(pipe.handle0, TextMessage("one")));
  ASSERT_TRUE(Send(pipe.handle0, TextMessage("two")));
  pipe.handle0.CloseWithReason(42, "exit");
  RecordingEndpoint endpoint(
      base::MakeRefCounted<Router>(std::move(pipe.handle1)));
  // Nothing runs inside the binding call.
  EXPECT_TRUE(endpoint.log.empty());
  base::RunLoop run_loop;
  // Setting the hook after the router is bound is early enough, because delivery waits for the
  // loop to run.
  endpoint.quit = run_loop.QuitClosure();
  ASSERT_TRUE(base::test::RunLoopWithTimeout(run_loop));
  EXPECT_EQ(endpoint.log,
            (std::vector<std::string>{"one", "two", "closed:42:exit"}));
}

// No loop runs here: closing one end must be visible to a write on the other end at once.
TEST_F(MessagePipeTest, WriteToClosedPeerFails) {
  MessagePipe pipe;
  pipe.handle1.reset();
  EXPECT_FALSE(Send(pipe.handle0, TextMessage("lost")));
}

// An end can travel inside a message while messages wait in it. The queue has to move with the
// end, so "early", written before the transfer, is read from the end that comes out.
TEST_F(MessagePipeTest, SentEndpointKeepsItsUnreadMessages) {
  MessagePipe carried;
  ASSERT_TRUE(Send(carried.handle0, TextMessage("early")));
  MessagePipe carrier;
  Message message = TextMessage("carrier");
  message.handles().emplace_back(std::move(carried.handle1));
  ASSERT_TRUE(Send(carrier.handle0, std::move(message)));

  std::optional<Message> received =
      carrier.handle1.core()->Read(carrier.handle1.side());
  ASSERT_TRUE(received);
  // The received message owns the end until it is moved out; left there, it would go away with the
  // message.
  ScopedMessagePipeHandle end = std::move(received->handles()[0].pipe);
  std::optional<Message> early = end.core()->Read(end.side());
  ASSERT_TRUE(early);
  EXPECT_EQ(TextOf(*early), "early");
}

// The sending end is closed during the pause as well, so the disconnect must be held back behind
// "a" and "b" and not overtake them.
TEST_F(MessagePipeTest, PausedRouterKeepsMessagesUntilResumed) {
  MessagePipe pipe;
  RecordingEndpoint endpoint(
      base::MakeRefCounted<Router>(std::move(pipe.handle1)));
  // Paused before the first send and before any loop runs, so there is no moment in which "a"
  // could slip through.
  endpoint.router()->PauseIncomingMethodCallProcessing();
  ASSERT_TRUE(Send(pipe.handle0, TextMessage("a")));
  ASSERT_TRUE(Send(pipe.handle0, TextMessage("b")));
  pipe.handle0.reset();
  task_environment_.RunUntilIdle();
  EXPECT_TRUE(endpoint.log.empty());

  base::RunLoop run_loop;
  // The disconnect comes last, so quitting on it means that the two messages have already been
  // logged.
  endpoint.quit = run_loop.QuitClosure();
  endpoint.router()->ResumeIncomingMethodCallProcessing();
  ASSERT_TRUE(base::test::RunLoopWithTimeout(run_loop));
  EXPECT_EQ(endpoint.log, (std::vector<std::string>{"a", "b", "closed"}));
}

// "never" is already queued when "bad" is refused, and it must be dropped. The refusing side gets
// a disconnect without a reason, and the sender sees its peer closed.
TEST_F(MessagePipeTest, RefusedMessageClosesThePipe) {
  MessagePipe pipe;
  RecordingEndpoint endpoint(
      base::MakeRefCounted<Router>(std::move(pipe.handle1)));
  ASSERT_TRUE(Send(pipe.handle0, TextMessage("bad")));
  ASSERT_TRUE(Send(pipe.handle0, TextMessage("never")));
  base::RunLoop run_loop;
  endpoint.quit = run_loop.QuitClosure();
  ASSERT_TRUE(base::test::RunLoopWithTimeout(run_loop));
  EXPECT_EQ(endpoint.log, (std::vector<std::string>{"bad", "closed"}));
  EXPECT_TRUE(pipe.handle0.core()->IsPeerClosed(pipe.handle0.side()));
}

// Both sides create interface ids on one pipe, and odd and even numbering keeps them from
// clashing. Id 3 belongs to the peer, so the binder is asked once and the pipe stays open. Id 4 is
// from this side's range, so the binder is not asked and the pipe closes.
TEST_F(MessagePipeTest, PeerMayNotBindIdsOfThisSidesNumbering) {
  struct Case {
    uint32_t id;
    bool closes;
  };
  // End 1's router numbers its own ids evenly; the peer's are odd.
  const Case kCases[] = {{3, false}, {4, true}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.id);
    MessagePipe pipe;
    auto router = base::MakeRefCounted<Router>(std::move(pipe.handle1));
    std::vector<uint32_t> asked;
    // Set before the loop first runs, so the bind request finds a binder in place.
    router->set_associated_binder(
        base::BindRepeating([](std::vector<uint32_t>* asked, const std::string&,
                               uint32_t id) { asked->push_back(id); },
                            &asked));
    RecordingEndpoint endpoint(router);
    // The router's own request to bind an associated interface.
    Message bind(1, 0);
    bind.set_interface_id(0xFFFFFFFF);
    PayloadBuilder builder(&bind.payload());
    // The 24 bytes are the 8-byte struct header, the id at 8, four bytes of padding and the name's
    // pointer at 16. AllocateStruct returns an offset and not an address, so it stays valid when
    // writing the string makes the payload grow.
    size_t params = builder.AllocateStruct(24);
    builder.Write<uint32_t>(params + 8, c.id);
    builder.SetPointer(params + 16, builder.WriteString("name"));
    ASSERT_TRUE(Send(pipe.handle0, std::move(bind)));
    task_environment_.RunUntilIdle();
    EXPECT_EQ(pipe.handle0.core()->IsPeerClosed(pipe.handle0.side()), c.closes);
    EXPECT_EQ(asked.size(), c.closes ? 0u : 1u);
  }
}

// The connector must take messages only while it is running: "first" reaches the receiver,
// "second" arrives during the pause and stays in the pipe, and whoever gets the pipe back can read
// it.
TEST_F(MessagePipeTest, ConnectorHandsThePipeBackWithUnreadMessages) {
  class Collect : public MessageReceiver {
   public:
    bool Accept(Message* message) override {
      texts.push_back(TextOf(*message));
      return true;
    }
    std::vector<std::string> texts;
  };
  MessagePipe pipe;
  Collect collect;
  auto connector = std::make_unique<Connector>(std::move(pipe.handle1));
  connector->set_incoming_receiver(&collect);
  ASSERT_TRUE(Send(pipe.handle0, TextMessage("first")));
  task_environment_.RunUntilIdle();
  // The order matters: "first" has been delivered by now, and a connector still running would take
  // "second" from the pipe too.
  connector->PauseIncomingMethodCallProcessing();
  ASSERT_TRUE(Send(pipe.handle0, TextMessage("second")));
  task_environment_.RunUntilIdle();
  // The pipe is taken out before the connector is destroyed, and the later reads and writes show
  // that it outlives the connector.
  ScopedMessagePipeHandle back = connector->PassMessagePipe();
  connector.reset();
  EXPECT_EQ(collect.texts, (std::vector<std::string>{"first"}));
  std::optional<Message> unread = back.core()->Read(back.side());
  ASSERT_TRUE(unread);
  EXPECT_EQ(TextOf(*unread), "second");
  // Sending goes the other way.
  Message reply = TextMessage("reply");
  Connector again(std::move(back));
  // Accept on a connector writes the message to its pipe, the opposite direction from the
  // receiver's Accept above.
  ASSERT_TRUE(again.Accept(&reply));
  std::optional<Message> arrived =
      pipe.handle0.core()->Read(pipe.handle0.side());
  ASSERT_TRUE(arrived);
  EXPECT_EQ(TextOf(*arrived), "reply");
}

// The producer writes "hello" and closes at once, so bytes and close are both pending when the
// watcher runs. The bytes must come first: the callback reads "hel", then "lo", and only the third
// read fails with the precondition error that ends the loop.
TEST_F(MessagePipeTest, DataPipeWatcherSeesBytesThenProducerClose) {
  ScopedDataPipeProducerHandle producer;
  ScopedDataPipeConsumerHandle consumer;
  ASSERT_EQ(CreateDataPipe(nullptr, producer, consumer), MOJO_RESULT_OK);
  char buffer[8];
  size_t size = sizeof(buffer);
  // Empty with a living producer means wait; empty with a closed one is the precondition failure
  // seen at the end.
  EXPECT_EQ(consumer.ReadData(buffer, &size), MOJO_RESULT_SHOULD_WAIT);

  std::string received;
  std::vector<MojoResult> results;
  base::RunLoop run_loop;
  // A manual watcher reports once for each arming, so the callback has to arm it again after each
  // successful read.
  SimpleWatcher watcher(SimpleWatcher::ArmingPolicy::MANUAL);
  watcher.Watch(
      consumer.pipe(),
      MOJO_HANDLE_SIGNAL_READABLE | MOJO_HANDLE_SIGNAL_PEER_CLOSED,
      base::BindRepeating(
          [](ScopedDataPipeConsumerHandle* consumer, std::string* received,
             std::vector<MojoResult>* results, SimpleWatcher* watcher,
             base::RepeatingClosure quit, MojoResult result,
             MojoHandleSignals) {
            results->push_back(result);
            // Three bytes at a time, so a chunk is read in parts.
            char part[3];
            size_t size = sizeof(part);
            MojoResult read = consumer->ReadData(part, &size);
            if (read == MOJO_RESULT_OK) {
              received->append(part, size);
              // Bytes or the close may already be there, and then plain Arm would only return a
              // result. ArmOrNotify makes sure that another callback follows, without which the
              // loop would not quit.
              watcher->ArmOrNotify();
            } else if (read == MOJO_RESULT_FAILED_PRECONDITION) {
              quit.Run();
            }
          },
          &consumer, &received, &results, &watcher, run_loop.QuitClosure()));
  watcher.ArmOrNotify();
  // In and out: the bytes offered before the call, the bytes taken after it.
  size_t written = 5;
  ASSERT_EQ(producer.WriteData("hello", &written), MOJO_RESULT_OK);
  producer.reset();
  ASSERT_TRUE(base::test::RunLoopWithTimeout(run_loop));
  EXPECT_EQ(received, "hello");
  EXPECT_EQ(results.back(), MOJO_RESULT_FAILED_PRECONDITION);
}

// The watch does not ask for the peer-closed signal. Once the producer is gone and the pipe is
// empty, the readable signal can never come, so the watcher must report that as a failure instead
// of staying silent. The signal state it passes still shows the closed peer.
TEST_F(MessagePipeTest, ReadableOnlyWatchLearnsThatItNeverCanBe) {
  ScopedDataPipeProducerHandle producer;
  ScopedDataPipeConsumerHandle consumer;
  ASSERT_EQ(CreateDataPipe(nullptr, producer, consumer), MOJO_RESULT_OK);
  std::vector<MojoResult> results;
  base::RunLoop run_loop;
  SimpleWatcher watcher(SimpleWatcher::ArmingPolicy::MANUAL);
  watcher.Watch(
      consumer.pipe(), MOJO_HANDLE_SIGNAL_READABLE,
      base::BindRepeating(
          [](std::vector<MojoResult>* results, base::RepeatingClosure quit,
             MojoResult result, MojoHandleSignals signals) {
            results->push_back(result);
            EXPECT_TRUE(signals & MOJO_HANDLE_SIGNAL_PEER_CLOSED);
            quit.Run();
          },
          &results, run_loop.QuitClosure()));
  watcher.ArmOrNotify();
  // The producer goes without writing: nothing will ever be readable.
  producer.reset();
  ASSERT_TRUE(base::test::RunLoopWithTimeout(run_loop));
  EXPECT_EQ(results, std::vector<MojoResult>{MOJO_RESULT_FAILED_PRECONDITION});
  // Armed again, it says so at once.
  EXPECT_EQ(watcher.Arm(), MOJO_RESULT_FAILED_PRECONDITION);
}

// The failure switch is not tied to one pipe, so it has to be turned off again before other tests
// run. The check in between is an EXPECT and not an ASSERT, because an ASSERT would return with
// the switch still on.
TEST_F(MessagePipeTest, DataPipeCreationFailureIsReported) {
  SetDataPipeCreationFailsForTesting(true);
  ScopedDataPipeProducerHandle producer;
  ScopedDataPipeConsumerHandle consumer;
  EXPECT_EQ(CreateDataPipe(nullptr, producer, consumer),
            MOJO_RESULT_RESOURCE_EXHAUSTED);
  SetDataPipeCreationFailsForTesting(false);
  EXPECT_FALSE(producer.is_valid());
}

// Two connections over one socket pair behave as two processes would.
class IsolatedConnectionTest : public MessagePipeTest {
 protected:
  // Each connection takes over one descriptor of the pair, and one side must be the inviter and
  // the other the invitee.
  void SetUp() override {
    int fds[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
    inviter_end_ = inviter_.Connect(PlatformHandle(fds[0]),
                                    IsolatedConnection::Side::kInviter);
    invitee_end_ = invitee_.Connect(PlatformHandle(fds[1]),
                                    IsolatedConnection::Side::kInvitee);
  }

  // Waits for the next message at `end`, under the watchdog.
  std::optional<Message> Next(const ScopedMessagePipeHandle& end) {
    // The verdict takes whichever message is first, and the calling thread blocks until one
    // arrives. An empty result means that the peer is gone and nothing is left to read, which
    // several tests use as their sign of a close.
    Message taken;
    bool got = end.core()->WaitFor(
        end.side(),
        [](const Message&) { return core::PipeCore::WaitVerdict::kTake; },
        &taken);
    return got ? std::optional<Message>(std::move(taken)) : std::nullopt;
  }

  // Members are destroyed in reverse order, so the two ends close before the connections that
  // carry them.
  IsolatedConnection inviter_;
  IsolatedConnection invitee_;
  ScopedMessagePipeHandle inviter_end_;
  ScopedMessagePipeHandle invitee_end_;
};

// One message carries a pipe end, a descriptor and a memory region, which must come out in the
// order they went in. Each is then used and not merely counted, to show that it still works on the
// far side.
TEST_F(IsolatedConnectionTest, CarriesPipesFilesAndSharedMemory) {
  MessagePipe carried;
  // Queued before the end is sent, so this message has to cross the socket along with the end.
  ASSERT_TRUE(Send(carried.handle0, TextMessage("queued before")));
  int file_pipe[2];
  ASSERT_EQ(pipe(file_pipe), 0);
  SharedMemoryRegion region = SharedMemoryRegion::Create(4096);
  ASSERT_TRUE(region.is_valid());
  std::memcpy(region.Map().data(), "shared", 6);

  Message message = TextMessage("with handles");
  message.set_request_id(99);
  message.handles().emplace_back(std::move(carried.handle1));
  message.handles().emplace_back(PlatformHandle(file_pipe[1]));
  message.handles().emplace_back(std::move(region));
  ASSERT_TRUE(Send(inviter_end_, std::move(message)));

  std::optional<Message> received = Next(invitee_end_);
  ASSERT_TRUE(received);
  EXPECT_EQ(TextOf(*received), "with handles");
  EXPECT_EQ(received->request_id(), 99u);
  ASSERT_EQ(received->handles().size(), 3u);

  ScopedMessagePipeHandle far_end = std::move(received->handles()[0].pipe);
  std::optional<Message> early = Next(far_end);
  ASSERT_TRUE(early);
  EXPECT_EQ(TextOf(*early), "queued before");
  // Traffic in the other direction shows that the carried pipe is connected both ways and was not
  // just emptied.
  ASSERT_TRUE(Send(far_end, TextMessage("back")));
  std::optional<Message> back = Next(carried.handle0);
  ASSERT_TRUE(back);
  EXPECT_EQ(TextOf(*back), "back");

  // Only the write end was sent. A byte written to it here comes out of the read end the test
  // kept, so both belong to the same kernel pipe.
  PlatformHandle file = std::move(received->handles()[1].platform);
  ASSERT_EQ(write(file.fd(), "x", 1), 1);
  char byte = 0;
  ASSERT_EQ(read(file_pipe[0], &byte, 1), 1);
  EXPECT_EQ(byte, 'x');
  close(file_pipe[0]);

  AttachedHandle& memory = received->handles()[2];
  ASSERT_EQ(memory.kind, AttachedHandle::Kind::kSharedMemory);
  // Shared memory arrives as a descriptor plus a size, and the region is rebuilt from the two.
  SharedMemoryRegion shared(std::move(memory.platform), memory.size);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(shared.Map().data()), 6),
            "shared");

  // Closing one end reaches the other process's end with its reason.
  far_end.CloseWithReason(3, "done");
  // Waiting first is needed: the close travels over the socket, and the reason is there to ask for
  // only after it has arrived.
  EXPECT_FALSE(Next(carried.handle0));
  std::optional<DisconnectReason> reason =
      carried.handle0.core()->PeerCloseReason(carried.handle0.side());
  ASSERT_TRUE(reason);
  EXPECT_EQ(reason->code, 3u);
  EXPECT_EQ(reason->text, "done");
}

// The text is 3 MiB, with one differing byte so that shifted or repeated pieces would show. The
// short message after it checks that the receiver is still at a message boundary.
TEST_F(IsolatedConnectionTest, LargeMessagesArriveWhole) {
  std::string big(3 << 20, 'z');
  big[12345] = 'q';
  ASSERT_TRUE(Send(invitee_end_, TextMessage(big)));
  ASSERT_TRUE(Send(invitee_end_, TextMessage("after")));
  std::optional<Message> received = Next(inviter_end_);
  ASSERT_TRUE(received);
  EXPECT_EQ(TextOf(*received), big);
  EXPECT_EQ(TextOf(*Next(inviter_end_)), "after");
}

TEST_F(IsolatedConnectionTest, BoundRouterGetsEveryMessageInOrderThenClose) {
  // Small and large messages, one with a file, sent while the bound thread
  // waits, so that it and the reader thread both read the socket; the close
  // comes after all of them.
  std::string big(2 << 20, 'b');
  big[777777] = 'x';
  std::vector<std::string> texts = {"first", big, "middle", big + "2", "last"};
  RecordingEndpoint endpoint(
      base::MakeRefCounted<Router>(std::move(inviter_end_)));
  base::RunLoop loop;
  endpoint.quit = loop.QuitClosure();
  std::thread sender([&] {
    for (size_t i = 0; i < texts.size(); ++i) {
      Message message = TextMessage(texts[i]);
      // Message 3 is the second large one, so a large body and a file descriptor have to travel
      // together.
      if (i == 3) {
        int file_pipe[2];
        ASSERT_EQ(pipe(file_pipe), 0);
        close(file_pipe[1]);
        message.handles().emplace_back(PlatformHandle(file_pipe[0]));
      }
      ASSERT_TRUE(Send(invitee_end_, std::move(message)));
    }
    invitee_end_.CloseWithReason(9, "bye");
  });
  ASSERT_TRUE(base::test::RunLoopWithTimeout(loop));
  sender.join();
  std::vector<std::string> expected = texts;
  expected.push_back("closed:9:bye");
  // Compared inside EXPECT_TRUE because EXPECT_EQ would print megabytes of text on a mismatch.
  EXPECT_TRUE(endpoint.log == expected) << endpoint.log.size() << " entries";
}

// The limit counts unread bytes, not the total. The first loop passes 100 messages of 4 KiB, 400
// KiB against a limit of 64 KiB, and is not cut off because each one is read before the next is
// sent.
TEST_F(IsolatedConnectionTest, APeerLeavingTooMuchUnreadIsCutOff) {
  constexpr size_t kLimit = 64 << 10;
  const std::string text(4 << 10, 'u');
  std::atomic<int> cut_offs{0};
  inviter_.SetUnreadLimit(
      kLimit,
      base::BindOnce([](std::atomic<int>* count) { ++*count; }, &cut_offs));
  // Taken as they come, many times the bound passes: what was read no
  // longer counts.
  for (int i = 0; i < 100; ++i) {
    ASSERT_TRUE(Send(invitee_end_, TextMessage(text)));
    std::optional<Message> received = Next(inviter_end_);
    ASSERT_TRUE(received);
  }
  EXPECT_EQ(cut_offs.load(), 0);
  // Left unread, the peer's messages pass the bound and the peer is cut
  // off: its end sees this side go, and this side keeps only what came
  // within the bound.
  while (Send(invitee_end_, TextMessage(text))) {
  }
  EXPECT_FALSE(Next(invitee_end_));
  EXPECT_EQ(cut_offs.load(), 1);
  size_t kept = 0;
  // What was queued before the cut-off can still be read, and then the wait fails. At 4 KiB each,
  // no more than 16 messages fit in the limit.
  while (Next(inviter_end_)) {
    kept += text.size();
  }
  EXPECT_LE(kept, kLimit);
  EXPECT_GT(kept, 0u);
}

// Writes raw words to one end of a socket as a broken peer would. Each case must close the pipe
// without delivering a message, report exactly one refusal and shut the socket down.
TEST(IsolatedConnectionBrokenPeerTest, GarbageEndsTheConnection) {
  // Frame header (kind, port, body size, descriptor count), then the first
  // words of a message header (payload size at 24, handle count at 28).
  struct Case {
    const char* name;
    std::vector<uint32_t> words;
  };
  // Words 0 to 3 are the frame header, so word 10 is the payload size and word 11 the handle
  // count. In the third case the frame's 1 MiB body would need a payload of 1 MiB less the 32-byte
  // header, but word 10 says 12. In the fourth the body is just the 32-byte header, with no room
  // for five handle records.
  const Case cases[] = {
      {"a body far over the limit", {1, 0, 0xFFFFFFF0u, 0}},
      {"a body one byte over the largest message and its handles",
       {1, 0,
        static_cast<uint32_t>(kMaxMessagePayloadBytes + 32 + 16 * 128 + 1), 0}},
      {"a large message whose payload size disagrees with its frame",
       {1, 0, 1 << 20, 0, 0, 7, 0, 0, 0, 0, 12, 0}},
      {"a message whose handle records overrun it",
       {1, 0, 32, 0, 0, 7, 0, 0, 0, 0, 0, 5}},
      {"a frame of no known kind", {9, 0, 0, 0}},
      {"a large message without the descriptors it claims",
       {1, 0, 1 << 20, 2, 0, 7, 0, 0, 0, 0, (1 << 20) - 32, 0}},
  };
  for (const Case& test_case : cases) {
    SCOPED_TRACE(test_case.name);
    int fds[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
    std::atomic<int> refusals{0};
    IsolatedConnection connection;
    // Set before Connect, so that no refusal can come before there is a handler to count it.
    connection.SetRefusalHandler(
        base::BindOnce([](std::atomic<int>* count) { ++*count; }, &refusals));
    ScopedMessagePipeHandle end = connection.Connect(
        PlatformHandle(fds[0]), IsolatedConnection::Side::kInviter);
    size_t size = test_case.words.size() * sizeof(uint32_t);
    // For the large frames only the first words are sent, so the refusal must come from those and
    // cannot wait for a whole body.
    ASSERT_EQ(write(fds[1], test_case.words.data(), size),
              static_cast<ssize_t>(size));
    Message unused;
    EXPECT_FALSE(end.core()->WaitFor(
        end.side(),
        [](const Message&) { return core::PipeCore::WaitVerdict::kTake; },
        &unused));
    EXPECT_EQ(refusals.load(), 1);
    // Shut down, so that a peer writing the rest of a refused frame fails
    // rather than waits for room for ever.
    char byte = 0;
    // Zero is the end of the stream. On a socket still open, MSG_DONTWAIT would make this return
    // -1 instead of blocking the test.
    EXPECT_EQ(recv(fds[1], &byte, 1, MSG_DONTWAIT), 0);
    close(fds[1]);
  }
}

}  // namespace
}  // namespace mojo
