/*
 * Checks the wire form and validation of several interfaces by splitting a call into its two
 * halves. Encode runs a proxy call against a pipe that nobody serves and takes the raw message
 * back; a test may then patch its flags, id, payload or handles. Deliver writes the message to a
 * fresh receiver bound to a recording implementation and returns the raw reply and the validation
 * errors. Tests then compare the recorded calls, or values at fixed payload offsets, where a
 * structure starts with an eight-byte header. All of it runs on one thread, so the fixture's task
 * environment must exist before a message is delivered.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/functional/bind.h"
#include "platform/base/functional/callback_helpers.h"
#include "platform/base/run_loop.h"
#include "platform/base/test/task_environment.h"
#include "platform/base/test/test_timeouts.h"
#include "platform/mojo/bindings/payload.h"
#include "platform/mojo/bindings/receiver.h"
#include "platform/mojo/bindings/remote.h"
#include "platform/mojo/core/pipe_core.h"
#include "platform/mojo/core/simple_watcher.h"
#include "platform/spellcheck/common/spell_checker_ipc.h"
#include "src/common/mojom/renderer_sync_request_ipc.h"
#include "src/common/mojom/suggestion_ipc.h"
#include "src/common/mojom/utility_ipc.h"
#include "src/common/mojom/web_contents_helper_ipc.h"

namespace vireo::mojom {
namespace {

// Waits (running this thread's tasks) for the next message at `end`.
std::optional<mojo::Message> NextRaw(const mojo::ScopedMessagePipeHandle& end) {
  // A message that is already queued is read at once, without a watcher.
  if (!end.core()->HasMessages(end.side())) {
    base::RunLoop run_loop;
    mojo::SimpleWatcher watcher(mojo::SimpleWatcher::ArmingPolicy::MANUAL);
    // Closing is watched as well as reading, so a receiver that drops the pipe ends the wait
    // instead of letting it run into the timeout. The read below then yields nothing, which is how
    // the refusal tests see a missing reply.
    watcher.Watch(
        end,
        mojo::MOJO_HANDLE_SIGNAL_READABLE |
            mojo::MOJO_HANDLE_SIGNAL_PEER_CLOSED,
        base::BindRepeating([](base::RepeatingClosure quit, mojo::MojoResult,
                               mojo::MojoHandleSignals) { quit.Run(); },
                            run_loop.QuitClosure()));
    // A manual watcher gives no callback until it is armed. If a signal is already raised, this
    // call schedules the notification instead of missing it.
    watcher.ArmOrNotify();
    // A timeout gives the same empty result as a closed pipe, so callers can't tell the two apart.
    if (!base::test::RunLoopWithTimeout(run_loop)) {
      return std::nullopt;
    }
  }
  return end.core()->Read(end.side());
}

// What a proxy of `Interface` writes for `call`, as a raw message.
template <typename Interface>
mojo::Message Encode(base::OnceCallback<void(Interface*)> call) {
  // The receiver stays pending and is never bound, so the written message waits in the pipe and
  // can be read without running tasks. Just the first message is taken, so the callback should
  // make one call.
  mojo::Remote<Interface> remote;
  mojo::PendingReceiver<Interface> receiver =
      remote.BindNewPipeAndPassReceiver();
  // The callback runs before this function returns, so callers may bind pointers to their own
  // locals.
  std::move(call).Run(remote.get());
  mojo::ScopedMessagePipeHandle end = receiver.PassPipe();
  std::optional<mojo::Message> message = end.core()->Read(end.side());
  // A callback that writes nothing stops the test program here.
  CHECK(message);
  return std::move(*message);
}

// Hands `message` to a receiver of `impl`; returns the reply if one came,
// and the validation errors reported.
template <typename Interface>
struct Delivery {
  // Empty for a one-way message, and also when the pipe closed or the wait timed out.
  std::optional<mojo::Message> reply;
  std::vector<mojo::internal::ValidationErrorRecord> errors;
};

template <typename Interface>
Delivery<Interface> Deliver(Interface* impl, mojo::Message message) {
  // Errors gather in a list shared by all deliveries; emptying it first leaves only those of this
  // one.
  mojo::internal::TakeValidationErrorsForTesting();
  mojo::MessagePipe pipe;
  // The receiver dies with this function, so the message has to be dispatched before the return.
  // Running the task environment afterwards can't deliver it any more.
  mojo::Receiver<Interface> receiver(
      impl, mojo::PendingReceiver<Interface>(std::move(pipe.handle1)));
  // Read now because the message is moved into the pipe on the next line.
  bool expects_reply = message.has_flag(mojo::kMessageExpectsResponse);
  pipe.handle0.core()->Write(pipe.handle0.side(), std::move(message));
  Delivery<Interface> delivery;
  // A request is waited on until its reply arrives or the pipe closes. A one-way message has no
  // reply to wait for, so the pending tasks are run until none is left.
  if (expects_reply) {
    delivery.reply = NextRaw(pipe.handle0);
  } else {
    base::RunLoop().RunUntilIdle();
  }
  delivery.errors = mojo::internal::TakeValidationErrorsForTesting();
  return delivery;
}

// Records each call and answers at once from fixed rules. The using lines keep base overloads of
// the same names visible, which the overrides below would otherwise hide.
class HelperHost : public WebContentsHelperIpc {
 public:
  using WebContentsHelperIpc::CheckSpelling;
  using WebContentsHelperIpc::SyncQuery;
  void NotifyFirstLayout() override { calls.push_back("layout"); }
  void ApplyTransientZoom(double level) override {
    calls.push_back("zoom:" + std::to_string(level));
  }
  void SyncQuery(HelperPermissionKind /*kind*/,
                 const FrameToken& /*token*/,
                 SyncQueryCallback callback) override {
    calls.push_back("query");
    std::move(callback).Run(HelperPermissionStatus::kAsk);
  }
  // "teh" is the one misspelled word.
  void CheckSpelling(const std::string& word,
                     bool want_suggestions,
                     CheckSpellingCallback callback) override {
    calls.push_back("spell:" + word + (want_suggestions ? "+" : ""));
    const bool correct = word != "teh";
    std::vector<std::string> suggestions;
    // Suggestions need both a misspelled word and a caller who asked for them; the other
    // combinations answer with an empty list.
    if (!correct && want_suggestions) {
      suggestions = {"the", "tech"};
    }
    std::move(callback).Run(correct, std::move(suggestions));
  }
  // Misspelled words come back in input order, and a word given twice would come back twice.
  void CheckWords(const std::vector<std::string>& words,
                  CheckWordsCallback callback) override {
    std::vector<std::string> misspelled;
    for (const std::string& word : words) {
      calls.push_back("word:" + word);
      if (word == "teh") {
        misspelled.push_back(word);
      }
    }
    std::move(callback).Run(std::move(misspelled));
  }
  std::vector<std::string> calls;
};

