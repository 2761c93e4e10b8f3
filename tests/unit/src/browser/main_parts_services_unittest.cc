// The engine services the browser's start-up stages set up.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>

#include "platform/base/base_paths.h"
#include "platform/base/files/file_path.h"
#include "platform/base/functional/bind.h"
#include "platform/base/path_service.h"
#include "platform/base/prefs/json_pref_store.h"
#include "platform/base/prefs/pref_registry_simple.h"
#include "platform/base/prefs/pref_service.h"
#include "platform/base/prefs/pref_service_factory.h"
#include "platform/base/task/thread_pool.h"
#include "platform/base/test/task_environment.h"
#include "platform/content/public/browser/spellcheck_service_factory.h"
#include "platform/content/public/common/media_strings.h"
#include "platform/os_crypt/os_crypt.h"
#include "src/browser/audio_device_names.h"
#include "src/browser/key_store_setup.h"
#include "tests/support/child_process.h"

namespace vireo {
namespace {

TEST(MainPartsServicesTest, MediaLayerNamesTheSystemAudioDevices) {
  // The provider is shared by the whole process. Without one the lookup gives an empty text, and
  // the test ends by putting that state back.
  media::SetLocalizedStringProvider(nullptr);
  EXPECT_EQ(media::GetLocalizedStringUTF16(0), u"");
  media::SetLocalizedStringProvider(&LocalizedMediaString);
  EXPECT_EQ(media::GetLocalizedStringUTF16(0), u"Default");
  EXPECT_EQ(media::GetLocalizedStringUTF16(1), u"Communications");
  // "Communications" has 14 letters, so no terminator is counted as part of the text.
  EXPECT_EQ(media::GetLocalizedStringUTF16(1).size(), 14u);
  // Ids just past either end of the known range, 2 and -1, give an empty text.
  EXPECT_EQ(media::GetLocalizedStringUTF16(2), u"");
  EXPECT_EQ(media::GetLocalizedStringUTF16(-1), u"");
  media::SetLocalizedStringProvider(nullptr);
}

class KeyStoreSetupTest : public testing::Test {
 protected:
  KeyStoreSetupTest() : config_(test::MakeTempDir()) {
    // Points the key folder at a fresh directory, so the tests neither read nor change a real
    // user's key.
    base::PathService::Override(base::DIR_ROAMING_APP_DATA,
                                base::FilePath(config_));
    // Drops the key state held by the process, so each test begins like a newly started program.
    os_crypt::ResetForTesting();
  }
  ~KeyStoreSetupTest() override {
    base::PathService::RemoveOverrideForTests(base::DIR_ROAMING_APP_DATA);
    os_crypt::ResetForTesting();
  }

  // A fresh local state of its own file each time.
  std::unique_ptr<PrefService> MakeLocalState() {
    // The preferences have to be registered before the service is created from this registry.
    auto registry = base::MakeRefCounted<PrefRegistrySimple>();
    RegisterKeyStorePrefs(registry.get());
    PrefServiceFactory factory;
    // The counter gives "Local State 1", then "Local State 2", so a second start cannot read the
    // flag that the first one stored.
    auto store = base::MakeRefCounted<JsonPrefStore>(
        base::FilePath(config_).Append("Local State " +
                                       std::to_string(++local_states_)),
        base::ThreadPool::CreateSequencedTaskRunner({base::MayBlock()}));
    store->ReadPrefs();
    factory.set_user_prefs(std::move(store));
    return factory.Create(std::move(registry));
  }

  std::string KeyPath() const {
    return config_ + "/" + os_crypt::kKeyFolderName + "/" +
           os_crypt::kKeyFileName;
  }

