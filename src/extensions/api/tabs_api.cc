/*
 * Implements the extension calls that list, read, reload, navigate and zoom tabs.
 * RegisterTabsFunctions ties the call names to handler classes; a handler's Run parses the
 * arguments, finds the tabs within the caller's browser context, does its work and answers at once
 * with a result, an error or a validation failure. Grants is built from the extension wherever
 * permissions matter, and PassesGate decides with it whether a tab's address and title may be
 * shown or matched. The zoom handlers share TabsZoomFunction, whose Prepare must succeed before
 * they use the controller or tab_.
 */
#include "src/extensions/api/tabs_api.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/command_line.h"
#include "platform/base/strings/string_util.h"
#include "platform/base/strings/utf_string_conversions.h"
#include "platform/blink/public/common/page/page_zoom.h"
#include "platform/content/public/browser/host_zoom_map.h"
#include "platform/content/public/browser/navigation_controller.h"
#include "platform/content/public/browser/navigation_handle.h"
#include "platform/content/public/browser/web_contents.h"
#include "platform/extensions/browser/extension_function.h"
#include "platform/extensions/browser/extension_function_registry.h"
#include "platform/extensions/browser/extension_prefs.h"
#include "platform/extensions/common/extension.h"
#include "platform/extensions/common/permissions/permissions_data.h"
#include "platform/extensions/url_pattern.h"
#include "platform/network/url/gurl.h"
#include "platform/network/url/origin.h"
#include "src/contents/web_contents_id_map.h"
#include "src/contents/web_contents_wrapper.h"
#include "src/devtools/zoom_controller.h"
#include "src/extensions/api/generated_api.h"
#include "src/extensions/api/injection_target.h"
#include "src/extensions/app_extension_system.h"
#include "src/extensions/extension_api_names.h"
#include "src/renderer/renderer_names.h"

namespace vireo {

namespace {

namespace api = extension_api;
namespace names = extension_api_names;
using extensions::ExtensionFunction;
using ResponseAction = ExtensionFunction::ResponseAction;

// The page transition of a link the API opened.
constexpr uint32_t kLinkFromApiTransition = 0x08000000;

// The extension's grants as its manifest gives them.
class Grants {
 public:
  // With no extension both lists are empty and the file flag is off, so handlers can build this
  // without testing for a null extension first.
  explicit Grants(const extensions::Extension* extension)
      : data_(extension ? extension->api_permissions()
                        : std::vector<std::string>(),
              extension ? extension->host_permissions()
                        : std::vector<std::string>(),
              extension && (extension->creation_flags() &
                            extensions::kAllowFileAccess)) {}
  const extensions::PermissionsData& data() const { return data_; }

