/*
 * Takes a call sent by a renderer from claim to answer. Dispatch first has CanSend test the
 * claimed extension, context and function name against what the browser holds, and a refusal there
 * ends the renderer instead of producing a reply. A call that passes becomes a new function
 * object, filled from the request before it is run, with its answer routed through a wrapper that
 * turns malformed arguments into an ordinary failure. The two URL helpers support the content
 * script branch of CanSend by matching the document's address against declared scripts and those
 * loaded at run time. The testing entry point skips the sender checks and expects its answer
 * synchronously.
 */
#include "platform/extensions/browser/extension_function_dispatcher.h"

#include <utility>

#include "platform/base/check.h"
#include "platform/base/functional/bind.h"
#include "platform/base/logging.h"
#include "platform/base/platform_journal.h"
#include "platform/content/public/browser/render_process_host.h"
#include "platform/extensions/browser/extension_function_registry.h"
#include "platform/extensions/browser/extension_prefs.h"
#include "platform/extensions/browser/extension_registry.h"
#include "platform/extensions/browser/extension_system.h"
#include "platform/extensions/browser/process_map.h"
#include "platform/extensions/browser/user_script_loader.h"
#include "platform/extensions/common/extension.h"
#include "platform/extensions/common/features/feature_provider.h"
#include "platform/extensions/common/permissions/permissions_data.h"
#include "platform/extensions/url_pattern.h"

