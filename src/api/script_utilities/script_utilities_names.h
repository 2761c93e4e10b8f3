#ifndef SRC_API_SCRIPT_UTILITIES_SCRIPT_UTILITIES_NAMES_H_
#define SRC_API_SCRIPT_UTILITIES_SCRIPT_UTILITIES_NAMES_H_

#include <string_view>

// Script-visible names of the script utilities module, which every process has.
// The runtime's script bundles use the same texts.
namespace vireo::script_utilities_names {

// Linked-binding name.
inline constexpr char kScriptUtilitiesModule[] = "script_utilities";

// Script utilities module.
inline constexpr char kGetHiddenValue[] = "getHiddenValue";
inline constexpr char kSetHiddenValue[] = "setHiddenValue";
inline constexpr char kGetObjectHash[] = "getObjectHash";
inline constexpr char kTakeHeapSnapshot[] = "takeHeapSnapshot";
inline constexpr char kRequestGarbageCollection[] =
    "requestGarbageCollectionForTesting";
inline constexpr char kTriggerFatalError[] = "triggerFatalErrorForTesting";
inline constexpr char kRunUntilIdle[] = "runUntilIdle";
static_assert(std::string_view(kGetHiddenValue).size() == 14);
static_assert(std::string_view(kSetHiddenValue).size() == 14);
static_assert(std::string_view(kGetObjectHash).size() == 13);
static_assert(std::string_view(kTakeHeapSnapshot).size() == 16);
static_assert(std::string_view(kRequestGarbageCollection).size() == 34);
static_assert(std::string_view(kTriggerFatalError).size() == 27);
static_assert(std::string_view(kRunUntilIdle).size() == 12);
// Thrown by the collection request when V8 runs without the flag.
inline constexpr char kGarbageCollectionNeedsFlagError[] =
    "requestGarbageCollectionForTesting needs V8's --expose-gc flag "
    "(--js-flags=--expose-gc, or --expose-gc in script-runtime mode)";

}  // namespace vireo::script_utilities_names

#endif  // SRC_API_SCRIPT_UTILITIES_SCRIPT_UTILITIES_NAMES_H_
