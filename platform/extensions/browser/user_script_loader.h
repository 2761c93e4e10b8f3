#ifndef PLATFORM_EXTENSIONS_BROWSER_USER_SCRIPT_LOADER_H_
#define PLATFORM_EXTENSIONS_BROWSER_USER_SCRIPT_LOADER_H_

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/files/file_path.h"
#include "platform/base/functional/callback.h"
#include "platform/base/memory/raw_ptr.h"
#include "platform/base/memory/weak_ptr.h"
#include "platform/base/values.h"
#include "platform/extensions/browser/extension_registry.h"

namespace extensions {

class Extension;
class ExtensionPrefs;

// Where a user script comes from; the kind is part of its internal id.
enum class UserScriptSource {
  kStaticContentScript = 0,
  kDynamicContentScript = 1,
};

// The internal id of a script of `source` the extension named `id`.
std::string GetUserScriptId(UserScriptSource source, std::string_view id);
// `id` without the prefix of `source`; `id` itself when it has none.
std::string StripUserScriptId(UserScriptSource source, std::string_view id);
// Whether `id` is an id of `source`.
bool IsUserScriptIdOf(UserScriptSource source, std::string_view id);

// Whether an extension may name a script `id`: not empty, and not
// starting with the character internal ids start with.
bool IsScriptIdValid(std::string_view id, std::string* error);

// A script the loader keeps: patterns, the files (relative to the
// extension's folder) and when and where it runs.
struct UserScript {
  UserScript();
  UserScript(const UserScript&);
  UserScript& operator=(const UserScript&);
  UserScript(UserScript&&);
  UserScript& operator=(UserScript&&);
  ~UserScript();

  std::string id;
  UserScriptSource source = UserScriptSource::kDynamicContentScript;
  std::vector<std::string> matches;
  std::vector<std::string> exclude_matches;
  std::vector<std::string> css;
  std::vector<std::string> js;
  bool all_frames = false;
  bool match_origin_as_fallback = false;
  // "document_start", "document_end" or "document_idle".
  std::string run_at = "document_idle";
  // In the page's own world rather than the extension's.
  bool main_world = false;
  // Whether it may run in off-the-record contexts.
  bool incognito_enabled = false;
};

// A content script as an extension defines one (manifest or API form).
struct ContentScriptDefinition {
  ContentScriptDefinition();
  ContentScriptDefinition(const ContentScriptDefinition&);
  ContentScriptDefinition& operator=(const ContentScriptDefinition&);
  ~ContentScriptDefinition();

  std::vector<std::string> matches;
  std::vector<std::string> exclude_matches;
  std::vector<std::string> css;
  std::vector<std::string> js;
  bool all_frames = false;
  bool match_origin_as_fallback = false;
  std::string run_at = "document_idle";
  bool main_world = false;
};

// Checks a definition and makes the script `id` (an internal id) of it:
// every pattern must parse, and it must name a file. Null with `*error`
// set otherwise.
std::optional<UserScript> ParseContentScript(
    const ContentScriptDefinition& definition,
    const Extension& extension,
    bool incognito_enabled,
    const std::string& id,
    std::u16string* error);

// The definition a script was made from.
ContentScriptDefinition DescribeContentScript(const UserScript& script);

// What a file check found: the scripts checked, and the first file that
// is not a regular file inside the folder.
struct ScriptFilesResult {
  ScriptFilesResult();
  ScriptFilesResult(ScriptFilesResult&&);
  ScriptFilesResult& operator=(ScriptFilesResult&&);
  ~ScriptFilesResult();

  std::vector<UserScript> scripts;
  std::optional<std::string> error;
};

// Checks that every file of `scripts` lies inside `folder` (no absolute
// names, no "..", no link leading out). Blocking: the extension file
// runner.
ScriptFilesResult ValidateScriptFiles(const base::FilePath& folder,
                                      std::vector<UserScript> scripts);

// The scripts one extension added at run time, their pending and
// persistent ids. Persistent scripts are kept in the extension's settings
// and read again when the extension loads. UI thread.
class UserScriptLoader {
 public:
  // (error); none on success.
  using DoneCallback =
      base::OnceCallback<void(const std::optional<std::string>&)>;

