#ifndef SRC_BRIDGE_NODE_CODE_GENERATION_H_
#define SRC_BRIDGE_NODE_CODE_GENERATION_H_

#include <v8-callbacks.h>
#include <v8-context.h>
#include <v8-local-handle.h>
#include <v8-value.h>

namespace vireo {

// Whether `context` may evaluate strings by Node's own rule: a Node
// context answers as Node does (a vm context made with strings refused
// refuses them); any other context refuses.
v8::ModifyCodeGenerationFromStringsResult NodeCodeGenerationFromStrings(
    v8::Local<v8::Context> context,
    v8::Local<v8::Value> source,
    bool is_code_like);

}  // namespace vireo

#endif  // SRC_BRIDGE_NODE_CODE_GENERATION_H_
