// The grants and lists of a context's HID registry, without a session
// object in the way.

#include "src/device/hid_device_registry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/command_line.h"
#include "platform/base/files/scoped_temp_dir.h"
#include "platform/base/functional/bind.h"
#include "platform/base/path_service.h"
#include "platform/base/run_loop.h"
#include "platform/base/test/task_environment.h"
#include "platform/content/public/browser/hid_delegate.h"
#include "platform/device/device_service.h"
#include "platform/network/url/gurl.h"
#include "src/browser/app_browser_context.h"
#include "src/browser/browser_names.h"

namespace vireo {
namespace {

using device::mojom::HidDeviceInfo;

// Exercises the HID registry of a browser context: its grants, its device list, its security key
// rule and its observers. The fixture points session data at a temporary directory, creates the
// context and takes the registry from the factory, while devices come from the shared HID
// manager's test hooks. That manager, the command line and the path overrides belong to the
// process, so they are reset after each test.
HidDeviceInfo Device(const std::string& guid, const std::string& serial) {
  HidDeviceInfo device;
  device.guid = guid;
  device.vendor_id = 0x1234;
  device.product_id = 0x0001;
  device.product_name = "Pad";
  device.serial_number = serial;
  return device;
}

class HidDeviceRegistryTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(root_.CreateUniqueTempDir());
    base::PathService::ResetForTesting();
    // The override comes before the context is created, so that a session path looked up from then
    // on leads into the temporary directory.
    ASSERT_TRUE(
        base::PathService::Override(kSessionDataDirPathKey, root_.GetPath()));
    const char* argv[] = {"vireo"};
    base::CommandLine::Init(1, argv);
    context_ = AppBrowserContext::ForPartition("hid", true, {});
    registry_ = HidDeviceRegistryFactory::GetForBrowserContext(context_);
    ASSERT_TRUE(registry_);
  }
  void TearDown() override {
    // Devices added and lists held by one test would otherwise still be there for the next, as the
    // manager is not owned by the fixture.
    content::GetDeviceService().GetHidManager().ResetForTesting();
    AppBrowserContext::DestroyAll();
    base::CommandLine::Reset();
    base::PathService::ResetForTesting();
  }

  static url::Origin Origin(const char* url) {
    return url::Origin::Create(GURL(url));
  }

  // Declared first, so it exists before the other members and outlives them. The list test depends
  // on it to run posted tasks.
  base::test::TaskEnvironment env_;
  base::ScopedTempDir root_;
  // Neither pointer is owned here: the context goes away in DestroyAll, and neither may be used
  // after it.
  AppBrowserContext* context_ = nullptr;
  HidDeviceRegistry* registry_ = nullptr;
};

// A device without a serial number cannot be found again: its grant lasts
// while it is connected, for its origin only, and goes when revoked, also
// with no session object to tell.
TEST_F(HidDeviceRegistryTest,
       GrantsOfDevicesWithoutSerialsStayWithTheirOrigin) {
  const url::Origin page = Origin("https://page.test");
  const url::Origin other = Origin("https://other.test");
  const HidDeviceInfo pad = Device("pad-1", "");
  registry_->GrantDevicePermission(page, pad);
  EXPECT_TRUE(registry_->HasDevicePermission(page, pad));
  EXPECT_FALSE(registry_->HasDevicePermission(other, pad));
  registry_->RevokeDevicePermission(page, pad);
  EXPECT_FALSE(registry_->HasDevicePermission(page, pad));

  HidDeviceInfo blocked = Device("blocked-1", "");
  blocked.is_excluded_by_blocklist = true;
  registry_->GrantDevicePermission(page, blocked);
  // The blocklist is consulted when permission is asked for, not only when it is granted. Once the
  // switch is added below, the same question is answered with yes without a second grant.
  EXPECT_FALSE(registry_->HasDevicePermission(page, blocked));
  base::CommandLine::ForCurrentProcess()->AppendSwitch(
      content::kDisableHidBlocklistSwitch);
  EXPECT_TRUE(registry_->HasDevicePermission(page, blocked));
}

TEST_F(HidDeviceRegistryTest, ListRequestsWaitForTheFirstList) {
  device::HidManager& manager = content::GetDeviceService().GetHidManager();
  manager.AddDeviceForTesting(Device("pad-1", "S1"));
  manager.HoldFirstListsForTesting(true);
  std::vector<std::string> answers;
  // Each callback writes its name and the number of devices it received, so "first:1" shows both
  // the order and the content. It holds a pointer to answers, which must outlive the loops below.
  const auto answer = [&](const char* name) {
    return base::BindOnce(
        [](std::vector<std::string>* answers, const char* name,
           std::vector<HidDeviceInfo> devices) {
          answers->push_back(std::string(name) + ":" +
                             std::to_string(devices.size()));
        },
        &answers, name);
  };
  registry_->GetDevices(answer("first"));
  registry_->GetDevices(answer("second"));
  // Running until idle shows that the requests are really held back, and not merely waiting as
  // posted tasks.
  base::RunLoop().RunUntilIdle();
  EXPECT_TRUE(answers.empty());
  manager.HoldFirstListsForTesting(false);
  base::RunLoop().RunUntilIdle();
  EXPECT_EQ(answers, (std::vector<std::string>{"first:1", "second:1"}));
  // Once the list is known, a request is still answered in a later task.
  registry_->GetDevices(answer("third"));
  // Still two entries straight after the call: the answer does not arrive inside GetDevices, so
  // callers can rely on it coming later.
  EXPECT_EQ(answers.size(), 2u);
  base::RunLoop().RunUntilIdle();
  EXPECT_EQ(answers.back(), "third:1");
}

TEST_F(HidDeviceRegistryTest, SecurityKeysOnlyForTheTrustedExtension) {
  EXPECT_TRUE(registry_->IsFidoAllowedForOrigin(
      Origin("vireo-extensions://fidotestextension")));
  EXPECT_FALSE(registry_->IsFidoAllowedForOrigin(
      Origin("vireo-extensions://otherextension")));
  EXPECT_FALSE(registry_->IsFidoAllowedForOrigin(Origin("https://page.test")));
  // With the blocklist switched off the origin no longer matters, and the web page refused a
  // moment ago is allowed.
  base::CommandLine::ForCurrentProcess()->AppendSwitch(
      content::kDisableHidBlocklistSwitch);
  EXPECT_TRUE(registry_->IsFidoAllowedForOrigin(Origin("https://page.test")));
}

// An observer leaving while the registry says it shuts down is not told.
TEST_F(HidDeviceRegistryTest, AnObserverLeavingMidWalkIsSkipped) {
  // The first observer removes the second from inside its own notification, changing the list
  // while the registry walks it. The second has no one to remove and would only count.
  struct Observer : HidDeviceRegistry::DeviceObserver {
    void OnRegistryShutdown() override {
      ++told;
      if (leaving) {
        registry->RemoveDeviceObserver(leaving);
      }
    }
    HidDeviceRegistry* registry = nullptr;
    Observer* leaving = nullptr;
    int told = 0;
  };
  Observer first;
  Observer second;
  first.registry = registry_;
  first.leaving = &second;
  registry_->AddDeviceObserver(&first);
  registry_->AddDeviceObserver(&second);
  registry_->Shutdown();
  EXPECT_EQ(first.told, 1);
  EXPECT_EQ(second.told, 0);
  // The observers live on this test's stack, while the registry lasts until TearDown, so the one
  // still registered has to leave before the function returns.
  registry_->RemoveDeviceObserver(&first);
}

}  // namespace
}  // namespace vireo
