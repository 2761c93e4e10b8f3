// The engine's own checker of a frame's fields against a browser end that
// rejects a fixed set of words: what one request sends, which marks come
// back, and how a newer text treats the older one's answer; then the
// process's own checker, fed the American English dictionary's files and
// custom words as the browser feeds it, judging without the browser.

#include "platform/spellcheck/renderer/spellcheck_provider.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/files/file.h"
#include "platform/base/test/task_environment.h"
#include "platform/base/threading/platform_thread.h"
#include "platform/spellcheck/common/spell_checker_ipc.h"
#include "platform/spellcheck/common/spellcheck_languages.h"
#include "platform/spellcheck/renderer/spellcheck.h"

namespace spellcheck {
namespace {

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

// Keeps each request's words and callback for the test to answer.
struct Requests {
  std::vector<std::vector<std::u16string>> words;
  std::vector<SpellCheckHost::CheckWordsCallback> callbacks;
};

class FakeHost : public SpellCheckHost {
 public:
  explicit FakeHost(Requests* requests) : requests_(requests) {}
  void CheckWords(const std::vector<std::u16string>& words,
                  CheckWordsCallback callback) override {
    requests_->words.push_back(words);
    requests_->callbacks.push_back(std::move(callback));
  }
  std::vector<std::u16string> GetSuggestions(
      const std::u16string& word) override {
    return {word + u"!"};
  }

 private:
  Requests* const requests_;
};

class SpellCheckProviderTest : public testing::Test {
 protected:
  // Owned by the frame it observes; with none, deleted by the test.
  struct Deleter {
    void operator()(SpellCheckProvider* provider) { provider->OnDestruct(); }
  };
  std::unique_ptr<SpellCheckProvider, Deleter> MakeProvider(
      SpellCheck* spellcheck = nullptr) {
    return std::unique_ptr<SpellCheckProvider, Deleter>(new SpellCheckProvider(
        nullptr, spellcheck, std::make_unique<FakeHost>(&requests_)));
  }
  void Request(SpellCheckProvider* provider,
               const std::u16string& text,
               Answer* answer) {
    provider->RequestCheckingOfText(
        text, std::make_unique<RecordingCompletion>(answer));
  }

