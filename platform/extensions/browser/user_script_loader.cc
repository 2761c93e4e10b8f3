/*
 * Holds the content scripts extensions add at run time, checks them, and keeps the persistent ones
 * across loads. `ParseContentScript` turns a definition into a `UserScript`, `ValidateScriptFiles`
 * checks its files, and the extension's `UserScriptLoader` adds, replaces or removes scripts, each
 * time rewriting the kept list in the preferences and running the change callback.
 * `UserScriptManager` owns one loader per extension, made on load or first request and dropped on
 * unload. Stored ids carry a prefix that tells their source; `RemoveScripts` takes ids without it,
 * the other loader methods with it.
 */
#include "platform/extensions/browser/user_script_loader.h"

#include <algorithm>
#include <utility>

#include "platform/base/strings/string_util.h"
#include "platform/base/strings/utf_string_conversions.h"
#include "platform/extensions/browser/extension_prefs.h"
#include "platform/extensions/common/extension.h"
#include "platform/extensions/common/file_util.h"
#include "platform/extensions/url_pattern.h"

namespace extensions {

namespace {

// Internal ids of run-time scripts start with this; extensions may not
// start theirs with its first character.
constexpr char kDynamicContentScriptPrefix[] = "_dc_";
constexpr char kReservedIdStart = '_';

// The extension's settings key of its kept scripts.
constexpr char kPersistentScriptsKey[] = "dynamic_content_scripts";

// The schemes a script's match patterns are parsed against.
constexpr int kContentScriptSchemes = URLPattern::kSchemeHttp |
                                      URLPattern::kSchemeHttps |
                                      URLPattern::kSchemeFile;

bool IsRunAt(std::string_view text) {
  return text == "document_start" || text == "document_end" ||
         text == "document_idle";
}

base::Value::List TextList(const std::vector<std::string>& texts) {
  base::Value::List list;
  for (const std::string& text : texts) {
    list.Append(text);
  }
  return list;
}

// Reads a list of strings leniently: a missing key or a value that is no list gives an empty
// vector, and items that are not strings are skipped.
std::vector<std::string> Texts(const base::Value::Dict& dict,
                               std::string_view key) {
  std::vector<std::string> texts;
  if (const base::Value::List* list = dict.FindList(key)) {
    for (const base::Value& item : *list) {
      if (item.is_string()) {
        texts.push_back(item.GetString());
      }
    }
  }
  return texts;
}

// The form in which a script is kept in the preferences. `LoadPersistentScripts` reads these same
// keys back, so a key renamed or added here must change there too.
base::Value::Dict ScriptToDict(const UserScript& script) {
  base::Value::Dict dict;
  dict.Set("id", script.id);
  dict.Set("matches", TextList(script.matches));
  dict.Set("exclude_matches", TextList(script.exclude_matches));
  dict.Set("css", TextList(script.css));
  dict.Set("js", TextList(script.js));
  dict.Set("all_frames", script.all_frames);
  dict.Set("match_origin_as_fallback", script.match_origin_as_fallback);
  dict.Set("run_at", script.run_at);
  dict.Set("main_world", script.main_world);
  return dict;
}

}  // namespace

// Turns an extension's own id into the stored one: "a" becomes "_dc_a" for a dynamic content
// script and stays "a" for other sources.
std::string GetUserScriptId(UserScriptSource source, std::string_view id) {
  if (source == UserScriptSource::kDynamicContentScript) {
    return kDynamicContentScriptPrefix + std::string(id);
  }
  return std::string(id);
}

std::string StripUserScriptId(UserScriptSource source, std::string_view id) {
  if (IsUserScriptIdOf(source, id) &&
      source == UserScriptSource::kDynamicContentScript) {
    // `sizeof` counts the terminating null, hence the - 1: four characters go, and "_dc_a" becomes
    // "a". An id without the prefix comes back unchanged.
    id.remove_prefix(sizeof(kDynamicContentScriptPrefix) - 1);
  }
  return std::string(id);
}

// The prefix alone decides: with it an id belongs to dynamic content scripts, without it to any
// other source.
bool IsUserScriptIdOf(UserScriptSource source, std::string_view id) {
  bool dynamic = id.starts_with(kDynamicContentScriptPrefix);
  return source == UserScriptSource::kDynamicContentScript ? dynamic : !dynamic;
}

// Checks an id as the extension gave it, before the prefix is added; a stored id such as "_dc_a"
// would fail. Since '_' is refused as first character, no id given by an extension can pass for a
// prefixed one. `error` is written only on failure.
bool IsScriptIdValid(std::string_view id, std::string* error) {
  if (id.empty()) {
    *error = "A script's id must not be empty.";
    return false;
  }
  // Reading the first character relies on the empty case having returned above.
  if (id[0] == kReservedIdStart) {
    *error = "Script id '" + std::string(id) + "' must not start with '_'.";
    return false;
  }
  return true;
}

UserScript::UserScript() = default;
UserScript::UserScript(const UserScript&) = default;
UserScript& UserScript::operator=(const UserScript&) = default;
UserScript::UserScript(UserScript&&) = default;
UserScript& UserScript::operator=(UserScript&&) = default;
UserScript::~UserScript() = default;

ContentScriptDefinition::ContentScriptDefinition() = default;
ContentScriptDefinition::ContentScriptDefinition(
    const ContentScriptDefinition&) = default;
ContentScriptDefinition& ContentScriptDefinition::operator=(
    const ContentScriptDefinition&) = default;
ContentScriptDefinition::~ContentScriptDefinition() = default;

// Builds a dynamic content script from a definition, or returns nullopt with `error` set to the
// first problem found. `id` is the stored, prefixed id, which the script keeps. Both new
// definitions and those read back from the preferences can go through here, so the same checks
// hold for each.
std::optional<UserScript> ParseContentScript(
    const ContentScriptDefinition& definition,
    const Extension& /*extension*/,
    bool incognito_enabled,
    const std::string& id,
    std::u16string* error) {
  // Messages name the id the extension knows, without the prefix.
  const std::string shown =
      StripUserScriptId(UserScriptSource::kDynamicContentScript, id);
  // Parses each pattern only to test it; the script keeps the original text. A bad second entry of
  // `matches` in script "a" is reported as "Script 'a' has a bad 'matches[1]'", followed by the
  // parser's reason.
  auto check = [&](const std::vector<std::string>& patterns,
                   std::string_view key) {
    for (size_t index = 0; index < patterns.size(); ++index) {
      URLPattern pattern(kContentScriptSchemes);
      URLPattern::ParseResult result = pattern.Parse(patterns[index]);
      if (result != URLPattern::ParseResult::kSuccess) {
        *error = base::UTF8ToUTF16(
            "Script '" + shown + "' has a bad '" + std::string(key) + "[" +
            std::to_string(index) +
            "]': " + URLPattern::GetParseResultString(result));
        return false;
      }
    }
    return true;
  };
  // The || stops at the first failing list, so an error about `matches` is not overwritten by one
  // about `excludeMatches`.
  if (!check(definition.matches, "matches") ||
      !check(definition.exclude_matches, "excludeMatches")) {
    return std::nullopt;
  }
  if (definition.js.empty() && definition.css.empty()) {
    *error = base::UTF8ToUTF16("Script '" + shown +
                               "' must name at least one 'js' or 'css' file.");
    return std::nullopt;
  }
  if (!IsRunAt(definition.run_at)) {
    *error = base::UTF8ToUTF16("Script '" + shown + "' has a bad 'runAt'.");
    return std::nullopt;
  }
  UserScript script;
  script.id = id;
  script.source = UserScriptSource::kDynamicContentScript;
  script.matches = definition.matches;
  script.exclude_matches = definition.exclude_matches;
  script.css = definition.css;
  script.js = definition.js;
  script.all_frames = definition.all_frames;
  script.match_origin_as_fallback = definition.match_origin_as_fallback;
  script.run_at = definition.run_at;
  script.main_world = definition.main_world;
  script.incognito_enabled = incognito_enabled;
  return script;
}

// The way back from `ParseContentScript`, field by field. The id, source and incognito flag have
// no place in a definition and are left out, so a caller that needs the id must take it from the
// script.
ContentScriptDefinition DescribeContentScript(const UserScript& script) {
  ContentScriptDefinition definition;
  definition.matches = script.matches;
  definition.exclude_matches = script.exclude_matches;
  definition.css = script.css;
  definition.js = script.js;
  definition.all_frames = script.all_frames;
  definition.match_origin_as_fallback = script.match_origin_as_fallback;
  definition.run_at = script.run_at;
  definition.main_world = script.main_world;
  return definition;
}

ScriptFilesResult::ScriptFilesResult() = default;
ScriptFilesResult::ScriptFilesResult(ScriptFilesResult&&) = default;
ScriptFilesResult& ScriptFilesResult::operator=(ScriptFilesResult&&) = default;
ScriptFilesResult::~ScriptFilesResult() = default;

// Checks that each named file resolves inside `folder`, an empty path meaning that it does not.
// The scripts are handed back in the result whether or not there was an error, so callers must
// look at `error` first.
ScriptFilesResult ValidateScriptFiles(const base::FilePath& folder,
                                      std::vector<UserScript> scripts) {
  ScriptFilesResult result;
  for (const UserScript& script : scripts) {
    for (const std::vector<std::string>* files : {&script.js, &script.css}) {
      for (const std::string& file : *files) {
        // Once an error is set the remaining files are no longer resolved, so the first bad file
        // is the one reported, a script's js before its css.
        if (!result.error &&
            file_util::ResolveInsideRoot(folder, file).empty()) {
          result.error = "Could not load file: '" + file + "'.";
        }
      }
    }
  }
  // Moved only after the loop, which still reads them.
  result.scripts = std::move(scripts);
  return result;
}

UserScriptLoader::UserScriptLoader(std::string extension_id,
                                   ExtensionPrefs* prefs,
                                   base::RepeatingClosure on_change)
    : extension_id_(std::move(extension_id)),
      prefs_(prefs),
      on_change_(std::move(on_change)) {}

UserScriptLoader::~UserScriptLoader() = default;

// Gives the stored ids of `source`, including those only announced through `AddPendingIds`, so
// that an id is seen as taken before its script arrives. Pending ids have no script to ask, so
// their prefix tells the source.
std::set<std::string> UserScriptLoader::GetDynamicScriptIds(
    UserScriptSource source) const {
  std::set<std::string> ids;
  for (const UserScript& script : scripts_) {
    if (script.source == source) {
      ids.insert(script.id);
    }
  }
  for (const std::string& id : pending_ids_) {
    if (IsUserScriptIdOf(source, id)) {
      ids.insert(id);
    }
  }
  return ids;
}

void UserScriptLoader::AddPendingIds(const std::set<std::string>& ids) {
  pending_ids_.insert(ids.begin(), ids.end());
}

// For ids whose scripts will not arrive after all; `AddScripts` and `UpdateScripts` clear the
// pending ids of the scripts they are given.
void UserScriptLoader::RemovePendingIds(const std::set<std::string>& ids) {
  for (const std::string& id : ids) {
    pending_ids_.erase(id);
  }
}

// Appends the scripts without looking for equal ids, so the caller must have made sure that they
// are new. `persistent` holds stored ids, and only those that match a given script have an effect.
void UserScriptLoader::AddScripts(std::vector<UserScript> scripts,
                                  const std::set<std::string>& persistent,
                                  DoneCallback done) {
  for (UserScript& script : scripts) {
    pending_ids_.erase(script.id);
    if (persistent.contains(script.id)) {
      persistent_ids_.insert(script.id);
    }
    // Comes last in the loop, because the move empties the script whose id the lines above read.
    scripts_.push_back(std::move(script));
  }
  Changed();
  // Runs after `Changed`, so the new scripts are already in the preferences and announced when the
  // caller hears back.
  std::move(done).Run(std::nullopt);
}

// Replaces loaded scripts by id and sets anew which of `ids` are persistent. `ids` is separate
// from `scripts` and decides persistence alone: with `ids` {"_dc_a", "_dc_b"} and `persistent`
// {"_dc_a"}, "_dc_b" is no longer kept, even if it was before.
void UserScriptLoader::UpdateScripts(std::vector<UserScript> scripts,
                                     const std::set<std::string>& ids,
                                     const std::set<std::string>& persistent,
                                     DoneCallback done) {
  for (UserScript& script : scripts) {
    pending_ids_.erase(script.id);
    auto found = std::find_if(
        scripts_.begin(), scripts_.end(),
        [&](const UserScript& loaded) { return loaded.id == script.id; });
    // Assigning in place keeps the script's position in the list. A script whose id is not loaded
    // is dropped, not added.
    if (found != scripts_.end()) {
      *found = std::move(script);
    }
  }
  for (const std::string& id : ids) {
    if (persistent.contains(id)) {
      persistent_ids_.insert(id);
    } else {
      persistent_ids_.erase(id);
    }
  }
  Changed();
  std::move(done).Run(std::nullopt);
}

// Removes the named scripts, or all of `source` when `ids` is empty. Every id is checked before
// anything is erased, so a false return leaves the scripts as they were, with `error` set and
// `done` not run.
bool UserScriptLoader::RemoveScripts(UserScriptSource source,
                                     const std::vector<std::string>& ids,
                                     DoneCallback done,
                                     std::string* error) {
  std::set<std::string> doomed;
  if (ids.empty()) {
    doomed = GetDynamicScriptIds(source);
  }
  for (const std::string& id : ids) {
    if (!IsScriptIdValid(id, error)) {
      return false;
    }
    std::string internal = GetUserScriptId(source, id);
    // Looks at loaded scripts only, so an id that is still pending counts as nonexistent here.
    if (std::none_of(
            scripts_.begin(), scripts_.end(),
            [&](const UserScript& script) { return script.id == internal; })) {
      *error = "Nonexistent script id '" + id + "'.";
      return false;
    }
    doomed.insert(std::move(internal));
  }
  std::erase_if(scripts_, [&](const UserScript& script) {
    return doomed.contains(script.id);
  });
  // Forgetting these ids too keeps a later script of the same id from being persistent without
  // asking for it.
  for (const std::string& id : doomed) {
    persistent_ids_.erase(id);
  }
  Changed();
  std::move(done).Run(std::nullopt);
  return true;
}

// Restores the scripts that `Changed` wrote to the preferences. Entries are parsed anew, and one
// that is malformed, fails the checks or has an id already loaded is skipped without stopping the
// rest.
void UserScriptLoader::LoadPersistentScripts(const Extension& extension) {
  const base::Value::Dict* settings =
      prefs_ ? prefs_->GetExtensionPrefs(extension_id_) : nullptr;
  const base::Value::List* kept =
      settings ? settings->FindList(kPersistentScriptsKey) : nullptr;
  if (!kept) {
    return;
  }
  for (const base::Value& item : *kept) {
    const base::Value::Dict* dict = item.GetIfDict();
    const std::string* id = dict ? dict->FindString("id") : nullptr;
    if (!id ||
        !IsUserScriptIdOf(UserScriptSource::kDynamicContentScript, *id)) {
      continue;
    }
    ContentScriptDefinition definition;
    definition.matches = Texts(*dict, "matches");
    definition.exclude_matches = Texts(*dict, "exclude_matches");
    definition.css = Texts(*dict, "css");
    definition.js = Texts(*dict, "js");
    definition.all_frames = dict->FindBool("all_frames").value_or(false);
    definition.match_origin_as_fallback =
        dict->FindBool("match_origin_as_fallback").value_or(false);
    const std::string* run_at = dict->FindString("run_at");
    // Only a missing value gets the default; one that is present but unknown makes
    // `ParseContentScript` refuse the entry.
    definition.run_at = run_at ? *run_at : "document_idle";
    definition.main_world = dict->FindBool("main_world").value_or(false);
    std::u16string error;
    std::optional<UserScript> script =
        ParseContentScript(definition, extension, false, *id, &error);
    if (!script || std::any_of(scripts_.begin(), scripts_.end(),
                               [&](const UserScript& loaded) {
                                 return loaded.id == *id;
                               })) {
      continue;
    }
    // Without this the next `Changed` would write the kept list without the script, and it would
    // be gone at the following load.
    persistent_ids_.insert(*id);
    scripts_.push_back(std::move(*script));
  }
  if (!scripts_.empty()) {
    // Called directly and not through `Changed`, as the scripts came from the preferences and need
    // no writing back.
    on_change_.Run();
  }
}

// Ends every addition, update and removal. The whole kept list is rebuilt from `scripts_`, so
// removing the last persistent script stores an empty list over the old one. Without preferences
// only the callback runs.
void UserScriptLoader::Changed() {
  if (prefs_) {
    base::Value::List kept;
    for (const UserScript& script : scripts_) {
      if (persistent_ids_.contains(script.id)) {
        kept.Append(ScriptToDict(script));
      }
    }
    prefs_->UpdateExtensionPref(extension_id_, kPersistentScriptsKey,
                                base::Value(std::move(kept)));
  }
  on_change_.Run();
}

UserScriptManager::UserScriptManager(content::BrowserContext* context,
                                     ExtensionPrefs* prefs,
                                     base::RepeatingClosure on_change)
    : context_(context), prefs_(prefs), on_change_(std::move(on_change)) {
  if (ExtensionRegistry* registry = ExtensionRegistry::Get(context_)) {
    registry->AddObserver(this);
  }
}

UserScriptManager::~UserScriptManager() {
  // The registry is fetched again and tested, as in the constructor. An observer left registered
  // would be called after its destruction.
  if (ExtensionRegistry* registry = ExtensionRegistry::Get(context_)) {
    registry->RemoveObserver(this);
  }
}

// Makes the loader on first request, so the result is not null. The pointer holds only until the
// extension is unloaded or loaded again, since both destroy the loader; callers should not store
// it.
UserScriptLoader* UserScriptManager::GetLoaderForExtension(
    std::string_view id) {
  auto found = loaders_.find(id);
  if (found == loaders_.end()) {
    found =
        loaders_
            .emplace(std::string(id), std::make_unique<UserScriptLoader>(
                                          std::string(id), prefs_, on_change_))
            .first;
  }
  return found->second.get();
}

// Unlike `GetLoaderForExtension`, makes nothing: null means the extension has no loader yet.
const UserScriptLoader* UserScriptManager::FindLoader(
    std::string_view id) const {
  auto found = loaders_.find(id);
  return found == loaders_.end() ? nullptr : found->second.get();
}

void UserScriptManager::OnExtensionLoaded(content::BrowserContext* /*context*/,
                                          const Extension* extension) {
  // A load again (a reload) starts from what was kept.
  loaders_.erase(extension->id());
  // Needs the fresh loader: an old one would still hold its scripts, and kept entries with the
  // same ids would be skipped as already loaded.
  GetLoaderForExtension(extension->id())->LoadPersistentScripts(*extension);
}

void UserScriptManager::OnExtensionUnloaded(
    content::BrowserContext* /*context*/,
    const Extension* extension,
    UnloadedExtensionReason /*reason*/) {
  // Only the loader goes, and with it the scripts that were not persistent. The kept list stays in
  // the preferences, from which `OnExtensionLoaded` restores it.
  auto found = loaders_.find(extension->id());
  if (found != loaders_.end()) {
    loaders_.erase(found);
  }
}

}  // namespace extensions
