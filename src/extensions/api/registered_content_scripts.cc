/*
 * Serves the scripting namespace's calls to register, list, update and unregister an extension's
 * run-time content scripts. Register and update first check and parse the whole batch, mark its
 * ids as pending in the extension's UserScriptLoader, validate the files on the file task runner,
 * and come back in OnFilesValidated to change the loader. Ids have two forms: the extension's own,
 * and a prefixed one made by AssignDynamicScriptIds and used inside the loader. The prefix is
 * stripped again before an id goes into a result or an error text. Handlers stay alive across the
 * waits through references bound into their callbacks.
 */
#include "src/extensions/api/registered_content_scripts.h"

#include <map>
#include <utility>

#include "platform/base/check.h"
#include "platform/base/functional/bind.h"
#include "platform/base/location.h"
#include "platform/base/memory/scoped_refptr.h"
#include "platform/base/memory/weak_ptr.h"
#include "platform/base/strings/utf_string_conversions.h"
#include "platform/base/task/sequenced_task_runner.h"
#include "platform/content/public/browser/browser_context.h"
#include "platform/extensions/browser/extension_function.h"
#include "platform/extensions/browser/extension_function_registry.h"
#include "platform/extensions/browser/extension_registry.h"
#include "platform/extensions/browser/extension_system.h"
#include "platform/extensions/common/extension.h"
#include "src/extensions/api/injection_target.h"
#include "src/extensions/extension_api_names.h"

namespace vireo {

namespace {

namespace api = extension_api;
namespace names = extension_api_names;
using extensions::ExtensionFunction;
using extensions::UserScript;
using extensions::UserScriptLoader;
using extensions::UserScriptManager;
using extensions::UserScriptSource;
using ResponseAction = ExtensionFunction::ResponseAction;

constexpr UserScriptSource kDynamic = UserScriptSource::kDynamicContentScript;

constexpr char kNoScriptStore[] =
    "This session keeps no content scripts of extensions.";

// Null when there is no context, no extension system for it or no manager in that system. Callers
// handle these cases alike.
UserScriptManager* ManagerOf(content::BrowserContext* context) {
  extensions::ExtensionSystem* system =
      context ? extensions::ExtensionSystem::Get(context) : nullptr;
  return system ? system->user_script_manager() : nullptr;
}

// Whether the extension's scripts may run in off-the-record contexts: the
// runtime lets no extension into them.
bool IncognitoEnabled(const extensions::Extension& /*extension*/) {
  return false;
}

// Whether the call's extension is still enabled where it was made.
bool StillEnabled(const base::WeakPtr<UserScriptManager>& manager,
                  content::BrowserContext* context,
                  const std::string& id) {
  // The manager is tested first because its weak pointer tells whether the session's script store
  // still exists; if it is gone, the context is not touched.
  if (!manager) {
    return false;
  }
  extensions::ExtensionRegistry* registry =
      extensions::ExtensionRegistry::Get(context);
  return registry && registry->enabled_extension(id);
}

// Collects the ids in their prefixed form, the one in which they were added as pending.
std::set<std::string> IdsOf(const std::vector<UserScript>& scripts) {
  std::set<std::string> ids;
  for (const UserScript& script : scripts) {
    ids.insert(script.id);
  }
  return ids;
}

// Checks the scripts' files on the extension file runner, then `reply`.
void PostFileValidation(
    const extensions::Extension& extension,
    std::vector<UserScript> scripts,
    base::OnceCallback<void(extensions::ScriptFilesResult)> reply) {
  // The file checks block, so they run on the file runner. The folder path is copied and the
  // scripts are moved into the task, which therefore does not touch the Extension object there.
  // The scripts come back inside the result, and `reply` runs on the calling sequence.
  extensions::GetExtensionFileTaskRunner()->PostTaskAndReplyWithResult(
      FROM_HERE,
      base::BindOnce(
          [](base::FilePath folder, std::vector<UserScript> scripts) {
            return extensions::ValidateScriptFiles(folder, std::move(scripts));
          },
          extension.path(), std::move(scripts)),
      std::move(reply));
}

UserScriptLoader::DoneCallback AnswerWith(
    scoped_refptr<ExtensionFunction> function) {
  // The bound reference keeps the handler alive until the loader runs the callback. An error text
  // becomes the call's error, and no text means success with no result.
  return base::BindOnce(
      [](scoped_refptr<ExtensionFunction> function,
         const std::optional<std::string>& error) {
        function->Respond(error ? ExtensionFunction::Error(*error)
                                : ExtensionFunction::NoArguments());
      },
      std::move(function));
}

class ScriptingRegisterHandler final : public ExtensionFunction {
 private:
  // Private because the functions are reference-counted: the last scoped_refptr deletes the
  // handler, nobody else.
  ~ScriptingRegisterHandler() override = default;

