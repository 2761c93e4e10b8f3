#ifndef SRC_API_APP_APP_NETWORK_SETTINGS_H_
#define SRC_API_APP_APP_NETWORK_SETTINGS_H_

#include <v8.h>

namespace gin {
class Arguments;
}  // namespace gin

namespace vireo {

class AppWrapper;

// The application object's settings of the networking of the whole
// application rather than of one session. UI thread.

// Configures the network service's host resolver from an options object
// read as own properties; after ready only. Throws, configuring nothing,
// for a wrong option type or an invalid secure-DNS server template.
void ConfigureHostResolver(gin::Arguments* args);

// Stores the proxy settings of an options object in the local state and
// resolves once the system network context has taken them; rejects before
// ready, without a system network context and for an unknown mode.
v8::Local<v8::Promise> SetProxy(AppWrapper* app, gin::Arguments* args);

// Resolves with the PAC text of the proxies the system network context
// picks for a URL ("DIRECT" for none), or "" when the lookup gave no
// answer. Lookups run one at a time, in the order asked.
v8::Local<v8::Promise> ResolveProxy(AppWrapper* app, gin::Arguments* args);

}  // namespace vireo

#endif  // SRC_API_APP_APP_NETWORK_SETTINGS_H_
