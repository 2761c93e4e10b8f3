/*
 * Carries out the extension calls that run scripts in a tab or add and remove style sheets there,
 * for both the tabs and the scripting API. A call first checks its arguments, then takes its
 * source from the call itself or reads it from the extension's folder on the file runner, and last
 * hands a CodeInjection to the tab's ScriptExecutor, whose per-frame results become the answer.
 * Parsed arguments are kept in the function object, which each pending callback holds alive by
 * reference. Sheets are named by a key that adding and removing build in the same way, so removal
 * by file never reads the file.
 */
#include "src/extensions/api/injection_functions.h"

#include <map>
#include <optional>
#include <set>
#include <utility>

#include "platform/base/files/file_path.h"
#include "platform/base/files/file_util.h"
#include "platform/base/functional/bind.h"
#include "platform/base/location.h"
#include "platform/base/memory/scoped_refptr.h"
#include "platform/base/strings/string_split.h"
#include "platform/base/task/sequenced_task_runner.h"
#include "platform/content/public/browser/web_contents.h"
#include "platform/extensions/browser/extension_function.h"
#include "platform/extensions/browser/extension_function_registry.h"
#include "platform/extensions/browser/extension_system.h"
#include "platform/extensions/common/extension.h"
#include "platform/extensions/common/file_util.h"
#include "platform/extensions/common/message_bundle.h"
#include "platform/extensions/common/permissions/permissions_data.h"
#include "src/contents/web_contents_wrapper.h"
#include "src/extensions/api/generated_api.h"
#include "src/extensions/api/injection_target.h"
#include "src/extensions/api/script_executor.h"
#include "src/extensions/api/scripting_execute.h"
#include "src/extensions/api/tabs_inject_code.h"
#include "src/extensions/code_injection.h"
#include "src/extensions/extension_api_names.h"

namespace vireo {

namespace {

namespace api = extension_api;
namespace names = extension_api_names;
using extensions::ExtensionFunction;
using ResponseAction = ExtensionFunction::ResponseAction;

// What reading an extension's files gave.
struct LoadedFiles {
  // Stays false until a read succeeds, so a default object counts as a failure.
  bool ok = false;
  // Filled only when `ok` is false.
  std::string error;
  // One text for each requested file, in the order of the request, when `ok` is true. After a
  // failure it may hold the files read before the failing one.
  std::vector<std::string> texts;
};

// Style sheets are localised from the extension's messages.
LoadedFiles ReadFiles(scoped_refptr<const extensions::Extension> extension,
                      const std::vector<std::string>& files,
                      bool localize) {
  LoadedFiles loaded;
  loaded.ok =
      ReadExtensionFiles(extension ? extension->path() : base::FilePath(),
                         files, &loaded.texts, &loaded.error);
  // Messages are loaded once and applied to every text, and not at all after a failed read. Both
  // steps run inside this function, so they stay on the file runner with the read itself.
  if (loaded.ok && localize) {
    const std::map<std::string, std::string> messages =
        extensions::LoadMessages(*extension);
    for (std::string& text : loaded.texts) {
      text = extensions::ReplaceMessages(text, messages);
    }
  }
  return loaded;
}

// Whether `file` names a file inside the folder without climbing.
bool IsPlainRelative(const std::string& file) {
  // Refuses an empty name, a leading separator of either kind and a colon anywhere, so "/a.js",
  // "\a.js" and "c:a.js" all fail here before the name is split.
  if (file.empty() || file[0] == '/' || file[0] == '\\' ||
      file.find(':') != std::string::npos) {
    return false;
  }
  // Splitting on both separators catches "css\..\a.css" as well as "css/../a.css". Parts are
  // compared whole: "..a/b.css" passes, because its first part is "..a" and not "..".
  for (std::string_view part : base::SplitStringPiece(
           file, "/\\", base::KEEP_WHITESPACE, base::SPLIT_WANT_ALL)) {
    if (part == "..") {
      return false;
    }
  }
  return true;
}

// A call without an extension is given empty permission lists and no file access, so the target
// check gets a valid object to ask either way.
const extensions::PermissionsData& GrantsOf(
    const extensions::Extension* extension) {
  return extensions::PermissionsData::Shared(
      extension ? extension->api_permissions() : std::vector<std::string>(),
      extension ? extension->host_permissions() : std::vector<std::string>(),
      extension &&
          (extension->creation_flags() & extensions::kAllowFileAccess));
}

// The tab's contents when it is still there and in the caller's session.
content::WebContents* TabContents(int tab_id,
                                  content::BrowserContext* context) {
  WebContentsWrapper* tab = WebContentsWrapper::FromId(tab_id);
  content::WebContents* contents = tab ? tab->web_contents() : nullptr;
  // A tab of another session is answered exactly like one that does not exist.
  return contents && contents->GetBrowserContext() == context ? contents
                                                              : nullptr;
}

RunLocation ToRunLocation(api::RunAt run_at) {
  switch (run_at) {
    case api::RunAt::kDocumentStart:
      return RunLocation::kDocumentStart;
    case api::RunAt::kDocumentEnd:
      return RunLocation::kDocumentEnd;
    // Document idle is also the result for a value that names neither of the other two moments.
    default:
      return RunLocation::kDocumentIdle;
  }
}

// Reads `files` of the calling extension on the extensions' file runner,
// then hands them to `reply` here.
void LoadExtensionFiles(const extensions::Extension* extension,
                        std::vector<std::string> files,
                        bool localize,
                        base::OnceCallback<void(LoadedFiles)> reply) {
  // The reply runs on the sequence that made this call, so handlers may touch contents and respond
  // from it. The bound reference keeps the extension alive while the other runner uses it, even if
  // it is dropped elsewhere in the meantime.
  extensions::GetExtensionFileTaskRunner()->PostTaskAndReplyWithResult(
      FROM_HERE,
      base::BindOnce(&ReadFiles,
                     scoped_refptr<const extensions::Extension>(extension),
                     std::move(files), localize),
      std::move(reply));
}

// tabs.executeScript, insertCSS and removeCSS: code or one file in the
// frame the details name (the top frame by default), with all its
// sub-frames when asked.
class TabsInjectFunction : public TabsInjectCodeHandler {
 protected:
  // The action is the one thing the three subclasses differ in; it decides whether a file is read,
  // whether a key is made and what the answer holds.
  explicit TabsInjectFunction(CodeInjection::Action action) : action_(action) {}
  ~TabsInjectFunction() override = default;

