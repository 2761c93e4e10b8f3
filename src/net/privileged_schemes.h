#ifndef SRC_NET_PRIVILEGED_SCHEMES_H_
#define SRC_NET_PRIVILEGED_SCHEMES_H_

#include <v8-local-handle.h>
#include <v8-value.h>

#include <string>
#include <vector>

namespace vireo {

class JsErrorRaiser;

// The main script's privileged schemes: registered at once in the browser
// process, and written as scheme switches onto its command line for the
// children it starts later. Main thread only.

// Throws unless the application is not ready yet, then registers.
void RegisterPrivilegedSchemesBeforeReady(const JsErrorRaiser& raiser,
                                          v8::Local<v8::Value> value);
// Reads an array of {scheme, privileges} entries; a malformed argument or a
// code-cache privilege without the standard one throws and registers
// nothing.
void RegisterPrivilegedSchemes(const JsErrorRaiser& raiser,
                               v8::Local<v8::Value> value);

// Every scheme registered as standard so far, in order.
const std::vector<std::string>& GetStandardSchemes();

}  // namespace vireo

#endif  // SRC_NET_PRIVILEGED_SCHEMES_H_
