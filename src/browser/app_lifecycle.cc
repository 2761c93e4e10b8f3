#include "src/browser/app_lifecycle.h"

#include "platform/base/check.h"

namespace vireo {

AppLifecycle::AppLifecycle() {
  CHECK(!instance_) << "one lifecycle per browser process";
  instance_ = this;
}

AppLifecycle::~AppLifecycle() {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  instance_ = nullptr;
}

void AppLifecycle::BeginShutdown() {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  shutdown_begun_ = true;
}

}  // namespace vireo
