#ifndef SRC_API_APP_TEST_SHELL_INTEGRATION_TEST_CONTROLS_H_
#define SRC_API_APP_TEST_SHELL_INTEGRATION_TEST_CONTROLS_H_

namespace vireo {

// Registers the "shell_integration_testing" linked binding: the registry's
// contents, the shell's answers about applications and recent documents,
// and the platform's language lists, for script-level tests. Test builds
// only.
void RegisterShellIntegrationTestControls();

}  // namespace vireo

#endif  // SRC_API_APP_TEST_SHELL_INTEGRATION_TEST_CONTROLS_H_
