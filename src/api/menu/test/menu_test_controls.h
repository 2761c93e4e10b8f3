#ifndef SRC_API_MENU_TEST_MENU_TEST_CONTROLS_H_
#define SRC_API_MENU_TEST_MENU_TEST_CONTROLS_H_

namespace vireo {

// Registers the "menu_test" linked binding: script-level tests open and
// close a menu as a runner would, pick its items with event flags and press
// keys of the accelerator table its model gives. Test builds only.
void RegisterMenuTestControls();

}  // namespace vireo

#endif  // SRC_API_MENU_TEST_MENU_TEST_CONTROLS_H_
