/*
 * Checks how preference values travel between registered defaults, a JSON file and a command-line
 * layer. Except for the last test, which drives the JSON store directly, services come from one
 * fixture helper that registers the same two preferences and reads the file while building. A test
 * therefore prepares the file before calling it. A test that inspects the file, or builds a second
 * service over it, has to commit the first one's writes beforehand.
 */
#include "platform/base/prefs/pref_service.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/base/files/file_util.h"
#include "platform/base/files/scoped_temp_dir.h"
#include "platform/base/json/json_reader.h"
#include "platform/base/prefs/json_pref_store.h"
#include "platform/base/prefs/pref_registry_simple.h"
#include "platform/base/prefs/pref_service_factory.h"
#include "platform/base/prefs/value_map_pref_store.h"
#include "platform/base/run_loop.h"
#include "platform/base/task/thread_pool.h"
#include "platform/base/test/task_environment.h"

namespace {

// The dot makes this a path into nested dictionaries: in the file the flag sits at {"a": {"flag":
// ...}}, while the undotted name below is a top-level key.
constexpr char kFlag[] = "a.flag";
constexpr char kName[] = "name";

class PrefServiceTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(temp_dir_.CreateUniqueTempDir());
    path_ = temp_dir_.GetPath().Append("Prefs");
  }

  // A service over the file at `path_`, read now, with `command_line` (may
  // be null) above it.
  std::unique_ptr<PrefService> MakeService(
      scoped_refptr<PrefStore> command_line,
      PersistentPrefStore::PrefReadError* error = nullptr) {
    // Each call registers the defaults afresh, so a value that survives from one service to the
    // next can only have come through the file.
    auto registry = base::MakeRefCounted<PrefRegistrySimple>();
    registry->RegisterBooleanPref(kFlag, false);
    registry->RegisterStringPref(kName, "default");
    auto store = base::MakeRefCounted<JsonPrefStore>(
        path_, base::ThreadPool::CreateSequencedTaskRunner({base::MayBlock()}));
    // The store is read before the factory takes it, so the result is at hand to report and the
    // service starts with the file's values loaded.
    PersistentPrefStore::PrefReadError read_error = store->ReadPrefs();
    if (error) {
      *error = read_error;
    }
    PrefServiceFactory factory;
    factory.set_command_line_prefs(std::move(command_line));
    factory.set_user_prefs(std::move(store));
    return factory.Create(std::move(registry));
  }

  // Returns once the store has run the quit closure, its signal that the commit is finished. The
  // file may be examined only after that.
  void Commit(PrefService* service) {
    base::RunLoop run_loop;
    service->CommitPendingWrite(run_loop.QuitClosure());
    run_loop.Run();
  }

  // Declared first, so it is built before the other members and outlives them; the thread pool
  // runners and the loop in Commit() depend on it.
  base::test::TaskEnvironment task_environment_;
  base::ScopedTempDir temp_dir_;
  base::FilePath path_;
};

TEST_F(PrefServiceTest, UnreadableFilesLeaveTheDefaults) {
  struct Case {
    const char* name;
    std::optional<std::string> contents;  // nullopt: no file.
    PersistentPrefStore::PrefReadError error;
  };
  const Case kCases[] = {
      {"missing", std::nullopt, PersistentPrefStore::PREF_READ_ERROR_NO_FILE},
      {"not json",
       "{\"name\": ", PersistentPrefStore::PREF_READ_ERROR_JSON_PARSE},
      {"not a dictionary", "[1]",
       PersistentPrefStore::PREF_READ_ERROR_JSON_PARSE},
  };
  for (const Case& test_case : kCases) {
    SCOPED_TRACE(test_case.name);
    // Removes what the previous case wrote. On the first pass there is nothing to remove, so the
    // result is not checked.
    base::DeleteFile(path_);
    if (test_case.contents) {
      ASSERT_TRUE(base::WriteFile(path_, *test_case.contents));
    }
    // Needs no initial value, because MakeService() assigns through any non-null pointer.
    PersistentPrefStore::PrefReadError error;
    std::unique_ptr<PrefService> service = MakeService(nullptr, &error);
    EXPECT_EQ(error, test_case.error);
    EXPECT_FALSE(service->GetBoolean(kFlag));
    EXPECT_EQ(service->GetString(kName), "default");
  }
}