  // MakeLocalState takes a task runner from the thread pool, which this environment provides.
  base::test::TaskEnvironment task_environment_;
  std::string config_;
  int local_states_ = 0;
};

TEST_F(KeyStoreSetupTest, FirstStartSavesAPrivateKeyThatLaterStartsKeep) {
  std::unique_ptr<PrefService> local_state = MakeLocalState();
  // InitKeyStore comes first in each start: SetUpKeyStore makes and saves a key only after the
  // report that there is none.
  EXPECT_EQ(os_crypt::InitKeyStore(), os_crypt::kKeyStoreNoKey);
  SetUpKeyStore(local_state.get());
  EXPECT_TRUE(local_state->GetBoolean(kKeyStoreKeySavedPref));
  struct stat info;
  ASSERT_EQ(0, stat(KeyPath().c_str(), &info));
  // The mask drops the file type bits of st_mode and leaves the permissions: read and write for
  // the owner, nothing for others.
  EXPECT_EQ(0600u, info.st_mode & 0777);
  EXPECT_EQ(32, info.st_size);
  const std::string key = test::ReadFileOrEmpty(KeyPath());
  std::string sealed;
  ASSERT_TRUE(os_crypt::EncryptString("secret", &sealed));

  // The next start finds the key and keeps it; what it sealed still opens.
  os_crypt::ResetForTesting();
  // After the reset the key can only come from the file, which is what lets the sealed text open
  // again below.
  std::unique_ptr<PrefService> next = MakeLocalState();
  EXPECT_EQ(os_crypt::InitKeyStore(), os_crypt::kKeyStoreReady);
  SetUpKeyStore(next.get());
  // The flag tells of a key saved during this start. Here the key was found, so it stays false.
  EXPECT_FALSE(next->GetBoolean(kKeyStoreKeySavedPref));
  EXPECT_EQ(test::ReadFileOrEmpty(KeyPath()), key);
  std::string opened;
  ASSERT_TRUE(os_crypt::DecryptString(sealed, &opened));
  EXPECT_EQ(opened, "secret");
}

TEST_F(KeyStoreSetupTest, StoreThatGivesUpGetsNoKey) {
  // A key file open to others is refused, never replaced.
  ASSERT_EQ(0, mkdir((config_ + "/" + os_crypt::kKeyFolderName).c_str(), 0700));
  // 32 bytes is the right length, so the permissions set next are the only ground for refusing the
  // file.
  std::ofstream(KeyPath()) << std::string(32, 'k');
  // Set explicitly, because the mode of a newly created file depends on the umask.
  ASSERT_EQ(0, chmod(KeyPath().c_str(), 0644));
  std::unique_ptr<PrefService> local_state = MakeLocalState();
  EXPECT_EQ(os_crypt::InitKeyStore(), os_crypt::kKeyStoreGiveUp);
  SetUpKeyStore(local_state.get());
  EXPECT_FALSE(local_state->GetBoolean(kKeyStoreKeySavedPref));
  // Giving up differs from having no key: the file keeps its content, and encryption stays
  // unavailable.
  EXPECT_EQ(test::ReadFileOrEmpty(KeyPath()), std::string(32, 'k'));
  EXPECT_FALSE(os_crypt::IsEncryptionAvailable());
  // A key of the wrong size is not saved.
  EXPECT_FALSE(os_crypt::SaveNewKey("short"));
}

TEST(MainPartsServicesTest, SpellCheckStartsOnlyOnceACheckerRegisters) {
  // The factory is one shared instance, so it is dropped here and again at the end to keep its
  // state within this test.
  spellcheck::SpellcheckServiceFactory::ResetForTesting();
  EXPECT_FALSE(spellcheck::SpellcheckServiceFactory::HasInstance());
  auto* factory = spellcheck::SpellcheckServiceFactory::GetInstance();
  EXPECT_TRUE(spellcheck::SpellcheckServiceFactory::HasInstance());
  // With no checker startup set there is nothing to run, and the answer is false.
  EXPECT_FALSE(factory->RunStartup());
  int runs = 0;
  factory->SetCheckerStartup(
      base::BindOnce([](int* count) { ++*count; }, base::Unretained(&runs)));
  EXPECT_TRUE(factory->RunStartup());
  // The first run used up the startup callback, so a second finds none and the count stays at 1.
  EXPECT_FALSE(factory->RunStartup());
  EXPECT_EQ(runs, 1);
  spellcheck::SpellcheckServiceFactory::ResetForTesting();
}

}  // namespace
}  // namespace vireo
