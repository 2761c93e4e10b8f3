// Files dropped on a page: read grants for its process, then the drag's
// events in the page.
#include <sys/stat.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/base/json/json_writer.h"
#include "platform/base/values.h"
#include "platform/content/browser/render_process_host_impl.h"
#include "platform/content/browser/web_contents_impl.h"
#include "platform/content/public/browser/child_process_security_policy.h"
#include "platform/content/public/browser/dropped_entries.h"
#include "platform/content/public/browser/page_input.h"
#include "platform/network/net/base/mime_util.h"

namespace content {

// The whole drop travels as one JSON list in the fifth string of a "drop" input message, one
// record for each path that could be used. The point is passed on unchanged, and with no live main
// frame nothing is granted or sent.
void DeliverFileDropToPage(WebContents* contents,
                           int32_t x,
                           int32_t y,
                           const std::vector<base::FilePath>& paths) {
  auto* impl = dynamic_cast<WebContentsImpl*>(contents);
  auto* frame =
      impl ? static_cast<RenderFrameHostImpl*>(impl->GetPrimaryMainFrame())
           : nullptr;
  if (!frame || !frame->IsRenderFrameLive()) {
    return;
  }
  base::Value::List records;
  for (const base::FilePath& path : paths) {
    struct stat status;
    // stat follows links, so a link counts as what it points to. Paths that are gone, and sockets,
    // pipes or devices, are left out while the rest of the drop goes on.
    if (::stat(path.value().c_str(), &status) != 0 ||
        !(S_ISREG(status.st_mode) || S_ISDIR(status.st_mode))) {
      continue;
    }
    const bool directory = S_ISDIR(status.st_mode);
    // A folder's files are read through its handle, never as a File.
    if (!directory) {
      // Granted before the message is dispatched, so the process may already read the file when
      // the page sees the drop.
      ChildProcessSecurityPolicy::GetInstance()->GrantReadFile(
          frame->GetProcess()->GetID(), path.value());
    }
    std::string type;
    if (directory || !net::GetMimeTypeFromFile(path, &type)) {
      type.clear();
    }
    base::Value::Dict record;
    record.Set("token", DroppedEntries::Add(frame->GetGlobalId(),
                                            frame->GetLastCommittedOrigin(),
                                            path, directory));
    record.Set("directory", directory);
    record.Set("path", path.value());
    record.Set("name", path.BaseName().value());
    record.Set("relativePath", "");
    record.Set("type", type);
    // A double, because base::Value's integer has 32 bits and a file's size can exceed that.
    record.Set("size", directory ? 0.0 : static_cast<double>(status.st_size));
    // Milliseconds since the epoch: 1700000000 s and 123456789 ns give 1700000000123, the integer
    // division dropping the rest.
    record.Set("lastModified",
               static_cast<double>(status.st_mtim.tv_sec) * 1000.0 +
                   static_cast<double>(status.st_mtim.tv_nsec / 1000000));
    records.Append(base::Value(std::move(record)));
  }
  std::string text;
  if (!base::JSONWriter::Write(base::Value(std::move(records)), &text)) {
    return;
  }
  frame->process()->DispatchPageInput(frame->GetRoutingID(), x, y,
                                      {"drop", "", "", "", text, ""});
}

}  // namespace content
