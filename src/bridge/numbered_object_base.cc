#include "src/bridge/numbered_object_base.h"

#include "platform/base/functional/bind.h"

namespace vireo {

namespace {

int32_t g_last_id = 0;

}  // namespace

NumberedObjectBase::NumberedObjectBase() : id_(++g_last_id) {}

NumberedObjectBase::~NumberedObjectBase() = default;

base::OnceClosure NumberedObjectBase::GetDestroyClosure() {
  return base::BindOnce(&NumberedObjectBase::DestroyIfAlive,
                        weak_factory_.GetWeakPtr());
}

// static
void NumberedObjectBase::DestroyIfAlive(
    base::WeakPtr<NumberedObjectBase> object) {
  if (object) {
    delete object.get();
  }
}

}  // namespace vireo
