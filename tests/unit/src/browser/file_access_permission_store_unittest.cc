/*
 * Exercises a per-origin store that does two jobs: it remembers the directory last picked for each
 * origin and picker id, and it hands out read and write grants for paths. The tests of the first
 * job run on a hand-moved clock, because the age of a record decides which one is dropped. The
 * tests of the second plug a scripted asker into the store; a grant's status checks and requests
 * reach that asker, and its answer comes back as a status or an outcome. Grants are shared only
 * while somebody holds them, so the locals that keep them alive are part of what is tested.
 */
#include "src/browser/file_access_permission_store.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/base/functional/bind.h"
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
  // The display name is built from the path, so a test can work out the expected name from the
  // path alone: "/d/x2" gives "name of /d/x2".
  return {kind, base::FilePath(path), std::string("name of ") + path};
}

class FileAccessPermissionStoreTest : public testing::Test {
 protected:
  FileAccessPermissionStoreTest() {
    // store_ already exists when this body runs, but nothing has been stored yet, so every record
    // gets its time from here on.
    clock_.SetNow(base::Time::UnixEpoch() + base::Seconds(1000));
  }

  // Declared ahead of store_, which is given its address: members are destroyed in reverse order,
  // so the clock outlives the store.
  base::SimpleTestClock clock_;
  Store store_{&clock_};
  const url::Origin a_ = OriginOf("https://a.test");
  const url::Origin b_ = OriginOf("https://b.test");
};

// Each origin and picker id keep their own record; the empty id is the
// default one, never an id's.
TEST_F(FileAccessPermissionStoreTest, RemembersPerOriginAndPickerId) {
  store_.SetLastPickedDirectory(a_, "", Info("/d/default"));
  // Stored as external and then overwritten as local, so the lookup of "x" has to show the later
  // path and the later kind, with nothing left of the first record.
  store_.SetLastPickedDirectory(a_, "x",
                                Info("/d/x", Store::PathKind::kExternal));
  store_.SetLastPickedDirectory(a_, "x", Info("/d/x2"));
  store_.SetLastPickedDirectory(b_, "y", Info("/d/y"));
  // Only kind 1 reads back as external.
  store_.SetLastPickedDirectory(
      b_, "odd", Info("/d/odd", static_cast<Store::PathKind>(2)));
  // A data: URL has an opaque origin, so this record must not be readable later; the table tries
  // it through another data: URL.
  store_.SetLastPickedDirectory(OriginOf("data:text/html,x"), "",
                                Info("/d/opaque"));

  // A missing record gives an empty path, kLocal and an empty name. There is no fallback to the
  // origin's default record: a_ with "y" gives nothing although a_ has one stored under "".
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
    // *c.path is the first character, so the "" of a missing record expects an empty name and not
    // a bare "name of ".
    EXPECT_EQ(info.display_name,
              *c.path ? std::string("name of ") + c.path : std::string());
  }
}

// Past the limit the oldest record goes; storing again makes a record new.
TEST_F(FileAccessPermissionStoreTest, KeepsTheNewestRecordsOfAnOrigin) {
  // The 32 ids fill a_ up to its limit. Moving the clock before each store gives every record its
  // own time, id0 at second 1001 up to id31 at 1032, so there is always one oldest record.
  for (int i = 0; i < 32; ++i) {
    clock_.Advance(base::Seconds(1));
    store_.SetLastPickedDirectory(a_, "id" + std::to_string(i), Info("/d/old"));
  }
  clock_.Advance(base::Seconds(1));
  // Storing id0 again at second 1033 keeps the count at 32 and leaves id1, from second 1002, as
  // the oldest. The store of "new" then makes 33, and id1 goes instead of id0.
  store_.SetLastPickedDirectory(a_, "id0", Info("/d/refreshed"));
  clock_.Advance(base::Seconds(1));
  store_.SetLastPickedDirectory(a_, "new", Info("/d/new"));
  // Each origin has its own count: if the limit spanned origins, this store would push out a_'s
  // id2 as well.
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
  // HOME may be unset or empty, and then there is no folder to compare with, so the check is left
  // out.
  const char* home = std::getenv("HOME");
  if (home && *home) {
    EXPECT_EQ(Store::GetWellKnownDirectoryPath(0),
              base::FilePath(home).Append("Desktop"));
  }
  // The value arrives as a plain int, so the type keeps no number out; one without a folder,
  // negative or too large, must give an empty path.
  for (int value : {-1, 6, 100}) {
    EXPECT_TRUE(Store::GetWellKnownDirectoryPath(value).empty()) << value;
  }
}