 private:
  extensions::PermissionsData data_;
};

// A wrapper of the caller's own session only: a tab of another session is
// not found.
WebContentsWrapper* FindTab(std::optional<int> tab_id,
                            content::BrowserContext* context) {
  WebContentsWrapper* wrapper = WebContentsWrapper::FromId(tab_id.value_or(-1));
  // The contents is tested for null before its browser context is read. All three failures give
  // the same null, so a caller cannot tell another session's tab from a closed one.
  if (!wrapper || !wrapper->web_contents() ||
      wrapper->web_contents()->GetBrowserContext() != context) {
    return nullptr;
  }
  return wrapper;
}

// Whether the extension may read a tab's url and title.
bool PassesGate(const extensions::PermissionsData& grants,
                int tab_id,
                content::WebContents* contents) {
  // Either grant is enough: the tab permission, asked for this very tab id, or a host permission
  // covering the last committed page. A navigation still under way does not count, so the answer
  // can change once it commits.
  return grants.HasAPIPermissionForTab(tab_id, extensions::kTabPermissionId) ||
         grants.HasHostPermission(contents->GetLastCommittedURL());
}

// Fills what the query, get and update records have in common. When PassesGate says no, url and
// title are left unset but the rest is still filled, so a caller without grants gets a record
// rather than an error. The active flag is left to the handlers.
void FillShared(api::TabRecord* record,
                int tab_id,
                content::WebContents* contents,
                const extensions::PermissionsData& grants) {
  record->id = tab_id;
  record->opener_tab_id = -1;
  if (PassesGate(grants, tab_id, contents)) {
    record->url = contents->GetLastCommittedURL().spec();
    record->title = base::UTF16ToUTF8(contents->GetTitle());
  }
  // The Windows epoch is the start of 1601, which is the origin TabLastAccessedMilliseconds
  // expects.
  record->last_accessed =
      TabLastAccessedMilliseconds(contents->GetLastActiveTime()
                                      .ToDeltaSinceWindowsEpoch()
                                      .InMicroseconds());
}

// Reads the live audio state, so the update handler has to call this after SetAudioMuted for its
// record to show the new setting.
void FillMuted(api::TabRecord* record, content::WebContents* contents) {
  api::TabMutedInfo muted;
  muted.muted = contents->IsAudioMuted();
  muted.reason = api::MutedInfoReason::kUser;
  record->muted_info = std::move(muted);
  record->audible = contents->IsCurrentlyAudible();
}

// A reply is a list of arguments, so a single result must be wrapped even when it is a list
// itself: the query's tabs travel as a list inside a one-element list.
ExtensionFunction::ResponseValue OneArgument(base::Value value) {
  base::Value::List arguments;
  arguments.Append(std::move(value));
  return ExtensionFunction::WithArguments(std::move(arguments));
}

// '*' any run of code units, '?' one.
bool MatchTitle(std::u16string_view text, std::u16string_view pattern) {
  // The pattern has to use up the whole text: "news" does not match "my news", while "*news" does.
  // Code units are compared exactly, so case matters, and the wildcards cannot be escaped.
  if (pattern.empty()) {
    return text.empty();
  }
  // Tries each length of the run, from none to the whole rest, until the remaining pattern fits.
  // With "abc" against "a*c" the star sees "bc": skip 0 leaves "bc", which fails against "c", and
  // skip 1 leaves "c", which fits. Testing for the star before the empty text lets a trailing star
  // match nothing.
  if (pattern[0] == u'*') {
    for (size_t skip = 0; skip <= text.size(); ++skip) {
      if (MatchTitle(text.substr(skip), pattern.substr(1))) {
        return true;
      }
    }
    return false;
  }
  if (text.empty() || (pattern[0] != u'?' && pattern[0] != text[0])) {
    return false;
  }
  return MatchTitle(text.substr(1), pattern.substr(1));
}

// Trims, and gives a scheme-less text the web's scheme.
GURL FixUpUrl(const std::string& text) {
  std::string trimmed(base::TrimWhitespaceASCII(text, base::TRIM_ALL));
  GURL url(trimmed);
  if (url.is_valid() || trimmed.empty()) {
    return url;
  }
  return GURL("http://" + trimmed);
}

// Both parts must fit: the runtime's UI scheme and a host equal to one on the list. Other pages of
// that scheme give false.
bool IsDebugUrl(const GURL& url) {
  if (!url.SchemeIs(renderer_names::kRuntimeUiScheme)) {
    return false;
  }
  for (std::string_view host : names::kDebugHosts) {
    if (url.host() == host) {
      return true;
    }
  }
  return false;
}

// Pages no extension may zoom: another extension's, the developer tools'
// and the runtime's internal pages.
bool IsRestricted(const extensions::PermissionsData& grants,
                  const extensions::Extension* extension,
                  const GURL& url,
                  std::string* error) {
  // The caller's id goes along so that its own pages can be told from those of another extension.
  if (grants.IsRestrictedUrl(url, extension ? extension->id() : "", error)) {
    return true;
  }
  if (url.SchemeIs(renderer_names::kRuntimeUiScheme) ||
      url.SchemeIs(names::kUntrustedScheme)) {
    *error = names::kRestrictedInternalPage;
    return true;
  }
  return false;
}

class TabsQueryHandler final : public ExtensionFunction {
 private:
  ~TabsQueryHandler() override = default;