  UserScriptLoader(std::string extension_id,
                   ExtensionPrefs* prefs,
                   base::RepeatingClosure on_change);
  UserScriptLoader(const UserScriptLoader&) = delete;
  UserScriptLoader& operator=(const UserScriptLoader&) = delete;
  ~UserScriptLoader();

  // Loaded scripts in the order they were added.
  const std::vector<UserScript>& loaded_scripts() const { return scripts_; }
  const std::set<std::string>& persistent_ids() const {
    return persistent_ids_;
  }
  // The ids of `source`, loaded or pending.
  std::set<std::string> GetDynamicScriptIds(UserScriptSource source) const;

  void AddPendingIds(const std::set<std::string>& ids);
  void RemovePendingIds(const std::set<std::string>& ids);

  // Adds `scripts` (their ids pending until now); those in `persistent`
  // are kept across launches.
  void AddScripts(std::vector<UserScript> scripts,
                  const std::set<std::string>& persistent,
                  DoneCallback done);
  // Replaces the loaded scripts of the same ids, in place; `persistent`
  // says which of `ids` are kept across launches from now on.
  void UpdateScripts(std::vector<UserScript> scripts,
                     const std::set<std::string>& ids,
                     const std::set<std::string>& persistent,
                     DoneCallback done);
  // Removes the scripts `ids`, every script of `source` when empty. False
  // with `*error` set, removing nothing, when an id is not loaded.
  bool RemoveScripts(UserScriptSource source,
                     const std::vector<std::string>& ids,
                     DoneCallback done,
                     std::string* error);

  // Reads the kept scripts back (at the extension's load).
  void LoadPersistentScripts(const Extension& extension);

 private:
  void Changed();

  const std::string extension_id_;
  raw_ptr<ExtensionPrefs> prefs_;
  base::RepeatingClosure on_change_;
  std::vector<UserScript> scripts_;
  std::set<std::string> pending_ids_;
  std::set<std::string> persistent_ids_;
};

// The loaders of one context's extensions, made on demand. A loader goes
// with its extension's unload (kept scripts stay in the settings) and
// reads them again at its load. UI thread.
class UserScriptManager : public ExtensionRegistryObserver {
 public:
  // Follows `context`'s registry, which outlives this object;
  // `on_change` runs after any loader's scripts changed.
  UserScriptManager(content::BrowserContext* context,
                    ExtensionPrefs* prefs,
                    base::RepeatingClosure on_change);
  UserScriptManager(const UserScriptManager&) = delete;
  UserScriptManager& operator=(const UserScriptManager&) = delete;
  ~UserScriptManager() override;

  UserScriptLoader* GetLoaderForExtension(std::string_view id);
  // Null when the extension has added none.
  const UserScriptLoader* FindLoader(std::string_view id) const;

  // ExtensionRegistryObserver:
  void OnExtensionLoaded(content::BrowserContext* context,
                         const Extension* extension) override;
  void OnExtensionUnloaded(content::BrowserContext* context,
                           const Extension* extension,
                           UnloadedExtensionReason reason) override;

  base::WeakPtr<UserScriptManager> GetWeakPtr() {
    return weak_factory_.GetWeakPtr();
  }

 private:
  raw_ptr<content::BrowserContext> context_;
  raw_ptr<ExtensionPrefs> prefs_;
  base::RepeatingClosure on_change_;
  std::map<std::string, std::unique_ptr<UserScriptLoader>, std::less<>>
      loaders_;
  base::WeakPtrFactory<UserScriptManager> weak_factory_{this};
};

}  // namespace extensions

#endif  // PLATFORM_EXTENSIONS_BROWSER_USER_SCRIPT_LOADER_H_
