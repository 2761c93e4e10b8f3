// The developer tools' workspace of a web contents: the folders the user
// gave the front end (kept in the session's preferences), saves and appends
// of its files, and indexing and search of those folders. A folder the
// user did not add is never read.

#include <v8-exception.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/base64.h"
#include "platform/base/functional/bind.h"
#include "platform/base/json/json_reader.h"
#include "platform/base/logging.h"
#include "platform/base/memory/scoped_refptr.h"
#include "platform/base/prefs/pref_service.h"
#include "platform/base/task/sequenced_task_runner.h"
#include "platform/base/task/thread_pool.h"
#include "platform/base/values.h"
#include "platform/content/public/browser/child_process_security_policy.h"
#include "platform/content/public/browser/isolated_context.h"
#include "platform/content/public/browser/render_frame_host.h"
#include "platform/content/public/browser/render_process_host.h"
#include "platform/content/public/browser/web_contents.h"
#include "platform/gin/arguments.h"
#include "platform/gin/converter.h"
#include "platform/network/url/origin.h"
#include "src/browser/app_browser_context.h"
#include "src/browser/browser_context_names.h"
#include "src/contents/front_end_workspace.h"
#include "src/contents/web_contents_completions.h"
#include "src/contents/web_contents_surface_names.h"
#include "src/contents/web_contents_wrapper.h"
#include "src/contents/window_relay.h"
#include "src/devtools/devtools_names.h"
#include "src/devtools/front_end_file_indexer.h"
#include "src/win/file_dialog.h"

