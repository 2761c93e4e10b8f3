/*
 * Decides from content security policy text whether a context may evaluate strings as script, and
 * blocks those that may not. Policies come from the document's meta elements for the main world,
 * or from the world information for an isolated one, and are parsed down to the directive that
 * refuses. `Refuse` then marks the context's global and turns the engine's permission off, after
 * which the engine asks `AllowUnlessRefused`, which denies marked contexts and passes others to
 * the fallback. Nothing here takes a mark away again.
 */
#include "platform/blink/renderer/script_eval_policy.h"

#include <v8-container.h>
#include <v8-exception.h>
#include <v8-function.h>
#include <v8-isolate.h>
#include <v8-object.h>
#include <v8-primitive.h>
#include <v8-script.h>

#include <algorithm>
#include <cctype>
#include <sstream>
#include <string>
#include <vector>

#include "platform/blink/renderer/page_document.h"
#include "platform/blink/renderer/web_local_frame.h"
#include "platform/gin/converter.h"

namespace blink {

namespace {

// Evaluates to a function that `ApplyDocumentEvalPolicy` calls with the document; without a head
// it gives an empty list, hence no refusal.
constexpr char kMetaPoliciesSource[] = R"((function(document) {
  const head = document.head;
  if (!head) return [];
  return [...head.querySelectorAll('meta[http-equiv]')]
    .filter((meta) => String(meta.getAttribute('http-equiv')).trim()
      .toLowerCase() === 'content-security-policy')
    .map((meta) => String(meta.getAttribute('content') ?? ''));
}))";

std::string Lower(std::string text) {
  // The lambda takes an unsigned char because `std::tolower` is undefined for negative values,
  // which bytes past ASCII can be as plain char.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return std::tolower(c); });
  return text;
}

std::string Trim(const std::string& text) {
  const size_t start = text.find_first_not_of(" \t\n\f\r");
  if (start == std::string::npos) {
    return "";
  }
  const size_t end = text.find_last_not_of(" \t\n\f\r");
  return text.substr(start, end - start + 1);
}

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(text);
  // An empty part between separators is kept, but none follows a final one: "a;;b" gives "a", ""
  // and "b", while "a;" gives only "a".
  while (std::getline(in, part, separator)) {
    parts.push_back(part);
  }
  return parts;
}

// The directive of one policy that refuses evaluation, or "".
std::string RefusingDirectiveOf(const std::string& policy) {
  // With "default-src 'self'; script-src 'unsafe-eval'" the first directive becomes the fallback,
  // then script-src returns "" and evaluation is allowed. With "default-src 'self'" alone the loop
  // ends and the fallback is the refusal.
  std::string fallback;
  for (const std::string& raw : Split(policy, ';')) {
    const std::string directive = Trim(raw);
    std::istringstream words(directive);
    std::string name;
    words >> name;
    name = Lower(name);
    if (name != "script-src" && name != "default-src") {
      continue;
    }
    bool allows = false;
    for (std::string source; words >> source;) {
      // The quotes are part of the keyword: a bare unsafe-eval does not match.
      allows = allows || Lower(source) == "'unsafe-eval'";
    }
    const std::string refusal = allows ? "" : directive;
    // The first of each name counts; script-src wins over default-src.
    if (name == "script-src") {
      return refusal;
    }
    if (fallback.empty() && !allows) {
      fallback = directive;
    }
  }
  return fallback;
}

// `ForApi` gives the same key for the same name throughout the isolate, and page script can
// neither see nor delete a private property.
v8::Local<v8::Private> RefusedKey(v8::Isolate* isolate) {
  return v8::Private::ForApi(isolate,
                             gin::StringToV8(isolate, "vireo.evalRefused"));
}

bool IsRefused(v8::Local<v8::Context> context) {
  v8::Local<v8::Value> mark;
  return context->Global()
             ->GetPrivate(context, RefusedKey(context->GetIsolate()))
             .ToLocal(&mark) &&
         mark->IsTrue();
}

EvalFallback g_eval_fallback = nullptr;

