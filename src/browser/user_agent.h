#ifndef SRC_BROWSER_USER_AGENT_H_
#define SRC_BROWSER_USER_AGENT_H_

#include <string>
#include <string_view>

namespace vireo {

// The user agent web requests carry when the application set none: the
// engine's standard agent with the application's name and version and the
// engine's version as its product. Built anew on every call; UI thread.
std::string BuildDefaultUserAgent();

// Whether the browser process's application locale is written right to
// left (a forced direction of the command line wins). UI thread.
bool IsApplicationLocaleRightToLeft();
// The same for `locale`.
bool IsLocaleRightToLeft(std::string_view locale);

}  // namespace vireo

#endif  // SRC_BROWSER_USER_AGENT_H_
