/*
 * Draws ids from a process-wide counter and can store one on an engine object as user data, keyed
 * by the address of a file-local constant. The counter is incremented before use, which keeps 0
 * free to mean "no id".
 */
#include "src/bridge/numbered_object_base.h"

#include <memory>

#include "platform/base/functional/bind.h"

namespace vireo {

namespace {

int32_t g_last_id = 0;

// The key the id records are attached under.
const char kIdUserDataKey = 0;

struct IdUserData : public base::SupportsUserData::Data {
  explicit IdUserData(int32_t id) : id(id) {}
  int32_t id;
};

}  // namespace

NumberedObjectBase::NumberedObjectBase() : id_(++g_last_id) {}

NumberedObjectBase::~NumberedObjectBase() = default;

base::OnceClosure NumberedObjectBase::GetDestroyClosure() {
  return base::BindOnce(&NumberedObjectBase::DestroyIfAlive,
                        weak_factory_.GetWeakPtr());
}

void NumberedObjectBase::AttachIdAsUserData(
    base::SupportsUserData* engine_object) const {
  engine_object->SetUserData(&kIdUserDataKey,
                             std::make_unique<IdUserData>(id_));
}

// static
int32_t NumberedObjectBase::GetIdFromUserData(
    const base::SupportsUserData* engine_object) {
  if (!engine_object) {
    return 0;
  }
  auto* data =
      static_cast<IdUserData*>(engine_object->GetUserData(&kIdUserDataKey));
  return data ? data->id : 0;
}

// static
void NumberedObjectBase::DestroyIfAlive(
    base::WeakPtr<NumberedObjectBase> object) {
  // The weak pointer is an argument of a static function, so the closure may run after the object
  // is gone. With two closures, the first deletes and the second finds null.
  if (object) {
    delete object.get();
  }
}

}  // namespace vireo
