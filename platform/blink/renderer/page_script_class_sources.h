#ifndef PLATFORM_BLINK_RENDERER_PAGE_SCRIPT_CLASS_SOURCES_H_
#define PLATFORM_BLINK_RENDERER_PAGE_SCRIPT_CLASS_SOURCES_H_

#include <v8-isolate.h>

namespace blink {

// The sources of the script-written page classes every window context
// makes, each defined beside its class.
extern const char* const kAbortSignalStaticsClassSource;
extern const char* const kAdoptedSheetsClassSource;
extern const char* const kBroadcastChannelsClassSource;
extern const char* const kCanvas2dClassSource;
extern const char* const kEditingCommandsClassSource;
extern const char* const kFormControlsClassSource;
extern const char* const kLayoutObserversClassSource;
extern const char* const kPageGlobalsClassSource;
extern const char* const kPerformanceTimelineClassSource;
extern const char* const kSubtleCryptoClassSource;
extern const char* const kWebSocketClassSource;
extern const char* const kXmlHttpRequestClassSource;

// Compiles every page class's source once in a context of its own that is
// then dropped: the isolate keeps what it compiled, so the first window
// context after it parses none of them again. Nothing is run. False when
// a source would not compile.
bool WarmPageScriptClasses(v8::Isolate* isolate);

}  // namespace blink

#endif  // PLATFORM_BLINK_RENDERER_PAGE_SCRIPT_CLASS_SOURCES_H_
