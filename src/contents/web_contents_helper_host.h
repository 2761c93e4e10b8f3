#ifndef SRC_CONTENTS_WEB_CONTENTS_HELPER_HOST_H_
#define SRC_CONTENTS_WEB_CONTENTS_HELPER_HOST_H_

#include <string>
#include <vector>

#include "platform/base/memory/weak_ptr.h"
#include "platform/mojo/bindings/associated.h"
#include "platform/mojo/bindings/pending.h"
#include "src/common/mojom/web_contents_helper_ipc.h"

namespace content {
class RenderFrameHost;
}

namespace vireo {

// The browser end of one frame's helper interface: a zoom the page's
// script set becomes its contents' zoom. Finds its frame again by id for
// every message; deletes itself when the renderer closes its end. UI
// thread.
class WebContentsHelperHost : public mojom::WebContentsHelperIpc {
 public:
  static void Bind(content::RenderFrameHost* frame,
                   mojo::PendingAssociatedEndpoint endpoint);
#if defined(VIREO_TESTING)
  // How many spelling requests all frames have sent so far.
  static int SpellingRequestsForTesting();
#endif

  WebContentsHelperHost(const WebContentsHelperHost&) = delete;
  WebContentsHelperHost& operator=(const WebContentsHelperHost&) = delete;
  ~WebContentsHelperHost() override;

  // mojom::WebContentsHelperIpc:
  void NotifyFirstLayout() override;
  void ApplyTransientZoom(double level) override;
  void SyncQuery(mojom::HelperPermissionKind kind,
                 const mojom::FrameToken& token,
                 SyncQueryCallback callback) override;
  void CheckSpelling(const std::string& word,
                     bool want_suggestions,
                     CheckSpellingCallback callback) override;
  void CheckWords(const std::vector<std::string>& words,
                  CheckWordsCallback callback) override;

 private:
  WebContentsHelperHost(content::RenderFrameHost* frame,
                        mojo::PendingAssociatedEndpoint endpoint);

  const int process_id_;
  const int routing_id_;
  mojo::AssociatedReceiver<mojom::WebContentsHelperIpc> receiver_{this};
  base::WeakPtrFactory<WebContentsHelperHost> weak_factory_{this};
};

}  // namespace vireo

#endif  // SRC_CONTENTS_WEB_CONTENTS_HELPER_HOST_H_
