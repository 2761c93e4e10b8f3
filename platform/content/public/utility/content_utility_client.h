#ifndef PLATFORM_CONTENT_PUBLIC_UTILITY_CONTENT_UTILITY_CLIENT_H_
#define PLATFORM_CONTENT_PUBLIC_UTILITY_CONTENT_UTILITY_CLIENT_H_

namespace content {

// The embedder's hooks in a utility process.
class ContentUtilityClient {
 public:
  ContentUtilityClient();
  virtual ~ContentUtilityClient();

  // Called when the utility process's main thread starts.
  virtual void UtilityThreadStarted();
};

}  // namespace content

#endif  // PLATFORM_CONTENT_PUBLIC_UTILITY_CONTENT_UTILITY_CLIENT_H_
