#ifndef SRC_API_NET_NET_MODULE_H_
#define SRC_API_NET_NET_MODULE_H_

namespace vireo {

// The net module of the main script: the online state, header checks,
// file URLs to paths and host-name resolution over the system network
// context.
void RegisterNetModule();

}  // namespace vireo

#endif  // SRC_API_NET_NET_MODULE_H_
