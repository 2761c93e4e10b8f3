#ifndef PLATFORM_CONTENT_PUBLIC_UTILITY_CONTENT_UTILITY_CLIENT_H_
#define PLATFORM_CONTENT_PUBLIC_UTILITY_CONTENT_UTILITY_CLIENT_H_

namespace mojo {
class BinderMap;
class ServiceFactory;
}  // namespace mojo

namespace content {

// The embedder's hooks in a utility process. Each hook does nothing by
// default.
class ContentUtilityClient {
 public:
  ContentUtilityClient();
  virtual ~ContentUtilityClient();

  // Called when the utility process's main thread starts.
  virtual void UtilityThreadStarted();
  // The interfaces the process exposes to the browser.
  virtual void ExposeInterfaces(mojo::BinderMap* binders);
  // Services that run on the process's main thread, and on its I/O thread.
  virtual void RegisterMainThreadServices(mojo::ServiceFactory* services);
  virtual void RegisterIoThreadServices(mojo::ServiceFactory* services);
};

}  // namespace content

#endif  // PLATFORM_CONTENT_PUBLIC_UTILITY_CONTENT_UTILITY_CLIENT_H_
