#ifndef PLATFORM_EXTENSIONS_COMMON_CONTEXT_TYPE_H_
#define PLATFORM_EXTENSIONS_COMMON_CONTEXT_TYPE_H_

namespace extensions {

// The kind of script context a call or a binding belongs to.
enum class ContextType {
  kUnspecified,
  // A page of the extension's own origin (background page, its tabs).
  kPrivilegedExtension,
  // A content script of the extension in another origin's page.
  kContentScript,
  kWebPage,
};

}  // namespace extensions

#endif  // PLATFORM_EXTENSIONS_COMMON_CONTEXT_TYPE_H_