TEST_F(FileAccessPermissionStoreTest, OnlyDirectoryPickersHaveATitle) {
  // The bundle is a process-wide singleton that may exist already. Only the test that created it
  // may clean it up, or others would lose the one they use.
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

namespace vireo {
namespace {

using Grant = FileAccessGrant;
using Kind = FileAccessPermissionStore::HandleKind;
using Status = FileAccessPermissionStore::Status;
using Outcome = FileAccessPermissionStore::Outcome;

// The application side, scripted: a check handler's answer, a frame's
// refusal, and the answer a request gets (none: the manager cannot ask).
class FakeAsker : public FileAccessPermissionStore::PermissionAsker {
 public:
  // Whether check holds a value stands for a handler being installed. Check() dereferences it
  // untested, so it may only be called after this has returned true.
  bool HasCheckHandler() override { return check.has_value(); }
  bool Check(const GURL& /*url*/, base::Value::Dict details) override {
    checked.push_back(std::move(details));
    return *check;
  }
  std::optional<Outcome> CheckRequestFrame(std::pair<int, int> /*frame_id*/,
                                           const url::Origin& /*origin*/,
                                           bool activation_required) override {
    // Missing activation is reported ahead of the scripted refusal. When activation is not
    // required, activated is ignored and an empty frame_refusal lets the request go on.
    return activation_required && !activated ? Outcome::kNoUserActivation
                                             : frame_refusal;
  }
  bool Ask(std::pair<int, int> /*frame_id*/,
           const GURL& url,
           base::Value::Dict details,
           base::OnceCallback<void(bool)> reply) override {
    ++asked;
    asked_url = url.spec();
    checked.push_back(std::move(details));
    // This tests whether an answer is set, not what it is: a denial is an answer of false and
    // still runs the reply. With no answer the reply is dropped unrun, and the caller has to end
    // the request itself.
    if (!answer) {
      return false;
    }
    std::move(reply).Run(*answer);
    return true;
  }

  std::optional<bool> check;
  std::optional<Outcome> frame_refusal;
  bool activated = true;
  std::optional<bool> answer = true;
  int asked = 0;
  std::string asked_url;
  // Holds the details of checks and requests alike, in the order of the calls.
  std::vector<base::Value::Dict> checked;
};

// Counts the notices of a grant's status changes.
class Counter : public content::FileSystemAccessPermissionGrant::Observer {
 public:
  void OnPermissionStatusChanged() override { ++count; }
  int count = 0;
};

class FileAccessGrantTest : public testing::Test {
 protected:
  FileAccessGrantTest() { store_.SetPermissionAsker(&asker_); }

  // Declared before store_, which gets its address in the constructor, so it is destroyed after
  // the store.
  FakeAsker asker_;
  FileAccessPermissionStore store_;
  const url::Origin a_ = url::Origin::Create(GURL("https://a.test"));
  const url::Origin b_ = url::Origin::Create(GURL("https://b.test"));
};

FileAccessPermissionStore::PathInfo At(const char* path) {
  return {FileAccessPermissionStore::PathKind::kLocal, base::FilePath(path),
          ""};
}

// The first status of each kind of grant by how the page got its handle.
TEST_F(FileAccessGrantTest, FirstStatusFollowsHowTheHandleCame) {
  // Action 1 grants writing for both kinds at once. Reading is granted at once to a file under 0,
  // 1 and 3, but to a directory only under 3. Actions 2 and 4 grant a file nothing up front, and
  // later tests pass 4 whenever they need a grant that starts at kAsk.
  struct Case {
    int32_t action;
    Kind kind;
    Status read;
    Status write;
  } cases[] = {
      {0, Kind::kFile, Status::kGranted, Status::kAsk},
      {0, Kind::kDirectory, Status::kAsk, Status::kAsk},
      {1, Kind::kFile, Status::kGranted, Status::kGranted},
      {1, Kind::kDirectory, Status::kAsk, Status::kGranted},
      {3, Kind::kFile, Status::kGranted, Status::kAsk},
      {3, Kind::kDirectory, Status::kGranted, Status::kAsk},
      {4, Kind::kFile, Status::kAsk, Status::kAsk},
      {2, Kind::kFile, Status::kAsk, Status::kAsk},
  };
  int n = 0;
  for (const Case& c : cases) {
    // A path of its own for each case means that no status can come from another case's grant.
    const std::string path = "/case/" + std::to_string(n++);
    SCOPED_TRACE(path);
    auto read = store_.ReadGrantFor(a_, At(path.c_str()), c.kind, c.action);
    auto write = store_.WriteGrantFor(a_, At(path.c_str()), c.kind, c.action);
    EXPECT_EQ(read->GetStatus(), c.read);
    EXPECT_EQ(write->GetStatus(), c.write);
  }
}

// One grant per origin, path and handle kind while it lives; the other
// kind replaces it and denies the old one; a gone grant leaves no entry.
TEST_F(FileAccessGrantTest, SharesGrantsAndReplacesOnKindChange) {
  // Holding the grant in a local matters: the store hands out the same one only while it is alive.
  auto first = store_.ReadGrantFor(a_, At("/p/x"), Kind::kFile, 4);
  EXPECT_EQ(store_.ReadGrantFor(a_, At("/p/x"), Kind::kFile, 4), first);
  EXPECT_NE(store_.ReadGrantFor(b_, At("/p/x"), Kind::kFile, 4), first);
  // Read and write grants are kept apart even when origin, path and kind agree.
  EXPECT_NE(store_.WriteGrantFor(a_, At("/p/x"), Kind::kFile, 4).get(),
            first.get());
  Counter counter;
  first->AddObserver(&counter);
  auto folder = store_.ReadGrantFor(a_, At("/p/x"), Kind::kDirectory, 4);
  EXPECT_NE(folder, first);
  // stored_status() is the grant's own value, whereas GetStatus() lets a check handler override
  // it.
  EXPECT_EQ(first->stored_status(), Status::kDenied);
  EXPECT_EQ(counter.count, 1);
  first->RemoveObserver(&counter);
  // The replaced grant going leaves the new entry alone.
  first = nullptr;
  // Had the old grant's end removed the entry by path alone, this call would build a new grant
  // that differs from folder.
  EXPECT_EQ(store_.ReadGrantFor(a_, At("/p/x"), Kind::kDirectory, 4), folder);
  // A grant that went leaves no entry: the next one starts afresh.
  folder->SetStatus(Status::kGranted);
  // This lets go of the last reference, so the kGranted set just above is lost with the grant, and
  // the next one begins at kAsk as action 4 has it.
  folder = nullptr;
  EXPECT_EQ(
      store_.ReadGrantFor(a_, At("/p/x"), Kind::kDirectory, 4)->stored_status(),
      Status::kAsk);
  // Opaque origins never share a grant.
  const url::Origin opaque;
  // Both temporaries live until the statement ends, so they differ because nothing is shared and
  // not because the first had already gone.
  EXPECT_NE(store_.ReadGrantFor(opaque, At("/p/y"), Kind::kFile, 4),
            store_.ReadGrantFor(opaque, At("/p/y"), Kind::kFile, 4));
}

// A granted folder grants what lies below it, of its own kind, but the
// root never counts.
TEST_F(FileAccessGrantTest, GrantedFolderGrantsBelow) {
  // Action 3 grants a directory its read at once. Both grants stay held to the end of the test,
  // since a grant that has gone could cover nothing.
  auto folder = store_.ReadGrantFor(a_, At("/g"), Kind::kDirectory, 3);
  auto root = store_.ReadGrantFor(a_, At("/"), Kind::kDirectory, 3);
  ASSERT_EQ(folder->GetStatus(), Status::kGranted);
  EXPECT_EQ(
      store_.ReadGrantFor(a_, At("/g/a/b.txt"), Kind::kFile, 4)->GetStatus(),
      Status::kGranted);
  EXPECT_EQ(
      store_.ReadGrantFor(a_, At("/g/sub"), Kind::kDirectory, 4)->GetStatus(),
      Status::kGranted);
  // By path the granted root would cover this file, so kAsk shows that "/" is passed over.
  EXPECT_EQ(
      store_.ReadGrantFor(a_, At("/other.txt"), Kind::kFile, 4)->GetStatus(),
      Status::kAsk);
  // The file lies below /g, but the folder was granted to a_ and does not count for b_.
  EXPECT_EQ(
      store_.ReadGrantFor(b_, At("/g/c.txt"), Kind::kFile, 4)->GetStatus(),
      Status::kAsk);
  EXPECT_EQ(
      store_.WriteGrantFor(a_, At("/g/d.txt"), Kind::kFile, 4)->GetStatus(),
      Status::kAsk);
}

// With a check handler its answer decides each check, the stored status
// unchanged; the details name the path, kind and access.
TEST_F(FileAccessGrantTest, CheckHandlerDecidesStatus) {
  auto grant = store_.WriteGrantFor(a_, At("/c/f"), Kind::kFile, 4);
  asker_.check = true;
  EXPECT_EQ(grant->GetStatus(), Status::kGranted);
  asker_.check = false;
  EXPECT_EQ(grant->GetStatus(), Status::kDenied);
  EXPECT_EQ(grant->stored_status(), Status::kAsk);
  // Two GetStatus() calls made two checks, so the handler's answer is not cached, and
  // stored_status() asked nobody.
  ASSERT_EQ(asker_.checked.size(), 2u);
  EXPECT_EQ(*asker_.checked[0].FindString("filePath"), "/c/f");
  EXPECT_EQ(*asker_.checked[0].FindBool("isDirectory"), false);
  EXPECT_EQ(*asker_.checked[0].FindString("fileAccessType"), "writable");
}

// Each way a request ends, and whether it asked.
TEST_F(FileAccessGrantTest, RequestOutcomes) {
  struct Case {
    const char* name;
    int32_t action;  // 0 on a file grants the read grant at once.
    std::optional<Outcome> frame_refusal;
    bool activated;
    // With 0 the request needs user activation and with 1 it does not: where activated is false, 0
    // ends in kNoUserActivation while 1 goes on to ask.
    int32_t activation_state;
    std::optional<bool> answer;
    Outcome outcome;
    // Counts calls of Ask, not answers, so "no manager" has 1 although Ask returned false there.
    int asked;
    // Only an answer changes the stored status. Refused and aborted requests leave it as it was;
    // in "not ask" it was kGranted from the start.
    Status after;
  } cases[] = {
      {"granted",
       4,
       {},
       true,
       0,
       true,
       Outcome::kUserGranted,
       1,
       Status::kGranted},
      {"denied",
       4,
       {},
       true,
       0,
       false,
       Outcome::kUserDenied,
       1,
       Status::kDenied},
      {"not ask",
       0,
       {},
       true,
       0,
       true,
       Outcome::kRequestAborted,
       0,
       Status::kGranted},
      {"bad frame", 4, Outcome::kInvalidFrame, true, 0, true,
       Outcome::kInvalidFrame, 0, Status::kAsk},
      {"other origin", 4, Outcome::kThirdPartyContext, true, 0, true,
       Outcome::kThirdPartyContext, 0, Status::kAsk},
      {"no activation",
       4,
       {},
       false,
       0,
       true,
       Outcome::kNoUserActivation,
       0,
       Status::kAsk},
      {"activation not needed",
       4,
       {},
       false,
       1,
       true,
       Outcome::kUserGranted,
       1,
       Status::kGranted},
      {"no manager",
       4,
       {},
       true,
       0,
       {},
       Outcome::kRequestAborted,
       1,
       Status::kAsk},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All cases share one asker, so its script is set and its count cleared on each pass.
    asker_.frame_refusal = c.frame_refusal;
    asker_.activated = c.activated;
    asker_.answer = c.answer;
    asker_.asked = 0;
    const std::string path = "/r/" + std::to_string(n++);
    auto grant =
        store_.ReadGrantFor(a_, At(path.c_str()), Kind::kFile, c.action);
    // Starts empty, so a callback that never ran would fail the comparison below. The fake replies
    // before Ask returns, so the value is there as soon as RequestPermission is back.
    std::optional<Outcome> outcome;
    grant->RequestPermission({1, 2}, c.activation_state,
                             base::BindOnce([](std::optional<Outcome>* out,
                                               Outcome got) { *out = got; },
                                            &outcome));
    EXPECT_EQ(outcome, c.outcome);
    EXPECT_EQ(asker_.asked, c.asked);
    EXPECT_EQ(grant->stored_status(), c.after);
  }
  // The URL handed to the asker is made from the grant's origin and names no file, which leaves
  // just the "/" path.
  EXPECT_EQ(asker_.asked_url, "https://a.test/");
  // A grant whose store went aborts, and reads denied.
  std::optional<Outcome> outcome;
  // Declared outside the block, so the grant outlives the store, which is destroyed at the closing
  // brace.
  scoped_refptr<Grant> orphan;
  {
    FileAccessPermissionStore gone;
    orphan = gone.ReadGrantFor(a_, At("/o"), Kind::kFile, 4);
  }
  orphan->RequestPermission({1, 2}, 0,
                            base::BindOnce([](std::optional<Outcome>* out,
                                              Outcome got) { *out = got; },
                                           &outcome));
  EXPECT_EQ(outcome, Outcome::kRequestAborted);
  EXPECT_EQ(orphan->GetStatus(), Status::kDenied);
}

// A moved entry keeps its grant under the new path.
TEST_F(FileAccessGrantTest, MoveKeepsTheGrant) {
  // Action 0 starts a file's read grant as kGranted, so the status check at the end can tell
  // whether the move kept it.
  auto grant = store_.ReadGrantFor(a_, At("/m/old"), Kind::kFile, 0);
  Counter counter;
  grant->AddObserver(&counter);
  store_.MovedGrantPaths(a_, base::FilePath("/m/old"), At("/m/new"));
  // The move itself sends one notice, although the status stays the same.
  EXPECT_EQ(counter.count, 1);
  grant->RemoveObserver(&counter);
  EXPECT_EQ(grant->path_info().path.value(), "/m/new");
  // A fresh grant under action 4 would be another object at kAsk, so getting this one back shows
  // that the entry now sits under the new path.
  EXPECT_EQ(store_.ReadGrantFor(a_, At("/m/new"), Kind::kFile, 4), grant);
  // Nothing is left under the old path, so a request there builds a separate grant.
  EXPECT_NE(store_.ReadGrantFor(a_, At("/m/old"), Kind::kFile, 4), grant);
  EXPECT_EQ(grant->GetStatus(), Status::kGranted);
}

}  // namespace
}  // namespace vireo
