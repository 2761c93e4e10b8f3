#ifndef SRC_API_NET_URL_LOADER_REQUEST_H_
#define SRC_API_NET_URL_LOADER_REQUEST_H_

#include <v8-local-handle.h>
#include <v8-value.h>

#include <cstdint>

#include "platform/gin/arguments.h"
#include "platform/network/public/mojom/url_loader.h"

namespace vireo {

// The net module's `createUrlLoader(options)`: reads the options (own or
// inherited) into a request and its load options and starts a URL loader
// object, which it returns. A TypeError, with undefined returned and
// nothing sent, for options that are not an object, an invalid URL or an
// invalid extra header; any other option that does not convert keeps its
// default.
v8::Local<v8::Value> CreateUrlLoader(gin::Arguments* args);

#if defined(VIREO_TESTING)
// Hears each request `CreateUrlLoader` starts, just before it starts; null
// hears none.
using UrlLoaderRequestObserver = void (*)(const network::ResourceRequest&,
                                          uint32_t load_options);
void SetUrlLoaderRequestObserverForTesting(UrlLoaderRequestObserver observer);
#endif

}  // namespace vireo

#endif  // SRC_API_NET_URL_LOADER_REQUEST_H_
