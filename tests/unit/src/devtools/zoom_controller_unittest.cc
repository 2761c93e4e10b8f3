/*
 * Drives a ZoomController through fake contents and checks which levels reach the shared host zoom
 * map, which stay temporary, and what observers hear. The fixture puts two contents of one browser
 * context on the same host, so a level stored per host shows up in the other contents as well.
 * Notices arrive as text in a recorder, while a separate subscription counts the map's own
 * callbacks, which lets a test tell the two routes apart. Navigations and embedder notices are
 * delivered by calling the handlers directly. The final test covers attaching and detaching inner
 * contents.
 */
#include "src/devtools/zoom_controller.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/base/functional/bind.h"
#include "platform/base/unguessable_token.h"
#include "platform/blink/public/common/page/page_zoom.h"
#include "platform/content/public/browser/browser_context.h"
#include "platform/content/public/browser/host_zoom_map.h"
#include "platform/content/public/browser/navigation_handle.h"
#include "platform/content/public/browser/render_frame_host.h"
#include "platform/content/public/browser/web_contents.h"
#include "platform/content/public/common/renderer_preferences.h"
#include "platform/network/url/gurl.h"
#include "src/devtools/guest_attach_delegate.h"

namespace vireo {
namespace {

class BareContext : public content::BrowserContext {
 public:
  base::FilePath GetPath() override { return base::FilePath(); }
  bool IsOffTheRecord() override { return true; }
};

class FakeFrame : public content::RenderFrameHost {
 public:
  // Fake frames share the first number given to the base class, so the routing id alone tells two
  // of them apart. The contents in these tests take the ids 1 to 4.
  explicit FakeFrame(int routing_id)
      : content::RenderFrameHost(4242, routing_id), routing_id_(routing_id) {}
  // There is no process behind the frame, so whether the renderer is live rests on the flag below.
  content::RenderProcessHost* GetProcess() const override { return nullptr; }
  int GetRoutingID() const override { return routing_id_; }
  bool IsRenderFrameLive() const override { return live; }
  GURL GetLastCommittedURL() const override { return url; }

  bool live = true;
  GURL url;

 private:
  const int routing_id_;
};

// A page whose main frame and committed URL the test sets.
class FakeContents : public content::WebContents {
 public:
  FakeContents(content::BrowserContext* context, int routing_id)
      : context_(context), frame_(routing_id) {}
  content::RendererPreferences* GetMutableRendererPrefs() override {
    return &prefs_;
  }
  // The getter is const but hands out a mutable frame. The cast is valid because the contents here
  // are not created as const objects.
  content::RenderFrameHost* GetPrimaryMainFrame() const override {
    return const_cast<FakeFrame*>(&frame_);
  }
  content::BrowserContext* GetBrowserContext() override { return context_; }
  // Read from the frame, so setting the frame's URL changes both answers together.
  const GURL& GetLastCommittedURL() const override { return frame_.url; }
  FakeFrame& frame() { return frame_; }

 private:
  content::BrowserContext* const context_;
  FakeFrame frame_;
  content::RendererPreferences prefs_;
};

class FakeNavigation : public content::NavigationHandle {
 public:
  // The base constructor does not take these two states, so the body sets them. The navigation
  // counts as committed from the start.
  FakeNavigation(content::WebContents* contents,
                 const GURL& url,
                 bool same_document)
      : content::NavigationHandle(1, contents, url, true, 1, false) {
    committed_ = true;
    same_document_ = same_document;
  }
};

class Recorder : public ZoomController::Observer {
 public:
  // A change from level 0 to 2 that is not temporary, in mode 0, becomes "0>20 mode 0".
  void OnZoomChanged(const ZoomChangedEventData& data) override {
    events.push_back(Text(data.old_zoom_level) + ">" +
                     Text(data.new_zoom_level) +
                     (data.temporary ? " temporary" : "") + " mode " +
                     std::to_string(data.zoom_mode));
  }
  // Writes tenths of a level, cut toward zero: 1.25 gives "12". A level slightly below 1 would
  // give "9", so the compared notices use whole levels.
  static std::string Text(double level) {
    return std::to_string(static_cast<int>(level * 10));
  }
  std::vector<std::string> events;
};

class ZoomControllerTest : public testing::Test {
 protected:
  // The URLs are set before the controllers are created. The two paths differ but the host is the
  // same, which is what per-host levels go by.
  void SetUp() override {
    page_ = std::make_unique<FakeContents>(&context_, 1);
    other_ = std::make_unique<FakeContents>(&context_, 2);
    page_->frame().url = GURL("http://example.test/a");
    other_->frame().url = GURL("http://example.test/b");
    map_ = content::HostZoomMap::GetForWebContents(page_.get());
    zoom_ = ZoomController::CreateForWebContents(page_.get());
    ZoomController::CreateForWebContents(other_.get());
    zoom_->AddObserver(&recorder_);
    map_subscription_ = map_->AddZoomLevelChangedCallback(base::BindRepeating(
        [](int* calls, const content::HostZoomMap::ZoomLevelChange&) {
          ++*calls;
        },
        &map_calls_));
  }
  // page_ is destroyed after recorder_, so the observer has to leave before the members go.
  void TearDown() override { zoom_->RemoveObserver(&recorder_); }