  ResponseAction Run() override {
    std::optional<api::TabsQueryArguments> params =
        api::TabsQueryArguments::ParseArgumentList(args());
    if (!params) {
      return ValidationFailure();
    }
    const api::TabQueryFilter& filter = params->query_info;
    std::vector<extensions::URLPattern> patterns;
    // The url filter may hold a list, a single string or both; they end up in one list of
    // patterns, of which one match is enough. A single pattern that fails to parse fails the whole
    // query before any tab is looked at.
    if (filter.url) {
      std::vector<std::string> texts =
          filter.url->as_strings.value_or(std::vector<std::string>());
      if (filter.url->as_string) {
        texts.push_back(*filter.url->as_string);
      }
      for (const std::string& text : texts) {
        extensions::URLPattern pattern(extensions::URLPattern::kSchemeAll);
        extensions::URLPattern::ParseResult result = pattern.Parse(text);
        if (result != extensions::URLPattern::ParseResult::kSuccess) {
          return RespondNow(
              Error(extensions::URLPattern::GetParseResultString(result)));
        }
        patterns.push_back(pattern);
      }
    }
    // An absent title and an empty one mean the same here: no filtering by title.
    std::u16string title = base::UTF8ToUTF16(filter.title.value_or(""));
    Grants grants(extension());

    // The id map has no order of its own: tabs come by ascending id.
    std::vector<int32_t> ids;
    // Only ids are kept from the walk. Each wrapper is looked up again in the loop below, which
    // skips an id that no longer leads to a contents.
    WebContentsIdMap::Get().Walk([&](int32_t id, WebContentsWrapper* wrapper) {
      if (wrapper->web_contents() &&
          wrapper->web_contents()->GetBrowserContext() == browser_context()) {
        ids.push_back(id);
      }
    });
    std::sort(ids.begin(), ids.end());
    base::Value::List tabs;
    for (int32_t id : ids) {
      WebContentsWrapper* wrapper = WebContentsWrapper::FromId(id);
      content::WebContents* contents =
          wrapper ? wrapper->web_contents() : nullptr;
      if (!contents) {
        continue;
      }
      // Read once for both the filter and the record, so a tab found with active set to true is
      // also reported as active.
      bool focused = contents->HasPageFocus();
      // A field missing from the filter rejects nothing, and those present must all hold. With
      // audible true and muted absent, a silent tab is dropped and its mute state plays no part.
      if ((filter.audible &&
           *filter.audible != contents->IsCurrentlyAudible()) ||
          (filter.muted && *filter.muted != contents->IsAudioMuted()) ||
          (filter.active && *filter.active != focused)) {
        continue;
      }
      // A match on title or address would reveal them, so a tab the caller may not read is dropped
      // here without an error. A query without these two filters still lists that tab, with url
      // and title left out.
      if (!title.empty() || !patterns.empty()) {
        if (!PassesGate(grants.data(), id, contents)) {
          continue;
        }
        if (!title.empty() && !MatchTitle(contents->GetTitle(), title)) {
          continue;
        }
        if (!patterns.empty() &&
            std::none_of(patterns.begin(), patterns.end(),
                         [&](const extensions::URLPattern& pattern) {
                           return pattern.MatchesURL(
                               contents->GetLastCommittedURL());
                         })) {
          continue;
        }
      }
      api::TabRecord record;
      FillShared(&record, id, contents, grants.data());
      record.active = focused;
      FillMuted(&record, contents);
      tabs.Append(record.WriteToDictionary());
    }
    return RespondNow(OneArgument(base::Value(std::move(tabs))));
  }
};

class TabsGetHandler final : public ExtensionFunction {
 private:
  ~TabsGetHandler() override = default;

  ResponseAction Run() override {
    std::optional<api::TabsGetArguments> params =
        api::TabsGetArguments::ParseArgumentList(args());
    if (!params) {
      return ValidationFailure();
    }
    WebContentsWrapper* tab = FindTab(params->tab_id, browser_context());
    if (!tab) {
      return RespondNow(Error(names::kNoSuchTab));
    }
    Grants grants(extension());
    api::TabRecord record;
    FillShared(&record, tab->id(), tab->web_contents(), grants.data());
    record.active = tab->web_contents()->HasPageFocus();
    return RespondNow(OneArgument(base::Value(record.WriteToDictionary())));
  }
};

class TabsReloadHandler final : public ExtensionFunction {
 private:
  ~TabsReloadHandler() override = default;

