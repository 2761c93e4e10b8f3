#ifndef SRC_APP_NODE_MODE_MAIN_H_
#define SRC_APP_NODE_MODE_MAIN_H_

namespace vireo {

// Runs the executable as a plain Node.js process and returns its exit code.
int NodeModeMain();

}  // namespace vireo

#endif  // SRC_APP_NODE_MODE_MAIN_H_
