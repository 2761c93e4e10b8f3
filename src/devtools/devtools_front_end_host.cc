#include "src/devtools/devtools_front_end_host.h"

#include <utility>

#include "platform/content/public/browser/web_contents.h"
#include "platform/ui/views/view.h"

namespace vireo {

VIEWS_DEFINE_METADATA(DevToolsFrontEndView, views::View);

DevToolsFrontEndHost::DevToolsFrontEndHost(
    std::unique_ptr<content::WebContents> inspected,
    bool is_guest)
    : inspected_(std::move(inspected)),
      view_(std::make_unique<DevToolsFrontEndView>()),
      is_guest_(is_guest) {
  // Shown inside a page view, which never deletes it.
  view_->set_owned_by_client();
}

DevToolsFrontEndHost::~DevToolsFrontEndHost() {
  // The view first: it shows the page.
  view_.reset();
  std::unique_ptr<content::WebContents> inspected = std::move(inspected_);
  inspected.reset();
}

std::unique_ptr<content::WebContents>
DevToolsFrontEndHost::ReleaseWebContents() {
  view_.reset();
  return std::move(inspected_);
}

}  // namespace vireo