  ResponseAction Run() override {
    std::optional<api::TabsReloadArguments> params =
        api::TabsReloadArguments::ParseArgumentList(args());
    if (!params) {
      return ValidationFailure();
    }
    std::optional<bool> bypass;
    if (params->reload_properties) {
      // Only a boolean is accepted under this key. Another type fails validation before the tab is
      // looked up; a missing key or missing properties mean a normal reload.
      const base::Value* value =
          params->reload_properties->Find(names::kBypassCacheKey);
      if (value && !value->is_bool()) {
        return ValidationFailure();
      }
      if (value) {
        bypass = value->GetBool();
      }
    }
    WebContentsWrapper* tab = FindTab(params->tab_id, browser_context());
    if (!tab) {
      return RespondNow(Error(names::kNoSuchTab));
    }
    // The final argument asks the controller to check for a form repost. The reply goes out once
    // the reload is requested and does not wait for the page.
    tab->web_contents()->GetController()->Reload(
        bypass.value_or(false)
            ? content::NavigationController::ReloadType::BYPASSING_CACHE
            : content::NavigationController::ReloadType::NORMAL,
        true);
    return RespondNow(NoArguments());
  }
};

class TabsUpdateHandler final : public ExtensionFunction {
 private:
  ~TabsUpdateHandler() override = default;

  ResponseAction Run() override {
    std::optional<api::TabUpdateArguments> params =
        api::TabUpdateArguments::ParseArgumentList(args());
    if (!params) {
      return ValidationFailure();
    }
    WebContentsWrapper* tab = FindTab(params->tab_id, browser_context());
    if (!tab) {
      return RespondNow(Error(names::kNoSuchTab));
    }
    content::WebContents* contents = tab->web_contents();
    // Navigation goes first: when it is refused the call ends with its error and the mute state
    // stays as it was.
    if (params->update_properties.url) {
      std::string error;
      if (!NavigateToUrl(contents, *params->update_properties.url, &error)) {
        return RespondNow(Error(std::move(error)));
      }
    }
    if (params->update_properties.muted) {
      contents->SetAudioMuted(*params->update_properties.muted);
    }
    // Without a callback the record would go unread, so it is not built.
    if (!has_callback()) {
      return RespondNow(NoArguments());
    }
    // The navigation may have replaced the tab's wrapper.
    WebContentsWrapper* now = WebContentsWrapper::FindFor(contents);
    // With no wrapper for the contents the id is -1; the record is still sent, and its active flag
    // keeps its default.
    int id = now ? now->id() : -1;
    Grants grants(extension());
    api::TabRecord record;
    // Url and title come from the last committed page, so they may still be those from before the
    // navigation just started.
    FillShared(&record, id, contents, grants.data());
    if (now) {
      record.active = contents->HasPageFocus();
    }
    FillMuted(&record, contents);
    return RespondNow(OneArgument(base::Value(record.WriteToDictionary())));
  }

  // Turns the text into a URL, refuses the kinds an extension may not open and starts the load.
  // True means the navigation has begun, not that it has committed; on false `*error` holds the
  // reason for the caller to send back.
  bool NavigateToUrl(content::WebContents* contents,
                     const std::string& text,
                     std::string* error) {
    GURL url(text);
    // Text that is no full URL is first read relative to the extension, so "page.html" names one
    // of its own pages. FixUpUrl gets the raw text only when there is no extension or resolving
    // fails too.
    if (!url.is_valid() && extension()) {
      url = extension()->url().Resolve(text);
    }
    url = FixUpUrl(url.is_valid() ? url.spec() : text);
    if (!url.is_valid()) {
      *error = FormatPattern(names::kInvalidUrlPattern, {text});
      return false;
    }
    // The checks from here on run on the final URL, after resolving and fixing up, so they judge
    // exactly what would be loaded. They must stay ahead of LoadURLWithParams.
    if (url.SchemeIs(names::kScriptScheme)) {
      *error = names::kScriptUrlError;
      return false;
    }
    if (IsDebugUrl(url)) {
      *error = names::kProcessKillingUrlError;
      return false;
    }
    Grants grants(extension());
    // Either of the two permissions opens developer tools pages. A call without an extension is
    // refused outright.
    if (url.SchemeIs(renderer_names::kDevToolsScheme) &&
        (!extension() ||
         (!grants.data().HasAPIPermission(extensions::kDebuggerPermissionId) &&
          !grants.data().HasAPIPermission(
              extensions::kDevtoolsPermissionId)))) {
      *error = names::kDevtoolsUrlError;
      return false;
    }
    if (url.SchemeIs(names::kUntrustedScheme)) {
      *error = names::kUntrustedUrlError;
      return false;
    }
    if (url.SchemeIs("file") && !FileAccessAllowed()) {
      *error = names::kFileUrlError;
      return false;
    }
    content::NavigationController::LoadURLParams load(url);
    // The load counts as started by a page rather than by the browser itself, with the extension's
    // origin as its initiator when there is an extension.
    load.is_renderer_initiated = true;
    if (extension()) {
      load.initiator_origin = url::Origin::Create(extension()->url());
    }
    load.transition_type = kLinkFromApiTransition;
    base::WeakPtr<content::NavigationHandle> handle =
        contents->GetController()->LoadURLWithParams(load);
    // A null handle means that the controller did not start the navigation, which is reported as
    // an error instead of a silent success.
    if (!handle) {
      *error = names::kNavigationRejected;
      return false;
    }
    return true;
  }

