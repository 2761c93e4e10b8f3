// The partition's Web Storage: lasting items on disk across contexts, the
// quota, clearing by origin, what other documents hear, and partitions
// kept in memory.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/files/file_util.h"
#include "platform/base/files/scoped_temp_dir.h"
#include "platform/base/functional/bind.h"
#include "platform/base/run_loop.h"
#include "platform/base/test/task_environment.h"
#include "platform/base/test/test_timeouts.h"
#include "platform/content/browser/dom_storage/dom_storage_context_impl.h"
#include "platform/content/public/browser/browser_context.h"
#include "platform/content/public/browser/storage_partition.h"

namespace content {
namespace {

using blink::mojom::StorageChange;
using blink::mojom::StorageItems;
using blink::mojom::StorageKind;
using AreaKey = DOMStorageContextImpl::AreaKey;

// Lasting areas use session 0 in these tests; session areas take their number from
// NewSessionNamespace.
const AreaKey kLocalA{StorageKind::kLocal, 0, "https://a.test"};
const AreaKey kLocalB{StorageKind::kLocal, 0, "https://b.test"};

// Keeps a copy of each change in the order heard, so a test can check counts and contents
// afterwards. The context is given a bare pointer to it, so tests call RemoveObserver before a
// recorder goes.
class Recorder : public DOMStorageContextImpl::Observer {
 public:
  void OnAreaChanged(const StorageChange& change) override {
    changes.push_back(change);
  }
  std::vector<StorageChange> changes;
};

// A context of the stand-in's browser, on disk or in memory.
class TestBrowserContext : public BrowserContext {
 public:
  TestBrowserContext(base::FilePath path, bool in_memory)
      : path_(std::move(path)), in_memory_(in_memory) {}
  // These steps run here rather than in the base destructor because GetPath and IsOffTheRecord
  // still reach this class's overrides; once this destructor has ended, they no longer do.
  ~TestBrowserContext() override {
    NotifyWillBeDestroyed();
    DestroyKeyedServices();
    ShutdownStoragePartitions();
  }
  base::FilePath GetPath() override { return path_; }
  bool IsOffTheRecord() override { return in_memory_; }

 private:
  const base::FilePath path_;
  const bool in_memory_;
};

// All contexts from MakeContext share one directory, so closing one and making another shows what
// really reached the disk.
class DOMStorageContextTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(directory_.CreateUniqueTempDir()); }

  std::unique_ptr<DOMStorageContextImpl> MakeContext() {
    return std::make_unique<DOMStorageContextImpl>(directory_.GetPath());
  }
  // Destroys `context` and waits for its store to close.
  void Close(std::unique_ptr<DOMStorageContextImpl> context) {
    context.reset();
    task_environment_.RunUntilIdle();
  }
  // Turns the callback of OpenArea into a return value by running a loop until the answer is in.
  // The call also has a lasting effect, since it opens the area for the writes that follow. If the
  // loop times out, the test is marked failed and the items come back empty.
  StorageItems Open(DOMStorageContextImpl* context, const AreaKey& key) {
    StorageItems items;
    base::RunLoop run_loop;
    // The callback holds pointers to locals of this method, which stay valid because the method
    // waits for the loop before it returns.
    context->OpenArea(key, base::BindOnce(
                               [](StorageItems* out, base::OnceClosure quit,
                                  const StorageItems& items) {
                                 *out = items;
                                 std::move(quit).Run();
                               },
                               &items, run_loop.QuitClosure()));
    EXPECT_TRUE(base::test::RunLoopWithTimeout(run_loop));
    return items;
  }
  // Does the same for calls that only report that they are done: `start` receives the closure that
  // ends the loop and has to pass it on.
  void Wait(base::OnceCallback<void(base::OnceClosure)> start) {
    base::RunLoop run_loop;
    std::move(start).Run(run_loop.QuitClosure());
    ASSERT_TRUE(base::test::RunLoopWithTimeout(run_loop));
  }

