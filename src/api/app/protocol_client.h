#ifndef SRC_API_APP_PROTOCOL_CLIENT_H_
#define SRC_API_APP_PROTOCOL_CLIENT_H_

#include <string>
#include <vector>

#include "platform/win/windows_types.h"

namespace gin {
class Arguments;
}

namespace vireo {

// The application as the handler of URL schemes for the current user:
// Software\Classes\<scheme> marked as a URL protocol, whose
// shell\open\command default value is the command line run with the URL
// for %1. On this platform no desktop handler is made: the registration
// stays in the registry. UI thread.

// Whether `scheme` has URL-scheme syntax: a letter, then letters, digits,
// "+", "-" and ".". Nothing is written or read for another text.
bool IsUrlSchemeSyntax(const std::string& scheme);

// The launch command: the executable (the next script argument when it is
// a string, else the running executable), the arguments (the following
// argument when it is a non-empty list of strings) and "%1", each quoted by
// the platform's rules, separated by spaces.
bool BuildProtocolLaunchCommand(gin::Arguments* args, std::u16string* command);

bool RegisterProtocolClient(const std::string& scheme, gin::Arguments* args);
bool IsProtocolClientRegistered(const std::string& scheme,
                                gin::Arguments* args);
// True when nothing of this launch command is left for the scheme; keys
// another executable's command still uses stay.
bool UnregisterProtocolClient(const std::string& scheme, gin::Arguments* args);

// What the shell's associations answer for the URL's scheme (kind 2: the
// executable, 4: its display name); empty without a registered handler.
std::u16string QueryProtocolAssociation(DWORD kind, const std::string& url);
std::u16string GetProtocolApplicationName(const std::string& url);

}  // namespace vireo

#endif  // SRC_API_APP_PROTOCOL_CLIENT_H_
