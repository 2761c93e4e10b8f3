#ifndef SRC_NET_RELAUNCH_HELPER_MAIN_H_
#define SRC_NET_RELAUNCH_HELPER_MAIN_H_

namespace content {
struct MainFunctionParams;
}

namespace vireo {

// The main function of the relauncher process type; returns its exit code.
int RelaunchHelperMain(const content::MainFunctionParams& params);

}  // namespace vireo

#endif  // SRC_NET_RELAUNCH_HELPER_MAIN_H_
