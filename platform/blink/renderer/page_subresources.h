#ifndef PLATFORM_BLINK_RENDERER_PAGE_SUBRESOURCES_H_
#define PLATFORM_BLINK_RENDERER_PAGE_SUBRESOURCES_H_

#include <v8-function-callback.h>
#include <v8-local-handle.h>
#include <v8-object.h>
#include <v8-persistent-handle.h>

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/base/memory/weak_ptr.h"
#include "platform/blink/renderer/image_animations.h"
#include "platform/network/url/gurl.h"
#include "platform/skia/sk_bitmap.h"

namespace network {
class SimpleURLLoader;
}

namespace blink {

class WebLocalFrame;

// Loads the stylesheets and images a parsed document names, through the
// frame's subresource factories (so that protocol handlers and the
// web-security rules see them, as for scripts): each stylesheet link's
// sheet and its @import rules' sheets (and those of the style elements),
// each image, and the images the backgrounds of its shown boxes name. A
// link or image fires "load" at its element once it (and, for a sheet, its
// imports) arrived, "error" when it did not; the document's load event
// waits for all of them, and for the background images its boxes name
// when everything else arrived (as browsers hold it for those of rendered
// elements). Each image URL loads and decodes once per document, however
// many elements and boxes show it. Owned by its frame, for one document;
// deleting it drops its loads.
class PageSubresources {
 public:
  explicit PageSubresources(WebLocalFrame* frame);
  PageSubresources(const PageSubresources&) = delete;
  PageSubresources& operator=(const PageSubresources&) = delete;
  ~PageSubresources();

  // Starts the document's loads, and those of the links and images its
  // scripts add later; each delays the document's load event until it
  // ends.
  void Start();

  // The decoded image loaded for `src` (as written in the document, which
  // resolves it); null while none arrived or it did not decode.
  // A canvas's bitmap for the source the layout markup gives it.
  const SkBitmap* ImageFor(const std::string& src) const;
  // Whether the page's origin may read the pixels of the image loaded for
  // `src`: one of its own origin, a data: URL, or one whose response
  // allowed the page's origin by name, with credentials (images load with
  // the page's cookies).
  bool ImageIsOriginClean(const std::string& src) const;

  // The background images (as written: absolute, or relative to the
  // document) a layout of the document found its boxes naming: those not
  // asked for yet start loading in a task of their own. A failed one is
  // not asked for again and paints nothing. Asked before the load event,
  // they hold it back.
  void WantImages(const std::vector<std::string>& srcs);

  // The document's animated images, which `ImageFor` shows at their
  // current frames.
  ImageAnimations* image_animations() { return &animations_; }

 private:
  static void OnResourcesAdded(const v8::FunctionCallbackInfo<v8::Value>& info);

  // An element whose events wait for its loads: a link, an image, or a
  // style element's imports (no events).
  struct Root {
    v8::Global<v8::Object> element;
    int pending = 0;
    bool failed = false;
    bool fires = true;
    // The sheets its imports asked for: a sheet imports each URL once, so
    // a cycle of imports ends.
    std::set<std::string> imported;
  };
  enum class Kind { kStylesheet, kImport, kImage, kBackgroundImage };

  // Starts the resources `list` (the library's [{target, kind, href}])
  // names, relative to `base`, for root `root`; -1 makes a root for each.
  void StartList(v8::Local<v8::Value> list, const GURL& base, int root);
  // How an element asked for its load: its integrity, referrerpolicy and
  // crossorigin attributes (the last none without it).
  struct LoadOptions {
    std::string integrity;
    std::string referrer_policy;
    std::optional<std::string> cross_origin;
  };
  void Load(int root,
            Kind kind,
            v8::Local<v8::Object> target,
            const GURL& url,
            const LoadOptions& options = {});
  // Fetches `url` for root `root` (none for a background image).
  void StartFetch(int root,
                  Kind kind,
                  v8::Local<v8::Object> target,
                  const GURL& url,
                  const LoadOptions& options = {});
  void OnLoaded(int id, std::unique_ptr<std::string> body);
  // An image's load ended: `decoded` holds its pixels unless it failed.
  void OnImageLoaded(const std::string& url, bool decoded);
  void StartWantedImages();
  // Styles the document once nothing else holds its load event back, to
  // find the background images its boxes name.
  void LookBeforeLoad();
  void Finish(int root);
  bool IsImageOriginClean(const GURL& url, const std::string& allowed) const;

  WebLocalFrame* const frame_;  // Owns this.
  struct Fetch {
    int root = 0;
    Kind kind = Kind::kImage;
    std::string url;
    v8::Global<v8::Object> target;
    std::unique_ptr<network::SimpleURLLoader> loader;
    // What a style sheet's body must match (see MatchesIntegrity).
    std::string integrity;
  };
  std::map<int, Fetch> fetches_;
  std::map<int, Root> roots_;
  // Decoded images by the URL they were asked for, for layout.
  std::map<std::string, SkBitmap> images_;
  ImageAnimations animations_;
  // Every image URL asked for, by elements or by backgrounds, and how its
  // one load goes.
  struct ImageLoad {
    enum class State { kLoading, kDecoded, kFailed };
    State state = State::kLoading;
    // The elements' roots waiting for it.
    std::vector<int> roots;
    // Whether it holds the document's load event back.
    bool holds_load = false;
  };
  std::map<std::string, ImageLoad> image_loads_;
  // Background images asked for, to start in the next task.
  std::vector<GURL> wanted_;
  bool looked_before_load_ = false;
  std::set<std::string> clean_images_;
  // Holds this for the library's callback, which may outlive it in the
  // realm; emptied on destruction.
  v8::Global<v8::Object> cell_;
  int next_id_ = 1;
  base::WeakPtrFactory<PageSubresources> weak_factory_{this};
};

}  // namespace blink

#endif  // PLATFORM_BLINK_RENDERER_PAGE_SUBRESOURCES_H_