 private:
  ResponseAction Run() override {
    if (!ParseArguments()) {
      return ValidationFailure();
    }
    const api::TabInjectDetails& given = details();
    // Exactly one of code and file must be given. The two tests have separate messages, and both
    // come before the page check and any file access.
    if (given.code && given.file) {
      return RespondNow(Error(names::kCodeAndFile));
    }
    if (!given.code && !given.file) {
      return RespondNow(Error(names::kNoCodeOrFile));
    }
    std::string error;
    if (!CanInjectIntoPage(&error)) {
      return RespondNow(Error(error));
    }
    if (given.code) {
      // The empty file name tells Inject that the source is code. A real file can't be mistaken
      // for it, since both file paths below refuse an empty name.
      Inject({*given.code}, std::string());
      return RespondLater();
    }
    if (action_ == CodeInjection::Action::kRemoveStyle) {
      // Removal needs the file's name only.
      if (!IsPlainRelative(*given.file)) {
        return RespondNow(Error(
            FormatPattern(names::kCouldNotLoadFilePattern, {*given.file})));
      }
      // One empty source goes with the one key Inject builds from the file's URL, which is what
      // identifies the sheet.
      Inject({std::string()}, *given.file);
      return RespondLater();
    }
    // Removal has already returned, so of the two actions left only the adding of a style asks for
    // localised text.
    LoadExtensionFiles(extension(), {*given.file},
                       action_ != CodeInjection::Action::kRunScript,
                       base::BindOnce(&TabsInjectFunction::OnLoaded,
                                      scoped_refptr<TabsInjectFunction>(this)));
    return RespondLater();
  }

  void OnLoaded(LoadedFiles loaded) {
    if (!loaded.ok) {
      Respond(Error(loaded.error));
      return;
    }
    // The file is certain to be set: this callback is bound only after the code case has returned.
    Inject(std::move(loaded.texts), *details().file);
  }