  // Locals of a test body go before the fixture's members, so a context destroyed at the end of a
  // test still has a task environment.
  base::test::TaskEnvironment task_environment_;
  base::ScopedTempDir directory_;
};

TEST_F(DOMStorageContextTest, LastingItemsOutliveTheContextPerOrigin) {
  // Any text a page stores comes back as it went in, lone surrogates and
  // empty keys and values too.
  const std::u16string odd = {u'x', static_cast<char16_t>(0xD800), u'y'};
  auto context = MakeContext();
  Open(context.get(), kLocalA);
  Open(context.get(), kLocalB);
  EXPECT_TRUE(context->SetItem(kLocalA, u"k", u"v1", "", nullptr));
  // The second write to the same key has to replace the first, so "v2" is the one value expected
  // after reopening.
  EXPECT_TRUE(context->SetItem(kLocalA, u"k", u"v2", "", nullptr));
  EXPECT_TRUE(context->SetItem(kLocalA, odd, u"", "", nullptr));
  EXPECT_TRUE(context->SetItem(kLocalA, u"", odd, "", nullptr));
  // Written and removed within one context, this key checks that removals reach the disk as well
  // as writes; it is missing from the items expected below.
  EXPECT_TRUE(context->SetItem(kLocalA, u"gone", u"soon", "", nullptr));
  context->RemoveItem(kLocalA, u"gone", "", nullptr);
  EXPECT_TRUE(context->SetItem(kLocalB, u"b", u"only b", "", nullptr));
  // No flush: what was written before the context went is not lost.
  Close(std::move(context));

  context = MakeContext();
  const StorageItems expected_a = {{u"k", u"v2"}, {odd, u""}, {u"", odd}};
  EXPECT_EQ(Open(context.get(), kLocalA), expected_a);
  EXPECT_EQ(Open(context.get(), kLocalB), (StorageItems{{u"b", u"only b"}}));
  // The scheme is part of the origin, so the same host under http has an area of its own, and
  // nothing was written to it.
  EXPECT_TRUE(
      Open(context.get(), {StorageKind::kLocal, 0, "http://a.test"}).empty());
  // A window's session is never written.
  const AreaKey session{StorageKind::kSession, context->NewSessionNamespace(),
                        "https://a.test"};
  Open(context.get(), session);
  EXPECT_TRUE(context->SetItem(session, u"s", u"1", "", nullptr));
  Close(std::move(context));
  context = MakeContext();
  // The new context is asked for the same namespace number as before, so items would appear here
  // if the session had been stored.
  EXPECT_TRUE(Open(context.get(), session).empty());
}