  // Three sources are tried in turn: a process-wide switch, which counts even without an
  // extension, the flag the extension was created with, and the preference stored under its id. If
  // the extension system or its preferences are missing, the answer is no.
  bool FileAccessAllowed() const {
    // The command line may be asked for only once it is initialized, hence the test in front.
    if (base::CommandLine::InitializedForCurrentProcess() &&
        base::CommandLine::ForCurrentProcess()->HasSwitch(
            names::kDisableExtensionsFileAccessCheck)) {
      return true;
    }
    if (!extension()) {
      return false;
    }
    if (extension()->creation_flags() & extensions::kAllowFileAccess) {
      return true;
    }
    AppExtensionSystem* system = AppExtensionSystem::Get(browser_context());
    return system && system->extension_prefs() &&
           system->extension_prefs()->AllowFileAccess(extension()->id());
  }
};

// Zoom modes of the controller against the settings' mode and scope.
struct ModeRow {
  int32_t controller;
  api::ZoomSettingsMode mode;
  api::ZoomSettingsScope scope;
};
// The settings getter reads this table from controller to settings, and ControllerMode goes the
// other way, so the two must agree: kIsolated reads as automatic per tab, and that pair gives
// kIsolated again. A new controller mode needs a row here and a branch there.
constexpr ModeRow kModeRows[] = {
    {ZoomController::kDefault, api::ZoomSettingsMode::kAutomatic,
     api::ZoomSettingsScope::kPerOrigin},
    {ZoomController::kIsolated, api::ZoomSettingsMode::kAutomatic,
     api::ZoomSettingsScope::kPerTab},
    {ZoomController::kManual, api::ZoomSettingsMode::kManual,
     api::ZoomSettingsScope::kPerTab},
    {ZoomController::kDisabled, api::ZoomSettingsMode::kDisabled,
     api::ZoomSettingsScope::kPerTab},
};

// Scope matters only in the last branch, where per tab gives kIsolated and any other scope
// kDefault. A mode that is neither manual nor disabled is treated as automatic.
int32_t ControllerMode(const api::TabZoomSettings& settings) {
  switch (settings.mode) {
    case api::ZoomSettingsMode::kManual:
      return ZoomController::kManual;
    case api::ZoomSettingsMode::kDisabled:
      return ZoomController::kDisabled;
    default:
      return settings.scope == api::ZoomSettingsScope::kPerTab
                 ? ZoomController::kIsolated
                 : ZoomController::kDefault;
  }
}

// Without a zoom map the level is 0, which is a factor of 1.
double PartitionDefaultLevel(content::WebContents* contents) {
  content::HostZoomMap* map = content::HostZoomMap::GetForWebContents(contents);
  return map ? map->GetDefaultZoomLevel() : 0.0;
}

// Common to the zoom functions: the tab and its controller.
class TabsZoomFunction : public ExtensionFunction {
 protected:
  ~TabsZoomFunction() override = default;

  // Null with `*action` set when the tab is not there.
  ZoomController* FindController(std::optional<int> tab_id,
                                 std::optional<ResponseAction>* action) {
    // Kept in a member because RefuseRestricted and the handlers use the tab later without a null
    // test, so this method has to run before them.
    tab_ = FindTab(tab_id, browser_context());
    if (!tab_) {
      action->emplace(RespondNow(Error(names::kNoSuchTab)));
      return nullptr;
    }
    return ZoomController::CreateForWebContents(tab_->web_contents());
  }

