#ifndef SRC_API_GLOBAL_SHORTCUT_TEST_GLOBAL_SHORTCUT_TEST_CONTROLS_H_
#define SRC_API_GLOBAL_SHORTCUT_TEST_GLOBAL_SHORTCUT_TEST_CONTROLS_H_

namespace vireo {

// Registers the "global_shortcut_test" linked binding: script-level tests
// press hotkeys (at once, or queued before an unregister), let another
// program hold keys, take the listener away and read its journal. Test
// builds only.
void RegisterGlobalShortcutTestControls();

}  // namespace vireo

#endif  // SRC_API_GLOBAL_SHORTCUT_TEST_GLOBAL_SHORTCUT_TEST_CONTROLS_H_
