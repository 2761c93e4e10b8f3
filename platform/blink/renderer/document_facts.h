#ifndef PLATFORM_BLINK_RENDERER_DOCUMENT_FACTS_H_
#define PLATFORM_BLINK_RENDERER_DOCUMENT_FACTS_H_

#include <string>

namespace blink {

class PageDocument;

// Gives `document` what the browser said of it before its commit: `facts`
// holds its referrer and its response's Last-Modified header, on two
// lines (either empty). For `document.referrer` and `lastModified`.
void InstallDocumentFacts(PageDocument* document, const std::string& facts);

}  // namespace blink

#endif  // PLATFORM_BLINK_RENDERER_DOCUMENT_FACTS_H_
