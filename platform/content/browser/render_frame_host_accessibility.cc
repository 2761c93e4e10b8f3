/*
 * Fetches a frame's accessibility tree from its renderer and turns the JSON reply into
 * PageAccessibilityNode entries. Each request gets a number, and its callback waits in
 * tree_callbacks_ until OnAccessibilityTree() arrives with that number. A false return means that
 * no reply will come and the callback is not run.
 */
#include <utility>

#include "platform/base/json/json_reader.h"
#include "platform/base/values.h"
#include "platform/content/browser/web_contents_impl.h"
#include "platform/content/public/browser/page_accessibility_tree.h"

namespace content {
namespace {

// The renderer's nodes; none when the text is not the list it sends.
std::optional<std::vector<PageAccessibilityNode>> ReadNodes(
    const std::string& json) {
  std::optional<base::Value> value = base::JSONReader::Read(json);
  if (!value || !value->is_list()) {
    return std::nullopt;
  }
  std::vector<PageAccessibilityNode> nodes;
  for (const base::Value& item : value->GetList()) {
    const base::Value::List* entry = item.GetIfList();
    // Each entry is a depth and a list of strings: [[0,["a"]],[1,[]]] gives a node of depth 0 with
    // one property and a node of depth 1 with none. One bad entry rejects the whole list.
    if (!entry || entry->size() != 2 || !(*entry)[0].is_int() ||
        (*entry)[0].GetInt() < 0 || !(*entry)[1].is_list()) {
      return std::nullopt;
    }
    PageAccessibilityNode node;
    node.depth = (*entry)[0].GetInt();
    for (const base::Value& property : (*entry)[1].GetList()) {
      if (!property.is_string()) {
        return std::nullopt;
      }
      node.properties.push_back(property.GetString());
    }
    nodes.push_back(std::move(node));
  }
  return nodes;
}

}  // namespace

bool RequestPageAccessibilityTree(RenderFrameHost* frame,
                                  PageAccessibilityTreeCallback callback) {
  // A null frame or another kind of host casts to null, which gives false.
  auto* host = dynamic_cast<RenderFrameHostImpl*>(frame);
  return host && host->RequestAccessibilityTree(std::move(callback));
}

bool RenderFrameHostImpl::RequestAccessibilityTree(
    PageAccessibilityTreeCallback callback) {
  if (!IsRenderFrameLive()) {
    return false;
  }
  const uint32_t request = ++last_tree_request_;
  if (!process_->RequestAccessibilityTree(GetRoutingID(), request)) {
    return false;
  }
  // Stored only once the request is sent, so a failed send leaves no entry behind.
  tree_callbacks_[request] = std::move(callback);
  return true;
}

void RenderFrameHostImpl::OnAccessibilityTree(uint32_t request,
                                              bool has_document,
                                              const std::string& json) {
  auto found = tree_callbacks_.find(request);
  if (found == tree_callbacks_.end()) {
    return;
  }
  // Removed from the map before it runs, so the callback may start another request and a repeated
  // reply finds nothing.
  PageAccessibilityTreeCallback callback = std::move(found->second);
  tree_callbacks_.erase(found);
  std::move(callback).Run(has_document ? ReadNodes(json) : std::nullopt);
}

}  // namespace content
