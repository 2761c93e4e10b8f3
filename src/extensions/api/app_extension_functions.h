#ifndef SRC_EXTENSIONS_API_APP_EXTENSION_FUNCTIONS_H_
#define SRC_EXTENSIONS_API_APP_EXTENSION_FUNCTIONS_H_

namespace vireo {

// Registers every extension function the runtime carries out (or accepts)
// with the process's function registry. Functions that have a schema but
// no registration here answer the unknown-function error.
void RegisterAppExtensionFunctions();

}  // namespace vireo

#endif  // SRC_EXTENSIONS_API_APP_EXTENSION_FUNCTIONS_H_
