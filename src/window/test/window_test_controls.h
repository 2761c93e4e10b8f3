#ifndef SRC_WINDOW_TEST_WINDOW_TEST_CONTROLS_H_
#define SRC_WINDOW_TEST_WINDOW_TEST_CONTROLS_H_

namespace vireo {

// Registers the "window_test" linked binding: script-level tests inject
// window messages and mouse moves, set the Windows release and the
// displays, and read the window world's records and journal. Test builds
// only.
void RegisterWindowTestControls();

}  // namespace vireo

#endif  // SRC_WINDOW_TEST_WINDOW_TEST_CONTROLS_H_
