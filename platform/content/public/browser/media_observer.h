#ifndef PLATFORM_CONTENT_PUBLIC_BROWSER_MEDIA_OBSERVER_H_
#define PLATFORM_CONTENT_PUBLIC_BROWSER_MEDIA_OBSERVER_H_

namespace content {

// Told of media capture by pages. This build captures no media: nothing is
// reported yet. Lives on the UI thread.
class MediaObserver {
 protected:
  virtual ~MediaObserver() = default;
};

// Answers the engine's media permission requests with the devices it may
// use. Lives on the UI thread.
class MediaStreamRequestSource {
 protected:
  virtual ~MediaStreamRequestSource() = default;
};

}  // namespace content

#endif  // PLATFORM_CONTENT_PUBLIC_BROWSER_MEDIA_OBSERVER_H_