  // `file` is the source's file, empty for code.
  void Inject(std::vector<std::string> sources, const std::string& file) {
    // The tab is looked up by id at this point rather than kept from Run, because it can close
    // while the file is being read.
    content::WebContents* contents = TabContents(tab_id(), browser_context());
    if (!contents) {
      Respond(Error(std::string()));
      return;
    }
    const api::TabInjectDetails& given = details();
    CodeInjection injection;
    injection.action = action_;
    injection.extension_id = extension_id();
    injection.run_at = ToRunLocation(given.run_at);
    // Only the exact text "user" selects the user origin; an absent or different value leaves it
    // false.
    injection.user_origin = given.css_origin.value_or("") == "user";
    injection.match_about_blank = given.match_about_blank.value_or(false);
    injection.user_gesture = user_gesture();
    if (action_ != CodeInjection::Action::kRunScript) {
      // A file's sheet is keyed by its URL and a code sheet by its text, never by both. removeCSS
      // therefore has to name the same file or repeat the same code as the insertCSS it undoes.
      // The key must be made before the sources are moved away below, as it reads the first of
      // them.
      injection.keys.push_back(StyleInjectionKey(
          extension_id(),
          file.empty() ? std::string()
                       : extension()->GetResourceURL(file).spec(),
          file.empty() ? sources.front() : std::string()));
    }
    injection.sources = std::move(sources);
    // The executor is a temporary that ends with this statement; the reference in the callback is
    // what keeps this function alive until the results arrive. Without a frame id the list holds
    // just the top frame, and `all_frames` widens the scope to the sub-frames of the listed frame.
    ScriptExecutor(contents).Execute(
        injection,
        given.all_frames.value_or(false) ? FrameScope::kListedFramesAndSubFrames
                                         : FrameScope::kListedFrames,
        {given.frame_id.value_or(kTopFrameId)},
        base::BindOnce(&TabsInjectFunction::OnInjected,
                       scoped_refptr<TabsInjectFunction>(this)));
  }

  void OnInjected(std::vector<FrameScriptResult> results) {
    base::Value::List collected;
    std::string error;
    if (!CollectInjectionResults(std::move(results), &collected, &error)) {
      Respond(Error(error));
      return;
    }
    // Style calls answer with no arguments, but only after the collection above has had its chance
    // to report an error.
    if (action_ != CodeInjection::Action::kRunScript) {
      Respond(NoArguments());
      return;
    }
    // The values alone, the top frame's first.
    base::Value::List values;
    for (base::Value& item : collected) {
      // A frame without a result still takes a place, as an empty value, so positions match the
      // frames. Results of 1 and nothing are sent as one argument, the list [1, null].
      base::Value* value = item.GetDict().Find("result");
      values.Append(value ? std::move(*value) : base::Value());
    }
    base::Value::List arguments;
    arguments.Append(std::move(values));
    Respond(WithArguments(std::move(arguments)));
  }

  const CodeInjection::Action action_;
};

// Adds only the action, which gives each API name a type of its own to register. The private
// destructor keeps outside code from deleting an instance that callbacks may still refer to.
class TabsExecuteScriptHandler final : public TabsInjectFunction {
 public:
  TabsExecuteScriptHandler()
      : TabsInjectFunction(CodeInjection::Action::kRunScript) {}

 private:
  ~TabsExecuteScriptHandler() override = default;
};

class TabsInsertCssHandler final : public TabsInjectFunction {
 public:
  TabsInsertCssHandler()
      : TabsInjectFunction(CodeInjection::Action::kAddStyle) {}

 private:
  ~TabsInsertCssHandler() override = default;
};

class TabsRemoveCssHandler final : public TabsInjectFunction {
 public:
  TabsRemoveCssHandler()
      : TabsInjectFunction(CodeInjection::Action::kRemoveStyle) {}

 private:
  ~TabsRemoveCssHandler() override = default;
};

// The scripting functions' shared last step: resolve the target, hand
// the injection to the tab's executor, answer with what came back.
class ScriptingInjectFunction : public ExtensionFunction {
 protected:
  ~ScriptingInjectFunction() override = default;

  // Answers the call itself when the target does not resolve.
  void Inject(const api::InjectionTarget& target, CodeInjection injection) {
    // Permissions and session are checked here, after any file has been read, so the target is
    // resolved against the state at injection time. Subclasses fill in the action and sources; the
    // extension id, blank-frame matching and gesture are set below for all of them.
    ResolvedTarget resolved;
    std::string error;
    if (!ResolveInjectionTarget(GrantsOf(extension()), browser_context(),
                                target, &resolved, &error)) {
      Respond(Error(error));
      return;
    }
    injection.extension_id = extension_id();
    // Blank and srcdoc frames are their creator's page to this API.
    injection.match_about_blank = true;
    injection.user_gesture = user_gesture();
    ScriptExecutor(resolved.tab->web_contents())
        .Execute(injection, resolved.scope, resolved.frame_ids,
                 base::BindOnce(&ScriptingInjectFunction::OnInjected,
                                scoped_refptr<ScriptingInjectFunction>(this)));
  }

  // Called with the executor's results; the override must respond, since nothing else does after a
  // successful hand-over.
  virtual void OnInjected(std::vector<FrameScriptResult> results) = 0;
};

class ScriptingExecuteHandler final : public ScriptingInjectFunction {
 private:
  ~ScriptingExecuteHandler() override = default;

