/*
 * Keeps the PDF responses of one web contents in a map keyed by frame tree node id, with a second
 * map under the same keys for the embedding element's id. The manager is user data of the
 * contents, which owns it, and the manager owns the containers. Adding a stream, removing it and
 * deleting its frame update both maps together, so an id does not outlive its stream.
 */
#include "platform/extensions/browser/pdf_viewer_stream_manager.h"

#include <utility>

#include "platform/content/public/browser/render_frame_host.h"
#include "platform/content/public/browser/web_contents.h"

namespace extensions {

namespace {

// Only the address serves as the user data key; the value is not read.
const char kManagerKey = 0;

}  // namespace

// The tab id stays -1, `embedded` false and the response empty.
StreamContainer::StreamContainer(const GURL& original_url)
    : original_url_(original_url) {}

StreamContainer::StreamContainer(int tab_id,
                                 bool embedded,
                                 const GURL& handler_url,
                                 const std::string& extension_id,
                                 StreamResponse response,
                                 const GURL& original_url)
    : tab_id_(tab_id),
      embedded_(embedded),
      handler_url_(handler_url),
      extension_id_(extension_id),
      response_(std::move(response)),
      original_url_(original_url) {}

StreamContainer::~StreamContainer() = default;

// static
PdfViewerStreamManager* PdfViewerStreamManager::FromWebContents(
    content::WebContents* contents) {
  return contents ? static_cast<PdfViewerStreamManager*>(
                        contents->GetUserData(&kManagerKey))
                  : nullptr;
}

// static
PdfViewerStreamManager* PdfViewerStreamManager::GetOrCreateForWebContents(
    content::WebContents* contents) {
  PdfViewerStreamManager* manager = FromWebContents(contents);
  // `contents` must not be null here, unlike in `FromWebContents`. The raw pointer is taken before
  // the move, which leaves `made` empty.
  if (!manager) {
    auto made = std::make_unique<PdfViewerStreamManager>(contents);
    manager = made.get();
    contents->SetUserData(&kManagerKey, std::move(made));
  }
  return manager;
}

PdfViewerStreamManager::PdfViewerStreamManager(content::WebContents* contents)
    : content::WebContentsObserver(contents) {}
PdfViewerStreamManager::~PdfViewerStreamManager() = default;

void PdfViewerStreamManager::AddStreamContainer(
    content::RenderFrameHost* embedder,
    std::unique_ptr<StreamContainer> container) {
  // Replacing destroys the old container, so pointers from `GetStreamContainer` dangle, while weak
  // pointers become null.
  containers_[embedder->GetFrameTreeNodeId()] = std::move(container);
  // This overload carries no id. If frame 7 was added with id "a" and is now replaced here,
  // `GetInternalId` would still return "a" without the erase.
  internal_ids_.erase(embedder->GetFrameTreeNodeId());
}

void PdfViewerStreamManager::AddStreamContainer(
    int frame_tree_node_id,
    const std::string& internal_id,
    std::unique_ptr<StreamContainer> container) {
  containers_[frame_tree_node_id] = std::move(container);
  internal_ids_[frame_tree_node_id] = internal_id;
}

StreamContainer* PdfViewerStreamManager::GetStreamContainer(
    content::RenderFrameHost* embedder) {
  if (!embedder) {
    return nullptr;
  }
  // `find` adds no null entry for an unknown frame, as `operator[]` would.
  auto found = containers_.find(embedder->GetFrameTreeNodeId());
  return found == containers_.end() ? nullptr : found->second.get();
}

void PdfViewerStreamManager::FrameDeleted(int frame_tree_node_id) {
  RemoveStreamContainer(frame_tree_node_id);
}

void PdfViewerStreamManager::RemoveStreamContainer(int frame_tree_node_id) {
  containers_.erase(frame_tree_node_id);
  internal_ids_.erase(frame_tree_node_id);
}

std::string PdfViewerStreamManager::GetInternalId(
    content::RenderFrameHost* embedder) const {
  if (!embedder) {
    return std::string();
  }
  auto found = internal_ids_.find(embedder->GetFrameTreeNodeId());
  return found == internal_ids_.end() ? std::string() : found->second;
}

void PdfViewerStreamManager::SetPluginCanSave(
    content::RenderFrameHost* embedder,
    bool can_save) {
  // Without a stream the flag is dropped, not kept for a later one; each new container starts with
  // false.
  if (StreamContainer* container = GetStreamContainer(embedder)) {
    container->set_can_save(can_save);
  }
}

}  // namespace extensions
