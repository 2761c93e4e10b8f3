#ifndef SRC_API_NET_TEST_NET_TEST_CONTROLS_H_
#define SRC_API_NET_TEST_NET_TEST_CONTROLS_H_

namespace vireo {

// Links the net module's test controls ("net_test"): the process's
// network-change notifier, made, set or removed by script. Test builds
// only.
void RegisterNetTestingModule();

}  // namespace vireo

#endif  // SRC_API_NET_TEST_NET_TEST_CONTROLS_H_
