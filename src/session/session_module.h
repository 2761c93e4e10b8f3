#ifndef SRC_SESSION_SESSION_MODULE_H_
#define SRC_SESSION_SESSION_MODULE_H_

namespace vireo {

// Links the session module of the browser process into Node.js's bindings;
// before Node.js starts. Its exports: the session class, and the functions
// that give the session of a partition or of a storage directory.
void RegisterSessionModule();

#if defined(VIREO_TESTING)
// Links the browser contexts' test controls as "session_test". Test
// builds only.
void RegisterSessionTestingModule();
#endif

}  // namespace vireo

#endif  // SRC_SESSION_SESSION_MODULE_H_