  ResponseAction Run() override {
    std::optional<api::ScriptingRegisterContentScriptsArguments> params =
        api::ScriptingRegisterContentScriptsArguments::ParseArgumentList(
            args());
    // The extension is dereferenced further down, so a call without one ends here.
    if (!params || !extension()) {
      return ValidationFailure();
    }
    UserScriptManager* manager = ManagerOf(browser_context());
    if (!manager) {
      return RespondNow(Error(kNoScriptStore));
    }
    UserScriptLoader* loader = manager->GetLoaderForExtension(extension_id());
    std::string error;
    // Rewrites the ids in `params->scripts` to the prefixed form, so the records read below no
    // longer carry the extension's own ids.
    std::set<std::string> ids =
        AssignDynamicScriptIds(params->scripts, kDynamic,
                               loader->GetDynamicScriptIds(kDynamic), &error);
    // The error text is what marks failure: an empty id set is also the proper result for an empty
    // list of scripts.
    if (!error.empty()) {
      return RespondNow(Error(std::move(error)));
    }
    const bool incognito = IncognitoEnabled(*extension());
    std::vector<UserScript> parsed;
    std::set<std::string> persistent;
    for (const api::RegisteredContentScript& record : params->scripts) {
      // The record type leaves `matches` optional because updates share it, so registration has to
      // insist on it here.
      if (!record.matches || record.matches->empty()) {
        return RespondNow(Error(FormatPattern(
            names::kEmptyMatchesPattern,
            {extensions::StripUserScriptId(kDynamic, record.id)})));
      }
      std::u16string parse_error;
      std::optional<UserScript> script =
          ParseRegisteredScript(*extension(), incognito, record, &parse_error);
      if (!script) {
        return RespondNow(Error(base::UTF16ToASCII(parse_error)));
      }
      // Scripts outlast the session unless the extension says false; leaving the field out counts
      // as true.
      if (record.persist_across_sessions.value_or(true)) {
        persistent.insert(script->id);
      }
      parsed.push_back(std::move(*script));
    }
    // Done once the whole batch has parsed. The refusals above return before this line, so none of
    // them has pending ids to take back.
    loader->AddPendingIds(ids);
    PostFileValidation(
        *extension(), std::move(parsed),
        base::BindOnce(&ScriptingRegisterHandler::OnFilesValidated,
                       scoped_refptr<ScriptingRegisterHandler>(this),
                       manager->GetWeakPtr(), std::move(persistent)));
    return RespondLater();
  }

  void OnFilesValidated(base::WeakPtr<UserScriptManager> manager,
                        std::set<std::string> persistent,
                        extensions::ScriptFilesResult result) {
    // The extension went (or its session did): the call is not answered.
    if (!StillEnabled(manager, browser_context(), extension_id())) {
      return;
    }
    // Looked up again after the wait instead of being carried across it as a raw pointer.
    UserScriptLoader* loader = manager->GetLoaderForExtension(extension_id());
    if (result.error) {
      // The pending marks must go when the files fail, or these ids would stay reserved for
      // scripts that were not added. The ids are taken from the scripts the result hands back.
      loader->RemovePendingIds(IdsOf(result.scripts));
      Respond(Error(*result.error));
      return;
    }
    loader->AddScripts(std::move(result.scripts), persistent,
                       AnswerWith(scoped_refptr<ExtensionFunction>(this)));
  }
};

class ScriptingListHandler final : public ExtensionFunction {
 private:
  ~ScriptingListHandler() override = default;

