/*
 * Checks how a path key is resolved: an override comes first, then a cached answer, then the
 * registered providers from newest to oldest. The service keeps its state in one place for the
 * whole process, so the fixture resets it before and after each test. Fake providers with
 * recognisable prefixes show who answered, and a counter shows whether the cache was used. The
 * built-in keys are compared with the executable's location, the current directory and values
 * taken from environment variables.
 */
#include "platform/base/path_service.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <string>

#include "platform/base/base_paths.h"
#include "platform/base/files/file_util.h"
#include "platform/base/files/scoped_temp_dir.h"

namespace base {
namespace {

constexpr int kTestStart = 5000;
constexpr int kTestKey = 5001;
constexpr int kTestEnd = 5010;

// Counts calls to OldProvider, to tell a cached answer from a new one. Reset in SetUp.
int g_old_calls = 0;

bool OldProvider(int key, FilePath* result) {
  ++g_old_calls;
  *result = FilePath("/old").Append(std::to_string(key));
  return true;
}

// Answers only even keys, so odd ones fall through to older providers.
bool NewProvider(int key, FilePath* result) {
  // Returning false means "not mine" and lets the service ask the next provider.
  if (key % 2 != 0) {
    return false;
  }
  *result = FilePath("/new").Append(std::to_string(key));
  return true;
}

// Keeps an environment variable as it was before the test.
class ScopedEnvironmentVariable {
 public:
  explicit ScopedEnvironmentVariable(const char* name) : name_(name) {
    if (const char* value = getenv(name)) {
      saved_ = value;
    }
  }
  ~ScopedEnvironmentVariable() {
    if (saved_) {
      setenv(name_, saved_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  void Set(const std::string& value) { setenv(name_, value.c_str(), 1); }
  void Unset() { unsetenv(name_); }

 private:
  // Keeps the pointer and not a copy, so the name must outlive this object. The tests pass
  // literals.
  const char* name_;
  // Empty when the variable was unset, which differs from being set to an empty string: the
  // destructor unsets it in the first case and restores it in the second.
  std::optional<std::string> saved_;
};

class PathServiceTest : public testing::Test {
 protected:
  void SetUp() override {
    PathService::ResetForTesting();
    g_old_calls = 0;
  }
  void TearDown() override { PathService::ResetForTesting(); }

  // The expectation isn't fatal, so an unknown key records a failure and then returns an empty
  // path.
  static FilePath Get(int key) {
    FilePath path;
    EXPECT_TRUE(PathService::Get(key, &path)) << key;
    return path;
  }
};

TEST_F(PathServiceTest, NewestProviderIsAskedFirst) {
  PathService::RegisterProvider(OldProvider, kTestStart, kTestEnd);
  PathService::RegisterProvider(NewProvider, kTestStart, kTestEnd);
  // 5002 is even and answered by the newer provider. 5003 is odd, so it falls through to the older
  // one.
  EXPECT_EQ(Get(5002), FilePath("/new/5002"));
  EXPECT_EQ(Get(5003), FilePath("/old/5003"));
}

TEST_F(PathServiceTest, ProviderMayAnswerKeysOutsideItsRange) {
  // The registered range covers 5000 alone. Key 5012 lies far outside it but is even, so the
  // provider still answers. 5013 is odd and finds no one.
  PathService::RegisterProvider(NewProvider, kTestStart, kTestStart + 1);
  EXPECT_EQ(Get(kTestEnd + 2),
            FilePath("/new/" + std::to_string(kTestEnd + 2)));
  FilePath path;
  EXPECT_FALSE(PathService::Get(kTestEnd + 3, &path));
}

TEST_F(PathServiceTest, AnswersAreCachedUntilDisabled) {
  PathService::RegisterProvider(OldProvider, kTestStart, kTestEnd);
  Get(kTestKey);
  Get(kTestKey);
  EXPECT_EQ(g_old_calls, 1);
  PathService::DisableCache();
  Get(kTestKey);
  Get(kTestKey);
  // One call from before plus two now, since without the cache each request reaches the provider.
  EXPECT_EQ(g_old_calls, 3);
}

TEST_F(PathServiceTest, OverrideBeatsProvidersAndCache) {
  ScopedTempDir temp_dir;
  ASSERT_TRUE(temp_dir.CreateUniqueTempDir());
  // Expected paths are built on the absolute form, because the service answers with absolute paths
  // for overrides.
  FilePath real = MakeAbsoluteFilePath(temp_dir.GetPath());
  PathService::RegisterProvider(OldProvider, kTestStart, kTestEnd);
  // Fills the cache, so that the override below has an older answer to beat.
  Get(kTestKey);

  // Override creates the directory and makes the path absolute.
  FilePath created = real.Append("made/../made");
  EXPECT_TRUE(PathService::Override(kTestKey, created));
  EXPECT_EQ(Get(kTestKey), real.Append("made"));
  EXPECT_TRUE(DirectoryExists(real.Append("made")));
  PathService::RegisterProvider(NewProvider, kTestStart, kTestEnd);
  EXPECT_EQ(Get(kTestKey), real.Append("made"));

  EXPECT_TRUE(PathService::RemoveOverrideForTests(kTestKey));
  // The second removal finds nothing and reports that by returning false.
  EXPECT_FALSE(PathService::RemoveOverrideForTests(kTestKey));
  // The key is 5001, which is odd, so NewProvider declines it and the old provider answers again.
  EXPECT_EQ(Get(kTestKey), FilePath("/old/5001"));

  // Without creating, a missing path cannot be made absolute...
  EXPECT_FALSE(PathService::OverrideAndCreateIfNeeded(
      kTestKey, real.Append("absent"), /*is_absolute=*/false,
      /*create=*/false));
  // ...but one declared absolute is taken as given.
  EXPECT_TRUE(PathService::OverrideAndCreateIfNeeded(
      kTestKey, FilePath("/declared/absent"), /*is_absolute=*/true,
      /*create=*/false));
  EXPECT_EQ(Get(kTestKey), FilePath("/declared/absent"));
}

TEST_F(PathServiceTest, ResetDropsProvidersAndOverrides) {
  PathService::RegisterProvider(OldProvider, kTestStart, kTestEnd);
  ASSERT_TRUE(PathService::OverrideAndCreateIfNeeded(
      DIR_TEMP, FilePath("/overridden"), /*is_absolute=*/true,
      /*create=*/false));
  PathService::ResetForTesting();
  FilePath path;
  EXPECT_FALSE(PathService::Get(kTestKey, &path));
  EXPECT_NE(Get(DIR_TEMP), FilePath("/overridden"));
  // The markers that enclose the base keys aren't paths themselves and must not resolve.
  EXPECT_FALSE(PathService::Get(PATH_START, &path));
  EXPECT_FALSE(PathService::Get(PATH_END, &path));
}

TEST_F(PathServiceTest, BaseKeys) {
  FilePath exe = Get(FILE_EXE);
  EXPECT_TRUE(exe.IsAbsolute());
  EXPECT_NE(exe.BaseName().value().find("unittests"), std::string::npos);
  EXPECT_EQ(Get(DIR_EXE), exe.DirName());
  EXPECT_EQ(Get(DIR_MODULE), exe.DirName());
  EXPECT_EQ(Get(DIR_ASSETS), exe.DirName());
  FilePath current;
  ASSERT_TRUE(GetCurrentDirectory(&current));
  EXPECT_EQ(Get(DIR_CURRENT), current);
  FilePath temp;
  ASSERT_TRUE(GetTempDir(&temp));
  EXPECT_EQ(Get(DIR_TEMP), temp);
  EXPECT_FALSE(Get(DIR_HOME).empty());
  EXPECT_EQ(PathService::CheckedGet(FILE_EXE), exe);
}

TEST_F(PathServiceTest, UserDirectoriesFollowXdgVariables) {
  // Both helpers restore their variable when they leave scope, including when an assertion ends
  // the test early.
  ScopedEnvironmentVariable home("HOME");
  home.Set("/home/tester");
  struct Case {
    const char* variable;
    int key;
    const char* fallback;
  } cases[] = {
      {"XDG_CONFIG_HOME", DIR_ROAMING_APP_DATA, "/home/tester/.config"},
      {"XDG_DATA_HOME", DIR_LOCAL_APP_DATA, "/home/tester/.local/share"},
      {"XDG_CACHE_HOME", DIR_CACHE, "/home/tester/.cache"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.variable);
    // Lives for one pass of the loop, so each variable is restored before the next is tried.
    ScopedEnvironmentVariable variable(c.variable);
    variable.Set("/xdg/dir");
    // Needed after each change of the environment: an answer cached under the old value would hide
    // the new one.
    PathService::ResetForTesting();
    EXPECT_EQ(Get(c.key), FilePath("/xdg/dir"));

    // Unset, empty and relative values all fall back to the home directory.
    for (const char* ignored : {"", "relative/dir"}) {
      variable.Set(ignored);
      PathService::ResetForTesting();
      EXPECT_EQ(Get(c.key), FilePath(c.fallback));
    }
    variable.Unset();
    PathService::ResetForTesting();
    EXPECT_EQ(Get(c.key), FilePath(c.fallback));
  }
  // The home directory itself comes from HOME, and the desktop falls under it.
  EXPECT_EQ(Get(DIR_HOME), FilePath("/home/tester"));
  EXPECT_EQ(Get(DIR_USER_DESKTOP), FilePath("/home/tester/Desktop"));
}

// Asks the service for another key while the service is asking it, so lookups must allow this
// re-entry. Other keys are refused, and FILE_EXE is left to the built-in answers.
bool RecursiveProvider(int key, FilePath* result) {
  FilePath exe;
  if (key != kTestKey || !PathService::Get(FILE_EXE, &exe)) {
    return false;
  }
  *result = exe.DirName().Append("derived");
  return true;
}

TEST_F(PathServiceTest, ProviderMayAskTheServiceItself) {
  PathService::RegisterProvider(RecursiveProvider, kTestStart, kTestEnd);
  EXPECT_EQ(Get(kTestKey), Get(DIR_EXE).Append("derived"));
}

TEST(PathServiceDeathTest, CheckedGetFailsForUnknownKey) {
  // Key 5110 has no provider, and unlike Get, CheckedGet ends the process instead of returning
  // false.
  EXPECT_DEATH(PathService::CheckedGet(kTestEnd + 100), "no path");
}

}  // namespace
}  // namespace base
