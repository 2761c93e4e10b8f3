/*
 * Tags a context with its kind by storing the address of a static table entry in an embedder slot,
 * and reads the kind back by matching that address.
 */
#include "platform/blink/renderer/execution_context.h"

#include <cstdint>

namespace blink {
namespace {

// One aligned address per kind: a slot set to none reads as null.
struct alignas(8) KindTag {
  ExecutionContextKind kind;
};
// Indexed by the enum's value, so the order must follow the enum: kDedicatedWorker is 2 and takes
// kTags[2].
constexpr KindTag kTags[] = {
    {ExecutionContextKind::kNone},
    {ExecutionContextKind::kWindow},
    {ExecutionContextKind::kDedicatedWorker},
    {ExecutionContextKind::kSharedWorker},
    {ExecutionContextKind::kServiceWorker},
    {ExecutionContextKind::kPreloadRealm},
};

}  // namespace

void SetExecutionContextKind(v8::Local<v8::Context> context,
                             ExecutionContextKind kind) {
  context->SetAlignedPointerInEmbedderData(
      kExecutionContextKindSlot,
      const_cast<KindTag*>(&kTags[static_cast<int>(kind)]));
}

ExecutionContextKind ExecutionContextKindOf(v8::Local<v8::Context> context) {
  // Checked before the read, since a slot the context lacks must not be read.
  if (context.IsEmpty() || context->GetNumberOfEmbedderDataFields() <
                               static_cast<uint32_t>(kEngineSlotCount)) {
    return ExecutionContextKind::kNone;
  }
  const void* tag =
      context->GetAlignedPointerFromEmbedderData(kExecutionContextKindSlot);
  // Addresses are only compared, so a foreign pointer in the slot gives kNone without being
  // dereferenced.
  for (const KindTag& known : kTags) {
    if (tag == &known) {
      return known.kind;
    }
  }
  return ExecutionContextKind::kNone;
}

bool IsMainThreadWorkletContext(v8::Local<v8::Context> /*context*/) {
  return false;
}

}  // namespace blink