  ResponseAction Run() override {
    std::optional<api::ScriptingGetRegisteredContentScriptsArguments> params =
        api::ScriptingGetRegisteredContentScriptsArguments::ParseArgumentList(
            args());
    if (!params) {
      return ValidationFailure();
    }
    std::set<std::string> filter;
    if (params->filter && params->filter->ids) {
      for (const std::string& id : *params->filter->ids) {
        // Prefixed so that the filter can be compared with the stored ids. An id that matches no
        // script is skipped without an error.
        filter.insert(extensions::GetUserScriptId(kDynamic, id));
      }
    }
    UserScriptManager* manager = ManagerOf(browser_context());
    // Listing does not need a store: with no manager or no loader the answer is an empty list,
    // where the other calls report an error.
    const UserScriptLoader* loader =
        manager ? manager->FindLoader(extension_id()) : nullptr;
    base::Value::List scripts;
    // The conditional yields a vector by value, so the loop walks a temporary that lives until the
    // loop ends.
    for (const UserScript& script :
         loader ? loader->loaded_scripts() : std::vector<UserScript>()) {
      if (script.source != kDynamic ||
          (!filter.empty() && !filter.contains(script.id))) {
        continue;
      }
      api::RegisteredContentScript record = DescribeRegisteredScript(script);
      // DescribeRegisteredScript leaves this field unset, because a UserScript's description does
      // not hold it; the loader's set of persistent ids does.
      record.persist_across_sessions =
          loader->persistent_ids().contains(script.id);
      // Stripped to give the extension back the id it chose.
      record.id = extensions::StripUserScriptId(kDynamic, script.id);
      scripts.Append(record.WriteToDictionary());
    }
    base::Value::List arguments;
    // The list of scripts is the call's single result, so it is wrapped in the argument list as
    // one element.
    arguments.Append(std::move(scripts));
    return RespondNow(WithArguments(std::move(arguments)));
  }
};

class ScriptingUnregisterHandler final : public ExtensionFunction {
 private:
  ~ScriptingUnregisterHandler() override = default;

  ResponseAction Run() override {
    std::optional<api::ScriptingUnregisterContentScriptsArguments> params =
        api::ScriptingUnregisterContentScriptsArguments::ParseArgumentList(
            args());
    if (!params || !extension()) {
      return ValidationFailure();
    }
    // No ids (or an empty list): all of the extension's scripts.
    std::vector<std::string> ids;
    if (params->filter && params->filter->ids) {
      // These stay in the extension's own form, unlike in the other handlers; the loader gets the
      // source beside them.
      ids = *params->filter->ids;
    }
    UserScriptManager* manager = ManagerOf(browser_context());
    if (!manager) {
      return RespondNow(Error(kNoScriptStore));
    }
    std::string error;
    // A false return means nothing was started and the call is answered here with the error text.
    // After a true return the answer comes from the callback, so Run must not respond as well.
    if (!manager->GetLoaderForExtension(extension_id())
             ->RemoveScripts(kDynamic, ids,
                             AnswerWith(scoped_refptr<ExtensionFunction>(this)),
                             &error)) {
      CHECK(!error.empty());
      return RespondNow(Error(std::move(error)));
    }
    return RespondLater();
  }
};

class ScriptingUpdateHandler final : public ExtensionFunction {
 private:
  ~ScriptingUpdateHandler() override = default;

