/*
 * Tests the interfaces between renderer and main process over in-memory pipes, from raw payload
 * bytes up to whole bindings. Recording implementations turn each call into a short string, and
 * tests compare those strings, the raw replies or the validation errors. Where a header or field
 * has to be altered, a proxy encodes the request into a pipe with no bound receiver, and the test
 * edits it and writes it into a second pipe that has one. Receivers on the test's own thread need
 * its tasks run, while the blocking call needs a receiver on a second thread.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/functional/bind.h"
#include "platform/base/functional/callback_helpers.h"
#include "platform/base/run_loop.h"
#include "platform/base/synchronization/waitable_event.h"
#include "platform/base/test/task_environment.h"
#include "platform/base/test/test_timeouts.h"
#include "platform/base/threading/thread.h"
#include "platform/mojo/bindings/associated.h"
#include "platform/mojo/bindings/payload.h"
#include "platform/mojo/bindings/receiver.h"
#include "platform/mojo/bindings/receiver_set.h"
#include "platform/mojo/bindings/remote.h"
#include "platform/mojo/core/pipe_core.h"
#include "platform/mojo/core/simple_watcher.h"
#include "src/common/mojom/main_to_renderer_ipc.h"
#include "src/common/mojom/renderer_to_main_ipc.h"

namespace vireo::mojom {
namespace {

// encoded_message is set from the stored bytes after the move; the other order would leave it
// empty.
blink::CloneableMessage Payload(std::vector<uint8_t> bytes) {
  blink::CloneableMessage message;
  message.owned_encoded_message = std::move(bytes);
  message.encoded_message = message.owned_encoded_message;
  return message;
}

// Copies the bytes, so the result stays usable after the message is gone.
std::vector<uint8_t> BytesOf(const blink::CloneableMessage& message) {
  return {message.encoded_message.begin(), message.encoded_message.end()};
}

// Next raw message at a pipe end, running this thread's tasks (a receiver
// may live here) until one is there, under the test's watchdog.
std::optional<mojo::Message> NextRaw(const mojo::ScopedMessagePipeHandle& end) {
  // Messages queue at an end that has no receiver, so a test that encoded several requests gets
  // them here one by one without waiting.
  if (!end.core()->HasMessages(end.side())) {
    base::RunLoop run_loop;
    mojo::SimpleWatcher watcher(mojo::SimpleWatcher::ArmingPolicy::MANUAL);
    // A close ends the wait too, and the read below then finds nothing.
    watcher.Watch(
        end,
        mojo::MOJO_HANDLE_SIGNAL_READABLE |
            mojo::MOJO_HANDLE_SIGNAL_PEER_CLOSED,
        base::BindRepeating([](base::RepeatingClosure quit, mojo::MojoResult,
                               mojo::MojoHandleSignals) { quit.Run(); },
                            run_loop.QuitClosure()));
    watcher.ArmOrNotify();
    if (!base::test::RunLoopWithTimeout(run_loop)) {
      return std::nullopt;
    }
  }
  return end.core()->Read(end.side());
}

// The browser end of the interface, as a later handler will be.
class RecordingMain : public RendererToMainIpc {
 public:
  using RendererToMainIpc::SendMessageSync;

  void SendMessage(bool internal,
                   const std::string& channel,
                   blink::CloneableMessage payload) override {
    Record("send", internal, channel, payload);
  }
  void SendMessageWithReply(bool internal,
                            const std::string& channel,
                            blink::CloneableMessage payload,
                            AnswerCallback callback) override {
    Record("reply", internal, channel, payload);
    // A fixed answer, unlike the echo in SendMessageSync, so a test can tell the reply from the
    // request.
    std::move(callback).Run(Payload({0xFF, 0x13, 0xFF, 0x0F, 0x49, 0x04}));
  }
  void PostTransferable(const std::string& channel,
                        blink::TransferableMessage payload) override {
    Record("post", false, channel, payload);
    // Taken out of the payload because the ports would otherwise be destroyed with it at the end
    // of the call.
    ports = std::move(payload.ports);
  }
  void SendMessageSync(bool internal,
                       const std::string& channel,
                       blink::CloneableMessage payload,
                       AnswerCallback callback) override {
    // The size has to be recorded before the payload is moved into the answer.
    Record("sync", internal, channel, payload);
    std::move(callback).Run(std::move(payload));
  }
  void SendToEmbedder(const std::string& channel,
                      blink::CloneableMessage payload) override {
    Record("embedder", false, channel, payload);
  }

  std::vector<std::string> calls;
  std::vector<blink::MessagePortChannel> ports;
  // Optional hook, run after the entry is stored so that it can count the current call too.
  base::RepeatingClosure on_call;

 private:
  // Joins the method, a plus sign for internal calls, the channel and the byte count: an internal
  // SendMessageWithReply on r with two bytes gives reply+:r:2.
  void Record(const char* method,
              bool internal,
              const std::string& channel,
              const blink::CloneableMessage& payload) {
    calls.push_back(std::string(method) + (internal ? "+" : "") + ":" +
                    channel + ":" +
                    std::to_string(payload.encoded_message.size()));
    if (on_call) {
      on_call.Run();
    }
  }
};

class RendererIpcInterfacesTest : public testing::Test {
 protected:
  // Errors left by an earlier test would spoil the exact counts checked below.
  void SetUp() override { mojo::internal::TakeValidationErrorsForTesting(); }

  // Runs tasks until main has seen count calls. The count is checked only when a call arrives, so
  // this has to start before the awaited messages are dispatched; if they were all in already, the
  // loop would run into the timeout. A failed assertion in here ends just this helper, not the
  // calling test.
  void RunUntilCalls(RecordingMain& main, size_t count) {
    base::RunLoop run_loop;
    main.on_call = base::BindRepeating(
        [](RecordingMain* main, size_t count, base::RepeatingClosure quit) {
          if (main->calls.size() >= count) {
            quit.Run();
          }
        },
        &main, count, run_loop.QuitClosure());
    ASSERT_TRUE(base::test::RunLoopWithTimeout(run_loop));
    // The hook holds this loop's quit closure, so it is removed before the loop goes away.
    main.on_call.Reset();
  }

  base::test::TaskEnvironment task_environment_;
};

TEST_F(RendererIpcInterfacesTest, SendMessageParametersHaveTheirLayout) {
  mojo::Remote<RendererToMainIpc> remote;
  mojo::PendingReceiver<RendererToMainIpc> receiver =
      remote.BindNewPipeAndPassReceiver();
  remote->SendMessage(true, "chan", Payload({1, 2, 3}));
  mojo::ScopedMessagePipeHandle end = receiver.PassPipe();
  std::optional<mojo::Message> message = NextRaw(end);
  ASSERT_TRUE(message);
  EXPECT_EQ(message->name(), RendererToMainIpc::kSendMessageId);
  // One-way, so neither the reply flag nor the sync flag is set.
  EXPECT_EQ(message->flags(), 0u);
  mojo::PayloadReader reader(message->payload());
  // The 32 bytes are the eight-byte header, an eight-byte slot for the bool, and one pointer each
  // for channel and payload. The first object pointed to therefore begins at offset 32.
  EXPECT_EQ(reader.Read<uint32_t>(0), 32u);
  EXPECT_EQ(reader.Read<uint32_t>(4), 0u);
  EXPECT_EQ(reader.Read<uint8_t>(8), 1u);
  // The channel follows the parameter structure directly.
  EXPECT_EQ(*reader.Follow(16), 32u);
  std::string channel;
  ASSERT_TRUE(reader.ReadString(16, &channel));
  EXPECT_EQ(channel, "chan");
  ASSERT_TRUE(reader.Follow(24));
}

TEST_F(RendererIpcInterfacesTest, EveryMethodReachesTheBrowserEnd) {
  RecordingMain main;
  mojo::Remote<RendererToMainIpc> remote;
  mojo::Receiver<RendererToMainIpc> receiver(
      &main, remote.BindNewPipeAndPassReceiver());
  std::vector<uint8_t> answer;
  // The calls go through one remote and so keep their order, which the list compared below relies
  // on.
  remote->SendMessage(false, "", Payload({1}));
  remote->SendMessageWithReply(
      true, "r", Payload({1, 2}),
      base::BindOnce(
          [](std::vector<uint8_t>* answer, blink::CloneableMessage reply) {
            *answer = BytesOf(reply);
          },
          &answer));
  blink::TransferableMessage transferable;
  // One end travels in the message; the other stays here to show later that the carried end still
  // works.
  mojo::MessagePipe port;
  transferable.ports.emplace_back(std::move(port.handle1));
  remote->PostTransferable("p", std::move(transferable));
  remote->SendToEmbedder("e", Payload({}));
  RunUntilCalls(main, 4);
  EXPECT_EQ(main.calls, (std::vector<std::string>{"send::1", "reply+:r:2",
                                                  "post:p:0", "embedder:e:0"}));
  // The wait above ends with the fourth recorded call, when the reply may still be under way. This
  // lets it reach its callback.
  task_environment_.RunUntilIdle();
  EXPECT_EQ(answer, (std::vector<uint8_t>{0xFF, 0x13, 0xFF, 0x0F, 0x49, 0x04}));
  // The carried port still reaches its other end.
  ASSERT_EQ(main.ports.size(), 1u);
  // A bare message with name 1 and no flags. Written to the carried end, it must surface at
  // handle0.
  mojo::Message over(1, 0);
  ASSERT_TRUE(main.ports[0].GetHandle().core()->Write(
      main.ports[0].GetHandle().side(), std::move(over)));
  EXPECT_TRUE(NextRaw(port.handle0));
  EXPECT_TRUE(mojo::internal::TakeValidationErrorsForTesting().empty());
}

TEST_F(RendererIpcInterfacesTest, RepliesCarryFlagsAndRequestIds) {
  RecordingMain main;
  mojo::MessagePipe pipe;
  mojo::Receiver<RendererToMainIpc> receiver(
      &main, mojo::PendingReceiver<RendererToMainIpc>(std::move(pipe.handle1)));
  // Requests written by hand, as a renderer's proxy would.
  mojo::Remote<RendererToMainIpc> encoder;
  mojo::PendingReceiver<RendererToMainIpc> encoded =
      encoder.BindNewPipeAndPassReceiver();
  // This proxy only encodes. Its requests wait at encoded_end in call order, so the first pass of
  // the loop takes SendMessageWithReply and the second SendMessageSync. The replies go to the
  // other pipe, never to these callbacks.
  encoder->SendMessageWithReply(false, "a", Payload({}), base::DoNothing());
  encoder->SendMessageSync(false, "b", Payload({}), base::DoNothing());
  mojo::ScopedMessagePipeHandle encoded_end = encoded.PassPipe();
  struct Case {
    uint32_t flags;
    uint64_t request_id;
    uint32_t reply_flags;
  };
  // The receiver answers with the response bit, 2, and adds the sync bit, 4, if the request had
  // it, which gives 6.
  const Case kCases[] = {
      {mojo::kMessageExpectsResponse, 41, 2},
      {mojo::kMessageExpectsResponse | mojo::kMessageIsSync, 42, 6}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.request_id);
    std::optional<mojo::Message> request = NextRaw(encoded_end);
    ASSERT_TRUE(request);
    request->set_flags(c.flags);
    request->set_request_id(c.request_id);
    request->set_trace_nonce(7);
    // Saved first because the write moves the request away.
    uint32_t name = request->name();
    ASSERT_TRUE(
        pipe.handle0.core()->Write(pipe.handle0.side(), std::move(*request)));
    // Running this thread's tasks here also lets the receiver dispatch the request and write its
    // reply.
    std::optional<mojo::Message> reply = NextRaw(pipe.handle0);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->name(), name);
    EXPECT_EQ(reply->flags(), c.reply_flags);
    EXPECT_EQ(reply->request_id(), c.request_id);
    EXPECT_EQ(reply->trace_nonce(), 7u);
    // The header plus one pointer to the answer: 8 + 8 = 16.
    EXPECT_EQ(mojo::PayloadReader(reply->payload()).Read<uint32_t>(0), 16u);
  }
}

TEST_F(RendererIpcInterfacesTest, BadRequestsAreRejectedAndClosePipe) {
  struct Case {
    const char* what;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    void (*mutate)(mojo::Message*);
    mojo::ValidationError error;
    size_t field;
  };
  // Field numbers count parameters from one, so the channel at offset 16 is 2 and the payload at
  // offset 24 is 3. Errors in the message header report 0.
  const Case kCases[] = {
      {"null channel",
       [](mojo::Message* m) {
         mojo::PayloadBuilder(&m->payload()).Write<uint64_t>(16, 0);
       },
       mojo::ValidationError::kUnexpectedNullPointer, 2},
      {"null payload",
       [](mojo::Message* m) {
         mojo::PayloadBuilder(&m->payload()).Write<uint64_t>(24, 0);
       },
       mojo::ValidationError::kUnexpectedNullPointer, 3},
      {"an id of the other direction",
       [](mojo::Message* m) {
         m->set_name(MainToRendererIpc::kDeliverMessageId);
       },
       mojo::ValidationError::kMessageHeaderUnknownMethod, 0},
      {"one-way asking for a reply",
       [](mojo::Message* m) { m->set_flags(mojo::kMessageExpectsResponse); },
       mojo::ValidationError::kMessageHeaderInvalidFlags, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    RecordingMain main;
    mojo::MessagePipe pipe;
    mojo::Receiver<RendererToMainIpc> receiver(
        &main,
        mojo::PendingReceiver<RendererToMainIpc>(std::move(pipe.handle1)));
    base::RunLoop run_loop;
    // Set before the bad request is written, since the disconnect is what ends the wait below.
    receiver.set_disconnect_handler(run_loop.QuitClosure());
    mojo::Remote<RendererToMainIpc> encoder;
    mojo::PendingReceiver<RendererToMainIpc> encoded =
        encoder.BindNewPipeAndPassReceiver();
    encoder->SendMessage(false, "x", Payload({1}));
    mojo::ScopedMessagePipeHandle encoded_end = encoded.PassPipe();
    std::optional<mojo::Message> request = NextRaw(encoded_end);
    ASSERT_TRUE(request);
    // The request starts out valid, so this single change is the one reason for the refusal.
    c.mutate(&*request);
    pipe.handle0.core()->Write(pipe.handle0.side(), std::move(*request));
    ASSERT_TRUE(base::test::RunLoopWithTimeout(run_loop));
    EXPECT_TRUE(main.calls.empty());
    // Taking the errors also empties the list, so the next case starts from zero.
    std::vector<mojo::internal::ValidationErrorRecord> errors =
        mojo::internal::TakeValidationErrorsForTesting();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].error, c.error);
    EXPECT_EQ(errors[0].field, c.field);
    EXPECT_EQ(errors[0].interface_name, kRendererToMainIpcName);
    // The refusal shows on the sending side too, as a closed peer.
    EXPECT_TRUE(pipe.handle0.core()->IsPeerClosed(pipe.handle0.side()));
  }
}

TEST_F(RendererIpcInterfacesTest, BlockingSyncWaitsForAnotherThreadsAnswer) {
  // The blocking call holds this thread until the answer comes, so the receiver has to run on
  // another one.
  base::Thread browser("browser");
  ASSERT_TRUE(browser.Start());
  RecordingMain main;
  // The receiver is created and destroyed in tasks on the browser thread, where it serves its
  // pipe; this thread only holds the variable.
  std::unique_ptr<mojo::Receiver<RendererToMainIpc>> receiver;
  mojo::Remote<RendererToMainIpc> remote;
  mojo::PendingReceiver<RendererToMainIpc> pending =
      remote.BindNewPipeAndPassReceiver();
  base::WaitableEvent bound;
  browser.task_runner()->PostTask(
      FROM_HERE,
      base::BindOnce(
          [](RecordingMain* main,
             std::unique_ptr<mojo::Receiver<RendererToMainIpc>>* receiver,
             mojo::PendingReceiver<RendererToMainIpc> pending,
             base::WaitableEvent* bound) {
            *receiver = std::make_unique<mojo::Receiver<RendererToMainIpc>>(
                main, std::move(pending));
            bound->Signal();
          },
          &main, &receiver, std::move(pending), &bound));
  // Makes sure the receiver is stored and bound before this thread goes on.
  bound.Wait();

  blink::CloneableMessage answer;
  // RecordingMain echoes the payload, so the same two bytes return.
  EXPECT_TRUE(remote->SendMessageSync(false, "s", Payload({5, 6}), &answer));
  EXPECT_EQ(BytesOf(answer), (std::vector<uint8_t>{5, 6}));

  // With the browser end gone the call returns false and keeps the slot.
  base::WaitableEvent gone;
  browser.task_runner()->PostTask(
      FROM_HERE,
      base::BindOnce(
          [](std::unique_ptr<mojo::Receiver<RendererToMainIpc>>* receiver,
             base::WaitableEvent* gone) {
            receiver->reset();
            gone->Signal();
          },
          &receiver, &gone));
  // The far end has to be closed before the next call, or that call could still be answered.
  gone.Wait();
  // Filled beforehand, so that an overwritten slot would show.
  blink::CloneableMessage kept = Payload({9});
  EXPECT_FALSE(remote->SendMessageSync(false, "s", Payload({1}), &kept));
  EXPECT_EQ(BytesOf(kept), (std::vector<uint8_t>{9}));
}

TEST_F(RendererIpcInterfacesTest, AssociatedInterfacesShareOneOrder) {
  mojo::MessagePipe pipe;
  // The two channels hold the ends of one pipe, and both associated remotes below send through it.
  mojo::AssociatedInterfaceChannel renderer(std::move(pipe.handle0));
  mojo::AssociatedInterfaceChannel browser(std::move(pipe.handle1));
  RecordingMain first;
  RecordingMain second;
  std::vector<std::unique_ptr<mojo::AssociatedReceiver<RendererToMainIpc>>>
      receivers;
  // Counts the endpoints bound so far: the request from a comes first and gets first, and the one
  // from b gets second.
  int bound = 0;
  browser.AddAssociatedInterface(
      kRendererToMainIpcName,
      base::BindRepeating(
          [](std::vector<std::unique_ptr<
                 mojo::AssociatedReceiver<RendererToMainIpc>>>* receivers,
             RecordingMain* first, RecordingMain* second, int* bound,
             mojo::PendingAssociatedEndpoint endpoint) {
            auto receiver =
                std::make_unique<mojo::AssociatedReceiver<RendererToMainIpc>>(
                    (*bound)++ == 0 ? first : second);
            receiver->Bind(mojo::PendingAssociatedReceiver<RendererToMainIpc>(
                std::move(endpoint)));
            receivers->push_back(std::move(receiver));
          },
          &receivers, &first, &second, &bound));
  mojo::AssociatedRemote<RendererToMainIpc> a;
  mojo::AssociatedRemote<RendererToMainIpc> b;
  renderer.GetAssociatedInterface(&a);
  renderer.GetAssociatedInterface(&b);
  // One log for both, in the order sent.
  std::vector<std::string> order;
  base::RunLoop run_loop;
  // Replaces the usual per-receiver check with one shared log and stops the loop at the fourth
  // call.
  auto log = [](std::vector<std::string>* order, const char* who,
                base::RepeatingClosure quit) {
    order->push_back(who);
    if (order->size() == 4) {
      quit.Run();
    }
  };
  first.on_call = base::BindRepeating(log, &order, "a", run_loop.QuitClosure());
  second.on_call =
      base::BindRepeating(log, &order, "b", run_loop.QuitClosure());
  // Interleaved on purpose: only an order shared by both remotes guarantees a, b, b, a at the
  // other side.
  a->SendMessage(false, "1", Payload({}));
  b->SendMessage(false, "2", Payload({}));
  b->SendMessage(false, "3", Payload({}));
  a->SendMessage(false, "4", Payload({}));
  ASSERT_TRUE(base::test::RunLoopWithTimeout(run_loop));
  EXPECT_EQ(order, (std::vector<std::string>{"a", "b", "b", "a"}));

  // Closing one associated remote reaches only its receiver.
  base::RunLoop closed;
  // Index 1 is b's receiver, because it was bound second.
  receivers[1]->set_disconnect_handler(closed.QuitClosure());
  b.reset();
  ASSERT_TRUE(base::test::RunLoopWithTimeout(closed));
  // The pipe underneath is shared, so closing b must leave it open for a.
  EXPECT_TRUE(a.is_connected());
}

TEST_F(RendererIpcInterfacesTest, ReceiverSetKnowsTheSenderAndDropsBadOnes) {
  // Notes which sender is being served before recording as usual. current_context belongs to the
  // message being dispatched, so it is read inside the call.
  class Main : public RecordingMain {
   public:
    void SendMessage(bool internal,
                     const std::string& channel,
                     blink::CloneableMessage payload) override {
      contexts.push_back(set.current_context());
      if (channel == "bad") {
        // Costs the current sender its connection, but the method goes on and the call is still
        // recorded below.
        set.ReportBadMessage("refused channel");
      }
      RecordingMain::SendMessage(internal, channel, std::move(payload));
    }
    // Each receiver in the set carries an int given to Add, here 10 and 20.
    mojo::ReceiverSet<RendererToMainIpc, int> set;
    std::vector<int> contexts;
  };
  Main main;
  mojo::Remote<RendererToMainIpc> first;
  mojo::Remote<RendererToMainIpc> second;
  main.set.Add(&main, first.BindNewPipeAndPassReceiver(), 10);
  main.set.Add(&main, second.BindNewPipeAndPassReceiver(), 20);
  base::RunLoop disconnected;
  second.set_disconnect_handler(disconnected.QuitClosure());
  first->SendMessage(false, "ok", Payload({}));
  second->SendMessage(false, "bad", Payload({}));
  ASSERT_TRUE(base::test::RunLoopWithTimeout(disconnected));
  EXPECT_EQ(main.contexts, (std::vector<int>{10, 20}));
  // Only the reported sender was dropped, so the receiver with context 10 remains.
  EXPECT_EQ(main.set.size(), 1u);
  EXPECT_EQ(mojo::TakeBadMessagesForTesting(),
            (std::vector<std::string>{"refused channel"}));
  EXPECT_TRUE(first.is_connected());
}

// Records calls in the other direction and answers a heap snapshot request with the validity of
// its file.
class RecordingRenderer : public MainToRendererIpc {
 public:
  void DeliverMessage(bool internal,
                      const std::string& channel,
                      blink::CloneableMessage /*payload*/) override {
    calls.push_back("deliver" + std::string(internal ? "+" : "") + ":" +
                    channel);
  }
  void DeliverTransferable(const std::string& channel,
                           blink::TransferableMessage payload) override {
    calls.push_back("transferable:" + channel + ":" +
                    std::to_string(payload.ports.size()));
  }
  void WriteHeapSnapshot(base::File file,
                         WriteHeapSnapshotCallback callback) override {
    calls.push_back(file.IsValid() ? "snapshot" : "snapshot-invalid");
    std::move(callback).Run(file.IsValid(), 0);
  }
  std::vector<std::string> calls;
};

