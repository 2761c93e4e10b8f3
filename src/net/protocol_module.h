#ifndef SRC_NET_PROTOCOL_MODULE_H_
#define SRC_NET_PROTOCOL_MODULE_H_

namespace vireo {

// Links the protocol module and hands the registry its loader factories.
// Browser process only, before Node.js starts.
void RegisterProtocolModule();

#if defined(VIREO_TESTING)
// The requester harness of script-level tests.
void RegisterProtocolTestingModule();
// The datalist popup's choice, played on a frame by script-level tests.
void RegisterSuggestionTestingModule();
#endif

}  // namespace vireo

#endif  // SRC_NET_PROTOCOL_MODULE_H_
