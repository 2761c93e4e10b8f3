/*
 * Cuts a newline-separated text of facts about a document into lines and passes some of them to
 * the page library. InstallDocumentFacts splits off the first two lines itself and gets the flags
 * through SandboxFlagsOfFacts; the other readers share FactsLine and its zero-based index. A line
 * past the end of the text reads as empty, so shorter texts are accepted.
 */
#include "platform/blink/renderer/document_facts.h"

#include <v8-context.h>
#include <v8-exception.h>
#include <v8-primitive.h>

#include "platform/blink/renderer/document_realm.h"
#include "platform/blink/renderer/page_document.h"

namespace blink {

void InstallDocumentFacts(PageDocument* document, const std::string& facts) {
  // With no newline at all, `line_end` is npos and `substr` takes the whole text as the referrer.
  const size_t line_end = facts.find('\n');
  const std::string referrer = facts.substr(0, line_end);
  const size_t second_end = line_end == std::string::npos
                                ? std::string::npos
                                : facts.find('\n', line_end + 1);
  // For "a\nb\nc", `line_end` is 1 and `second_end` is 3, so 3 - 1 - 1 = 1 character from offset 2
  // is taken: "b".
  const std::string last_modified =
      line_end == std::string::npos
          ? std::string()
          : facts.substr(line_end + 1, second_end == std::string::npos
                                           ? std::string::npos
                                           : second_end - line_end - 1);
  v8::Isolate* isolate = document->isolate();
  v8::HandleScope handle_scope(isolate);
  v8::Context::Scope realm_scope(document->context());
  v8::TryCatch try_catch(isolate);
  auto text = [isolate](const std::string& value) {
    return v8::String::NewFromUtf8(isolate, value.data(),
                                   v8::NewStringType::kNormal,
                                   static_cast<int>(value.size()))
        .ToLocalChecked();
  };
  v8::Local<v8::Value> argv[] = {
      document->document(), text(referrer), text(last_modified),
      v8::Integer::NewFromUnsigned(
          isolate, static_cast<uint32_t>(SandboxFlagsOfFacts(facts)))};
  document->realm()->Call("setDocumentFacts", 4, argv).IsEmpty();
}

namespace {

// Line `index` (from 0) of `facts`; empty past its end.
std::string FactsLine(const std::string& facts, int index) {
  size_t start = 0;
  // Each turn skips one line: in "a\nb\nc" with index 2, `start` goes 0, 2, 4, and the
  // unterminated tail "c" is returned.
  for (int i = 0; i < index; ++i) {
    const size_t end = facts.find('\n', start);
    if (end == std::string::npos) {
      return std::string();
    }
    start = end + 1;
  }
  const size_t end = facts.find('\n', start);
  return facts.substr(start, end == std::string::npos ? end : end - start);
}

}  // namespace

std::string ReferrerPolicyOfFacts(const std::string& facts) {
  return FactsLine(facts, 2);
}

std::string PrecursorOriginOfFacts(const std::string& facts) {
  return FactsLine(facts, 3);
}

WebSandboxFlags SandboxFlagsOfFacts(const std::string& facts) {
  return SandboxFlagsFromText(FactsLine(facts, 4));
}

std::string NavigationTimingOfFacts(const std::string& facts) {
  return FactsLine(facts, 5);
}

}  // namespace blink
