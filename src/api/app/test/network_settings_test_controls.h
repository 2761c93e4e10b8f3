#ifndef SRC_API_APP_TEST_NETWORK_SETTINGS_TEST_CONTROLS_H_
#define SRC_API_APP_TEST_NETWORK_SETTINGS_TEST_CONTROLS_H_

#include <v8.h>

namespace vireo {

// Adds the controls of the application's network settings to the test
// binding's exports: the local state's preferences, and loads through the
// system network context. Test builds only.
void AddNetworkSettingsTestControls(v8::Isolate* isolate,
                                    v8::Local<v8::Object> exports);

}  // namespace vireo

#endif  // SRC_API_APP_TEST_NETWORK_SETTINGS_TEST_CONTROLS_H_
