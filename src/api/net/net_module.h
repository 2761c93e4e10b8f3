#ifndef SRC_API_NET_NET_MODULE_H_
#define SRC_API_NET_NET_MODULE_H_

namespace vireo {

// The net module of the main script and of utility children: the online
// state, header checks, script-driven URL requests, file URLs to paths and
// host-name resolution over the system network context.
void RegisterNetModule();

}  // namespace vireo

#endif  // SRC_API_NET_NET_MODULE_H_