TEST_F(PrefServiceTest, CommittedValuesAreReadBackByANewService) {
  {
    // The inner scope destroys this service before the second one is built, leaving the file as
    // the only link between them.
    std::unique_ptr<PrefService> service = MakeService(nullptr);
    service->SetBoolean(kFlag, true);
    service->SetString(kName, "saved");
    Commit(service.get());
  }
  std::string contents;
  ASSERT_TRUE(base::ReadFileToString(path_, &contents));
  std::optional<base::Value> json = base::JSONReader::Read(contents);
  ASSERT_TRUE(json && json->is_dict());
  // The lookup gives an optional, so a missing key or a value that is not a boolean fails this
  // check just as false would.
  EXPECT_EQ(json->GetDict().FindBoolByDottedPath(kFlag), true);
  // A finished commit must leave no ".tmp" sibling next to the real file.
  EXPECT_FALSE(base::PathExists(base::FilePath(path_.value() + ".tmp")));

  std::unique_ptr<PrefService> service = MakeService(nullptr);
  EXPECT_TRUE(service->GetBoolean(kFlag));
  EXPECT_EQ(service->GetString(kName), "saved");
  // Clearing removes the user value "saved", which uncovers the registered default again.
  service->ClearPref(kName);
  EXPECT_EQ(service->GetString(kName), "default");
}

TEST_F(PrefServiceTest, LayersAndTypes) {
  // The file holds a value of the wrong type for the flag.
  ASSERT_TRUE(
      base::WriteFile(path_, R"({"a": {"flag": "yes"}, "name": "file"})"));
  auto command_line = base::MakeRefCounted<ValueMapPrefStore>();
  command_line->SetValue(kName, base::Value("switch"));
  std::unique_ptr<PrefService> service = MakeService(command_line);

  // The string "yes" is not converted to a boolean; the mistyped value is passed over and the
  // default, false, shows through.
  EXPECT_FALSE(service->GetBoolean(kFlag));
  EXPECT_EQ(service->GetString(kName), "switch");
  EXPECT_TRUE(service->IsSetFromCommandLine(kName));
  // A write goes to the user layer, which the command line still covers.
  service->SetString(kName, "user");
  EXPECT_EQ(service->GetString(kName), "switch");
}

TEST_F(PrefServiceTest, ChangeObserversHearWritesAndClearsUntilReset) {
  std::unique_ptr<PrefService> service = MakeService(nullptr);
  std::vector<std::string> heard;
  // Declared last, so it is destroyed before the vector and the service that its callback points
  // to.
  base::CallbackListSubscription subscription =
      service->AddChangeObserver(base::BindRepeating(
          [](std::vector<std::string>* heard, PrefService* service,
             const std::string& path) {
            // The write is in place when the observer hears of it.
            heard->push_back(path + "=" + service->GetString(kName));
          },
          &heard, service.get()));
  // The write records "name=one", and the clear records "name=default" because the lookup already
  // falls back. After the reset, "two" is stored without an entry.
  service->SetString(kName, "one");
  service->ClearPref(kName);
  subscription.Reset();
  service->SetString(kName, "two");
  EXPECT_EQ(heard, (std::vector<std::string>{"name=one", "name=default"}));
}

TEST_F(PrefServiceTest, SilentValuesAreNotWrittenOnTheirOwn) {
  auto store = base::MakeRefCounted<JsonPrefStore>(
      path_, base::ThreadPool::CreateSequencedTaskRunner({base::MayBlock()}));
  // A silent set changes the value without scheduling a write, so the commit below has nothing to
  // put on disk. It must still run its callback, or the loop would not end.
  store->SetValueSilently(kName, base::Value("silent"));
  base::RunLoop run_loop;
  store->CommitPendingWrite(run_loop.QuitClosure());
  run_loop.Run();
  EXPECT_FALSE(base::PathExists(path_));
}

}  // namespace
