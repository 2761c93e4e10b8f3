/*
 * Carries extension traffic between the browser and its renderers in both directions. Calls come
 * in through a frame's pipe: the JSON arguments are parsed, a request is filled in largely from
 * what the browser knows of the frame, and the dispatcher's answer returns as JSON. Outward, one
 * updater keeps a JSON list of enabled extensions for each followed context and sends it whole to
 * that context's processes. The list is cached until something changes, so a change must drop the
 * cached list before sending, or the old one goes out again.
 */
#include "src/extensions/extension_renderer_link.h"

#include <map>
#include <utility>
#include <vector>

#include "platform/base/files/file_util.h"
#include "platform/base/functional/bind.h"
#include "platform/base/json/json_reader.h"
#include "platform/base/json/json_writer.h"
#include "platform/base/logging.h"
#include "platform/base/no_destructor.h"
#include "platform/base/platform_journal.h"
#include "platform/base/threading/thread_restrictions.h"
#include "platform/base/values.h"
#include "platform/content/public/browser/render_frame_host.h"
#include "platform/content/public/browser/render_process_host.h"
#include "platform/content/public/browser/web_contents.h"
#include "platform/extensions/browser/extension_function_dispatcher.h"
#include "platform/extensions/browser/extension_prefs.h"
#include "platform/extensions/browser/extension_system.h"
#include "platform/extensions/browser/user_script_loader.h"
#include "platform/extensions/common/context_type.h"
#include "platform/extensions/common/extension.h"
#include "platform/extensions/common/file_util.h"
#include "platform/extensions/common/message_bundle.h"
#include "src/extensions/app_extension_system.h"
#include "src/extensions/app_extension_web_contents_observer.h"

