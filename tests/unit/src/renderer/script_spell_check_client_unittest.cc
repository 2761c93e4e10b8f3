// The script provider's client against a provider written in script: which
// words reach the provider, which marks come back, and how a newer request
// or a late answer is treated.

#include "src/renderer/script_spell_check_client.h"

#include <gtest/gtest.h>
#include <v8-context.h>
#include <v8-object.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/node/node_test_environment.h"

namespace vireo {
namespace {

// What the engine heard for one request.
struct Answer {
  bool cancelled = false;
  bool finished = false;
  std::vector<std::pair<int32_t, int32_t>> marks;
};

class RecordingCompletion : public blink::WebTextCheckingCompletion {
 public:
  explicit RecordingCompletion(Answer* answer) : answer_(answer) {}
  void DidFinishCheckingText(
      const std::vector<blink::WebTextCheckingResult>& results) override {
    answer_->finished = true;
    for (const blink::WebTextCheckingResult& result : results) {
      answer_->marks.emplace_back(result.location, result.length);
    }
  }
  void DidCancelCheckingText() override { answer_->cancelled = true; }

 private:
  Answer* const answer_;
};

class ScriptSpellCheckClientTest : public testing::Test {
 protected:
  // The provider keeps each call's words and callback on `globalThis.calls`.
  void SetUp() override {
    env_.RunScript(
        "globalThis.calls = [];"
        "globalThis.provider = { spellCheck(words, done) {"
        "  calls.push({ words, done }); } };");
  }

  std::unique_ptr<ScriptSpellCheckClient> MakeClient(const char* provider) {
    v8::Local<v8::Object> object = env_.RunScript(provider).As<v8::Object>();
    return std::make_unique<ScriptSpellCheckClient>("en-US", env_.isolate(),
                                                    object);
  }

  void Request(ScriptSpellCheckClient* client,
               const std::u16string& text,
               Answer* answer) {
    client->RequestCheckingOfText(
        text, std::make_unique<RecordingCompletion>(answer));
  }

  std::string Run(const char* source) { return env_.RunScriptToString(source); }

  test::NodeTestEnvironment env_;
};

TEST_F(ScriptSpellCheckClientTest, WordsGoOutAndMarksComeBack) {
  struct Case {
    const char16_t* text;
    // The provider's words, as JSON, or "" when it is not called.
    const char* words;
    const char* misspelled;
    std::vector<std::pair<int32_t, int32_t>> marks;
  };
  const Case kCases[] = {
      {u"123 ,.!", "", "", {}},
      {u"", "", "", {}},
      {u"teh teh", "[\"teh\"]", "['teh']", {{0, 3}, {4, 3}}},
      {u"the teh", "[\"teh\",\"the\"]", "['the']", {{0, 3}}},
      // A joined word goes whole and in parts; naming only the whole
      // leaves it unmarked, naming a part too marks it.
      {u"a:b", "[\"a\",\"a:b\",\"b\"]", "['a:b']", {}},
      {u"a:b", "[\"a\",\"a:b\",\"b\"]", "['a:b', 'b']", {{0, 3}}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.words) + " / " + c.misspelled);
    Run("calls.length = 0");
    std::unique_ptr<ScriptSpellCheckClient> client =
        MakeClient("globalThis.provider");
    Answer answer;
    Request(client.get(), c.text, &answer);
    env_.RunUntilIdle();
    if (c.words[0] == '\0') {
      EXPECT_TRUE(answer.cancelled);
      EXPECT_EQ(Run("String(calls.length)"), "0");
      continue;
    }
    ASSERT_EQ(Run("String(calls.length)"), "1");
    EXPECT_EQ(Run("JSON.stringify(calls[0].words)"), c.words);
    EXPECT_FALSE(answer.finished);
    Run((std::string("calls[0].done(") + c.misspelled + ")").c_str());
    EXPECT_TRUE(answer.finished);
    EXPECT_FALSE(answer.cancelled);
    EXPECT_EQ(answer.marks, c.marks);
  }
}

TEST_F(ScriptSpellCheckClientTest, NewerRequestsWinAndLateAnswersDoNothing) {
  std::unique_ptr<ScriptSpellCheckClient> client =
      MakeClient("globalThis.provider");
  Answer first;
  Answer second;
  Request(client.get(), u"teh", &first);
  env_.RunUntilIdle();
  Request(client.get(), u"teh teh", &second);
  EXPECT_TRUE(first.cancelled);
  env_.RunUntilIdle();
  // Each request was split once.
  ASSERT_EQ(Run("String(calls.length)"), "2");
  // The first call's late answer does not complete the second request.
  Run("calls[0].done(['teh'])");
  EXPECT_FALSE(second.finished);
  Run("calls[1].done(['teh'])");
  EXPECT_EQ(second.marks,
            (std::vector<std::pair<int32_t, int32_t>>{{0, 3}, {4, 3}}));
  // A second answer finds nothing pending.
  Run("calls[1].done([])");
  EXPECT_EQ(second.marks.size(), 2u);

  // Two requests before either task ran: only the newer is split, once.
  Run("calls.length = 0");
  Answer third;
  Answer fourth;
  Request(client.get(), u"one", &third);
  Request(client.get(), u"two two", &fourth);
  env_.RunUntilIdle();
  EXPECT_TRUE(third.cancelled);
  EXPECT_EQ(Run("JSON.stringify(calls.map((c) => c.words))"), "[[\"two\"]]");
  Run("calls[0].done(['two'])");
  EXPECT_EQ(fourth.marks.size(), 2u);
}

TEST_F(ScriptSpellCheckClientTest, BadAnswersAndMissingMethods) {
  std::unique_ptr<ScriptSpellCheckClient> client =
      MakeClient("globalThis.provider");
  Answer answer;
  Request(client.get(), u"teh", &answer);
  env_.RunUntilIdle();
  // Not a list of texts: the argument TypeError, and the request waits.
  EXPECT_EQ(Run("try { calls[0].done('teh'); 'no error' } catch (e) {"
                " e instanceof TypeError }"),
            "true");
  EXPECT_FALSE(answer.finished);
  Run("calls[0].done(['teh'])");
  EXPECT_EQ(answer.marks.size(), 1u);

  // A method taken from the prototype works; no method cancels every
  // request.
  Run("calls.length = 0");
  std::unique_ptr<ScriptSpellCheckClient> inherited = MakeClient(
      "Object.create({ spellCheck(words, done) { calls.push({ words }); "
      "done([]); } })");
  Answer kept;
  Request(inherited.get(), u"fine", &kept);
  env_.RunUntilIdle();
  EXPECT_TRUE(kept.finished);
  std::unique_ptr<ScriptSpellCheckClient> without =
      MakeClient("({ spellCheck: 5 })");
  Answer refused;
  Request(without.get(), u"fine", &refused);
  env_.RunUntilIdle();
  EXPECT_TRUE(refused.cancelled);

  // The client gone, its callback does nothing.
  Run("calls.length = 0");
  Answer dropped;
  Request(client.get(), u"teh", &dropped);
  env_.RunUntilIdle();
  client.reset();
  EXPECT_EQ(Run("calls[0].done(['teh']); 'called'"), "called");
  EXPECT_FALSE(dropped.finished);
}

}  // namespace
}  // namespace vireo
