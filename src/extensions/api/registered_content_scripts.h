#ifndef SRC_EXTENSIONS_API_REGISTERED_CONTENT_SCRIPTS_H_
#define SRC_EXTENSIONS_API_REGISTERED_CONTENT_SCRIPTS_H_

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/base/functional/callback.h"
#include "platform/extensions/browser/user_script_loader.h"
#include "src/extensions/api/generated_api.h"

namespace extensions {
class Extension;
}  // namespace extensions

namespace vireo {

// Registers the functions that register, list, update and unregister an
// extension's content scripts at run time.
void RegisterContentScriptFunctions();

// Checks each record's id and gives it its internal id of `source`; the
// set of those ids, or an empty set with `*error` set when an id is
// refused or taken (by `existing` or an earlier record).
std::set<std::string> AssignDynamicScriptIds(
    std::vector<extension_api::RegisteredContentScript>& scripts,
    extensions::UserScriptSource source,
    const std::set<std::string>& existing,
    std::string* error);

// The loader's script of a record (its id already internal), or none with
// the parser's `*error`.
std::optional<extensions::UserScript> ParseRegisteredScript(
    const extensions::Extension& extension,
    bool incognito_enabled,
    const extension_api::RegisteredContentScript& script,
    std::u16string* error);

// The record of a run-time script; its id stays internal and its persist
// flag unset.
extension_api::RegisteredContentScript DescribeRegisteredScript(
    const extensions::UserScript& script);

// Merges one update record into the existing record and parses the
// result; none with `*error` set.
using ApplyScriptUpdate =
    base::RepeatingCallback<std::optional<extensions::UserScript>(
        const extension_api::RegisteredContentScript&,
        extension_api::RegisteredContentScript,
        std::u16string*)>;
using DescribeScript =
    base::RepeatingCallback<extension_api::RegisteredContentScript(
        const extensions::UserScript&)>;

// The scripts `updates` make of the loader's scripts of `source`, or none
// with `*error` set when one names no loaded script or does not parse.
std::optional<std::vector<extensions::UserScript>> MergeScriptUpdates(
    const std::vector<extension_api::RegisteredContentScript>& updates,
    extensions::UserScriptSource source,
    const extensions::UserScriptLoader& loader,
    const DescribeScript& describe,
    const ApplyScriptUpdate& apply,
    std::string* error);

}  // namespace vireo

#endif  // SRC_EXTENSIONS_API_REGISTERED_CONTENT_SCRIPTS_H_