namespace vireo {

namespace {

using extensions::ContextType;

// The reason is journalled before the process is looked up, so it is recorded even when the
// process has already gone and there is nothing left to shut down.
void EndRenderer(int process_id, const char* why) {
  base::PlatformJournal::Record(std::string("extensions.BadMessage(") + why +
                                ")");
  if (content::RenderProcessHost* host =
          content::RenderProcessHost::FromID(process_id)) {
    host->Shutdown(extensions::kBadMessageExitCode);
  }
}

base::Value::List TextList(const std::vector<std::string>& texts) {
  base::Value::List list;
  for (const std::string& text : texts) {
    list.Append(text);
  }
  return list;
}

// The texts of `names`, files of the extension's folder: only a regular
// file whose real path lies inside it is read (the loader and the
// run-time registration have checked, but the folder may have changed).
// Style sheets are localised from the extension's messages.
base::Value::List FileTexts(const extensions::Extension& extension,
                            const std::vector<std::string>& names,
                            bool localize = false) {
  // The files are read synchronously on the calling thread, which needs this exemption from the
  // ban on blocking there.
  base::ScopedAllowBlocking allow_blocking;
  base::Value::List texts;
  std::map<std::string, std::string> messages;
  // The messages are loaded once for all the names, and not at all when there is no style sheet to
  // localise.
  if (localize && !names.empty()) {
    messages = extensions::LoadMessages(extension);
  }
  for (const std::string& name : names) {
    std::string text;
    base::FilePath file =
        extensions::file_util::ResolveInsideRoot(extension.path(), name);
    // A file that is refused or unreadable still adds an entry, an empty text, so the result keeps
    // one text per name in the same order: for two names with the second missing, it is the first
    // text and "". The clear drops whatever a failed read left behind.
    if (file.empty() || !base::ReadFileToString(file, &text)) {
      LOG(WARNING) << "Content script file unreadable: " << name;
      text.clear();
    }
    texts.Append(localize ? extensions::ReplaceMessages(text, messages)
                          : std::move(text));
  }
  return texts;
}

}  // namespace

// static
void ExtensionFrameHost::Bind(content::RenderFrameHost* frame,
                              mojo::PendingAssociatedEndpoint endpoint) {
  // Nobody keeps this pointer: the object owns itself and is deleted by the disconnect handler its
  // constructor sets.
  new ExtensionFrameHost(frame, std::move(endpoint));
}

// Ids are kept instead of the frame's pointer, because the frame may be destroyed before the pipe
// closes; each request looks the frame up afresh.
ExtensionFrameHost::ExtensionFrameHost(content::RenderFrameHost* frame,
                                       mojo::PendingAssociatedEndpoint endpoint)
    : process_id_(frame->GetProcess()->GetID()),
      routing_id_(frame->GetRoutingID()) {
  // The receiver has to be bound before a disconnect handler can be set on it.
  receiver_.Bind(mojo::PendingAssociatedReceiver<mojom::ExtensionFrameHostIpc>(
      std::move(endpoint)));
  receiver_.set_disconnect_handler(base::BindOnce(
      [](base::WeakPtr<ExtensionFrameHost> self) {
        if (self) {
          delete self.get();
        }
      },
      weak_factory_.GetWeakPtr()));
}

ExtensionFrameHost::~ExtensionFrameHost() = default;

void ExtensionFrameHost::Request(const std::string& name,
                                 const std::string& arguments,
                                 uint32_t /*request_id*/,
                                 uint32_t context_type,
                                 const std::string& extension_id,
                                 bool user_gesture,
                                 RequestCallback callback) {
  content::RenderFrameHost* frame =
      content::RenderFrameHost::FromID(process_id_, routing_id_);
  if (!frame) {
    return;
  }
  std::optional<base::Value> list = base::JSONReader::Read(arguments);
  // The list check lets GetList be called below, and the range check comes before the cast to
  // ContextType. Arguments of "[1]" pass; "{}" or a text cut short ends the renderer, as does a
  // context type above kWebPage.
  if (!list || !list->is_list() ||
      context_type > static_cast<uint32_t>(ContextType::kWebPage)) {
    EndRenderer(process_id_, "malformed extension call");
    return;
  }
  extensions::ExtensionFunctionRequest request;
  request.name = name;
  request.arguments = std::move(list->GetList());
  request.context_type = static_cast<ContextType>(context_type);
  request.has_callback = true;
  request.user_gesture = user_gesture;
  request.source_url = frame->GetLastCommittedURL();
  request.routing_id = routing_id_;
  // The renderer's claim, which stands for the other context types; for an extension page the
  // block below overwrites it.
  request.extension_id = extension_id;
  if (request.context_type == ContextType::kPrivilegedExtension) {
    // An extension page speaks for the extension whose document the
    // browser committed in the frame, whatever it claims; a frame of no
    // extension's document speaks for none.
    AppExtensionWebContentsObserver* observer =
        AppExtensionWebContentsObserver::FromWebContents(
            content::WebContents::FromRenderFrameHost(frame));
    request.extension_id =
        observer ? observer->GetExtensionIdForFrame(frame) : std::string();
  }
  extensions::ExtensionFunctionDispatcher dispatcher(
      frame->GetProcess()->GetBrowserContext());
  // The bound callback owns the reply and refers neither to this object nor to the local
  // dispatcher. A result list holding the number 3 is answered as true with "[3]"; every response
  // type other than kSucceeded is answered as false, with the error text beside it.
  dispatcher.Dispatch(
      std::move(request), process_id_,
      base::BindOnce(
          [](RequestCallback callback, extensions::ResponseType type,
             base::Value::List results, const std::string& error) {
            std::string json;
            base::JSONWriter::Write(base::Value(std::move(results)), &json);
            std::move(callback).Run(
                type == extensions::ResponseType::kSucceeded, json, error);
          },
          std::move(callback)));
}

// static
ExtensionRendererUpdater& ExtensionRendererUpdater::Get() {
  static base::NoDestructor<ExtensionRendererUpdater> updater;
  return *updater;
}

ExtensionRendererUpdater::ExtensionRendererUpdater() = default;
ExtensionRendererUpdater::~ExtensionRendererUpdater() = default;

void ExtensionRendererUpdater::Watch(content::BrowserContext* context) {
  // A second call for the same context stops here, so the registry does not get this observer
  // twice. Nothing is sent from here: processes hear when they become ready, on a change, or
  // through RendererFor.
  if (!contexts_.insert(context).second) {
    return;
  }
  if (extensions::ExtensionRegistry* registry =
          extensions::ExtensionRegistry::Get(context)) {
    registry->AddObserver(this);
  }
}

void ExtensionRendererUpdater::Unwatch(content::BrowserContext* context) {
  if (!contexts_.erase(context)) {
    return;
  }
  // The maps are keyed by the context's address, so a list left behind could be taken for that of
  // a later context at the same address.
  lists_.erase(context);
  if (extensions::ExtensionRegistry* registry =
          extensions::ExtensionRegistry::Get(context)) {
    registry->RemoveObserver(this);
  }
}

void ExtensionRendererUpdater::OnProcessReady(
    content::RenderProcessHost* host) {
  // A relaunched process gets a fresh end.
  remotes_.erase(host->GetID());
  // The process is noted even if its context is not followed yet, so that a change after a later
  // Watch still reaches it.
  processes_.insert(host->GetID());
  SendTo(host);
}

mojom::ExtensionRendererIpc* ExtensionRendererUpdater::RendererFor(
    content::RenderProcessHost* host) {
  if (!host || !contexts_.contains(host->GetBrowserContext())) {
    return nullptr;
  }
  auto found = remotes_.find(host->GetID());
  // The first use for a process sends it the list, ahead of whatever the caller sends on the same
  // interface. SendTo adds no entry when there is no channel, hence the second lookup.
  if (found == remotes_.end()) {
    processes_.insert(host->GetID());
    SendTo(host);
    found = remotes_.find(host->GetID());
  }
  return found == remotes_.end() || !found->second.is_connected()
             ? nullptr
             : found->second.get();
}

void ExtensionRendererUpdater::OnUserScriptsChanged(
    content::BrowserContext* context) {
  if (!contexts_.contains(context)) {
    return;
  }
  lists_.erase(context);
  SendToContext(context);
}

void ExtensionRendererUpdater::OnExtensionLoaded(
    content::BrowserContext* context,
    const extensions::Extension* /*extension*/) {
  // The list goes first, since ListFor returns a cached one unread.
  lists_.erase(context);
  SendToContext(context);
}

void ExtensionRendererUpdater::OnExtensionUnloaded(
    content::BrowserContext* context,
    const extensions::Extension* /*extension*/,
    extensions::UnloadedExtensionReason /*reason*/) {
  // There is no separate removal message: the processes get the whole list anew.
  lists_.erase(context);
  SendToContext(context);
}

void ExtensionRendererUpdater::SendToContext(content::BrowserContext* context) {
  for (auto it = processes_.begin(); it != processes_.end();) {
    content::RenderProcessHost* host = content::RenderProcessHost::FromID(*it);
    // An ended process is dropped along with its remote. Erasing yields the next iterator, so only
    // the kept entries are stepped over by hand; SendTo leaves processes_ alone, which keeps the
    // iterator valid.
    if (!host) {
      remotes_.erase(*it);
      it = processes_.erase(it);
      continue;
    }
    if (host->GetBrowserContext() == context) {
      SendTo(host);
    }
    ++it;
  }
}

void ExtensionRendererUpdater::SendTo(content::RenderProcessHost* host) {
  content::BrowserContext* context = host->GetBrowserContext();
  if (!contexts_.contains(context)) {
    return;
  }
  mojo::AssociatedInterfaceChannel* channel = host->GetChannel();
  if (!channel) {
    return;
  }
  auto found = remotes_.find(host->GetID());
  // The remote is built in place in the map and bound once; later sends to the same process reuse
  // it until OnProcessReady discards it.
  if (found == remotes_.end()) {
    found = remotes_.try_emplace(host->GetID()).first;
    channel->GetAssociatedInterface(&found->second);
  }
  found->second->SetExtensions(ListFor(context));
}

std::string ExtensionRendererUpdater::ListFor(
    content::BrowserContext* context) {
  // After a change with three processes to tell, the first send builds the list and reads the
  // files, and the other two reuse the text.
  auto cached = lists_.find(context);
  if (cached != lists_.end()) {
    return cached->second;
  }
  base::Value::List list;
  extensions::ExtensionRegistry* registry =
      extensions::ExtensionRegistry::Get(context);
  extensions::ExtensionSystem* system =
      extensions::ExtensionSystem::Get(context);
  extensions::ExtensionPrefs* prefs =
      system ? system->extension_prefs() : nullptr;
  AppExtensionSystem* app_system = AppExtensionSystem::Get(context);
  extensions::UserScriptManager* user_scripts =
      app_system ? app_system->user_script_manager() : nullptr;
  if (registry) {
    for (const auto& [id, extension] : registry->enabled_extensions()) {
      base::Value::Dict item;
      item.Set("id", id);
      item.Set("manifestVersion", extension->manifest_version());
      item.Set("component", extension->is_component());
      item.Set("allowFileAccess", prefs && prefs->AllowFileAccess(id));
      item.Set("apiPermissions", TextList(extension->api_permissions()));
      item.Set("hostPermissions", TextList(extension->host_permissions()));
      base::Value::List scripts;
      for (const extensions::Extension::ContentScript& script :
           extension->content_scripts()) {
        base::Value::Dict entry;
        entry.Set("matches", TextList(script.matches));
        entry.Set("excludeMatches", TextList(script.exclude_matches));
        entry.Set("js", FileTexts(*extension, script.js));
        entry.Set("css", FileTexts(*extension, script.css, true));
        entry.Set("runAt", script.run_at);
        entry.Set("allFrames", script.all_frames);
        entry.Set("matchAboutBlank", script.match_about_blank);
        entry.Set("matchOriginAsFallback", script.match_origin_as_fallback);
        scripts.Append(std::move(entry));
      }
      // Scripts added at run time follow the manifest's.
      const extensions::UserScriptLoader* loader =
          user_scripts ? user_scripts->FindLoader(id) : nullptr;
      // The conditional yields a temporary vector that lives as long as the loop, so a missing
      // loader simply gives no rounds.
      for (const extensions::UserScript& script :
           loader ? loader->loaded_scripts()
                  : std::vector<extensions::UserScript>()) {
        // This test depends on the context, so a list made for one context must not be sent to
        // another.
        if (context->IsOffTheRecord() && !script.incognito_enabled) {
          continue;
        }
        base::Value::Dict entry;
        entry.Set("matches", TextList(script.matches));
        entry.Set("excludeMatches", TextList(script.exclude_matches));
        entry.Set("js", FileTexts(*extension, script.js));
        entry.Set("css", FileTexts(*extension, script.css, true));
        entry.Set("runAt", script.run_at);
        entry.Set("allFrames", script.all_frames);
        entry.Set("mainWorld", script.main_world);
        entry.Set("matchOriginAsFallback", script.match_origin_as_fallback);
        scripts.Append(std::move(entry));
      }
      item.Set("contentScripts", std::move(scripts));
      list.Append(std::move(item));
    }
  }
  std::string json;
  base::JSONWriter::Write(base::Value(std::move(list)), &json);
  // With no enabled extensions the text is "[]", which is cached and sent like any other; that is
  // how a renderer learns that its last extension has gone.
  return lists_[context] = json;
}

}  // namespace vireo