  ResponseAction Run() override {
    std::optional<api::ScriptingExecuteScriptArguments> params =
        api::ScriptingExecuteScriptArguments::ParseArgumentList(args());
    if (!params) {
      return ValidationFailure();
    }
    // Moved into the member because the target, world and file list are needed again after Run has
    // returned and the files have been read.
    spec_ = std::move(params->injection);
    InjectionSource source;
    std::string error;
    if (!CheckScriptInjection(&spec_, &source, &error)) {
      return RespondNow(Error(error));
    }
    // A function is turned into one script text together with its arguments and needs no file. Any
    // other source means files, which is why the list is dereferenced below without a test.
    if (source == InjectionSource::kFunction) {
      std::string script;
      if (!BuildFunctionCall(spec_, &script, &error)) {
        return RespondNow(Error(error));
      }
      InjectSources({std::move(script)});
      return RespondLater();
    }
    LoadExtensionFiles(
        extension(), *spec_.files, /*localize=*/false,
        base::BindOnce(&ScriptingExecuteHandler::OnLoaded,
                       scoped_refptr<ScriptingExecuteHandler>(this)));
    return RespondLater();
  }

  void OnLoaded(LoadedFiles loaded) {
    if (!loaded.ok) {
      Respond(Error(loaded.error));
      return;
    }
    InjectSources(std::move(loaded.texts));
  }

  void InjectSources(std::vector<std::string> sources) {
    CodeInjection injection;
    injection.action = CodeInjection::Action::kRunScript;
    injection.sources = std::move(sources);
    // Any world other than main, including one left unspecified, keeps the script out of the
    // page's own world.
    injection.main_world = spec_.world == api::ExecutionWorld::kMain;
    injection.immediately = spec_.inject_immediately.value_or(false);
    // Set for scripting calls only; the tabs functions leave this field at its default.
    injection.wait_for_promise = true;
    Inject(spec_.target, std::move(injection));
  }

  void OnInjected(std::vector<FrameScriptResult> results) override {
    base::Value::List answer;
    std::string error;
    if (!CollectInjectionResults(std::move(results), &answer, &error)) {
      Respond(Error(error));
      return;
    }
    base::Value::List arguments;
    // Unlike tabs.executeScript, which strips each entry down to its value, the collected entries
    // are passed on whole, as one list argument.
    arguments.Append(std::move(answer));
    Respond(WithArguments(std::move(arguments)));
  }

  api::ScriptInjectionSpec spec_;
};

// scripting.insertCSS and removeCSS.
class ScriptingStyleFunction : public ScriptingInjectFunction {
 protected:
  explicit ScriptingStyleFunction(CodeInjection::Action action)
      : action_(action) {}
  ~ScriptingStyleFunction() override = default;

 private:
  ResponseAction Run() override {
    std::optional<api::ScriptingInsertCSSArguments> params =
        api::ScriptingInsertCSSArguments::ParseArgumentList(args());
    if (!params) {
      return ValidationFailure();
    }
    spec_ = std::move(params->injection);
    // Equal flags mean that both or neither were given, so one test covers the two wrong cases:
    // true and true fails, false and false fails, and only a mixed pair goes on.
    if (spec_.css.has_value() == spec_.files.has_value()) {
      return RespondNow(Error(names::kCssOrFiles));
    }
    if (spec_.css) {
      InjectSheets({*spec_.css},
                   {StyleInjectionKey(extension_id(), "", *spec_.css)});
      return RespondLater();
    }
    // Removal by file checks the names and builds keys without reading anything, so a sheet can be
    // removed even if its file is gone. One bad name refuses the whole call before any sheet is
    // touched.
    if (action_ == CodeInjection::Action::kRemoveStyle) {
      std::vector<std::string> keys;
      for (const std::string& file : *spec_.files) {
        if (!IsPlainRelative(file)) {
          return RespondNow(
              Error(FormatPattern(names::kCouldNotLoadFilePattern, {file})));
        }
        keys.push_back(StyleInjectionKey(
            extension_id(), extension()->GetResourceURL(file).spec(), ""));
      }
      InjectSheets(std::vector<std::string>(keys.size()), std::move(keys));
      return RespondLater();
    }
    LoadExtensionFiles(
        extension(), *spec_.files, /*localize=*/true,
        base::BindOnce(&ScriptingStyleFunction::OnLoaded,
                       scoped_refptr<ScriptingStyleFunction>(this)));
    return RespondLater();
  }