namespace vireo {

namespace names = devtools_names;
namespace surface = web_contents_surface_names;

namespace {

// The folder-open dialog's only property.
constexpr int32_t kOpenDirectoryProperty = 0x2;
// Null contents or a null context give null, so callers test only the result. The downcast is
// unchecked: the contents must belong to an AppBrowserContext.
PrefService* PrefsOf(content::WebContents* contents) {
  content::BrowserContext* context =
      contents ? contents->GetBrowserContext() : nullptr;
  return context ? static_cast<AppBrowserContext*>(context)->prefs() : nullptr;
}

}  // namespace

// Made on first use by a save, an append or an index request. Code that only looks for an existing
// job tests front_end_workspace_ itself, so that looking does not create an empty workspace.
FrontEndWorkspace& WebContentsWrapper::front_end_workspace() {
  if (!front_end_workspace_) {
    front_end_workspace_ = std::make_unique<FrontEndWorkspace>();
  }
  return *front_end_workspace_;
}

namespace {

// The process of the front end that may be granted file-system rights:
// our own page's, and never the inspected page's; 0 for none.
int FrontEndProcessId(DevToolsFrontEndHost* host,
                      content::WebContents* inspected) {
  content::WebContents* front_end =
      host ? host->GetDevToolsWebContents() : nullptr;
  content::RenderFrameHost* frame =
      front_end ? front_end->GetPrimaryMainFrame() : nullptr;
  // A null host leaves `frame` null as well, so the first test also keeps `host` from being
  // dereferenced here.
  if (!frame || !host->FrontEndIsOurs()) {
    return 0;
  }
  const int process_id = frame->GetProcess()->GetID();
  content::RenderFrameHost* page =
      inspected ? inspected->GetPrimaryMainFrame() : nullptr;
  // Rights are granted to a whole process, so a grant to a shared one would reach the inspected
  // page too. With both pages in process 7 the answer is 0; with the front end in 7 and the page
  // in 9 it is 7.
  if (page && page->GetProcess()->GetID() == process_id) {
    return 0;
  }
  return process_id;
}

// Registers `path` as a file system for the front end and grants the
// front end's process its rights on it; answers the file system's id.
std::string RegisterFileSystemForFrontEnd(DevToolsFrontEndHost* host,
                                          content::WebContents* inspected,
                                          const base::FilePath& path) {
  // The path is registered even when no process may be granted anything. The caller still gets an
  // id to describe the folder with, but FrontEndMayRead refuses reads until some process holds a
  // grant on it.
  const std::string id =
      content::IsolatedContext::GetInstance()->RegisterFileSystemForPath(
          content::IsolatedContext::kFileSystemTypeLocal, path,
          names::kFileSystemRootName);
  const int process_id = FrontEndProcessId(host, inspected);
  if (!process_id) {
    return id;
  }
  auto* policy = content::ChildProcessSecurityPolicy::GetInstance();
  // These rights hang on this one id, not on the path. FrontEndMayRead later looks for the read
  // right among the ids of the folder.
  policy->GrantReadFileSystem(process_id, id);
  policy->GrantWriteFileSystem(process_id, id);
  policy->GrantCreateFileForFileSystem(process_id, id);
  policy->GrantDeleteFromFileSystem(process_id, id);
  // A separate right on the path itself, next to those on the id. It is asked for first because
  // listing registers the same folders again and the process may hold it already.
  if (!policy->CanReadFile(process_id, path.value())) {
    policy->GrantReadFile(process_id, path.value());
  }
  return id;
}

// The front end's view of file system `id`, named for the front end's
// origin.
base::Value::Dict DescribeFileSystem(content::WebContents* front_end,
                                     const std::string& id,
                                     const std::string& type,
                                     const base::FilePath& path) {
  // Without a front end the empty URL gives an opaque origin, so the name and root URL below are
  // then not tied to a real page.
  const url::Origin origin = url::Origin::Create(
      front_end ? front_end->GetLastCommittedURL() : GURL());
  base::Value::Dict file_system;
  file_system.Set(names::kFileSystemTypeKey, type);
  file_system.Set(names::kFileSystemNameKey,
                  content::IsolatedContext::GetFileSystemName(origin, id));
  file_system.Set(names::kFileSystemRootUrlKey,
                  content::IsolatedContext::GetRootURL(
                      origin, id, names::kFileSystemRootName));
  // The same UTF-8 text that AddFileSystemAt uses as the preference key. A front end that sends it
  // back unchanged in an index or search request therefore matches the key.
  file_system.Set(names::kFileSystemPathKey, path.AsUTF8Unsafe());
  return file_system;
}

// Whether the front end may read `path`: a folder the user added, which
// the front end's process holds a live read grant on.
bool FrontEndMayRead(DevToolsFrontEndHost* host,
                     content::WebContents* inspected,
                     const std::string& path) {
  // The key is compared as exact text. If only C:\src was added, a request for C:\src\lib or for
  // another spelling of the same folder is refused.
  PrefService* prefs = PrefsOf(inspected);
  if (!prefs || !prefs->GetDict(browser_context_names::kDevToolsFileSystemPaths)
                     .contains(path)) {
    return false;
  }
  const int process_id = FrontEndProcessId(host, inspected);
  if (!process_id) {
    return false;
  }
  auto* policy = content::ChildProcessSecurityPolicy::GetInstance();
  // One path can have several ids, since each add or listing registers it anew. A single id that
  // the present front-end process can read is enough; ids granted only to an earlier process do
  // not count.
  for (const std::string& id :
       content::IsolatedContext::GetInstance()->GetFileSystemIdsForPath(
           base::FilePath::FromUTF8Unsafe(path))) {
    if (policy->CanReadFileSystem(process_id, id)) {
      return true;
    }
  }
  return false;
}

// Without a host the message is dropped, so callers can report a result without checking that the
// front end is still open.
void CallFrontEnd(DevToolsFrontEndHost* host,
                  std::string_view method,
                  base::Value::List values) {
  if (host) {
    host->CallClientFunction(method, values);
  }
}

}  // namespace

void WebContentsWrapper::AddWorkSpace(gin::Arguments* args,
                                      const base::FilePath& path) {
  // An empty path has to stop here, because FrontEndAddFileSystem takes it as a request to show
  // the folder dialog. ThrowException only schedules the exception for script, so the return is
  // needed to leave the method.
  if (path.empty()) {
    args->isolate()->ThrowException(v8::Exception::Error(
        gin::StringToV8(args->isolate(), surface::kEmptyWorkSpacePath)));
    return;
  }
  FrontEndAddFileSystem(std::string(), path);
}

void WebContentsWrapper::RemoveWorkSpace(gin::Arguments* args,
                                         const base::FilePath& path) {
  // The removal below would otherwise go ahead with an empty key and report an empty path to the
  // front end.
  if (path.empty()) {
    args->isolate()->ThrowException(v8::Exception::Error(
        gin::StringToV8(args->isolate(), surface::kEmptyWorkSpacePath)));
    return;
  }
  FrontEndRemoveFileSystem(path);
}

// A given path is added at once; an empty one asks the user through the dialog. Both ways end in
// AddFileSystemAt, which does the registering, storing and reporting.
void WebContentsWrapper::FrontEndAddFileSystem(const std::string& type,
                                               const base::FilePath& path) {
  if (!path.empty()) {
    AddFileSystemAt(type, path);
    return;
  }
  // The user picks the folder; a cancelled dialog answers nothing.
  FileDialogSettings settings;
  settings.parent_window =
      owner_window_ ? owner_window_->GetAcceleratedWidget() : nullptr;
  settings.properties = kOpenDirectoryProperty;
  std::vector<base::FilePath> paths;
  // The result is read straight after the call, so the dialog has to be finished when it returns.
  // Testing for an empty list as well makes paths[0] below valid.
  if (!RunOpenFileDialog(settings, &paths) || paths.empty()) {
    return;
  }
  AddFileSystemAt(type, paths[0]);
}

// Registers the folder and, if it is new, stores it under its path with `type` as the value and
// tells the front end. Without preferences nothing is registered or granted, so rights never go to
// a folder that cannot be recorded.
void WebContentsWrapper::AddFileSystemAt(const std::string& type,
                                         const base::FilePath& path) {
  content::WebContents* front_end =
      front_end_host_ ? front_end_host_->GetDevToolsWebContents() : nullptr;
  // Kept in the inspected page's session, which the front end shares.
  PrefService* prefs = PrefsOf(web_contents_);
  if (!prefs) {
    return;
  }
  const std::string key = path.AsUTF8Unsafe();
  // A copy, because the stored dictionary is read-only here; the changed copy is written back
  // whole by SetDict.
  base::Value::Dict paths =
      prefs->GetDict(browser_context_names::kDevToolsFileSystemPaths).Clone();
  // Granted again to whichever process shows the front end now.
  const std::string id =
      RegisterFileSystemForFrontEnd(front_end_host_.get(), web_contents_, path);
  // For a known folder only the registration and grants are renewed. Its stored type stays, even
  // if this call brought another, and the front end is not told of it twice.
  if (paths.contains(key)) {
    return;
  }
  base::Value::Dict file_system = DescribeFileSystem(front_end, id, type, path);
  paths.Set(key, type);
  prefs->SetDict(browser_context_names::kDevToolsFileSystemPaths,
                 std::move(paths));
  base::Value::List values;
  values.Append(std::string());
  values.Append(std::move(file_system));
  CallFrontEnd(front_end_host_.get(), names::kFileSystemAdded,
               std::move(values));
}

void WebContentsWrapper::FrontEndRemoveFileSystem(const base::FilePath& path) {
  PrefService* prefs = PrefsOf(web_contents_);
  if (!prefs) {
    return;
  }
  // Revoking works on the path and so needs no id from the caller. With the key removed below as
  // well, later index and search requests for the folder fail at the first test in
  // FrontEndMayRead. A folder that was not stored passes through the same steps: removing an
  // absent key changes nothing, and the front end still gets its message.
  content::IsolatedContext::GetInstance()->RevokeFileSystemByPath(path);
  base::Value::Dict paths =
      prefs->GetDict(browser_context_names::kDevToolsFileSystemPaths).Clone();
  paths.Remove(path.AsUTF8Unsafe());
  prefs->SetDict(browser_context_names::kDevToolsFileSystemPaths,
                 std::move(paths));
  base::Value::List values;
  values.Append(path.AsUTF8Unsafe());
  CallFrontEnd(front_end_host_.get(), names::kFileSystemRemoved,
               std::move(values));
}

// The preferences hold only paths and types, so file system ids and grants are made again on each
// listing. This is how a front end that now runs in another process gets its rights on folders
// added earlier.
void WebContentsWrapper::FrontEndListFileSystems() {
  content::WebContents* front_end =
      front_end_host_ ? front_end_host_->GetDevToolsWebContents() : nullptr;
  PrefService* prefs = PrefsOf(web_contents_);
  base::Value::List file_systems;
  if (prefs) {
    // A reference is enough here, unlike when adding or removing: the loop does not write the
    // preference it walks over.
    const base::Value::Dict& paths =
        prefs->GetDict(browser_context_names::kDevToolsFileSystemPaths);
    for (const auto [path, type] : paths) {
      // A stored value that is not text does not hide its folder; the folder is listed with an
      // empty type.
      const std::string* text = type.GetIfString();
      const base::FilePath file_path = base::FilePath::FromUTF8Unsafe(path);
      file_systems.Append(DescribeFileSystem(
          front_end,
          RegisterFileSystemForFrontEnd(front_end_host_.get(), web_contents_,
                                        file_path),
          text ? *text : std::string(), file_path));
    }
  }
  base::Value::List values;
  values.Append(std::move(file_systems));
  // Sent without preferences too, with an empty list, so the front end gets an answer either way.
  CallFrontEnd(front_end_host_.get(), names::kFileSystemsLoaded,
               std::move(values));
}

// Asks for the target on each save, whatever the save-as flag says, and remembers the choice by
// URL for later appends. The front end supplies only the URL and the content; the path written to
// comes from the user.
void WebContentsWrapper::FrontEndSaveFile(const std::string& url,
                                          const std::string& content,
                                          bool /*save_as*/,
                                          bool base64) {
  FileDialogSettings settings;
  settings.parent_window =
      owner_window_ ? owner_window_->GetAcceleratedWidget() : nullptr;
  settings.title = url;
  settings.default_path = base::FilePath::FromUTF8Unsafe(url);
  std::optional<base::FilePath> chosen = RunSaveFileDialog(settings);
  base::Value::List values;
  values.Append(url);
  // The answer carries just the URL, so the front end knows which save was cancelled. A path
  // remembered from an earlier save of that URL stays in use for appends.
  if (!chosen) {
    CallFrontEnd(front_end_host_.get(), names::kCanceledSaveUrl,
                 std::move(values));
    return;
  }
  FrontEndWorkspace& workspace = front_end_workspace();
  // A later save of the same URL replaces the entry: after saving to a.js and then to b.js,
  // appends go to b.js.
  workspace.saved_files[url] = *chosen;
  values.Append(chosen->AsUTF8Unsafe());
  CallFrontEnd(front_end_host_.get(), names::kSavedUrl, std::move(values));
  std::string bytes = content;
  // Binary content arrives as base64 text and must be turned back into bytes before writing:
  // "aGk=" becomes the two bytes "hi". Other content is written as it came.
  if (base64) {
    std::optional<std::string> decoded = base::Base64Decode(content);
    if (!decoded) {
      // Written nothing: say which file went unsaved.
      LOG(ERROR) << names::kInvalidBase64Content << chosen->value();
      return;
    }
    bytes = std::move(*decoded);
  }
  // Appends are posted to this same runner, so the order between a save and the appends that
  // follow it rests on the runner.
  PostFrontEndFileWrite(workspace.file_runner, *chosen, std::move(bytes),
                        FrontEndFileWrite::kSave);
}

// Adds to a file that FrontEndSaveFile has already placed. The path comes from saved_files, so the
// front end cannot choose a target by naming a path.
void WebContentsWrapper::FrontEndAppendFile(const std::string& url,
                                            const std::string& content) {
  FrontEndWorkspace& workspace = front_end_workspace();
  auto saved = workspace.saved_files.find(url);
  // A URL without a saved file is ignored, and no message is sent for it.
  if (saved == workspace.saved_files.end()) {
    return;
  }
  base::Value::List values;
  values.Append(url);
  CallFrontEnd(front_end_host_.get(), names::kAppendedToUrl, std::move(values));
  PostFrontEndFileWrite(workspace.file_runner, saved->second, content,
                        FrontEndFileWrite::kAppend);
}

// Starts one indexing job and reports it in up to three kinds of message: the total work, the work
// done so far, and the end. The request id ties them together and is the key for
// FrontEndStopIndexing.
void WebContentsWrapper::FrontEndIndexPath(int request_id,
                                           const std::string& path,
                                           const std::string& excluded) {
  // Builds all three messages. It captures nothing, so it can itself be bound as a plain argument
  // into the callbacks below. With `work` set the message is (id, path, number), such as (5, path,
  // 120); without it the message is (5, path) and means done.
  auto call = [](base::WeakPtr<WebContentsWrapper> wrapper, const char* method,
                 int request_id, std::string path, std::optional<int> work) {
    // Indexing can outlast the wrapper, and its late reports are then dropped.
    if (!wrapper) {
      return;
    }
    base::Value::List values;
    values.Append(request_id);
    values.Append(std::move(path));
    if (work) {
      values.Append(*work);
    } else if (wrapper->front_end_workspace_) {
      // Done: the id can be used again.
      wrapper->front_end_workspace_->indexing_jobs.erase(request_id);
    }
    CallFrontEnd(wrapper->front_end_host_.get(), method, std::move(values));
  };
  // A refused folder is answered as done at once, so the front end does not wait for work that
  // will not start.
  if (!FrontEndMayRead(front_end_host_.get(), web_contents_, path)) {
    call(GetWeakPtr(), names::kIndexingDone, request_id, path, std::nullopt);
    return;
  }
  FrontEndWorkspace& workspace = front_end_workspace();
  // A second request under a running id is ignored. Storing its job would overwrite the entry
  // through which FrontEndStopIndexing finds the first one.
  if (workspace.indexing_jobs.contains(request_id)) {
    return;
  }
  std::vector<base::FilePath> excluded_folders;
  // The excluded folders come as a JSON list of texts. Entries of other kinds are skipped, so
  // ["a", 7] excludes only a. Text that does not parse as a list excludes nothing, and indexing
  // still goes ahead.
  std::optional<base::Value> parsed = base::JSONReader::Read(excluded);
  if (parsed && parsed->is_list()) {
    for (const base::Value& folder : parsed->GetList()) {
      if (const std::string* text = folder.GetIfString()) {
        excluded_folders.push_back(base::FilePath::FromUTF8Unsafe(*text));
      }
    }
  }
  base::WeakPtr<WebContentsWrapper> weak = GetWeakPtr();
  // The entry is stored after IndexPath returns, and the done callback erases it. The callbacks
  // therefore have to run later than this statement, or a finished job would keep its id occupied.
  workspace.indexing_jobs[request_id] = FrontEndFileIndexer::IndexPath(
      base::FilePath::FromUTF8Unsafe(path), std::move(excluded_folders),
      base::BindRepeating(
          [](decltype(call) call, base::WeakPtr<WebContentsWrapper> weak,
             int request_id, std::string path, int total) {
            call(weak, names::kIndexingTotalWork, request_id, path, total);
          },
          call, weak, request_id, path),
      base::BindRepeating(
          [](decltype(call) call, base::WeakPtr<WebContentsWrapper> weak,
             int request_id, std::string path, int worked) {
            call(weak, names::kIndexingWorked, request_id, path, worked);
          },
          call, weak, request_id, path),
      base::BindOnce(
          [](decltype(call) call, base::WeakPtr<WebContentsWrapper> weak,
             int request_id, std::string path) {
            call(weak, names::kIndexingDone, request_id, path, std::nullopt);
          },
          call, weak, request_id, path));
}

void WebContentsWrapper::FrontEndStopIndexing(int request_id) {
  if (!front_end_workspace_) {
    return;
  }
  auto job = front_end_workspace_->indexing_jobs.find(request_id);
  if (job == front_end_workspace_->indexing_jobs.end()) {
    return;
  }
  // Stopped while the iterator is still valid, since erasing ends it. The id is free again
  // afterwards; this method itself sends the front end no message.
  job->second->Stop();
  front_end_workspace_->indexing_jobs.erase(job);
}

// Sends its result as (id, path, list of files). Unlike indexing, a search is not entered in the
// workspace, so FrontEndStopIndexing does not reach it and a repeated id is not held back.
void WebContentsWrapper::FrontEndSearchPath(int request_id,
                                            const std::string& path,
                                            const std::string& query) {
  auto completed = [](base::WeakPtr<WebContentsWrapper> wrapper, int request_id,
                      std::string path, const std::vector<std::string>& found) {
    // The search may finish after the wrapper is gone; its result is then dropped.
    if (!wrapper) {
      return;
    }
    base::Value::List files;
    for (const std::string& file : found) {
      files.Append(file);
    }
    base::Value::List values;
    values.Append(request_id);
    values.Append(std::move(path));
    values.Append(std::move(files));
    CallFrontEnd(wrapper->front_end_host_.get(), names::kSearchCompleted,
                 std::move(values));
  };
  // A refused folder gives an empty list, which the front end cannot tell from a search without
  // hits.
  if (!FrontEndMayRead(front_end_host_.get(), web_contents_, path)) {
    completed(GetWeakPtr(), request_id, path, {});
    return;
  }
  FrontEndFileIndexer::SearchInPath(
      base::FilePath::FromUTF8Unsafe(path), query,
      base::BindOnce(completed, GetWeakPtr(), request_id, path));
}

void WebContentsWrapper::FrontEndEmitOpenUrl(const std::string& url) {
  // The call need not come from script, so a scope is opened here for the local handles made
  // below; they are released on return.
  v8::HandleScope handle_scope(isolate_);
  v8::Local<v8::Value> values[] = {gin::StringToV8(isolate_, url)};
  EmitWithArgs(surface::kDevToolsOpenUrlEvent, values);
}

void WebContentsWrapper::FrontEndEmitSearch(const std::string& query) {
  v8::HandleScope handle_scope(isolate_);
  v8::Local<v8::Value> values[] = {gin::StringToV8(isolate_, query)};
  EmitWithArgs(surface::kDevToolsSearchEvent, values);
}

void WebContentsWrapper::FrontEndSetColorPicker(bool active) {
  // Stopping when no eye dropper is active does nothing, as resetting an empty pointer has no
  // effect.
  if (!active) {
    eye_dropper_.reset();
    return;
  }
  // The wrapper owns the eye dropper, so its callback never outlives it.
  // A second start replaces the first.
  eye_dropper_.reset();
  eye_dropper_ = content::EyeDropper::Create(
      web_contents_, base::BindRepeating(&WebContentsWrapper::OnColorPicked,
                                         base::Unretained(this)));
}

void WebContentsWrapper::OnColorPicked(int red,
                                       int green,
                                       int blue,
                                       int alpha) {
  // The eye dropper belongs to the wrapper, not to the front end, so a colour can arrive after the
  // front end has closed. It is then dropped.
  if (!front_end_host_) {
    return;
  }
  base::Value::List values;
  values.Append(base::Value::Dict()
                    .Set("r", red)
                    .Set("g", green)
                    .Set("b", blue)
                    .Set("a", alpha));
  front_end_host_->CallClientFunction(devtools_names::kEyeDropperColorPicked,
                                      values);
}

}  // namespace vireo