  // Set with `*action` when the tab shows a page no extension may zoom.
  bool RefuseRestricted(std::optional<ResponseAction>* action) {
    Grants grants(extension());
    std::string error;
    // Judged by the page last committed in tab_, not by one still loading.
    if (IsRestricted(grants.data(), extension(),
                     tab_->web_contents()->GetLastCommittedURL(), &error)) {
      action->emplace(RespondNow(Error(std::move(error))));
      return true;
    }
    return false;
  }

  // The call's arguments and the tab's controller; none, with `*action`
  // set, when the arguments or the tab are refused. Setters also refuse
  // pages no extension may zoom.
  template <typename Arguments>
  std::optional<Arguments> Prepare(bool setter,
                                   ZoomController** zoom,
                                   std::optional<ResponseAction>* action) {
    // Whenever no arguments are returned `*action` has been filled; the handlers rely on this and
    // dereference it as soon as the arguments are missing.
    std::optional<Arguments> params = Arguments::ParseArgumentList(args());
    if (!params) {
      action->emplace(ValidationFailure());
      return std::nullopt;
    }
    *zoom = FindController(params->tab_id, action);
    // For a null controller FindController has already filled `*action`, and the short circuit
    // keeps RefuseRestricted from using a null tab_. Getters pass false for `setter` and so can
    // read the zoom of restricted pages as well.
    if (!*zoom || (setter && RefuseRestricted(action))) {
      return std::nullopt;
    }
    return params;
  }

  // Not owned; null until FindController has found the tab.
  WebContentsWrapper* tab_ = nullptr;
};

class TabsSetZoomHandler final : public TabsZoomFunction {
 private:
  ~TabsSetZoomHandler() override = default;

  ResponseAction Run() override {
    ZoomController* zoom = nullptr;
    std::optional<ResponseAction> action;
    std::optional<api::TabsSetZoomArguments> params =
        Prepare<api::TabsSetZoomArguments>(true, &zoom, &action);
    if (!params) {
      return std::move(*action);
    }
    double level;
    // A factor above 0 is applied as given. Otherwise the default is restored: the controller's
    // own default factor if it has one, else the partition's level. The controller takes levels, a
    // logarithmic scale on which factor 1 is level 0, so factors are converted first.
    if (params->zoom_factor > 0) {
      level = blink::ZoomFactorToZoomLevel(params->zoom_factor);
    } else if (zoom->GetDefaultZoomFactor() ==
               ZoomController::kUnsetZoomFactor) {
      // No default factor of its own: the partition's default level.
      level = PartitionDefaultLevel(tab_->web_contents());
    } else {
      level = blink::ZoomFactorToZoomLevel(zoom->GetDefaultZoomFactor());
    }
    zoom->SetZoomLevel(level);
    return RespondNow(NoArguments());
  }
};

class TabsGetZoomHandler final : public TabsZoomFunction {
 private:
  ~TabsGetZoomHandler() override = default;

  ResponseAction Run() override {
    ZoomController* zoom = nullptr;
    std::optional<ResponseAction> action;
    std::optional<api::TabsGetZoomArguments> params =
        Prepare<api::TabsGetZoomArguments>(false, &zoom, &action);
    if (!params) {
      return std::move(*action);
    }
    // Callers deal in factors while the controller holds a level, so level 0 is reported as 1.
    return RespondNow(OneArgument(
        base::Value(blink::ZoomLevelToZoomFactor(zoom->GetZoomLevel()))));
  }
};

class TabsGetZoomSettingsHandler final : public TabsZoomFunction {
 private:
  ~TabsGetZoomSettingsHandler() override = default;

