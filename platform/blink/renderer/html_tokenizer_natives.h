#ifndef PLATFORM_BLINK_RENDERER_HTML_TOKENIZER_NATIVES_H_
#define PLATFORM_BLINK_RENDERER_HTML_TOKENIZER_NATIVES_H_

#include <v8-function-callback.h>

#include <cstddef>

namespace blink {

// `tokenizeHtml(text, xml)` of the page document's natives: the tokens of
// `text` (see html_tokenizer.h) as one `Int32Array`, or undefined when
// there would be too many to hold, so that the library tokenizes the text
// itself.
void TokenizeHtmlForDocument(const v8::FunctionCallbackInfo<v8::Value>& info);

#if defined(VIREO_TESTING)
// How many texts the native tokenizer has taken in this process.
size_t NativeTokenizerRunsForTesting();
#endif

}  // namespace blink

#endif  // PLATFORM_BLINK_RENDERER_HTML_TOKENIZER_NATIVES_H_