  base::test::TaskEnvironment task_environment_;
  Requests requests_;
};

TEST_F(SpellCheckProviderTest, OneRequestPerTextMarksRejectedWords) {
  struct Case {
    std::u16string text;
    // The distinct words sent, in order; none means no request.
    std::vector<std::u16string> sent;
    std::vector<std::u16string> rejected;
    std::vector<std::pair<int32_t, int32_t>> marks;
  };
  const Case kCases[] = {
      // Each word once, however often it appears; every place marked.
      {u"teh cat teh", {u"cat", u"teh"}, {u"teh"}, {{0, 3}, {8, 3}}},
      // A joined word goes whole and in parts; correct parts accept it.
      {u"a:b", {u"a", u"a:b", u"b"}, {u"a:b"}, {}},
      {u"a:b", {u"a", u"a:b", u"b"}, {u"a:b", u"b"}, {{0, 3}}},
      {u"fine words", {u"fine", u"words"}, {}, {}},
  };
  for (const Case& c : kCases) {
    requests_ = {};
    auto provider = MakeProvider();
    Answer answer;
    Request(provider.get(), c.text, &answer);
    ASSERT_EQ(requests_.words.size(), 1u);
    EXPECT_EQ(requests_.words[0], c.sent);
    std::move(requests_.callbacks[0]).Run(c.rejected);
    EXPECT_TRUE(answer.finished);
    EXPECT_EQ(answer.marks, c.marks);
    EXPECT_EQ(provider->GetSpellingSuggestions(u"teh"),
              std::vector<std::u16string>{u"teh!"});
  }
}

TEST_F(SpellCheckProviderTest, TextWithoutWordsIsCancelledUnsent) {
  for (const std::u16string text : {u"", u" ,.! "}) {
    requests_ = {};
    auto provider = MakeProvider();
    Answer answer;
    Request(provider.get(), text, &answer);
    EXPECT_TRUE(answer.cancelled);
    EXPECT_TRUE(requests_.words.empty());
  }
}

TEST_F(SpellCheckProviderTest, NewerTextCancelsOlderAndItsLateAnswer) {
  auto provider = MakeProvider();
  Answer first;
  Answer second;
  Request(provider.get(), u"teh", &first);
  Request(provider.get(), u"the teh", &second);
  EXPECT_TRUE(first.cancelled);
  ASSERT_EQ(requests_.callbacks.size(), 2u);
  // The first text's answer does not complete the second.
  std::move(requests_.callbacks[0]).Run({u"teh"});
  EXPECT_FALSE(second.finished);
  std::move(requests_.callbacks[1]).Run({u"teh"});
  EXPECT_TRUE(second.finished);
  EXPECT_EQ(second.marks, (std::vector<std::pair<int32_t, int32_t>>{{4, 3}}));
  EXPECT_FALSE(first.finished);
}

TEST_F(SpellCheckProviderTest, AnswerAfterTheProviderWentDoesNothing) {
  Answer answer;
  SpellCheckHost::CheckWordsCallback callback;
  {
    auto provider = MakeProvider();
    Request(provider.get(), u"teh", &answer);
    callback = std::move(requests_.callbacks[0]);
  }
  std::move(callback).Run({u"teh"});
  EXPECT_FALSE(answer.finished);
}

TEST_F(SpellCheckProviderTest, BrowserRequestHoldsAtMostTheCap) {
  // A text of more distinct words than one request may carry.
  std::u16string text;
  for (size_t i = 0; i < kMaxWordsPerCheckRequest + 500; ++i) {
    text += u"w" + std::u16string(1, u'a' + i % 26) +
            std::u16string(1, u'a' + i / 26 % 26) +
            std::u16string(1, u'a' + i / 676 % 26) + u" ";
  }
  auto provider = MakeProvider();
  Answer answer;
  Request(provider.get(), text, &answer);
  ASSERT_EQ(requests_.words.size(), 1u);
  EXPECT_EQ(requests_.words[0].size(), kMaxWordsPerCheckRequest);
  // A rejected word of the request is marked where it stands.
  std::move(requests_.callbacks[0]).Run({requests_.words[0].front()});
  EXPECT_TRUE(answer.finished);
  EXPECT_EQ(answer.marks.size(), 1u);
}

// The system's American English dictionary, opened as the browser opens it.
std::vector<SpellCheckDictionaryFiles> EnglishFiles() {
  const base::FilePath dir = SystemDictionaryDir();
  const std::string stem = DictionaryFileStem("en-US");
  std::vector<SpellCheckDictionaryFiles> files(1);
  files[0].language = "en-US";
  files[0].aff = base::File(dir.Append(stem + ".aff"),
                            base::File::FLAG_OPEN | base::File::FLAG_READ);
  files[0].dic = base::File(dir.Append(stem + ".dic"),
                            base::File::FLAG_OPEN | base::File::FLAG_READ);
  return files;
}

TEST_F(SpellCheckProviderTest, ProcessCheckerJudgesWithoutTheBrowser) {
  SpellCheck spellcheck;
  EXPECT_FALSE(spellcheck.IsReady());
  std::vector<SpellCheckDictionaryFiles> files = EnglishFiles();
  ASSERT_TRUE(files[0].aff.IsValid() && files[0].dic.IsValid());
  spellcheck.Initialize(std::move(files), {"vireoish"}, true);
  // The files are read on the checker's own thread; until then the
  // browser judges.
  auto provider = MakeProvider(&spellcheck);
  Answer early;
  Request(provider.get(), u"teh", &early);
  EXPECT_EQ(requests_.words.size(), 1u);
  for (int i = 0; i < 500 && !spellcheck.IsReady(); ++i) {
    base::PlatformThread::Sleep(base::Milliseconds(10));
    task_environment_.RunUntilIdle();
  }
  ASSERT_TRUE(spellcheck.IsReady());
  requests_ = {};

  struct Case {
    const char* name;
    std::vector<std::string> added;
    std::vector<std::string> removed;
    std::vector<std::pair<int32_t, int32_t>> marks;
  };
  // "teh the vireoish zorbly": custom words count as correct.
  const Case kCases[] = {
      {"initial custom word", {}, {}, {{0, 3}, {17, 6}}},
      {"added", {"zorbly"}, {}, {{0, 3}}},
      {"removed", {}, {"vireoish"}, {{0, 3}, {8, 8}}},
  };
  for (const Case& c : kCases) {
    spellcheck.CustomDictionaryChanged(c.added, c.removed);
    Answer answer;
    Request(provider.get(), u"teh the vireoish zorbly", &answer);
    EXPECT_TRUE(answer.finished) << c.name;
    EXPECT_EQ(answer.marks, c.marks) << c.name;
  }
  EXPECT_TRUE(requests_.words.empty());
  std::vector<std::u16string> suggestions =
      provider->GetSpellingSuggestions(u"teh");
  EXPECT_NE(std::find(suggestions.begin(), suggestions.end(), u"the"),
            suggestions.end());
  EXPECT_TRUE(spellcheck.GetSuggestions(u"the").empty());

  // A language it already read stays read; checking switched off calls
  // every word correct.
  spellcheck.Initialize(EnglishFiles(), {}, true);
  EXPECT_TRUE(spellcheck.IsReady());
  EXPECT_FALSE(spellcheck.IsWordCorrect(u"zorbly"));
  spellcheck.EnableSpellCheck(false);
  EXPECT_TRUE(spellcheck.IsWordCorrect(u"zorbly"));
  spellcheck.EnableSpellCheck(true);
  EXPECT_FALSE(spellcheck.IsWordCorrect(u"zorbly"));
  spellcheck.Initialize({}, {}, false);
  EXPECT_TRUE(spellcheck.IsReady());
  EXPECT_TRUE(spellcheck.IsWordCorrect(u"teh"));
  // Enabled with no dictionary: the browser judges again.
  spellcheck.Initialize({}, {}, true);
  EXPECT_FALSE(spellcheck.IsReady());
  EXPECT_TRUE(requests_.words.empty());
}

}  // namespace
}  // namespace spellcheck