  void OnLoaded(LoadedFiles loaded) {
    if (!loaded.ok) {
      Respond(Error(loaded.error));
      return;
    }
    // Keys are built in the order of the file list, which is also the order of the texts. A
    // successful load has one text per file, so the two lists pair up by index.
    std::vector<std::string> keys;
    for (const std::string& file : *spec_.files) {
      keys.push_back(StyleInjectionKey(
          extension_id(), extension()->GetResourceURL(file).spec(), ""));
    }
    InjectSheets(std::move(loaded.texts), std::move(keys));
  }

  void InjectSheets(std::vector<std::string> sources,
                    std::vector<std::string> keys) {
    CodeInjection injection;
    injection.action = action_;
    injection.sources = std::move(sources);
    injection.keys = std::move(keys);
    injection.user_origin = spec_.origin == api::StyleOrigin::kUser;
    // Sheets go in as soon as the document is there.
    injection.run_at = RunLocation::kDocumentStart;
    Inject(spec_.target, std::move(injection));
  }

  void OnInjected(std::vector<FrameScriptResult> results) override {
    // An error is reported only when it belongs to the sole result. With several frames the call
    // answers without arguments whatever the single frames reported, and an empty result list
    // counts as success too.
    for (const FrameScriptResult& result : results) {
      if (!result.error.empty() && results.size() == 1) {
        Respond(Error(result.error));
        return;
      }
    }
    Respond(NoArguments());
  }

  const CodeInjection::Action action_;
  // Kept for the whole call: the file list is read again once loading ends, and the origin and
  // target when the sheets are injected.
  api::CssInjectionSpec spec_;
};

class ScriptingInsertStyleHandler final : public ScriptingStyleFunction {
 public:
  ScriptingInsertStyleHandler()
      : ScriptingStyleFunction(CodeInjection::Action::kAddStyle) {}

 private:
  ~ScriptingInsertStyleHandler() override = default;
};

class ScriptingRemoveStyleHandler final : public ScriptingStyleFunction {
 public:
  ScriptingRemoveStyleHandler()
      : ScriptingStyleFunction(CodeInjection::Action::kRemoveStyle) {}

 private:
  ~ScriptingRemoveStyleHandler() override = default;
};

}  // namespace

// Reads the files in order and stops at the first that fails, naming it in `*error`. Texts are
// appended to `*texts`, and those already read stay there on failure, so callers must go by the
// return value. An empty list succeeds.
bool ReadExtensionFiles(const base::FilePath& root,
                        const std::vector<std::string>& files,
                        std::vector<std::string>* texts,
                        std::string* error) {
  for (const std::string& file : files) {
    base::FilePath path;
    // With an empty root or a name that is not plain, `path` stays empty and the call fails below
    // with the same message as for an unreadable file.
    if (!root.empty() && IsPlainRelative(file)) {
      path = extensions::file_util::ResolveInsideRoot(root, file);
    }
    std::string text;
    if (path.empty() || !base::ReadFileToString(path, &text)) {
      *error = FormatPattern(names::kCouldNotLoadFilePattern, {file});
      return false;
    }
    texts->push_back(std::move(text));
  }
  return true;
}

std::string StyleInjectionKey(std::string_view extension_id,
                              std::string_view url,
                              std::string_view text) {
  // Line breaks keep the parts apart, so a URL and a text with equal characters give different
  // keys: ("id", "u", "") becomes "id\nu\n" and ("id", "", "u") becomes "id\n\nu". The text comes
  // last because a sheet may contain line breaks of its own, which there can't be taken for the
  // separators before it.
  std::string key(extension_id);
  key += '\n';
  key += url;
  key += '\n';
  key += text;
  return key;
}

void RegisterInjectionFunctions() {
  // Ties each API name to the class that carries it out. A handler added above also needs an entry
  // here, or calls of its name are answered as an unknown function.
  extensions::ExtensionFunctionRegistry& registry =
      extensions::ExtensionFunctionRegistry::GetInstance();
  registry.RegisterFunction<TabsExecuteScriptHandler>(
      names::kTabsExecuteScript);
  registry.RegisterFunction<TabsInsertCssHandler>(names::kTabsInsertCss);
  registry.RegisterFunction<TabsRemoveCssHandler>(names::kTabsRemoveCss);
  registry.RegisterFunction<ScriptingExecuteHandler>(
      names::kScriptingExecuteScript);
  registry.RegisterFunction<ScriptingInsertStyleHandler>(
      names::kScriptingInsertCss);
  registry.RegisterFunction<ScriptingRemoveStyleHandler>(
      names::kScriptingRemoveCss);
}

}  // namespace vireo
