/*
 * Registers a handful of made-up component extensions and checks which of their declared MIME
 * types are collected as name and extension id pairs, and which id a lookup by name returns. The
 * fixture fills the registry, while each test sets the process-wide list of handler ids, which
 * decides which extensions count and in what order. That list outlives a test, so TearDown empties
 * it again.
 */
#include "src/browser/registered_entries.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/base/values.h"
#include "platform/content/public/browser/browser_context.h"
#include "platform/extensions/browser/extension_registry.h"
#include "platform/extensions/common/extension.h"
#include "platform/extensions/common/mime_handler_ids.h"

namespace vireo {
namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

class BareContext : public content::BrowserContext {
 public:
  base::FilePath GetPath() override { return base::FilePath(); }
  bool IsOffTheRecord() override { return true; }
};

// 'b' comes before 'a' on purpose: kFirst leads the id list in the tests but sorts after kSecond,
// so output sorted by id would fail. kMissing is never put in the registry.
const std::string kFirst(32, 'b');
const std::string kSecond(32, 'a');
const std::string kDisabled(32, 'c');
const std::string kMissing(32, 'd');
const std::string kBare(32, 'e');

// Builds a component extension under the given id. If Create fails, the test records the error
// text and goes on with the null result.
scoped_refptr<const extensions::Extension> Make(
    const std::string& id,
    const std::vector<std::string>& types) {
  base::Value::Dict manifest;
  manifest.Set("name", "handler");
  manifest.Set("version", "1.0");
  manifest.Set("manifest_version", 3);
  // With no types the key is left out of the manifest, instead of being set to an empty list.
  if (!types.empty()) {
    base::Value::List list;
    for (const std::string& type : types) {
      list.Append(type);
    }
    manifest.Set("mime_types", std::move(list));
  }
  std::string error;
  scoped_refptr<const extensions::Extension> extension =
      extensions::Extension::Create(base::FilePath("handlers").Append(id),
                                    extensions::ManifestLocation::kComponent,
                                    std::move(manifest), 0, &error, id);
  EXPECT_TRUE(extension) << error;
  return extension;
}

class RegisteredEntriesTest : public testing::Test {
 protected:
  void SetUp() override {
    extensions::ExtensionRegistry* registry =
        extensions::ExtensionRegistry::Get(&context_);
    ASSERT_NE(registry, nullptr);
    // Listed first, yet its names sort last; both declare "text/shared".
    registry->AddEnabled(
        Make(kFirst, {"text/x-first", "application/x-zeta", "text/shared"}));
    registry->AddEnabled(
        Make(kSecond, {"application/x-alpha", "text/shared", "text/x"}));
    registry->AddDisabled(Make(kDisabled, {"text/x-disabled"}));
    registry->AddEnabled(Make(kBare, {}));
  }
  void TearDown() override {
    extensions::SetMimeHandlerExtensionIdsForTesting({});
  }

  BareContext context_;
};

// The registry already holds enabled extensions here, so being enabled is not enough; the lookup
// answers an unknown name with an empty string.
TEST_F(RegisteredEntriesTest, NothingWithoutTheList) {
  EXPECT_EQ(CollectRegisteredEntries(&context_), Entries());
  EXPECT_EQ(FindRegisteredEntryValue(&context_, "text/x-first"), "");
}

// The list's order, each manifest's own order; what is not enabled, or
// declares nothing, gives nothing.
TEST_F(RegisteredEntriesTest, CollectsEnabledListedExtensionsInListOrder) {
  extensions::SetMimeHandlerExtensionIdsForTesting(
      {kMissing, kFirst, kDisabled, kBare, kSecond});
  // "text/shared" is expected twice, once for each extension that declares it: collecting drops no
  // duplicates, and it is the lookup that settles on one.
  EXPECT_EQ(CollectRegisteredEntries(&context_),
            (Entries{{"text/x-first", kFirst},
                     {"application/x-zeta", kFirst},
                     {"text/shared", kFirst},
                     {"application/x-alpha", kSecond},
                     {"text/shared", kSecond},
                     {"text/x", kSecond}}));
  // Not on the list: not collected, though enabled.
  extensions::SetMimeHandlerExtensionIdsForTesting({kSecond});
  EXPECT_EQ(CollectRegisteredEntries(&context_),
            (Entries{{"application/x-alpha", kSecond},
                     {"text/shared", kSecond},
                     {"text/x", kSecond}}));
}

TEST_F(RegisteredEntriesTest, FindsEveryDeclaredNameOverUnsortedEntries) {
  extensions::SetMimeHandlerExtensionIdsForTesting(
      {kFirst, kDisabled, kSecond});
  struct Case {
    const char* name;
    // A reference, so the strings must outlive the table: the ids are namespace constants, and
    // `none` is declared before the cases.
    const std::string& value;
  };
  const std::string none;
  const Case cases[] = {
      // A binary search of the entries as collected misses the first three.
      {"application/x-alpha", kSecond},
      {"application/x-zeta", kFirst},
      {"text/x-first", kFirst},
      {"text/x", kSecond},
      // Equal names: the first declared, by the list's order.
      {"text/shared", kFirst},
      // A prefix, a longer name, another case, a disabled one's, none.
      {"text/x-", none},
      {"text/x-firsts", none},
      {"TEXT/X", none},
      {"text/x-disabled", none},
      {"", none},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FindRegisteredEntryValue(&context_, c.name), c.value) << c.name;
  }
}

}  // namespace
}  // namespace vireo
