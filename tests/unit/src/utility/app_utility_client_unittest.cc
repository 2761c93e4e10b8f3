/*
 * Checks which mojo interfaces and services a utility client offers under different sandbox
 * switches. Each case rebuilds the process-wide command line through a scoped object, creates a
 * client under it and lets that client fill a binder map and two service factories. The last test
 * looks at the shared network bundle before a start request.
 */
#include "src/utility/app_utility_client.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/base/command_line.h"
#include "platform/base/test/task_environment.h"
#include "platform/content/public/common/sandbox_type.h"
#include "platform/mojo/bindings/binder_map.h"
#include "platform/mojo/bindings/service_factory.h"
#include "src/utility/utility_names.h"
#include "src/utility/utility_network_bundle.h"

namespace vireo {
namespace {

namespace names = utility_names;

// A utility process's command line, with the sandbox-type switch set to
// `value` (none when empty).
class ScopedSandboxSwitch {
 public:
  // Drops the current command line first, so a switch appended for an earlier case cannot carry
  // over into this one.
  explicit ScopedSandboxSwitch(const std::string& value) {
    base::CommandLine::Reset();
    const char* argv[] = {"vireo", "--type=utility"};
    base::CommandLine::Init(2, argv);
    if (!value.empty()) {
      base::CommandLine::ForCurrentProcess()->AppendSwitchASCII(
          switches::kServiceSandboxType, value);
    }
  }
  ~ScopedSandboxSwitch() { base::CommandLine::Reset(); }
};

TEST(AppUtilityClientTest, ExposesTheBinderUnlessInTheFileIconSandbox) {
  base::test::TaskEnvironment task_environment;
  struct Case {
    std::string sandbox;
    bool exposed;
  } cases[] = {
      {"", true},
      {"none", true},
      {"utility", true},
      {"file_icon_reading", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sandbox);
    // Declared before the client, so the switch is set when the client is built and goes away
    // after the client is destroyed.
    ScopedSandboxSwitch sandbox(c.sandbox);
    AppUtilityClient client;
    mojo::BinderMap binders;
    client.ExposeInterfaces(&binders);
    EXPECT_EQ(binders.Contains(names::kUsageReporterInterface), c.exposed);
    EXPECT_EQ(client.skips_exposed_interfaces(), !c.exposed);

    // The services are the same in every sandbox.
    mojo::ServiceFactory main_thread;
    mojo::ServiceFactory io_thread;
    client.RegisterMainThreadServices(&main_thread);
    client.RegisterIoThreadServices(&io_thread);
    // Pins the size of the main-thread set: registering one more service there has to change this
    // number.
    EXPECT_EQ(main_thread.names().size(), 7u);
    EXPECT_TRUE(main_thread.CanRunService(names::kNodeServiceName));
    EXPECT_TRUE(io_thread.CanRunService(names::kConnectionTrackerService));
  }
}

// Get() hands out a shared object, so this holds while nothing earlier in the process has given it
// a factory.
TEST(UtilityNetworkBundleTest, HasNoFactoryBeforeAStartRequest) {
  EXPECT_FALSE(UtilityNetworkBundle::Get()->HasSharedUrlLoaderFactory());
  EXPECT_FALSE(UtilityNetworkBundle::Get()->GetUseOwnObserver());
}

}  // namespace
}  // namespace vireo
