#ifndef SRC_CONTENTS_GUEST_REGISTRY_MODULE_H_
#define SRC_CONTENTS_GUEST_REGISTRY_MODULE_H_

namespace vireo {

// The runtime's internal module that records guest contents in their
// embedder's guest registry and forgets them again. Registers once per
// browser process, before Node.js is initialised.
void RegisterGuestRegistryModule();

}  // namespace vireo

#endif  // SRC_CONTENTS_GUEST_REGISTRY_MODULE_H_
