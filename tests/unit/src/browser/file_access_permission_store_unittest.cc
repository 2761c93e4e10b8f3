#include "src/browser/file_access_permission_store.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/base/test/simple_test_clock.h"
#include "platform/network/url/gurl.h"
#include "platform/ui/base/resource/resource_bundle.h"

namespace vireo {
namespace {

using Store = FileAccessPermissionStore;

url::Origin OriginOf(const char* url) {
  return url::Origin::Create(GURL(url));
}

Store::PathInfo Info(const char* path,
                     Store::PathKind kind = Store::PathKind::kLocal) {
  return {kind, base::FilePath(path), std::string("name of ") + path};
}

class FileAccessPermissionStoreTest : public testing::Test {
 protected:
  FileAccessPermissionStoreTest() {
    clock_.SetNow(base::Time::UnixEpoch() + base::Seconds(1000));
  }

  base::SimpleTestClock clock_;
  Store store_{&clock_};
  const url::Origin a_ = OriginOf("https://a.test");
  const url::Origin b_ = OriginOf("https://b.test");
};

// Each origin and picker id keep their own record; the empty id is the
// default one, never an id's.
TEST_F(FileAccessPermissionStoreTest, RemembersPerOriginAndPickerId) {
  store_.SetLastPickedDirectory(a_, "", Info("/d/default"));
  store_.SetLastPickedDirectory(a_, "x",
                                Info("/d/x", Store::PathKind::kExternal));
  store_.SetLastPickedDirectory(a_, "x", Info("/d/x2"));
  store_.SetLastPickedDirectory(b_, "y", Info("/d/y"));
  // Only kind 1 reads back as external.
  store_.SetLastPickedDirectory(
      b_, "odd", Info("/d/odd", static_cast<Store::PathKind>(2)));
  store_.SetLastPickedDirectory(OriginOf("data:text/html,x"), "",
                                Info("/d/opaque"));

  struct Case {
    url::Origin origin;
    const char* id;
    const char* path;  // "" when nothing is remembered.
    Store::PathKind kind;
  } cases[] = {
      {a_, "", "/d/default", Store::PathKind::kLocal},
      {a_, "x", "/d/x2", Store::PathKind::kLocal},
      {a_, "y", "", Store::PathKind::kLocal},
      {b_, "", "", Store::PathKind::kLocal},
      {b_, "y", "/d/y", Store::PathKind::kLocal},
      {b_, "odd", "/d/odd", Store::PathKind::kLocal},
      {OriginOf("https://c.test"), "", "", Store::PathKind::kLocal},
      // Opaque origins all look alike: none remembers anything.
      {OriginOf("data:text/html,y"), "", "", Store::PathKind::kLocal},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.origin.Serialize() + " " + c.id);
    Store::PathInfo info = store_.GetLastPickedDirectory(c.origin, c.id);
    EXPECT_EQ(info.path.value(), c.path);
    EXPECT_EQ(info.kind, c.kind);
    EXPECT_EQ(info.display_name,
              *c.path ? std::string("name of ") + c.path : std::string());
  }
}

// Past the limit the oldest record goes; storing again makes a record new.
TEST_F(FileAccessPermissionStoreTest, KeepsTheNewestRecordsOfAnOrigin) {
  for (int i = 0; i < 32; ++i) {
    clock_.Advance(base::Seconds(1));
    store_.SetLastPickedDirectory(a_, "id" + std::to_string(i), Info("/d/old"));
  }
  clock_.Advance(base::Seconds(1));
  store_.SetLastPickedDirectory(a_, "id0", Info("/d/refreshed"));
  clock_.Advance(base::Seconds(1));
  store_.SetLastPickedDirectory(a_, "new", Info("/d/new"));
  store_.SetLastPickedDirectory(b_, "id1", Info("/d/b"));

  EXPECT_EQ(store_.GetLastPickedDirectory(a_, "id0").path.value(),
            "/d/refreshed");
  EXPECT_EQ(store_.GetLastPickedDirectory(a_, "new").path.value(), "/d/new");
  EXPECT_TRUE(store_.GetLastPickedDirectory(a_, "id1").path.empty());
  EXPECT_EQ(store_.GetLastPickedDirectory(a_, "id2").path.value(), "/d/old");
  EXPECT_EQ(store_.GetLastPickedDirectory(a_, "id31").path.value(), "/d/old");
  EXPECT_EQ(store_.GetLastPickedDirectory(b_, "id1").path.value(), "/d/b");
}

TEST_F(FileAccessPermissionStoreTest, WellKnownDirectories) {
  const char* home = std::getenv("HOME");
  if (home && *home) {
    EXPECT_EQ(Store::GetWellKnownDirectoryPath(0),
              base::FilePath(home).Append("Desktop"));
  }
  for (int value : {-1, 6, 100}) {
    EXPECT_TRUE(Store::GetWellKnownDirectoryPath(value).empty()) << value;
  }
}

TEST_F(FileAccessPermissionStoreTest, OnlyDirectoryPickersHaveATitle) {
  const bool owns_bundle = !ui::ResourceBundle::HasSharedInstance();
  if (owns_bundle) {
    ui::ResourceBundle::InitSharedInstanceWithLocale(
        "", nullptr, ui::ResourceBundle::LoadResources::kDoNotLoad);
  }
  using Kind = Store::PickerKind;
  using Access = Store::PickerAccess;
  struct Case {
    Kind kind;
    Access access;
    std::u16string title;
  } cases[] = {
      {Kind::kDirectory, Access::kRead, u"Select a folder to open"},
      {Kind::kDirectory, Access::kReadWrite, u"Select a folder to edit"},
      {Kind::kOpenFile, Access::kReadWrite, u""},
      {Kind::kSaveFile, Access::kRead, u""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Store::GetPickerTitle({c.kind, c.access}), c.title);
  }
  if (owns_bundle) {
    ui::ResourceBundle::CleanupSharedInstance();
  }
}

}  // namespace
}  // namespace vireo
