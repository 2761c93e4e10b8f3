/*
 * Checks that zoom levels pass between the preferences and a HostZoomMap in both directions. A
 * ZoomLevelDelegate stands between one PrefService and one map, and a key made from the
 * partition's path picks the dictionary it reads and writes. InitHostZoomMap first loads the
 * stored levels and also ties the delegate to the map, so it has to run before changes to the map
 * can reach the preferences.
 */
#include "src/browser/zoom_level_delegate.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>

#include "platform/base/files/scoped_temp_dir.h"
#include "platform/base/json/json_reader.h"
#include "platform/base/prefs/json_pref_store.h"
#include "platform/base/prefs/pref_registry_simple.h"
#include "platform/base/prefs/pref_service.h"
#include "platform/base/prefs/pref_service_factory.h"
#include "platform/base/task/thread_pool.h"
#include "platform/base/test/task_environment.h"
#include "platform/content/public/browser/host_zoom_map.h"
#include "src/browser/browser_context_names.h"

namespace vireo {
namespace {

namespace names = browser_context_names;

// Puts a real preference service over a JSON file in a temporary directory. The file does not
// exist at first, so a test starts with empty preferences.
class ZoomLevelDelegateTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(temp_dir_.CreateUniqueTempDir());
    auto registry = base::MakeRefCounted<PrefRegistrySimple>();
    ZoomLevelDelegate::RegisterPrefs(registry.get());
    auto store = base::MakeRefCounted<JsonPrefStore>(
        temp_dir_.GetPath().Append("Preferences"),
        base::ThreadPool::CreateSequencedTaskRunner({base::MayBlock()}));
    store->ReadPrefs();
    PrefServiceFactory factory;
    factory.set_user_prefs(std::move(store));
    prefs_ = factory.Create(std::move(registry));
  }

  // Gives the levels stored under one partition key, or null if there are none. The pointer leads
  // into the preferences' own data, so ask again after a change and do not hold on to it.
  const base::Value::Dict* Stored(const std::string& key) {
    return prefs_->GetDict(names::kPerHostZoomLevels).FindDict(key);
  }

  // Members are destroyed in reverse order: the preference service goes first, then the directory
  // with its file, and last the environment whose thread pool the store's task runner came from.
  base::test::TaskEnvironment task_environment_;
  base::ScopedTempDir temp_dir_;
  std::unique_ptr<PrefService> prefs_;
};

// Keys already on users' disks: the hash behind them must not change.
TEST_F(ZoomLevelDelegateTest, PartitionKeysArePinned) {
  // The key depends on the path's text alone. Under any other key, levels saved earlier would no
  // longer be found.
  EXPECT_EQ(ZoomLevelDelegate::PartitionKey(base::FilePath("/profile")),
            "1501912521");
  EXPECT_EQ(ZoomLevelDelegate::PartitionKey(
                base::FilePath("/profile/Partitions/one")),
            "869305236");
}

TEST_F(ZoomLevelDelegateTest, LoadsGoodLevelsAndDropsTheRest) {
  const base::FilePath path("/profile");
  const std::string key = ZoomLevelDelegate::PartitionKey(path);
  std::optional<base::Value> stored = base::JSONReader::Read(
      R"({"a.test": 2.0, "b.test": "big", "": 1.0, "c.test": 0.5})");
  ASSERT_TRUE(stored && stored->is_dict());
  base::Value::Dict all;
  all.Set(key, std::move(stored->GetDict()));
  prefs_->SetDict(names::kPerHostZoomLevels, std::move(all));
  base::Value::Dict defaults;
  // The default has to be stored before InitHostZoomMap, which compares the host levels with it:
  // at 0.5, the level of "c.test" says nothing new.
  defaults.Set(key, 0.5);
  prefs_->SetDict(names::kDefaultZoomLevel, std::move(defaults));

  content::HostZoomMap map;
  ZoomLevelDelegate delegate(prefs_.get(), path);
  delegate.InitHostZoomMap(&map);
  EXPECT_DOUBLE_EQ(map.GetDefaultZoomLevel(), 0.5);
  EXPECT_DOUBLE_EQ(map.GetZoomLevelForHost("a.test"), 2);
  EXPECT_FALSE(map.HasZoomLevel("http", "b.test"));
  EXPECT_FALSE(map.HasZoomLevel("http", "c.test"));
  // A text, an empty host and a level at the default are gone from disk.
  ASSERT_TRUE(Stored(key));
  // Loading tidies the preferences as well as the map: four entries went in and one is left.
  EXPECT_EQ(Stored(key)->size(), 1u);
  EXPECT_EQ(Stored(key)->FindDouble("a.test"), 2.0);
}

TEST_F(ZoomLevelDelegateTest, HostChangesAreKeptPerPartition) {
  const base::FilePath first("/profile");
  const base::FilePath second("/profile/Partitions/one");
  content::HostZoomMap first_map;
  content::HostZoomMap second_map;
  ZoomLevelDelegate first_delegate(prefs_.get(), first);
  ZoomLevelDelegate second_delegate(prefs_.get(), second);
  // Both delegates write to the same preference, so only their keys keep the two levels for
  // "a.test" apart.
  first_delegate.InitHostZoomMap(&first_map);
  second_delegate.InitHostZoomMap(&second_map);

  first_map.SetZoomLevelForHost("a.test", 1);
  second_map.SetZoomLevelForHost("a.test", 3);
  // A temporary or per scheme level is this run's only.
  first_map.SetTemporaryZoomLevel({1, 1}, 2);
  first_map.SetZoomLevelForHostAndScheme("https", "b.test", 2);
  const std::string first_key = ZoomLevelDelegate::PartitionKey(first);
  const std::string second_key = ZoomLevelDelegate::PartitionKey(second);
  ASSERT_TRUE(Stored(first_key) && Stored(second_key));
  // One entry, for "a.test": neither the temporary level nor the https level of "b.test" was
  // stored.
  EXPECT_EQ(Stored(first_key)->size(), 1u);
  EXPECT_EQ(Stored(first_key)->FindDouble("a.test"), 1.0);
  EXPECT_EQ(Stored(second_key)->FindDouble("a.test"), 3.0);

  // Back at the default, the host leaves the dictionary.
  first_map.SetZoomLevelForHost("a.test", 0);
  // No default was stored in this test, so the default is 0 and setting 0 erases the entry instead
  // of saving it. The other partition keeps its own level for the same host.
  EXPECT_FALSE(Stored(first_key)->Find("a.test"));
  EXPECT_TRUE(Stored(second_key)->Find("a.test"));
}

}  // namespace
}  // namespace vireo