namespace extensions {

namespace {

constexpr char kUnknownFunction[] = "Unknown function: ";

// Journals and logs before the shutdown, so a record stays even when no host is found for the id.
// For "tabs.update" the journal entry reads "extensions.BadMessage(tabs.update)".
void EndRenderer(int render_process_id, const std::string& name) {
  base::PlatformJournal::Record("extensions.BadMessage(" + name + ")");
  LOG(ERROR) << "Ending renderer " << render_process_id << ": it may not call "
             << name;
  if (content::RenderProcessHost* host =
          content::RenderProcessHost::FromID(render_process_id)) {
    host->Shutdown(kBadMessageExitCode);
  }
}

}  // namespace

bool RunsContentScriptsIn(const Extension& extension,
                          const GURL& url,
                          bool allow_file_access) {
  int schemes = URLPattern::kSchemeHttp | URLPattern::kSchemeHttps;
  if (allow_file_access) {
    schemes |= URLPattern::kSchemeFile;
  }
  auto matches = [&](const std::vector<std::string>& patterns, int mask) {
    for (const std::string& text : patterns) {
      URLPattern pattern(mask);
      // A pattern that does not parse counts as no match, so a malformed entry neither admits nor
      // excludes a URL.
      if (pattern.Parse(text) == URLPattern::ParseResult::kSuccess &&
          pattern.MatchesURL(url)) {
        return true;
      }
    }
    return false;
  };
  for (const Extension::ContentScript& script : extension.content_scripts()) {
    // The two lists use different masks on purpose. Inclusion is held to the schemes allowed
    // above, while exclusion accepts every scheme, so an exclusion is not lost merely because its
    // scheme is outside the narrower mask.
    if (matches(script.matches, schemes) &&
        !matches(script.exclude_matches, URLPattern::kSchemeAll)) {
      return true;
    }
  }
  return false;
}

bool RunsUserScriptsIn(ExtensionSystem* system,
                       const Extension& extension,
                       const GURL& url,
                       bool allow_file_access) {
  // The system, its manager and the extension's loader may each be null; any gap means no run-time
  // scripts, hence false.
  UserScriptManager* manager = system ? system->user_script_manager() : nullptr;
  const UserScriptLoader* loader =
      manager ? manager->FindLoader(extension.id()) : nullptr;
  if (!loader) {
    return false;
  }
  int schemes = URLPattern::kSchemeHttp | URLPattern::kSchemeHttps;
  if (allow_file_access) {
    schemes |= URLPattern::kSchemeFile;
  }
  auto matches = [&](const std::vector<std::string>& patterns, int mask) {
    for (const std::string& text : patterns) {
      URLPattern pattern(mask);
      if (pattern.Parse(text) == URLPattern::ParseResult::kSuccess &&
          pattern.MatchesURL(url)) {
        return true;
      }
    }
    return false;
  };
  for (const UserScript& script : loader->loaded_scripts()) {
    // Scripts in the page's own world get no extension root.
    if (!script.main_world && matches(script.matches, schemes) &&
        !matches(script.exclude_matches, URLPattern::kSchemeAll)) {
      return true;
    }
  }
  return false;
}

ExtensionFunctionRequest::ExtensionFunctionRequest() = default;
ExtensionFunctionRequest::ExtensionFunctionRequest(ExtensionFunctionRequest&&) =
    default;
ExtensionFunctionRequest& ExtensionFunctionRequest::operator=(
    ExtensionFunctionRequest&&) = default;
ExtensionFunctionRequest::~ExtensionFunctionRequest() = default;

ExtensionFunctionDispatcher::ExtensionFunctionDispatcher(
    content::BrowserContext* context)
    : context_(context) {
  CHECK(context_);
}

ExtensionFunctionDispatcher::~ExtensionFunctionDispatcher() = default;

// Checks run in order and stop at the first failure. The out parameter is set to null first and
// filled only on success, so a caller never sees an extension from a refused request.
bool ExtensionFunctionDispatcher::CanSend(
    const ExtensionFunctionRequest& request,
    int render_process_id,
    const Extension** extension) const {
  *extension = nullptr;
  // Refuses other context types, including kUnspecified, the value a request has when nobody sets
  // it.
  if (request.context_type != ContextType::kPrivilegedExtension &&
      request.context_type != ContextType::kContentScript) {
    return false;
  }
  ExtensionRegistry* registry = ExtensionRegistry::Get(context_);
  const Extension* found =
      registry ? registry->enabled_extension(request.extension_id) : nullptr;
  if (!found) {
    return false;
  }
  ExtensionSystem* system = ExtensionSystem::Get(context_);
  ExtensionPrefs* prefs = system ? system->extension_prefs() : nullptr;
  // Without a system or preferences, file access counts as denied, which narrows both the script
  // matching and the permissions below.
  const bool allow_file_access = prefs && prefs->AllowFileAccess(found->id());
  if (request.context_type == ContextType::kPrivilegedExtension) {
    // The context type is only the request's claim, so it is tested against the process id passed
    // in beside the request.
    ProcessMap* process_map = ProcessMap::Get(context_);
    if (!process_map ||
        !process_map->Contains(request.extension_id, render_process_id)) {
      return false;
    }
  } else if (!RunsContentScriptsIn(*found, request.source_url,
                                   allow_file_access) &&
             !RunsUserScriptsIn(system, *found, request.source_url,
                                allow_file_access)) {
    // A content script speaks only from a document the extension's
    // scripts run in, as the browser knows the frame's document.
    return false;
  }
  const PermissionsData& permissions = PermissionsData::Shared(
      found->api_permissions(), found->host_permissions(), allow_file_access);
  // The subject holds a pointer to the permissions, so they must stay valid until the availability
  // check has finished.
  FeatureSubject subject{found->id(), found->manifest_version(),
                         found->is_component(), &permissions};
  if (!FeatureProvider::GetAPIFeatures().IsAvailable(request.name, subject,
                                                     request.context_type)) {
    return false;
  }
  *extension = found;
  return true;
}

void ExtensionFunctionDispatcher::Dispatch(
    ExtensionFunctionRequest request,
    int render_process_id,
    ExtensionFunction::ResponseCallback callback) {
  const Extension* extension = nullptr;
  if (!CanSend(request, render_process_id, &extension)) {
    // The callback is dropped without being run, so code that waits for it gets no result on this
    // path.
    EndRenderer(render_process_id, request.name);
    return;
  }
  scoped_refptr<ExtensionFunction> function =
      ExtensionFunctionRegistry::GetInstance().NewFunction(request.name);
  // Reached only by names that passed the feature check; an unavailable name has already ended the
  // renderer.
  if (!function) {
    std::move(callback).Run(ResponseType::kFailed, base::Value::List(),
                            kUnknownFunction + request.name);
    return;
  }
  function->SetArgs(std::move(request.arguments));
  // Takes a reference, because the raw pointer from CanSend would not keep the extension alive for
  // a function that answers later.
  function->set_extension(scoped_refptr<const Extension>(extension));
  function->set_browser_context(context_);
  function->set_source_process_id(render_process_id);
  function->set_source_routing_id(request.routing_id);
  function->set_source_context_type(request.context_type);
  function->set_has_callback(request.has_callback);
  function->set_user_gesture(request.user_gesture);
  // The name is bound by value since the answer may come after the request is gone. Only the
  // arguments were moved out of the request above, so its name is still intact here.
  function->set_response_callback(base::BindOnce(
      [](std::string name, ExtensionFunction::ResponseCallback callback,
         ResponseType type, base::Value::List results,
         const std::string& error) {
        if (type == ResponseType::kBadMessage) {
          // The renderer's checks let the call through; its arguments
          // still do not fit the function. Answered, not fatal.
          base::PlatformJournal::Record("extensions.ValidationFailure(" + name +
                                        ")");
          std::move(callback).Run(ResponseType::kFailed, std::move(results),
                                  error);
          return;
        }
        std::move(callback).Run(type, std::move(results), error);
      },
      request.name, std::move(callback)));
  // Every setter must come before this, as the function may run and answer inside the call. The
  // local reference ends with Dispatch, so a function that answers later needs another one to stay
  // alive.
  function->RunWithValidation();
}

// static
ExtensionFunctionDispatcher::TestResult
ExtensionFunctionDispatcher::RunFunctionForTesting(
    scoped_refptr<ExtensionFunction> function,
    base::Value::List args,
    content::BrowserContext* context,
    scoped_refptr<const Extension> extension) {
  TestResult result;
  function->SetArgs(std::move(args));
  function->set_extension(std::move(extension));
  function->set_browser_context(context);
  function->set_source_context_type(ContextType::kPrivilegedExtension);
  function->set_has_callback(true);
  // The callback writes through a bare pointer to the local result, which is valid only until this
  // method returns.
  function->set_response_callback(base::BindOnce(
      [](TestResult* out, ResponseType type, base::Value::List results,
         const std::string& error) {
        out->type = type;
        out->results = std::move(results);
        out->error = error;
        // The type stays kBadMessage here, whereas Dispatch would report the same answer as
        // kFailed.
        out->bad_message = type == ResponseType::kBadMessage;
      },
      &result));
  function->RunWithValidation();
  // Stops a function that has not answered yet, whose later answer would write to a result that no
  // longer exists.
  CHECK(function->did_respond()) << function->name() << " answered later";
  return result;
}

}  // namespace extensions
