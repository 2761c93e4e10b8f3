/*
 * Checks a registry that files pairs of embedder and guest under instance ids and walks the guests
 * of one embedder. A single registry goes through adding, replacing, a guest's destruction and
 * removal, so each step depends on the entries left by the ones before. Visit turns a walk into
 * the list of guests seen plus the walk's answer.
 */
#include "src/browser/guest_view_registry.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/base/functional/bind.h"
#include "platform/content/public/browser/web_contents.h"
#include "platform/content/public/common/renderer_preferences.h"

namespace vireo {
namespace {

class BareContents : public content::WebContents {
 public:
  content::RendererPreferences* GetMutableRendererPrefs() override {
    return &prefs_;
  }

 private:
  content::RendererPreferences prefs_;
};

// A null `stop_at` equals no live guest, so the walk then runs to its end. The callback writes to
// a local vector through a raw pointer, so it must run before ForEachGuest returns.
std::vector<content::WebContents*> Visit(GuestViewRegistry* registry,
                                         content::WebContents* embedder,
                                         content::WebContents* stop_at,
                                         bool* answered) {
  std::vector<content::WebContents*> seen;
  *answered = registry->ForEachGuest(
      embedder,
      base::BindRepeating(
          [](std::vector<content::WebContents*>* seen,
             content::WebContents* stop_at, content::WebContents* guest) {
            seen->push_back(guest);
            return guest == stop_at;
          },
          base::Unretained(&seen), stop_at));
  return seen;
}

TEST(GuestViewRegistryTest, EntriesByInstanceId) {
  BareContents embedder;
  BareContents other_embedder;
  BareContents first;
  BareContents second;
  auto gone = std::make_unique<BareContents>();
  GuestViewRegistry registry;
  // Starts as true so that the first EXPECT_FALSE proves the registry's own answer was stored.
  bool answered = true;

  // No guests: false, never called.
  EXPECT_TRUE(Visit(&registry, &embedder, nullptr, &answered).empty());
  EXPECT_FALSE(answered);

  // One id twice keeps the second pair.
  registry.AddGuest(5, &other_embedder, &first);
  registry.AddGuest(5, &embedder, &second);
  // Added after id 5 yet expected before it: guests are visited by rising id, not in order of
  // insertion.
  registry.AddGuest(2, &embedder, &first);
  registry.AddGuest(9, &embedder, gone.get());
  // Id 9 is still registered, but its guest is gone and the walk skips it.
  gone.reset();
  EXPECT_EQ(Visit(&registry, &embedder, nullptr, &answered),
            (std::vector<content::WebContents*>{&first, &second}));
  EXPECT_FALSE(answered);
  // Replacing the pair under id 5 also took that guest away from its former embedder.
  EXPECT_TRUE(Visit(&registry, &other_embedder, nullptr, &answered).empty());
  // The first visit that answers true ends the walk.
  EXPECT_EQ(Visit(&registry, &embedder, &first, &answered),
            (std::vector<content::WebContents*>{&first}));
  EXPECT_TRUE(answered);

  // An unknown id changes nothing.
  registry.RemoveGuest(77);
  EXPECT_EQ(Visit(&registry, &embedder, nullptr, &answered).size(), 2u);
  registry.RemoveGuest(2);
  EXPECT_EQ(Visit(&registry, &embedder, nullptr, &answered),
            (std::vector<content::WebContents*>{&second}));
}

}  // namespace
}  // namespace vireo
