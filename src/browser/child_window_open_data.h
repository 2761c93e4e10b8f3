#ifndef SRC_BROWSER_CHILD_WINDOW_OPEN_DATA_H_
#define SRC_BROWSER_CHILD_WINDOW_OPEN_DATA_H_

#include <cstdint>
#include <string>

#include "platform/base/memory/scoped_refptr.h"
#include "platform/base/supports_user_data.h"
#include "platform/network/public/cpp/resource_request_body.h"
#include "platform/network/url/gurl.h"

namespace content {
class WebContents;
}

namespace vireo {

// What a window-open request leaves on the web contents it creates,
// attached to it as user data under `kUserDataKey`. Lives on the UI thread.
class ChildWindowOpenData : public base::SupportsUserData::Data {
 public:
  static const char kUserDataKey[];

  // `opener` is the contents that asked for the window; not owned, and
  // only compared once it may be gone.
  explicit ChildWindowOpenData(content::WebContents* opener);
  ChildWindowOpenData(const ChildWindowOpenData&) = delete;
  ChildWindowOpenData& operator=(const ChildWindowOpenData&) = delete;
  ~ChildWindowOpenData() override;

  content::WebContents* opener() const { return opener_; }

  GURL target_url;
  std::string frame_name;
  GURL referrer_url;
  // The engine's referrer policy; 1 is its default.
  int32_t referrer_policy = 1;
  std::string raw_features;
  scoped_refptr<network::ResourceRequestBody> body;

 private:
  content::WebContents* opener_;
};

}  // namespace vireo

#endif  // SRC_BROWSER_CHILD_WINDOW_OPEN_DATA_H_
