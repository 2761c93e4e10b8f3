#ifndef PLATFORM_BLINK_RENDERER_SCRIPT_EVAL_POLICY_H_
#define PLATFORM_BLINK_RENDERER_SCRIPT_EVAL_POLICY_H_

#include <v8-callbacks.h>
#include <v8-context.h>
#include <v8-local-handle.h>

#include <string>

namespace blink {

class WebLocalFrame;

// The directive of `policy` (content security policies, split by "," and
// their directives by ";") that refuses evaluating strings as script:
// `script-src`, else `default-src`, without 'unsafe-eval'. Empty when
// every policy allows it.
std::string EvalRefusingDirective(const std::string& policy);

// Applies the policies of the `<meta http-equiv="Content-Security-Policy">`
// elements of the frame's document head to its main world: once refused,
// `eval` and `new Function` throw an EvalError in it for that document.
void ApplyDocumentEvalPolicy(WebLocalFrame* frame);

// What a context no policy refused answers when its own rule is asked
// (Node's contexts keep theirs: their embedder gives this). Without one,
// such a context evaluates no strings, as the engine decides alone.
using EvalFallback = v8::ModifyCodeGenerationFromStringsResult (*)(
    v8::Local<v8::Context> context,
    v8::Local<v8::Value> source,
    bool is_code_like);
void SetEvalFallback(EvalFallback fallback);

// Whether a policy refused string evaluation in `context`.
bool IsEvalRefused(v8::Local<v8::Context> context);

// For a world's context as it is made: an isolated world's policy (its
// world information's) applies to it.
void ApplyWorldEvalPolicy(WebLocalFrame* frame,
                          int world_id,
                          v8::Local<v8::Context> context);

}  // namespace blink

#endif  // PLATFORM_BLINK_RENDERER_SCRIPT_EVAL_POLICY_H_
