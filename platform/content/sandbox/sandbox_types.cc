/*
 * Gives each process the one sandbox role that fits it, chosen by whether its command line has the
 * process-type switch. Both roles just write their calls to the journal and report success.
 */
#include "platform/content/sandbox/sandbox_types.h"

#include <string>

#include "platform/base/command_line.h"
#include "platform/base/platform_journal.h"
#include "platform/content/public/common/content_switches.h"

namespace sandbox {
namespace {

bool IsBrowserProcess() {
  return !base::CommandLine::ForCurrentProcess()->HasSwitch(
      switches::kProcessType);
}

class JournalBrokerServices : public BrokerServices {
 public:
  // `tracker` is tested for presence and not kept, so it is destroyed when the call ends.
  ResultCode Init(
      std::unique_ptr<BrokerServicesTargetTracker> tracker) override {
    base::PlatformJournal::Record(std::string("sandbox.broker.Init(") +
                                  (tracker ? "tracker" : "none") + ")");
    return ResultCode::kOk;
  }
  ResultCode SetStartupMitigations(uint64_t flags) override {
    base::PlatformJournal::Record("sandbox.broker.SetStartupMitigations(" +
                                  std::to_string(flags) + ")");
    return ResultCode::kOk;
  }
};

class JournalTargetServices : public TargetServices {
 public:
  ResultCode Init() override {
    base::PlatformJournal::Record("sandbox.target.Init()");
    return ResultCode::kOk;
  }
};

}  // namespace

BrokerServices* SandboxFactory::GetBrokerServices() {
  // Lives until the process exits, so callers share one instance and must not delete it. The role
  // is checked again on each call.
  static JournalBrokerServices broker;
  return IsBrowserProcess() ? &broker : nullptr;
}

TargetServices* SandboxFactory::GetTargetServices() {
  static JournalTargetServices target;
  return IsBrowserProcess() ? nullptr : &target;
}

}  // namespace sandbox
