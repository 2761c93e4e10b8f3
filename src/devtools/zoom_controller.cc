#include "src/devtools/zoom_controller.h"

#include <memory>

#include "platform/content/public/browser/web_contents.h"

namespace vireo {
namespace {

const char kZoomControllerKey = 0;

}  // namespace

// static
ZoomController* ZoomController::CreateForWebContents(
    content::WebContents* web_contents) {
  if (ZoomController* existing = FromWebContents(web_contents)) {
    return existing;
  }
  if (!web_contents) {
    return nullptr;
  }
  auto* controller = new ZoomController();
  web_contents->SetUserData(&kZoomControllerKey,
                            std::unique_ptr<ZoomController>(controller));
  return controller;
}

// static
ZoomController* ZoomController::FromWebContents(
    content::WebContents* web_contents) {
  return web_contents ? static_cast<ZoomController*>(
                            web_contents->GetUserData(&kZoomControllerKey))
                      : nullptr;
}

}  // namespace vireo
