/*
 * Answers V8 when a context wants to compile code from a string: Node decides for contexts that
 * have a Node environment. Elsewhere the answer is a refusal, and no replacement source is set in
 * the result.
 */
#include "src/bridge/node_code_generation.h"

#include <node.h>

namespace node {
// Node's isolate callback for string evaluation, exported by libnode.
v8::ModifyCodeGenerationFromStringsResult ModifyCodeGenerationFromStrings(
    v8::Local<v8::Context> context,
    v8::Local<v8::Value> source,
    bool is_code_like);
}  // namespace node

namespace vireo {

v8::ModifyCodeGenerationFromStringsResult NodeCodeGenerationFromStrings(
    v8::Local<v8::Context> context,
    v8::Local<v8::Value> source,
    bool is_code_like) {
  if (node::GetCurrentEnvironment(context)) {
    return node::ModifyCodeGenerationFromStrings(context, source, is_code_like);
  }
  v8::ModifyCodeGenerationFromStringsResult result;
  result.codegen_allowed = false;
  return result;
}

}  // namespace vireo
