/*
 * Lets script deliver a file drop to a page, looked up by its contents id, by turning the path
 * strings into file paths and passing them on with the point.
 */
#include "src/api/app/test/file_drop_controls.h"

#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/files/file_path.h"
#include "platform/content/public/browser/page_input.h"
#include "src/bridge/module_binding.h"
#include "src/contents/web_contents_wrapper.h"

namespace vireo {
namespace {

// False means there was no page to drop on; true means the drop was delivered, whatever the page
// did with it.
bool DropFiles(int32_t contents_id,
               int32_t x,
               int32_t y,
               const std::vector<std::string>& paths) {
  WebContentsWrapper* wrapper = WebContentsWrapper::FromId(contents_id);
  if (!wrapper || !wrapper->web_contents()) {
    return false;
  }
  std::vector<base::FilePath> files;
  for (const std::string& path : paths) {
    files.emplace_back(path);
  }
  content::DeliverFileDropToPage(wrapper->web_contents(), x, y, files);
  return true;
}

}  // namespace

void AddFileDropControls(v8::Isolate* isolate, v8::Local<v8::Object> exports) {
  SetExportMethod(isolate, exports, "dropFiles", &DropFiles);
}

}  // namespace vireo
