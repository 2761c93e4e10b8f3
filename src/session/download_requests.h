#ifndef SRC_SESSION_DOWNLOAD_REQUESTS_H_
#define SRC_SESSION_DOWNLOAD_REQUESTS_H_

#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-value.h>

#include <map>
#include <string>

namespace vireo {

// The headers of a download's options (an object whose own properties are
// header names with string values, in name order). True without options
// or without the headers key; false with the TypeError thrown.
bool ReadDownloadHeaders(v8::Isolate* isolate,
                         v8::Local<v8::Value> options,
                         std::map<std::string, std::string>* out);

}  // namespace vireo

#endif  // SRC_SESSION_DOWNLOAD_REQUESTS_H_