  ResponseAction Run() override {
    ZoomController* zoom = nullptr;
    std::optional<ResponseAction> action;
    std::optional<api::TabsGetZoomSettingsArguments> params =
        Prepare<api::TabsGetZoomSettingsArguments>(false, &zoom, &action);
    if (!params) {
      return std::move(*action);
    }
    api::TabZoomSettings settings;
    // Each row has a different controller mode, so at most one fits; if none does, mode and scope
    // keep their defaults.
    for (const ModeRow& row : kModeRows) {
      if (row.controller == zoom->zoom_mode()) {
        settings.mode = row.mode;
        settings.scope = row.scope;
      }
    }
    // Taken from the zoom map, not from the controller's own default factor, which
    // TabsSetZoomHandler prefers when one is set.
    settings.default_zoom_factor = blink::ZoomLevelToZoomFactor(
        PartitionDefaultLevel(tab_->web_contents()));
    return RespondNow(OneArgument(base::Value(settings.WriteToDictionary())));
  }
};

class TabsSetZoomSettingsHandler final : public TabsZoomFunction {
 private:
  ~TabsSetZoomSettingsHandler() override = default;

  ResponseAction Run() override {
    ZoomController* zoom = nullptr;
    std::optional<ResponseAction> action;
    std::optional<api::TabsSetZoomSettingsArguments> params =
        Prepare<api::TabsSetZoomSettingsArguments>(true, &zoom, &action);
    if (!params) {
      return std::move(*action);
    }
    const api::TabZoomSettings& settings = params->zoom_settings;
    // Manual and disabled zoom exist per tab only, as kModeRows shows. ControllerMode would drop
    // the per-origin scope without a word, so the pair is refused here, before the mode changes.
    if (settings.scope == api::ZoomSettingsScope::kPerOrigin &&
        (settings.mode == api::ZoomSettingsMode::kManual ||
         settings.mode == api::ZoomSettingsMode::kDisabled)) {
      return RespondNow(Error(names::kPerOriginOnlyInAutomatic));
    }
    zoom->SetZoomMode(ControllerMode(settings));
    return RespondNow(NoArguments());
  }
};

}  // namespace

double TabLastAccessedMilliseconds(int64_t microseconds_since_1601) {
  // Microseconds from the start of 1601 to the start of 1970, that is 11,644,473,600 seconds.
  constexpr int64_t kUnixEpochOffset = 11'644'473'600'000'000;
  // Shifted like the others, 0 would come out as a large negative time in the year 1601.
  if (microseconds_since_1601 == 0) {
    return 0;
  }
  // The two extremes are tested before the arithmetic, which would turn them into ordinary finite
  // times.
  if (microseconds_since_1601 == std::numeric_limits<int64_t>::max()) {
    return std::numeric_limits<double>::infinity();
  }
  if (microseconds_since_1601 == std::numeric_limits<int64_t>::min()) {
    return -std::numeric_limits<double>::infinity();
  }
  // A time closer to the lowest value than the offset would overflow the subtraction, so it is
  // clamped. Others are shifted: 11'644'473'601'500'000 becomes 1'500'000 microseconds, returned
  // as 1500 milliseconds.
  int64_t since_1970 =
      microseconds_since_1601 <
              std::numeric_limits<int64_t>::min() + kUnixEpochOffset
          ? std::numeric_limits<int64_t>::min()
          : microseconds_since_1601 - kUnixEpochOffset;
  // Dividing as a double keeps parts of a millisecond: 1'500 microseconds give 1.5.
  return static_cast<double>(since_1970) / 1000.0;
}

void RegisterTabsFunctions() {
  extensions::ExtensionFunctionRegistry& registry =
      extensions::ExtensionFunctionRegistry::GetInstance();
  // The handler classes are local to this source, so a new one can be called only after it gets a
  // line here.
  registry.RegisterFunction<TabsQueryHandler>(names::kTabsQuery);
  registry.RegisterFunction<TabsGetHandler>(names::kTabsGet);
  registry.RegisterFunction<TabsUpdateHandler>(names::kTabsUpdate);
  registry.RegisterFunction<TabsReloadHandler>(names::kTabsReload);
  registry.RegisterFunction<TabsSetZoomHandler>(names::kTabsSetZoom);
  registry.RegisterFunction<TabsGetZoomHandler>(names::kTabsGetZoom);
  registry.RegisterFunction<TabsGetZoomSettingsHandler>(
      names::kTabsGetZoomSettings);
  registry.RegisterFunction<TabsSetZoomSettingsHandler>(
      names::kTabsSetZoomSettings);
}

}  // namespace vireo