// Supplies the task queue that the receivers, watchers and run loops on this thread depend on.
class FrameAndUtilityInterfacesTest : public testing::Test {
 protected:
  base::test::TaskEnvironment task_environment_;
};

// Builds a SyncQuery request whose kind can be any number, even one the enum lacks. A valid kind
// is encoded first, and its four bytes at offset 8, right after the structure header, are then
// overwritten.
mojo::Message Query(uint32_t kind, FrameToken token) {
  mojo::Message message = Encode<WebContentsHelperIpc>(base::BindOnce(
      [](FrameToken token, WebContentsHelperIpc* helper) {
        helper->SyncQuery(HelperPermissionKind::kDefault, token,
                          base::DoNothing());
      },
      token));
  // Set by hand so that the reply's header can be predicted: it must repeat id 3 and keep the sync
  // flag.
  message.set_flags(mojo::kMessageExpectsResponse | mojo::kMessageIsSync);
  message.set_request_id(3);
  mojo::PayloadBuilder(&message.payload()).Write<uint32_t>(8, kind);
  return message;
}

TEST_F(FrameAndUtilityInterfacesTest, SyncQueryValidatesKindAndToken) {
  {
    HelperHost host;
    auto delivery = Deliver<WebContentsHelperIpc>(&host, Query(0, {1, 2}));
    ASSERT_TRUE(delivery.reply);
    // 6 is the response bit, 2, plus the sync bit, 4, carried over from the request.
    EXPECT_EQ(delivery.reply->flags(), 6u);
    EXPECT_EQ(delivery.reply->request_id(), 3u);
    // The status is the first field after the header, and kAsk travels as 2.
    EXPECT_EQ(mojo::PayloadReader(delivery.reply->payload()).Read<uint32_t>(8),
              2u);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"query"}));
  }
  struct Case {
    const char* what;
    uint32_t kind;
    FrameToken token;
    mojo::ValidationError error;
  };
  const Case kCases[] = {
      {"kind 1", 1, {1, 2}, mojo::ValidationError::kUnknownEnumValue},
      {"all-zero token",
       0,
       {0, 0},
       mojo::ValidationError::kDeserializationFailed},
  };
  // Each case has one bad field, and the receiver must refuse it before the host is called. The
  // unknown enum number and the zero token give different errors: the first is a value the enum
  // doesn't have, the second fails while the parameters are being read.
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    HelperHost host;
    auto delivery =
        Deliver<WebContentsHelperIpc>(&host, Query(c.kind, c.token));
    // Never answered: the pipe closes instead.
    EXPECT_FALSE(delivery.reply);
    EXPECT_TRUE(host.calls.empty());
    ASSERT_EQ(delivery.errors.size(), 1u);
    EXPECT_EQ(delivery.errors[0].error, c.error);
    EXPECT_EQ(delivery.errors[0].method_index, 2);
  }
}

