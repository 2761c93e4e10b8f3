// A context's spell checker over the system's American English
// dictionary: one request of a renderer's words is judged only up to its
// bound, however many words it carries.

#include "platform/spellcheck/browser/spellcheck_service.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/files/scoped_temp_dir.h"
#include "platform/base/prefs/json_pref_store.h"
#include "platform/base/prefs/pref_registry_simple.h"
#include "platform/base/prefs/pref_service.h"
#include "platform/base/prefs/pref_service_factory.h"
#include "platform/base/task/thread_pool.h"
#include "platform/base/test/task_environment.h"
#include "platform/base/threading/platform_thread.h"
#include "platform/base/values.h"
#include "platform/spellcheck/common/spell_checker_ipc.h"

namespace spellcheck {
namespace {

// Builds preferences in a temporary directory, starts a spell-check service on them, waits for its
// dictionary, and then checks word lists whose only misspelling lies within or just past the
// limit. The service is told its preference names through its parameters, so these keys need only
// match the registered ones.
constexpr char kLanguages[] = "test.languages";
constexpr char kEnabled[] = "test.enabled";

TEST(SpellcheckServiceTest, RequestIsJudgedUpToItsBound) {
  base::test::TaskEnvironment task_environment;
  base::ScopedTempDir dir;
  ASSERT_TRUE(dir.CreateUniqueTempDir());
  auto registry = base::MakeRefCounted<PrefRegistrySimple>();
  base::Value::List languages;
  languages.Append("en-US");
  registry->RegisterListPref(kLanguages, std::move(languages));
  registry->RegisterBooleanPref(kEnabled, true);
  auto store = base::MakeRefCounted<JsonPrefStore>(
      dir.GetPath().Append("Preferences"),
      base::ThreadPool::CreateSequencedTaskRunner({base::MayBlock()}));
  // Nothing has been written to the new directory, so the service sees the registered defaults:
  // en-US, and enabled.
  store->ReadPrefs();
  PrefServiceFactory factory;
  factory.set_user_prefs(std::move(store));
  std::unique_ptr<PrefService> prefs = factory.Create(std::move(registry));

  SpellcheckServiceParams params;
  params.prefs = prefs.get();
  params.languages_key = kLanguages;
  params.enabled_key = kEnabled;
  SpellcheckService service(std::move(params));
  // Waits at most 500 times 10 ms, about five seconds. The sleep gives other threads time to load
  // the dictionary, and the idle run lets their results arrive on this one.
  for (int i = 0; i < 500 && service.GetLoadedLanguages().empty(); ++i) {
    base::PlatformThread::Sleep(base::Milliseconds(10));
    task_environment.RunUntilIdle();
  }
  ASSERT_EQ(service.GetLoadedLanguages(), std::vector<std::string>{"en-US"});

  struct Case {
    size_t misspelled_at;
    std::vector<std::string> answer;
  };
  const Case kCases[] = {
      {0, {"teh"}},
      {kMaxWordsPerCheckRequest - 1, {"teh"}},
      // Past the bound the word is not judged.
      {kMaxWordsPerCheckRequest, {}},
  };
  for (const Case& c : kCases) {
    // One word longer than the bound, so the last case's index is still inside the list.
    std::vector<std::string> words(kMaxWordsPerCheckRequest + 1, "the");
    words[c.misspelled_at] = "teh";
    EXPECT_EQ(service.CheckWords(words), c.answer) << c.misspelled_at;
  }
  // Runs while `prefs`, which the service got as a bare pointer, still exists.
  service.Shutdown();
}

}  // namespace
}  // namespace spellcheck
