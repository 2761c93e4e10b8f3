/*
 * Runs MigrateNetworkData on real files, in a fresh temporary directory for each case. Files that
 * hold "old" start in the storage root and files that hold "new" start in its Network subfolder,
 * so the contents found afterwards show which copy ended up where. The returned count is checked
 * first, then what both folders hold.
 */
#include "platform/network/services/network_data_migration.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/files/file_util.h"
#include "platform/base/files/scoped_temp_dir.h"
#include "platform/network/public/mojom/network_context.h"

namespace network {
namespace {

TEST(NetworkDataMigrationTest, MovesOnlyWhenAskedAndNeverOverwrites) {
  struct Case {
    const char* name;
    bool trigger;
    // The files in the storage path and in the data folder before.
    std::vector<std::string> old_files;
    std::vector<std::string> new_files;
    size_t moved;
    // What each folder holds after, as "name=contents".
    std::vector<std::string> old_after;
    std::vector<std::string> new_after;
  };
  const Case kCases[] = {
      {"not asked", false, {"Cookies"}, {}, 0, {"Cookies=old"}, {}},
      {"asked",
       true,
       {"Cookies", "TransportSecurity"},
       {},
       2,
       {},
       {"Cookies=old", "TransportSecurity=old"}},
      {"already moved",
       true,
       {"Cookies"},
       {"Cookies"},
       0,
       {"Cookies=old"},
       {"Cookies=new"}},
      {"nothing there", true, {}, {}, 0, {}, {}},
      {"not its file", true, {"Preferences"}, {}, 0, {"Preferences=old"}, {}},
  };
  // Expected lists must follow this order, because contents_of walks it. Preferences is in it
  // although no path below names that file, so the test can see that it stays where it was.
  const std::vector<std::string> kNames = {"Cookies", "Trust Tokens",
                                           "TransportSecurity", "Preferences"};
  for (const Case& test_case : kCases) {
    SCOPED_TRACE(test_case.name);
    base::ScopedTempDir storage;
    ASSERT_TRUE(storage.CreateUniqueTempDir());
    mojom::NetworkContextFilePaths paths;
    paths.data_directory = storage.GetPath().Append("Network");
    paths.unsandboxed_data_path = storage.GetPath();
    paths.trigger_migration = test_case.trigger;
    paths.cookie_database_name = base::FilePath("Cookies");
    paths.trust_token_database_name = base::FilePath("Trust Tokens");
    paths.reporting_and_nel_store_database_name =
        base::FilePath("Reporting and NEL");
    paths.transport_security_persister_file_name =
        base::FilePath("TransportSecurity");
    for (const std::string& name : test_case.old_files) {
      ASSERT_TRUE(base::WriteFile(storage.GetPath().Append(name), "old"));
    }
    // The folder is made beforehand only for a case that puts files in it. In the other cases the
    // call starts without it, and the DirectoryExists check below shows that it is created even
    // when trigger_migration is false.
    if (!test_case.new_files.empty()) {
      ASSERT_TRUE(base::CreateDirectory(paths.data_directory));
    }
    for (const std::string& name : test_case.new_files) {
      ASSERT_TRUE(base::WriteFile(paths.data_directory.Append(name), "new"));
    }

    EXPECT_EQ(MigrateNetworkData(paths), test_case.moved);

    EXPECT_TRUE(base::DirectoryExists(paths.data_directory));
    auto contents_of = [&](const base::FilePath& folder) {
      std::vector<std::string> found;
      for (const std::string& name : kNames) {
        std::string text;
        // A file that can't be read adds no entry, so a moved file vanishes from the old list
        // instead of showing up as "Cookies=".
        if (base::ReadFileToString(folder.Append(name), &text)) {
          found.push_back(name + "=" + text);
        }
      }
      return found;
    };
    EXPECT_EQ(contents_of(storage.GetPath()), test_case.old_after);
    EXPECT_EQ(contents_of(paths.data_directory), test_case.new_after);
  }
}

}  // namespace
}  // namespace network