  ResponseAction Run() override {
    std::optional<api::ScriptingUpdateContentScriptsArguments> params =
        api::ScriptingUpdateContentScriptsArguments::ParseArgumentList(args());
    if (!params || !extension()) {
      return ValidationFailure();
    }
    UserScriptManager* manager = ManagerOf(browser_context());
    if (!manager) {
      return RespondNow(Error(kNoScriptStore));
    }
    std::string error;
    // Only ids repeated within the call are refused here.
    std::set<std::string> ids =
        AssignDynamicScriptIds(params->scripts, kDynamic, {}, &error);
    if (!error.empty()) {
      return RespondNow(Error(std::move(error)));
    }
    UserScriptLoader* loader = manager->GetLoaderForExtension(extension_id());
    // Shared because a repeating callback keeps its own copy of what is bound to it. Copies of the
    // pointer lead to one set, so the ids MergeOne adds can be read here afterwards.
    auto persistent = std::make_shared<std::set<std::string>>();
    const extensions::Extension* extension = this->extension();
    const std::set<std::string>& kept = loader->persistent_ids();
    // The raw pointers bound here are good only during this Run. MergeScriptUpdates calls `apply`
    // before it returns, and the callback must not be stored or posted.
    ApplyScriptUpdate apply = base::BindRepeating(
        [](const extensions::Extension* extension,
           std::shared_ptr<std::set<std::string>> persistent,
           const std::set<std::string>* kept,
           const api::RegisteredContentScript& update,
           api::RegisteredContentScript existing, std::u16string* parse_error) {
          return MergeOne(*extension, *persistent, *kept, update,
                          std::move(existing), parse_error);
        },
        extension, persistent, &kept);
    std::optional<std::vector<UserScript>> scripts = MergeScriptUpdates(
        params->scripts, kDynamic, *loader,
        base::BindRepeating(&DescribeRegisteredScript), apply, &error);
    if (!scripts) {
      return RespondNow(Error(std::move(error)));
    }
    // As in registration, the ids become pending once nothing in this method can fail any more.
    loader->AddPendingIds(ids);
    PostFileValidation(
        *extension, std::move(*scripts),
        base::BindOnce(&ScriptingUpdateHandler::OnFilesValidated,
                       scoped_refptr<ScriptingUpdateHandler>(this),
                       manager->GetWeakPtr(), std::move(*persistent)));
    return RespondLater();
  }

  // The existing record with the update's fields over it, parsed; the
  // script's id joins `persistent` when it is kept from now on.
  static std::optional<UserScript> MergeOne(
      const extensions::Extension& extension,
      std::set<std::string>& persistent,
      const std::set<std::string>& kept,
      const api::RegisteredContentScript& update,
      api::RegisteredContentScript existing,
      std::u16string* parse_error) {
    // A field that is present replaces the old value whole: matches {"a"} updated with {"b"}
    // becomes {"b"}, not both. An empty css, js or exclude_matches list therefore clears the old
    // one.
    if (update.matches) {
      existing.matches = update.matches;
    }
    if (update.exclude_matches) {
      existing.exclude_matches = update.exclude_matches;
    }
    if (update.css) {
      existing.css = update.css;
    }
    if (update.js) {
      existing.js = update.js;
    }
    if (update.all_frames) {
      existing.all_frames = update.all_frames;
    }
    if (update.match_origin_as_fallback) {
      existing.match_origin_as_fallback = update.match_origin_as_fallback;
    }
    // The enums have no optional wrapper; kNone stands for a field the update left out, so it must
    // not overwrite the old value.
    if (update.run_at != api::RunAt::kNone) {
      existing.run_at = update.run_at;
    }
    if (update.world != api::ExecutionWorld::kNone) {
      existing.world = update.world;
    }
    // Tested after merging, so an update that sets `matches` to an empty list is refused, while
    // one that omits it keeps the old patterns.
    if (!existing.matches || existing.matches->empty()) {
      *parse_error = base::UTF8ToUTF16(FormatPattern(
          names::kEmptyMatchesPattern,
          {extensions::StripUserScriptId(kDynamic, existing.id)}));
      return std::nullopt;
    }
    std::optional<UserScript> script = ParseRegisteredScript(
        extension, IncognitoEnabled(extension), existing, parse_error);
    // An explicit choice wins; without one the script stays as it was. A persistent script updated
    // with false is left out of the set, and one updated without the field goes back in.
    if (script &&
        update.persist_across_sessions.value_or(kept.contains(existing.id))) {
      persistent.insert(existing.id);
    }
    return script;
  }