TEST_F(DOMStorageContextTest, RefusesWritesOverTheQuota) {
  constexpr size_t kQuota = blink::mojom::kStorageQuotaUnits;
  // Keys count towards the quota along with values. In the first case the keys "a" and "b" take 2
  // units and the values kQuota - 102 and 100, which makes exactly kQuota; the second case adds
  // one unit to that. In the third the first value is empty, so the write is refused for its own
  // size.
  struct Case {
    const char* name;
    size_t first;   // Units of the first value, under key "a".
    size_t second;  // Units of the next value, under key "b".
    bool fits;
  } cases[] = {
      {"exactly the quota", kQuota - 2 - 100, 100, true},
      {"one unit over", kQuota - 2 - 100, 101, false},
      {"ten million units alone", 0, 10'000'000, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // An empty path keeps the context in memory, and a new one for each case starts with an empty
    // quota.
    DOMStorageContextImpl context{base::FilePath()};
    Open(&context, kLocalA);
    ASSERT_TRUE(context.SetItem(kLocalA, u"a", std::u16string(c.first, u'x'),
                                "", nullptr));
    // The recorder joins after the first write, so the one change it may hear is that of the
    // second.
    Recorder other;
    context.AddObserver(kLocalA.origin, 0, &other);
    const std::u16string second(c.second, u'y');
    EXPECT_EQ(context.SetItem(kLocalA, u"b", second, "", nullptr), c.fits);
    // A refused write has to leave no trace: the key is absent from the area and other documents
    // hear nothing.
    EXPECT_EQ(Open(&context, kLocalA).count(u"b"), c.fits ? 1u : 0u);
    EXPECT_EQ(other.changes.size(), c.fits ? 1u : 0u);
    // The recorder is declared after the context and therefore destroyed first, so the context
    // must let go of it here.
    context.RemoveObserver(&other);
  }
  // A replaced value no longer counts.
  DOMStorageContextImpl context{base::FilePath()};
  Open(&context, kLocalA);
  // The key takes 1 unit and the value kQuota - 1, which fills the area completely. The second
  // write fits only if the old value's units are given back before the new ones are checked.
  ASSERT_TRUE(context.SetItem(kLocalA, u"a", std::u16string(kQuota - 1, u'x'),
                              "", nullptr));
  EXPECT_TRUE(context.SetItem(kLocalA, u"a", std::u16string(kQuota - 1, u'z'),
                              "", nullptr));
}

TEST_F(DOMStorageContextTest, ClearForOriginRemovesThatOriginEverywhere) {
  auto context = MakeContext();
  const AreaKey session{StorageKind::kSession, context->NewSessionNamespace(),
                        kLocalA.origin};
  Open(context.get(), kLocalA);
  Open(context.get(), kLocalB);
  Open(context.get(), session);
  ASSERT_TRUE(context->SetItem(kLocalA, u"a", u"1", "", nullptr));
  ASSERT_TRUE(context->SetItem(kLocalB, u"b", u"2", "", nullptr));
  ASSERT_TRUE(context->SetItem(session, u"s", u"3", "", nullptr));
  // Closing here leaves the items of both lasting areas on disk alone, with no open area in the
  // next context.
  Close(std::move(context));

  // An origin whose area nobody opened yet is cleared on disk too.
  context = MakeContext();
  Recorder document_a;
  Recorder document_b;
  // The session number comes from the first context, and the second accepts it without having
  // handed it out.
  context->AddObserver(kLocalA.origin, session.session, &document_a);
  context->AddObserver(kLocalB.origin, 0, &document_b);
  // An area takes writes only once open.
  EXPECT_FALSE(context->SetItem(kLocalA, u"x", u"y", "", nullptr));
  Open(context.get(), session);
  ASSERT_TRUE(context->SetItem(session, u"s", u"3", "", nullptr));
  // The write above names no observer as its source, so document_a heard it too. Its record is
  // emptied so that only the clearing is counted.
  document_a.changes.clear();
  // Wait supplies the closure that ClearForOrigin runs when it is done. The origin is made from a
  // page's URL, whose path plays no part in it.
  Wait(base::BindOnce(
      [](DOMStorageContextImpl* context, base::OnceClosure done) {
        context->ClearForOrigin(url::Origin::Create(GURL("https://a.test/p")),
                                std::move(done));
      },
      context.get()));
  // The open session area is emptied and its document told.
  ASSERT_EQ(document_a.changes.size(), 1u);
  // A change without a key means that the whole area was emptied, not that one item was removed.
  EXPECT_FALSE(document_a.changes[0].key.has_value());
  EXPECT_TRUE(document_b.changes.empty());
  EXPECT_TRUE(Open(context.get(), session).empty());
  context->RemoveObserver(&document_a);
  context->RemoveObserver(&document_b);
  Close(std::move(context));

  // Only a further context shows that the clearing reached the disk: the first origin's items are
  // gone and the second's are still there.
  context = MakeContext();
  EXPECT_TRUE(Open(context.get(), kLocalA).empty());
  EXPECT_EQ(Open(context.get(), kLocalB), (StorageItems{{u"b", u"2"}}));
}

TEST_F(DOMStorageContextTest, TellsTheAreasOtherDocumentsOnly) {
  DOMStorageContextImpl context{base::FilePath()};
  const int64_t window_1 = context.NewSessionNamespace();
  const int64_t window_2 = context.NewSessionNamespace();
  // Together the four recorders cover each reason to hear a change or not: being its source,
  // sharing the window, sharing only the origin, and sharing only the window.
  Recorder writer;       // Same origin, window 1: writes.
  Recorder same_window;  // Same origin, window 1.
  Recorder other_window;
  Recorder other_origin;
  context.AddObserver(kLocalA.origin, window_1, &writer);
  context.AddObserver(kLocalA.origin, window_1, &same_window);
  context.AddObserver(kLocalA.origin, window_2, &other_window);
  context.AddObserver(kLocalB.origin, window_1, &other_origin);
  const AreaKey session{StorageKind::kSession, window_1, kLocalA.origin};
  Open(&context, kLocalA);
  Open(&context, session);
  ASSERT_TRUE(
      context.SetItem(kLocalA, u"k", u"1", "https://a.test/w", &writer));
  ASSERT_TRUE(
      context.SetItem(kLocalA, u"k", u"2", "https://a.test/w", &writer));
  // An unchanged value and a missing key change nothing.
  ASSERT_TRUE(context.SetItem(kLocalA, u"k", u"2", "", &writer));
  context.RemoveItem(kLocalA, u"missing", "", &writer);
  ASSERT_TRUE(context.SetItem(session, u"s", u"1", "", &writer));
  context.Clear(kLocalA, "https://a.test/w", &writer);

  // The writer was passed as the source of each call, and a source is not told of its own changes.
  EXPECT_TRUE(writer.changes.empty());
  EXPECT_TRUE(other_origin.changes.empty());
  // The four are two writes to "k", one write to the session area and the final Clear. Writing "2"
  // again and removing a missing key add nothing.
  ASSERT_EQ(same_window.changes.size(), 4u);
  // The second write replaced a value, so its change carries both the old and the new one, along
  // with the URL given by the writer.
  const StorageChange& second = same_window.changes[1];
  EXPECT_EQ(second.key, u"k");
  EXPECT_EQ(second.old_value, u"1");
  EXPECT_EQ(second.new_value, u"2");
  EXPECT_EQ(second.url, "https://a.test/w");
  EXPECT_EQ(same_window.changes[2].kind, StorageKind::kSession);
  EXPECT_FALSE(same_window.changes[3].key.has_value());
  // Another window hears the lasting area's changes, not the session's.
  EXPECT_EQ(other_window.changes.size(), 3u);
  for (Recorder* recorder :
       {&writer, &same_window, &other_window, &other_origin}) {
    context.RemoveObserver(recorder);
  }
}

TEST_F(DOMStorageContextTest, APartitionInMemoryWritesNoFile) {
  for (bool in_memory : {true, false}) {
    SCOPED_TRACE(in_memory ? "in memory" : "on disk");
    base::ScopedTempDir directory;
    ASSERT_TRUE(directory.CreateUniqueTempDir());
    auto browser_context =
        std::make_unique<TestBrowserContext>(directory.GetPath(), in_memory);
    // The partition hands out the public interface; the cast relies on the object behind it being
    // a DOMStorageContextImpl.
    auto* storage = static_cast<DOMStorageContextImpl*>(
        browser_context->GetDefaultStoragePartition()->GetDOMStorageContext());
    EXPECT_EQ(storage->in_memory(), in_memory);
    Open(storage, kLocalA);
    ASSERT_TRUE(storage->SetItem(kLocalA, u"k", u"v", "", nullptr));
    EXPECT_EQ(Open(storage, kLocalA), (StorageItems{{u"k", u"v"}}));
    // The file is looked for only after the browser context is gone and its posted work has run,
    // so late writes would be seen too. On disk the file has to exist, in memory it must not.
    browser_context.reset();
    task_environment_.RunUntilIdle();
    EXPECT_EQ(base::PathExists(DOMStorageDatabase::FileIn(directory.GetPath())),
              !in_memory);
  }
}

}  // namespace
}  // namespace content
