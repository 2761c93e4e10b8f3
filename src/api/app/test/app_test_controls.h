#ifndef SRC_API_APP_TEST_APP_TEST_CONTROLS_H_
#define SRC_API_APP_TEST_APP_TEST_CONTROLS_H_

namespace vireo {

// Registers the "app_testing" linked binding: controls through which
// script-level tests inject the engine's child-process and GPU notices and
// read what the application object recorded. Test builds only.
void RegisterAppTestControls();

}  // namespace vireo

#endif  // SRC_API_APP_TEST_APP_TEST_CONTROLS_H_