  void OnFilesValidated(base::WeakPtr<UserScriptManager> manager,
                        std::set<std::string> persistent,
                        extensions::ScriptFilesResult result) {
    // Must come before extension() is dereferenced below: the extension may have been disabled
    // during the file checks. In that case the call is left unanswered.
    if (!StillEnabled(manager, browser_context(), extension_id())) {
      return;
    }
    const bool incognito = IncognitoEnabled(*extension());
    for (UserScript& script : result.scripts) {
      script.incognito_enabled = incognito;
    }
    // Taken before the scripts are moved into the loader, as both the failure and the success path
    // need the ids.
    std::set<std::string> ids = IdsOf(result.scripts);
    UserScriptLoader* loader = manager->GetLoaderForExtension(extension_id());
    if (result.error) {
      loader->RemovePendingIds(ids);
      Respond(Error(*result.error));
      return;
    }
    // `ids` covers the whole batch, and `persistent` holds those of them that are to outlast the
    // session.
    loader->UpdateScripts(std::move(result.scripts), ids, persistent,
                          AnswerWith(scoped_refptr<ExtensionFunction>(this)));
  }
};

}  // namespace

// Returns the prefixed ids and writes them back into `scripts`. On failure it returns an empty set
// with `*error` filled in; records before the failing one are already rewritten by then, so the
// caller must drop the batch.
std::set<std::string> AssignDynamicScriptIds(
    std::vector<api::RegisteredContentScript>& scripts,
    UserScriptSource source,
    const std::set<std::string>& existing,
    std::string* error) {
  std::set<std::string> made;
  for (api::RegisteredContentScript& script : scripts) {
    // The id is checked in the form the extension gave, before the prefix is put on.
    if (!extensions::IsScriptIdValid(script.id, error)) {
      return {};
    }
    std::string id = extensions::GetUserScriptId(source, script.id);
    // `existing` catches clashes with known scripts, `made` those within the batch. For two
    // records named "a", the first puts its prefixed id into `made` and the second is refused. The
    // message shows "a", because the record's id is replaced only further down.
    if (existing.contains(id) || made.contains(id)) {
      *error = FormatPattern(names::kDuplicateScriptIdPattern, {script.id});
      return {};
    }
    // Copied here and moved on the next line; the other order would leave the record with a
    // moved-from id.
    script.id = id;
    made.insert(std::move(id));
  }
  return made;
}

std::optional<UserScript> ParseRegisteredScript(
    const extensions::Extension& extension,
    bool incognito_enabled,
    const api::RegisteredContentScript& script,
    std::u16string* error) {
  // Flattens the optional fields: a missing list becomes empty and a missing flag false. Whether
  // the result makes a usable script is left to ParseContentScript, which reports through `error`.
  extensions::ContentScriptDefinition definition;
  definition.matches = script.matches.value_or(std::vector<std::string>());
  definition.exclude_matches =
      script.exclude_matches.value_or(std::vector<std::string>());
  definition.css = script.css.value_or(std::vector<std::string>());
  definition.js = script.js.value_or(std::vector<std::string>());
  definition.all_frames = script.all_frames.value_or(false);
  definition.match_origin_as_fallback =
      script.match_origin_as_fallback.value_or(false);
  // An unset run time is not written, so the definition keeps its own default.
  if (script.run_at != api::RunAt::kNone) {
    definition.run_at = api::ToString(script.run_at);
  }
  // No world named is the extension's own.
  definition.main_world = script.world == api::ExecutionWorld::kMain;
  return extensions::ParseContentScript(definition, extension,
                                        incognito_enabled, script.id, error);
}

api::RegisteredContentScript DescribeRegisteredScript(
    const UserScript& script) {
  // Scripts from other sources must be filtered out first, as the list handler and
  // MergeScriptUpdates do; passing one here ends the process.
  CHECK(script.source == kDynamic) << "not a run-time content script";
  extensions::ContentScriptDefinition definition =
      extensions::DescribeContentScript(script);
  api::RegisteredContentScript record;
  // The id stays prefixed, so a caller that shows it to the extension has to strip it.
  record.id = script.id;
  record.matches = definition.matches;
  record.exclude_matches = definition.exclude_matches;
  record.css = definition.css;
  record.js = definition.js;
  record.all_frames = definition.all_frames;
  record.match_origin_as_fallback = definition.match_origin_as_fallback;
  record.run_at = api::ParseRunAt(definition.run_at);
  // A described record names one of the two worlds outright, never kNone, so an update that omits
  // the world keeps the current one.
  record.world = definition.main_world ? api::ExecutionWorld::kMain
                                       : api::ExecutionWorld::kIsolated;
  return record;
}

// Builds the new scripts without changing the loader, which is const here, so a failure at any
// update leaves the registered scripts as they were. The updates must carry prefixed ids with no
// repeats, as AssignDynamicScriptIds leaves them.
std::optional<std::vector<UserScript>> MergeScriptUpdates(
    const std::vector<api::RegisteredContentScript>& updates,
    UserScriptSource source,
    const UserScriptLoader& loader,
    const DescribeScript& describe,
    const ApplyScriptUpdate& apply,
    std::string* error) {
  std::map<std::string, api::RegisteredContentScript> existing;
  for (const UserScript& script : loader.loaded_scripts()) {
    if (script.source != source) {
      continue;
    }
    api::RegisteredContentScript record = describe.Run(script);
    // Set again from the script, so the merged record has the same id as its map key whatever
    // `describe` wrote there.
    record.id = script.id;
    existing.emplace(script.id, std::move(record));
  }
  // A separate pass, so that an unknown id fails the batch before `apply` has run for any update
  // and has added to the caller's persistent set.
  for (const api::RegisteredContentScript& update : updates) {
    if (!existing.contains(update.id)) {
      *error =
          FormatPattern(names::kUnknownScriptIdPattern,
                        {extensions::StripUserScriptId(source, update.id)});
      return std::nullopt;
    }
  }
  std::vector<UserScript> scripts;
  for (const api::RegisteredContentScript& update : updates) {
    std::u16string parse_error;
    // The record is moved out of the map, which works because each id comes up once; a second
    // update for the same id would find an emptied record.
    std::optional<UserScript> script =
        apply.Run(update, std::move(existing[update.id]), &parse_error);
    if (!script) {
      *error = base::UTF16ToASCII(parse_error);
      return std::nullopt;
    }
    scripts.push_back(std::move(*script));
  }
  return scripts;
}

// Connects the four calls to their handlers; the handler types cannot be named from outside, so
// this is how they become reachable.
void RegisterContentScriptFunctions() {
  extensions::ExtensionFunctionRegistry& registry =
      extensions::ExtensionFunctionRegistry::GetInstance();
  registry.RegisterFunction<ScriptingRegisterHandler>(
      names::kRegisterContentScripts);
  registry.RegisterFunction<ScriptingListHandler>(
      names::kGetRegisteredContentScripts);
  registry.RegisterFunction<ScriptingUpdateHandler>(
      names::kUpdateContentScripts);
  registry.RegisterFunction<ScriptingUnregisterHandler>(
      names::kUnregisterContentScripts);
}

}  // namespace vireo
