#ifndef PLATFORM_CONTENT_PUBLIC_BROWSER_SHARED_WORKER_INFO_H_
#define PLATFORM_CONTENT_PUBLIC_BROWSER_SHARED_WORKER_INFO_H_

#include "platform/network/url/gurl.h"

namespace content {

// A running shared worker as the browser knows it: the script it fetched
// (whose origin is the worker's) and the renderer child it runs in.
struct SharedWorkerInfo {
  GURL script_url;
  int process_id = -1;
};

}  // namespace content

#endif  // PLATFORM_CONTENT_PUBLIC_BROWSER_SHARED_WORKER_INFO_H_
