#ifndef PLATFORM_CONTENT_UTILITY_UTILITY_MAIN_H_
#define PLATFORM_CONTENT_UTILITY_UTILITY_MAIN_H_

namespace content {

class ContentUtilityClient;

// The main loop of a utility child the browser launched: asks `client` (may
// be null) for its exposed interfaces and services, answers the browser's
// requests for them by name, and runs until the browser's side goes; the
// services are destroyed before the loop's task queue. Returns the exit
// code.
int RunUtilityMainLoop(ContentUtilityClient* client);

}  // namespace content

#endif  // PLATFORM_CONTENT_UTILITY_UTILITY_MAIN_H_