TEST_F(RendererIpcInterfacesTest, HeapSnapshotReplyCarriesSuccessBit) {
  RecordingRenderer renderer;
  mojo::MessagePipe pipe;
  mojo::Receiver<MainToRendererIpc> receiver(
      &renderer,
      mojo::PendingReceiver<MainToRendererIpc>(std::move(pipe.handle1)));
  mojo::Remote<MainToRendererIpc> encoder;
  mojo::PendingReceiver<MainToRendererIpc> encoded =
      encoder.BindNewPipeAndPassReceiver();
  // An invalid file is still an acceptable request, so the method runs and answers false instead
  // of the validator closing the pipe.
  encoder->WriteHeapSnapshot(base::File(), base::DoNothing());
  mojo::ScopedMessagePipeHandle encoded_end = encoded.PassPipe();
  std::optional<mojo::Message> request = NextRaw(encoded_end);
  ASSERT_TRUE(request);
  request->set_request_id(5);
  pipe.handle0.core()->Write(pipe.handle0.side(), std::move(*request));
  std::optional<mojo::Message> reply = NextRaw(pipe.handle0);
  ASSERT_TRUE(reply);
  // The request was not sync, so just the response bit is set.
  EXPECT_EQ(reply->flags(), 2u);
  EXPECT_EQ(reply->request_id(), 5u);
  mojo::PayloadReader reader(reply->payload());
  EXPECT_EQ(reader.Read<uint32_t>(0), 16u);
  // Payload and structure have the same size, so the reply holds nothing outside its own fields.
  EXPECT_EQ(reply->payload().size(), 16u);
  // Success is the lowest bit of the first byte after the header, and it is clear here.
  EXPECT_EQ(reader.Read<uint8_t>(8), 0u);
  EXPECT_EQ(renderer.calls, (std::vector<std::string>{"snapshot-invalid"}));
}

}  // namespace
}  // namespace vireo::mojom