TEST_F(FrameAndUtilityInterfacesTest, CheckSpellingCarriesWordAndAnswer) {
  struct Case {
    std::string word;
    bool want_suggestions;
    bool correct;
    std::vector<std::string> suggestions;
  };
  const Case kCases[] = {
      {"teh", true, false, {"the", "tech"}},
      {"teh", false, false, {}},
      {"the", true, true, {}},
      {"", true, true, {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.word);
    HelperHost host;
    mojo::Message message = Encode<WebContentsHelperIpc>(base::BindOnce(
        [](const Case* c, WebContentsHelperIpc* helper) {
          helper->CheckSpelling(c->word, c->want_suggestions,
                                base::DoNothing());
        },
        &c));
    message.set_flags(mojo::kMessageExpectsResponse | mojo::kMessageIsSync);
    message.set_request_id(4);
    auto delivery = Deliver<WebContentsHelperIpc>(&host, std::move(message));
    ASSERT_TRUE(delivery.reply);
    EXPECT_TRUE(delivery.errors.empty());
    mojo::PayloadReader reader(delivery.reply->payload());
    // The reply holds the answer bit at offset 8 and the pointer to the list at offset 16, because
    // a pointer takes an aligned eight-byte slot. An empty list is still a present array, so
    // reading it must succeed.
    EXPECT_EQ(reader.ReadBool(8), c.correct);
    std::vector<std::string> suggestions;
    ASSERT_TRUE(reader.ReadStringArray(16, &suggestions));
    EXPECT_EQ(suggestions, c.suggestions);
  }
}

TEST_F(FrameAndUtilityInterfacesTest, CheckWordsCarriesTheTextsWords) {
  HelperHost host;
  mojo::Message message =
      Encode<WebContentsHelperIpc>(base::BindOnce([](WebContentsHelperIpc* h) {
        h->CheckWords({"the", "teh", "cat"}, base::DoNothing());
      }));
  message.set_flags(mojo::kMessageExpectsResponse);
  message.set_request_id(5);
  auto delivery = Deliver<WebContentsHelperIpc>(&host, std::move(message));
  ASSERT_TRUE(delivery.reply);
  EXPECT_TRUE(delivery.errors.empty());
  // One request carries all three words, and the host sees them in the order given.
  EXPECT_EQ(host.calls,
            (std::vector<std::string>{"word:the", "word:teh", "word:cat"}));
  std::vector<std::string> misspelled;
  // The list is the sole reply field, so its pointer sits at offset 8 and not at 16 as in the
  // CheckSpelling reply.
  ASSERT_TRUE(mojo::PayloadReader(delivery.reply->payload())
                  .ReadStringArray(8, &misspelled));
  EXPECT_EQ(misspelled, std::vector<std::string>{"teh"});
}

TEST_F(FrameAndUtilityInterfacesTest, HelperOneWayMethodsArrive) {
  HelperHost host;
  Deliver<WebContentsHelperIpc>(
      &host, Encode<WebContentsHelperIpc>(base::BindOnce(
                 [](WebContentsHelperIpc* h) { h->NotifyFirstLayout(); })));
  Deliver<WebContentsHelperIpc>(
      &host, Encode<WebContentsHelperIpc>(base::BindOnce(
                 [](WebContentsHelperIpc* h) { h->ApplyTransientZoom(1.5); })));
  task_environment_.RunUntilIdle();
  // std::to_string prints a double with six decimals, so 1.5 is logged as 1.500000.
  EXPECT_EQ(host.calls, (std::vector<std::string>{"layout", "zoom:1.500000"}));
}

// Flattens each call into one string, so a test can compare arguments and order together. A
// language gets +files just when both of its files arrived valid.
class RendererSpellChecker : public spellcheck::mojom::SpellChecker {
 public:
  void Initialize(
      std::vector<spellcheck::SpellCheckDictionaryFiles> dictionaries,
      const std::vector<std::string>& custom_words,
      bool enable) override {
    // A bool prints as 1 or 0 here.
    std::string call = "init:" + std::to_string(enable);
    for (const auto& dictionary : dictionaries) {
      call += ":" + dictionary.language +
              (dictionary.aff.IsValid() && dictionary.dic.IsValid() ? "+files"
                                                                    : "");
    }
    for (const std::string& word : custom_words) {
      call += ":" + word;
    }
    calls.push_back(call);
  }
  void CustomDictionaryChanged(
      const std::vector<std::string>& added,
      const std::vector<std::string>& removed) override {
    calls.push_back("changed:" + std::to_string(added.size()) + ":" +
                    std::to_string(removed.size()));
  }
  void EnableSpellCheck(bool enable) override {
    calls.push_back("enable:" + std::to_string(enable));
  }
  std::vector<std::string> calls;
};

// Two ends of a pipe, as files: what travels is the descriptor.
spellcheck::SpellCheckDictionaryFiles Files(const std::string& language,
                                            bool with_dic = true) {
  // Each File below takes ownership of one descriptor, so nothing else may close them.
  int fds[2];
  CHECK_EQ(pipe(fds), 0);
  spellcheck::SpellCheckDictionaryFiles files;
  files.language = language;
  files.aff = base::File(fds[0]);
  files.dic = base::File(fds[1]);
  // Leaves a language with one valid file, the case the sender has to skip.
  if (!with_dic) {
    files.dic.Close();
  }
  return files;
}

TEST_F(FrameAndUtilityInterfacesTest, SpellCheckerCarriesFilesAndWords) {
  using spellcheck::mojom::SpellChecker;
  RendererSpellChecker checker;
  // A language without both files is not sent.
  mojo::Message init = Encode<SpellChecker>(base::BindOnce([](SpellChecker* c) {
    std::vector<spellcheck::SpellCheckDictionaryFiles> dictionaries;
    dictionaries.push_back(Files("en-US"));
    dictionaries.push_back(Files("fr-FR", /*with_dic=*/false));
    dictionaries.push_back(Files("de-DE"));
    c->Initialize(std::move(dictionaries), {"vireoish"}, true);
  }));
  // Three languages go in, fr-FR is skipped, and the other two bring two files each: 2 x 2 = 4.
  EXPECT_EQ(init.handles().size(), 4u);
  auto delivery = Deliver<SpellChecker>(&checker, std::move(init));
  EXPECT_TRUE(delivery.errors.empty());
  Deliver<SpellChecker>(
      &checker, Encode<SpellChecker>(base::BindOnce([](SpellChecker* c) {
        c->CustomDictionaryChanged({"a", "b"}, {"c"});
      })));
  Deliver<SpellChecker>(
      &checker, Encode<SpellChecker>(base::BindOnce(
                    [](SpellChecker* c) { c->EnableSpellCheck(false); })));
  // The skipped language leaves no gap: en-US and de-DE follow each other, and the custom word
  // comes last.
  EXPECT_EQ(checker.calls,
            (std::vector<std::string>{"init:1:en-US+files:de-DE+files:vireoish",
                                      "changed:2:1", "enable:0"}));

  // A pipe where a file belongs is refused.
  checker.calls.clear();
  mojo::Message forged =
      Encode<SpellChecker>(base::BindOnce([](SpellChecker* c) {
        std::vector<spellcheck::SpellCheckDictionaryFiles> dictionaries;
        dictionaries.push_back(Files("en-US"));
        c->Initialize(std::move(dictionaries), {}, true);
      }));
  mojo::MessagePipe pipe;
  // The payload is untouched and still describes two files, so the kind of the second handle is
  // the one thing wrong with the message.
  forged.handles()[1] = mojo::AttachedHandle(std::move(pipe.handle0));
  Deliver<SpellChecker>(&checker, std::move(forged));
  EXPECT_TRUE(checker.calls.empty());
}

// Records only the sizes of the lists, which is enough to tell whether a call got through and with
// how many entries.
class Driver : public SuggestionDriverIpc {
 public:
  void PresentSuggestions(const SuggestionBounds& /*bounds*/,
                          const std::vector<std::string>& values,
                          const std::vector<std::string>& labels) override {
    calls.push_back("present:" + std::to_string(values.size()) + ":" +
                    std::to_string(labels.size()));
  }
  void DismissSuggestions() override { calls.push_back("dismiss"); }
  std::vector<std::string> calls;
};

TEST_F(FrameAndUtilityInterfacesTest, SuggestionDriverChecksBounds) {
  struct Case {
    const char* what;
    SuggestionBounds bounds;
    std::vector<std::string> values;
    bool accepted;
  };
  // Positive sizes pass with or without entries. A width of -1 or a height of -0.5 is refused
  // whatever the lists hold.
  const Case kCases[] = {
      {"empty lists", {1, 2, 3, 4}, {}, true},
      {"two entries", {0, 0, 10, 10}, {"a", "b"}, true},
      {"negative width", {0, 0, -1, 10}, {"a"}, false},
      {"negative height", {0, 0, 1, -0.5f}, {}, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    Driver driver;
    mojo::Message message = Encode<SuggestionDriverIpc>(base::BindOnce(
        [](const Case* c, SuggestionDriverIpc* d) {
          // The same list serves as values and labels, so both counts in the log are equal.
          d->PresentSuggestions(c->bounds, c->values, c->values);
        },
        &c));
    auto delivery = Deliver<SuggestionDriverIpc>(&driver, std::move(message));
    task_environment_.RunUntilIdle();
    if (c.accepted) {
      EXPECT_EQ(driver.calls, (std::vector<std::string>{
                                  "present:" + std::to_string(c.values.size()) +
                                  ":" + std::to_string(c.values.size())}));
      EXPECT_TRUE(delivery.errors.empty());
    } else {
      EXPECT_TRUE(driver.calls.empty());
      ASSERT_EQ(delivery.errors.size(), 1u);
      // A negative size is well formed as bytes and fails only when the bounds are read, so the
      // error is kDeserializationFailed rather than one about the layout.
      EXPECT_EQ(delivery.errors[0].error,
                mojo::ValidationError::kDeserializationFailed);
      EXPECT_EQ(delivery.errors[0].method_index, 0);
    }
  }
}

TEST_F(FrameAndUtilityInterfacesTest, SuggestionMessagesHaveTheirLayout) {
  mojo::Message dismiss = Encode<SuggestionDriverIpc>(
      base::BindOnce([](SuggestionDriverIpc* d) { d->DismissSuggestions(); }));
  // Without parameters the payload is the header alone: size 8 in little-endian order, then
  // version 0.
  EXPECT_EQ(dismiss.payload(), (std::vector<uint8_t>{8, 0, 0, 0, 0, 0, 0, 0}));
  Driver driver;
  Deliver<SuggestionDriverIpc>(&driver, std::move(dismiss));
  task_environment_.RunUntilIdle();
  EXPECT_EQ(driver.calls, (std::vector<std::string>{"dismiss"}));

  mojo::Message choose = Encode<SuggestionAgentIpc>(
      base::BindOnce([](SuggestionAgentIpc* a) { a->ChooseSuggestion(u""); }));
  // A UTF-16 string travels as a structure of its own, an eight-byte header and a pointer to the
  // array of units, which makes 16 bytes.
  mojo::PayloadReader reader(choose.payload());
  std::optional<size_t> text = reader.Follow(8);
  ASSERT_TRUE(text);
  EXPECT_EQ(reader.Read<uint32_t>(*text), 16u);
  std::optional<size_t> units = reader.Follow(*text + 8);
  ASSERT_TRUE(units);
  // An array starts with its size in bytes and then its element count, so one with no units is
  // just that eight-byte header.
  EXPECT_EQ(reader.Read<uint32_t>(*units), 8u);
  EXPECT_EQ(reader.Read<uint32_t>(*units + 4), 0u);
}

// Answers according to the found switch: a default reply object, or a null pointer for the case of
// a missing one.
class PluginFinder : public RendererSyncRequestIpc {
 public:
  using RendererSyncRequestIpc::Request;
  void Request(const std::string& url,
               const RequestOrigin& origin,
               const std::string& mime_type,
               RequestCallback callback) override {
    asked = url + " " + origin.scheme + "://" + origin.host + ":" +
            std::to_string(origin.port) + " " + mime_type;
    std::move(callback).Run(found ? std::make_unique<PluginLookupReply>()
                                  : nullptr);
  }
  std::string asked;
  bool found = true;
};

TEST_F(FrameAndUtilityInterfacesTest, PluginLookupReplies) {
  PluginFinder finder;
  mojo::Message request = Encode<RendererSyncRequestIpc>(
      base::BindOnce([](RendererSyncRequestIpc* r) {
        r->Request("https://a.test/x.pdf", {"https", "a.test", 443},
                   "application/pdf", base::DoNothing());
      }));
  // Only the id is set. The proxy has already flagged this call as expecting a reply, and Deliver
  // relies on that flag to wait for one.
  request.set_request_id(8);
  auto delivery = Deliver<RendererSyncRequestIpc>(&finder, std::move(request));
  EXPECT_EQ(finder.asked,
            "https://a.test/x.pdf https://a.test:443 application/pdf");
  ASSERT_TRUE(delivery.reply);
  // No plugin: an empty description and MIME type, both present.
  EXPECT_EQ(mojo::ValidateMessage(RendererSyncRequestIpc::Definition_(),
                                  *delivery.reply)
                .error,
            mojo::ValidationError::kNone);
  // The pointer at offset 8 of the reply leads to the answer structure, which holds the
  // description pointer at its own offset 8 and the MIME type at 16.
  mojo::PayloadReader reader(delivery.reply->payload());
  std::optional<size_t> answer = reader.Follow(8);
  ASSERT_TRUE(answer);
  EXPECT_TRUE(reader.Follow(*answer + 8));
  // The start value differs from the expected one, so the comparison shows that the read really
  // stored something.
  std::string mime = "unset";
  EXPECT_TRUE(reader.ReadString(*answer + 16, &mime));
  EXPECT_EQ(mime, "");

  // An answer object that is missing makes a reply the validator refuses.
  finder.found = false;
  mojo::Message again = Encode<RendererSyncRequestIpc>(
      base::BindOnce([](RendererSyncRequestIpc* r) {
        r->Request("u", {}, "m", base::DoNothing());
      }));
  auto refused = Deliver<RendererSyncRequestIpc>(&finder, std::move(again));
  // The reply is written even though its object is missing, because the check happens on the
  // reading side. Fields are counted from one, so field 1 below is that pointer.
  ASSERT_TRUE(refused.reply);
  mojo::ValidationResult result = mojo::ValidateMessage(
      RendererSyncRequestIpc::Definition_(), *refused.reply);
  EXPECT_EQ(result.error, mojo::ValidationError::kUnexpectedNullPointer);
  EXPECT_EQ(result.field, 1u);
}

// Keeps the start parameters past the call so that a test can look into them. The report remote is
// dropped when StartNode returns, and only its validity is kept.
class UtilityService : public MainToUtilityIpc {
 public:
  void StartNode(std::unique_ptr<UtilityStartParams> start,
                 mojo::PendingRemote<UtilityToMainIpc> report) override {
    params = std::move(start);
    report_valid = report.is_valid();
  }
  std::unique_ptr<UtilityStartParams> params;
  bool report_valid = false;
};

// Builds a StartNode request with or without the host resolver. The opposite pipe ends close when
// the callback returns, which doesn't matter because the tests check only that the handles
// arrived.
mojo::Message StartMessage(bool with_host_resolver) {
  return Encode<MainToUtilityIpc>(base::BindOnce(
      [](bool with_host_resolver, MainToUtilityIpc* utility) {
        auto params = std::make_unique<UtilityStartParams>();
        params->script_path = base::FilePath("/app/child.js");
        blink::MessagePortDescriptorPair ports;
        params->parent_port = ports.TakePort0();
        mojo::MessagePipe factory;
        params->url_loader_factory.pipe = std::move(factory.handle0);
        // Without this the resolver keeps an invalid handle, which the receiving side must refuse.
        if (with_host_resolver) {
          mojo::MessagePipe resolver;
          params->host_resolver.pipe = std::move(resolver.handle0);
        }
        params->network_flag = true;
        mojo::MessagePipe report;
        utility->StartNode(
            std::move(params),
            mojo::PendingRemote<UtilityToMainIpc>(std::move(report.handle0)));
      },
      with_host_resolver));
}

TEST_F(FrameAndUtilityInterfacesTest, UtilityStartParametersOnTheWire) {
  mojo::Message message = StartMessage(true);
  mojo::PayloadReader reader(message.payload());
  std::optional<size_t> params = reader.Follow(8);
  ASSERT_TRUE(params);
  EXPECT_EQ(reader.Read<uint32_t>(*params), 64u);
  // Booleans are packed as bits: network_flag is the lowest bit of this byte, and the others are
  // clear.
  EXPECT_EQ(reader.Read<uint8_t>(*params + 56), 0x01);
  // The two lists were never filled, yet each travels as a present array with a count of zero at
  // its offset 4, not as a null pointer.
  for (size_t list : {16, 24}) {
    std::optional<size_t> array = reader.Follow(*params + list);
    ASSERT_TRUE(array);
    EXPECT_EQ(reader.Read<uint32_t>(*array + 4), 0u);
  }
  UtilityService service;
  auto delivery = Deliver<MainToUtilityIpc>(&service, std::move(message));
  task_environment_.RunUntilIdle();
  ASSERT_TRUE(service.params);
  EXPECT_EQ(service.params->script_path.value(), "/app/child.js");
  EXPECT_TRUE(service.params->script_arguments.empty());
  EXPECT_TRUE(service.params->parent_port.IsValid());
  EXPECT_TRUE(service.params->url_loader_factory.pipe.is_valid());
  EXPECT_TRUE(service.params->host_resolver.pipe.is_valid());
  EXPECT_TRUE(service.params->network_flag);
  EXPECT_TRUE(service.report_valid);

  UtilityService refusing;
  // The missing handle is reported as a null pointer at field 6, and StartNode is not called, so
  // params stays empty.
  auto refused = Deliver<MainToUtilityIpc>(&refusing, StartMessage(false));
  EXPECT_FALSE(refusing.params);
  ASSERT_EQ(refused.errors.size(), 1u);
  EXPECT_EQ(refused.errors[0].error,
            mojo::ValidationError::kUnexpectedNullPointer);
  EXPECT_EQ(refused.errors[0].field, 6u);
}

class FatalErrorSink : public UtilityToMainIpc {
 public:
  void ReportFatalError(const std::string& location,
                        const std::string& report) override {
    // The brackets show where each string begins and ends.
    reports.push_back("[" + location + "][" + report + "]");
  }
  std::vector<std::string> reports;
};

TEST_F(FrameAndUtilityInterfacesTest, EmptyFatalErrorReportIsValid) {
  FatalErrorSink sink;
  auto delivery = Deliver<UtilityToMainIpc>(
      &sink, Encode<UtilityToMainIpc>(base::BindOnce(
                 [](UtilityToMainIpc* u) { u->ReportFatalError("", ""); })));
  task_environment_.RunUntilIdle();
  EXPECT_TRUE(delivery.errors.empty());
  EXPECT_EQ(sink.reports, (std::vector<std::string>{"[][]"}));
}

}  // namespace
}  // namespace vireo::mojom