  // The frame gets its new URL first, so a controller that asks the page during the call sees the
  // address it has arrived at.
  void Navigate(const GURL& url, bool same_document = false) {
    page_->frame().url = url;
    FakeNavigation navigation(page_.get(), url, same_document);
    zoom_->DidFinishNavigation(&navigation);
  }
  void Clear() {
    recorder_.events.clear();
    map_calls_ = 0;
  }

  // Declared before the contents, which keep a plain pointer to it, and so destroyed after them.
  BareContext context_;
  std::unique_ptr<FakeContents> page_;
  std::unique_ptr<FakeContents> other_;
  content::HostZoomMap* map_ = nullptr;
  ZoomController* zoom_ = nullptr;
  Recorder recorder_;
  int map_calls_ = 0;
  // Declared last and therefore destroyed first: the callback holds a raw pointer to map_calls_.
  base::CallbackListSubscription map_subscription_;
};

TEST_F(ZoomControllerTest, ModesDecideWhereALevelGoes) {
  // Per host: the host's contents share the level; one notice.
  EXPECT_TRUE(zoom_->SetZoomLevel(2));
  EXPECT_EQ(recorder_.events, (std::vector<std::string>{"0>20 mode 0"}));
  EXPECT_DOUBLE_EQ(
      ZoomController::FromWebContents(other_.get())->GetZoomLevel(), 2);
  // One level is a factor of 1.2, so level 2 is 1.2 * 1.2 = 1.44.
  EXPECT_NEAR(blink::ZoomLevelToZoomFactor(zoom_->GetZoomLevel()), 1.44, 1e-9);
  // Puts the shared level back to 0, the starting point that the manual and isolated steps below
  // expect.
  map_->SetZoomLevelForHost("example.test", 0);

  // Manual: recorded only, once for one level set twice; the map is not
  // touched.
  zoom_->SetZoomMode(ZoomController::kManual);
  // Cleared after the mode switch, so that a notice from the switch itself is not counted.
  Clear();
  EXPECT_TRUE(zoom_->SetZoomLevel(1));
  EXPECT_TRUE(zoom_->SetZoomLevel(1));
  EXPECT_EQ(recorder_.events,
            (std::vector<std::string>{"0>10 temporary mode 2"}));
  EXPECT_EQ(map_calls_, 0);
  EXPECT_DOUBLE_EQ(zoom_->GetZoomLevel(), 1);
  // The two getters part here: the controller reports its recorded 1, the map still holds the
  // host's 0.
  EXPECT_DOUBLE_EQ(content::HostZoomMap::GetZoomLevel(page_.get()), 0);

  // Disabled: refused, silent.
  zoom_->SetZoomMode(ZoomController::kDisabled);
  Clear();
  EXPECT_FALSE(zoom_->SetZoomLevel(3));
  EXPECT_TRUE(recorder_.events.empty());

  // Out of disabled: one notice, no map call.
  for (int32_t mode : {ZoomController::kManual, ZoomController::kIsolated}) {
    SCOPED_TRACE(mode);
    zoom_->SetZoomMode(ZoomController::kDisabled);
    Clear();
    zoom_->SetZoomMode(mode);
    EXPECT_EQ(recorder_.events.size(), 1u);
    EXPECT_EQ(map_calls_, 0);
  }

  // Isolated: through the map (not temporary), then directly (temporary);
  // the host's other contents keeps its level.
  Clear();
  EXPECT_TRUE(zoom_->SetZoomLevel(2));
  ASSERT_EQ(recorder_.events.size(), 2u);
  EXPECT_EQ(recorder_.events[0].find("temporary"), std::string::npos);
  EXPECT_NE(recorder_.events[1].find("temporary"), std::string::npos);
  EXPECT_DOUBLE_EQ(zoom_->GetZoomLevel(), 2);
  EXPECT_DOUBLE_EQ(
      ZoomController::FromWebContents(other_.get())->GetZoomLevel(), 0);
}

TEST_F(ZoomControllerTest, RefusedWithoutUrlOrLiveRenderer) {
  page_->frame().url = GURL();
  EXPECT_FALSE(zoom_->SetZoomLevel(1));
  page_->frame().url = GURL("http://example.test/a");
  page_->frame().live = false;
  EXPECT_FALSE(zoom_->SetZoomLevel(1));
  EXPECT_TRUE(recorder_.events.empty());
  // With the URL and the renderer both back, the same call succeeds, so nothing else caused the
  // refusals.
  page_->frame().live = true;
  EXPECT_TRUE(zoom_->SetZoomLevel(1));
}

TEST_F(ZoomControllerTest, NavigationsApplyTheDefaultFactorAndResetModes) {
  // A factor of 1.2 is level 1, so a host without its own level should land there. Converting
  // takes logarithms, hence the tolerance.
  zoom_->SetDefaultZoomFactor(1.2);
  Navigate(GURL("http://first.test/"));
  EXPECT_NEAR(zoom_->GetZoomLevel(), 1, 1e-9);
  // A host with a level of its own keeps it.
  map_->SetZoomLevelForHost("second.test", 2);
  Navigate(GURL("http://second.test/"));
  EXPECT_DOUBLE_EQ(zoom_->GetZoomLevel(), 2);

  for (int32_t mode : {ZoomController::kIsolated, ZoomController::kManual}) {
    SCOPED_TRACE(mode);
    zoom_->SetZoomMode(mode);
    // A move to a fragment stays in the same document and keeps the mode. The next navigation
    // loads another document and resets it, which also gives the second pass a default start.
    Navigate(GURL("http://second.test/#part"), true);
    EXPECT_EQ(zoom_->zoom_mode(), mode);
    Navigate(GURL("http://second.test/next"));
    EXPECT_EQ(zoom_->zoom_mode(), ZoomController::kDefault);
  }
}

TEST_F(ZoomControllerTest, GuestsFollowTheirEmbeddersZoom) {
  FakeContents guest(&context_, 3);
  guest.frame().url = GURL("http://guest.test/");
  ZoomController* guest_zoom = ZoomController::CreateForWebContents(&guest);
  GuestAttachDelegate link(page_.get(), &guest, {}, {});
  // A token that finds no frame attaches nothing.
  EXPECT_FALSE(
      link.AttachToFrame(page_.get(), base::UnguessableToken::Create()));

  // A temporary level is followed as one; the factor follows what applied.
  // So is an isolated embedder's notice that came through the map: the
  // guest's host keeps its level.
  for (bool temporary : {true, false}) {
    SCOPED_TRACE(temporary);
    // The notice is built by hand as contents, old level, new level, temporary and mode, so the
    // embedder's own controller need not change.
    link.OnZoomChanged(
        {page_.get(), 0, 1, temporary, ZoomController::kIsolated});
    EXPECT_TRUE(map_->UsesTemporaryZoomLevel(guest.frame().GetGlobalId()));
    EXPECT_DOUBLE_EQ(guest_zoom->GetZoomLevel(), 1);
    EXPECT_DOUBLE_EQ(map_->GetZoomLevelForHost("guest.test"), 0);
    EXPECT_NEAR(guest_zoom->GetDefaultZoomFactor(), 1.2, 1e-9);
    // Drops the guest's level back to its host's 0. Otherwise the second pass would announce a
    // level the guest already has, which is ignored.
    map_->ClearTemporaryZoomLevel(guest.frame().GetGlobalId());
  }

  // A level the guest has already changes nothing, not even its factor.
  ASSERT_TRUE(guest_zoom->SetZoomLevel(2));
  // A factor of 3 does not match level 2, whose factor is 1.44, so an unwanted update would be
  // noticed.
  guest_zoom->SetDefaultZoomFactor(3);
  link.OnZoomChanged({page_.get(), 0, 2, false, ZoomController::kDefault});
  EXPECT_DOUBLE_EQ(guest_zoom->GetDefaultZoomFactor(), 3);
  // Another level is applied and becomes the factor.
  link.OnZoomChanged({page_.get(), 2, -1, false, ZoomController::kDefault});
  EXPECT_DOUBLE_EQ(guest_zoom->GetZoomLevel(), -1);
  // Level -1 is 1.2 to the power of -1, about 0.833.
  EXPECT_NEAR(guest_zoom->GetDefaultZoomFactor(), 1 / 1.2, 1e-9);
  // Changes of other contents are not the embedder's.
  link.OnZoomChanged({other_.get(), 0, 3, false, ZoomController::kDefault});
  EXPECT_DOUBLE_EQ(guest_zoom->GetZoomLevel(), -1);
}

// An attached contents belongs to its outer one, which the lookup finds.
TEST_F(ZoomControllerTest, InnerContentsAndTheirEmbedder) {
  auto inner = std::make_unique<FakeContents>(&context_, 4);
  // Ownership moves to page_ below, so a plain pointer is kept for the lookups.
  FakeContents* raw = inner.get();
  // A contents without an outer one counts as its own embedder.
  EXPECT_EQ(FindEmbedderWebContents(raw), raw);
  page_->AttachInnerWebContents(std::move(inner), &page_->frame(), false);
  EXPECT_EQ(FindEmbedderWebContents(raw), page_.get());
  EXPECT_EQ(raw->GetOuterWebContentsFrame(), &page_->frame());
  EXPECT_EQ(FindEmbedderWebContents(page_.get()), page_.get());
  // Detaching hands ownership back. Holding the result keeps raw valid for the checks that follow.
  std::unique_ptr<content::WebContents> back =
      page_->DetachInnerWebContents(raw);
  EXPECT_EQ(back.get(), raw);
  EXPECT_EQ(raw->GetOuterWebContents(), nullptr);
  // A second detach finds no such inner contents and returns null.
  EXPECT_EQ(page_->DetachInnerWebContents(raw), nullptr);
}

}  // namespace
}  // namespace vireo
