#ifndef SRC_BRIDGE_NUMBERED_OBJECT_BASE_H_
#define SRC_BRIDGE_NUMBERED_OBJECT_BASE_H_

#include <cstdint>

#include "platform/base/functional/callback.h"
#include "platform/base/memory/weak_ptr.h"
#include "platform/base/supports_user_data.h"
#include "src/bridge/exit_cleanup_registrant.h"

namespace vireo {

// An API object with an id unique in the process (the first is 1), destroyed
// at exit clean-up unless its owner destroys it first. Lives on the UI
// thread, where ids are drawn.
class NumberedObjectBase : public ExitCleanupRegistrant {
 public:
  int32_t id() const { return id_; }

  // Deletes this object when run, if it still exists.
  base::OnceClosure GetDestroyClosure();

  // Attaches this object's id to `engine_object`, replacing an earlier one;
  // the engine object owns the record.
  void AttachIdAsUserData(base::SupportsUserData* engine_object) const;
  // The id attached to `engine_object`; 0 when it is null or has none.
  static int32_t GetIdFromUserData(const base::SupportsUserData* engine_object);

 protected:
  NumberedObjectBase();
  ~NumberedObjectBase() override;

 private:
  static void DestroyIfAlive(base::WeakPtr<NumberedObjectBase> object);

  const int32_t id_;
  base::WeakPtrFactory<NumberedObjectBase> weak_factory_{this};
};

}  // namespace vireo

#endif  // SRC_BRIDGE_NUMBERED_OBJECT_BASE_H_
