#ifndef SRC_SESSION_SESSION_NETWORK_SETTINGS_H_
#define SRC_SESSION_SESSION_NETWORK_SETTINGS_H_

#include <v8-local-handle.h>
#include <v8-promise.h>

#include <string>

#include "platform/base/unguessable_token.h"

namespace gin {
class Arguments;
}

namespace vireo {

class AppBrowserContext;

// The session's lookups and settings of its default partition's network
// context. UI thread.

// (host, [options]): a promise of {endpoints: [...]}, or rejected with the
// network error's name.
v8::Local<v8::Value> ResolveSessionHost(AppBrowserContext* context,
                                        gin::Arguments* args);
// (userAgent, [acceptLanguages]): new loads send them.
void SetSessionUserAgent(AppBrowserContext* context, gin::Arguments* args);
std::string GetSessionUserAgent(AppBrowserContext* context);
// Promises settled once the caches are empty.
v8::Local<v8::Promise> ClearHostResolverCache(AppBrowserContext* context,
                                              v8::Isolate* isolate);
v8::Local<v8::Promise> ClearAuthCache(AppBrowserContext* context,
                                      v8::Isolate* isolate);
// ({offline, latency, downloadThroughput, uploadThroughput}): the
// session's loads meet these conditions until disabled.
void EnableNetworkEmulation(AppBrowserContext* context,
                            const base::UnguessableToken& profile,
                            gin::Arguments* args);
void DisableNetworkEmulation(AppBrowserContext* context,
                             const base::UnguessableToken& profile);
v8::Local<v8::Promise> CloseAllConnections(AppBrowserContext* context,
                                           v8::Isolate* isolate);

}  // namespace vireo

#endif  // SRC_SESSION_SESSION_NETWORK_SETTINGS_H_
