/*
 * Checks the list of preload scripts attached to a browser context: finding it, filling it, and
 * asking whether it has service worker scripts. The lookup gives null until AttachTo has run.
 * Attaching again replaces the list, so a pointer fetched earlier must be looked up anew.
 */
#include "src/browser/preload_script_list.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/content/public/browser/browser_context.h"

namespace vireo {
namespace {

class BareContext : public content::BrowserContext {
 public:
  base::FilePath GetPath() override { return base::FilePath(); }
  bool IsOffTheRecord() override { return true; }
};

TEST(PreloadScriptListTest, AttachedEmptyAndAskedForServiceWorkerScripts) {
  BareContext context;
  EXPECT_EQ(PreloadScriptList::FromBrowserContext(&context), nullptr);
  PreloadScriptList::AttachTo(&context);
  PreloadScriptList* list = PreloadScriptList::FromBrowserContext(&context);
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(list->scripts().empty());

  struct Case {
    std::vector<PreloadScriptType> types;
    // True exactly when kServiceWorker occurs, wherever it stands in the list.
    bool has_type_1;
  };
  const Case cases[] = {
      {{}, false},
      {{PreloadScriptType::kFrame}, false},
      {{PreloadScriptType::kFrame, PreloadScriptType::kServiceWorker}, true},
      {{PreloadScriptType::kServiceWorker}, true},
  };
  for (const Case& test_case : cases) {
    SCOPED_TRACE(test_case.types.size());
    // scripts() gives access to the stored list itself, so entries from the previous case would
    // otherwise remain.
    list->scripts().clear();
    for (PreloadScriptType type : test_case.types) {
      list->scripts().push_back({"id", type, base::FilePath("/p.js")});
    }
    EXPECT_EQ(list->HasScriptsOfType1(), test_case.has_type_1);
  }
  // Attaching again starts a new, empty list.
  PreloadScriptList::AttachTo(&context);
  // The last case left one script behind, so an empty result shows that the list is new.
  EXPECT_TRUE(
      PreloadScriptList::FromBrowserContext(&context)->scripts().empty());
}

}  // namespace
}  // namespace vireo