// Asked for every context whose own rule refuses strings: a policy's
// refusal stands; any other context answers by its embedder's rule (a
// Node context by its own, a vm context made without strings refusing).
v8::ModifyCodeGenerationFromStringsResult AllowUnlessRefused(
    v8::Local<v8::Context> context,
    v8::Local<v8::Value> source,
    bool is_code_like) {
  if (!IsRefused(context) && g_eval_fallback) {
    return g_eval_fallback(context, source, is_code_like);
  }
  v8::ModifyCodeGenerationFromStringsResult result;
  result.codegen_allowed = false;
  return result;
}

void Refuse(v8::Local<v8::Context> context, const std::string& directive) {
  // The first refusal stays: a second refusing policy changes neither the mark nor the error
  // message.
  if (directive.empty() || IsRefused(context)) {
    return;
  }
  v8::Isolate* isolate = context->GetIsolate();
  // The mark is what `AllowUnlessRefused` goes by; without it the fallback could allow strings in
  // this context.
  context->Global()
      ->SetPrivate(context, RefusedKey(isolate), v8::True(isolate))
      .FromMaybe(false);
  isolate->SetModifyCodeGenerationFromStringsCallback(&AllowUnlessRefused);
  // The engine consults the callback only for contexts where this is off.
  context->AllowCodeGenerationFromStrings(false);
  context->SetErrorMessageForCodeGenerationFromStrings(gin::StringToV8(
      isolate,
      "Refused to evaluate a string as JavaScript because 'unsafe-eval' is "
      "not an allowed source of script in the following Content Security "
      "Policy directive: \"" +
          directive + "\"."));
}

}  // namespace

std::string EvalRefusingDirective(const std::string& policy) {
  // Every policy in the list must allow evaluation, so the first that refuses decides: "script-src
  // 'unsafe-eval', default-src 'self'" gives "default-src 'self'".
  for (const std::string& one : Split(policy, ',')) {
    const std::string directive = RefusingDirectiveOf(one);
    if (!directive.empty()) {
      return directive;
    }
  }
  return "";
}

void SetEvalFallback(EvalFallback fallback) {
  g_eval_fallback = fallback;
}

void ApplyDocumentEvalPolicy(WebLocalFrame* frame) {
  PageDocument* document = frame ? frame->document() : nullptr;
  if (!document) {
    return;
  }
  v8::Isolate* isolate = frame->isolate();
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Context> main = frame->MainWorldScriptContext();
  if (main.IsEmpty() || IsRefused(main)) {
    return;
  }
  std::vector<std::string> policies;
  {
    // The query runs in the document's own context, while the refusal below lands on `main`.
    v8::Local<v8::Context> context = document->context();
    v8::Context::Scope context_scope(context);
    v8::TryCatch try_catch(isolate);
    v8::Local<v8::Script> script;
    v8::Local<v8::Value> collect;
    v8::Local<v8::Value> argv[] = {document->document()};
    v8::Local<v8::Value> list;
    if (!v8::Script::Compile(context,
                             gin::StringToV8(isolate, kMetaPoliciesSource))
             .ToLocal(&script) ||
        !script->Run(context).ToLocal(&collect) || !collect->IsFunction() ||
        !collect.As<v8::Function>()
             ->Call(context, v8::Undefined(isolate), 1, argv)
             .ToLocal(&list) ||
        !gin::ConvertFromV8(isolate, list, &policies)) {
      return;
    }
  }
  for (const std::string& policy : policies) {
    Refuse(main, EvalRefusingDirective(policy));
  }
}

bool IsEvalRefused(v8::Local<v8::Context> context) {
  return !context.IsEmpty() && IsRefused(context);
}

void ApplyWorldEvalPolicy(WebLocalFrame* frame,
                          int world_id,
                          v8::Local<v8::Context> context) {
  // World 0 is skipped because its policies come from the document, through
  // `ApplyDocumentEvalPolicy`.
  const WebIsolatedWorldInfo* info =
      frame && world_id != 0 ? frame->GetIsolatedWorldInfo(world_id) : nullptr;
  if (info) {
    Refuse(context, EvalRefusingDirective(info->content_security_policy));
  }
}

}  // namespace blink
