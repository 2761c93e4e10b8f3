#ifndef SRC_BRIDGE_EXIT_CLEANUP_REGISTRANT_H_
#define SRC_BRIDGE_EXIT_CLEANUP_REGISTRANT_H_

namespace vireo {

// Base of native objects that are destroyed, newest first, when the script
// environment of their process shuts down, unless their owner destroyed them
// before. Registration and `DestroyAll` happen on the process's main thread.
class ExitCleanupRegistrant {
 public:
  ExitCleanupRegistrant(const ExitCleanupRegistrant&) = delete;
  ExitCleanupRegistrant& operator=(const ExitCleanupRegistrant&) = delete;

  // Runs each registrant's exit hook and deletes it, newest first, until
  // none is left (also those registered meanwhile).
  static void DestroyAll();

 protected:
  ExitCleanupRegistrant();
  virtual ~ExitCleanupRegistrant();

  // Called just before `DestroyAll` deletes this object.
  virtual void OnExitCleanup() {}
};

}  // namespace vireo

#endif  // SRC_BRIDGE_EXIT_CLEANUP_REGISTRANT_H_
