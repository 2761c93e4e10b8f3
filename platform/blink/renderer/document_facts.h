#ifndef PLATFORM_BLINK_RENDERER_DOCUMENT_FACTS_H_
#define PLATFORM_BLINK_RENDERER_DOCUMENT_FACTS_H_

#include <string>

#include "platform/blink/public/common/frame/sandbox_flags.h"

namespace blink {

class PageDocument;

// Gives `document` what the browser said of it before its commit: `facts`
// holds its referrer, its response's Last-Modified header, its referrer
// policy, its precursor origin and its sandbox flags, on five lines (any
// empty). For
// `document.referrer` and `lastModified`.
void InstallDocumentFacts(PageDocument* document, const std::string& facts);
// The referrer policy token of `facts`' third line: the document's
// Referrer-Policy header as the browser read it ("" for none).
std::string ReferrerPolicyOfFacts(const std::string& facts);
// The fourth line: for a data document, the serialized origin of the page
// that made it as the browser knows it ("" for none).
std::string PrecursorOriginOfFacts(const std::string& facts);
// The fifth: the document's sandbox flags (`SandboxFlagsToText`).
WebSandboxFlags SandboxFlagsOfFacts(const std::string& facts);
// The sixth: how the browser loaded the document, for its timeline (see
// InstallNavigationTiming).
std::string NavigationTimingOfFacts(const std::string& facts);

}  // namespace blink

#endif  // PLATFORM_BLINK_RENDERER_DOCUMENT_FACTS_H_
