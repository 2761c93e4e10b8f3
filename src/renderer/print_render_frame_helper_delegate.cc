/*
 * Finds the element to print in a frame that the PDF viewer hosts, and passes print requests to a
 * viewer that listens for messages. GetPdfElement queries the document in its own context and
 * gives an empty handle when the frame does not qualify or the query fails. OverridePrint posts a
 * message and reports whether it did.
 */
#include "src/renderer/print_render_frame_helper_delegate.h"

#include <v8-context.h>
#include <v8-exception.h>
#include <v8-function.h>
#include <v8-primitive.h>

#include <string>

#include "platform/base/values.h"
#include "platform/blink/renderer/page_document.h"
#include "platform/blink/renderer/post_message_support.h"
#include "platform/blink/renderer/web_local_frame.h"
#include "src/common/url_constants.h"
#include "src/renderer/renderer_names.h"

namespace vireo {

bool IsPdfInternalPluginAllowedOrigin(const std::string& origin) {
  // A serialized origin has no path or trailing slash, so the whole string has to match.
  return origin == std::string(kRuntimeScheme) + "://" + kPdfViewerExtensionId;
}

v8::Local<v8::Object> PrintRenderFrameHelperDelegate::GetPdfElement(
    blink::WebLocalFrame* frame) {
  blink::WebLocalFrame* parent = frame ? frame->Parent() : nullptr;
  blink::PageDocument* document = frame ? frame->document() : nullptr;
  // The parent's origin is tested, not the frame's own, so a top-level frame never qualifies.
  if (!parent || !document ||
      !IsPdfInternalPluginAllowedOrigin(parent->SecurityOriginText())) {
    return {};
  }
  v8::Isolate* isolate = document->isolate();
  v8::EscapableHandleScope handle_scope(isolate);
  v8::Local<v8::Context> context = document->context();
  v8::Context::Scope context_scope(context);
  // Holds back exceptions from the lookup or the call, so the caller sees just an empty handle.
  v8::TryCatch try_catch(isolate);
  v8::Local<v8::Object> node = document->document();
  v8::Local<v8::Value> query;
  v8::Local<v8::Value> argv[] = {v8::String::NewFromUtf8Literal(
      isolate, renderer_names::kPdfPluginSelector)};
  v8::Local<v8::Value> element;
  // The method is read from a script object, so it may be missing or replaced; no match yields
  // null, which is not an object.
  if (!node->Get(context,
                 v8::String::NewFromUtf8Literal(isolate, "querySelector"))
           .ToLocal(&query) ||
      !query->IsFunction() ||
      !query.As<v8::Function>()
           ->Call(context, node, 1, argv)
           .ToLocal(&element) ||
      !element->IsObject()) {
    return {};
  }
  return handle_scope.Escape(element.As<v8::Object>());
}

bool PrintRenderFrameHelperDelegate::OverridePrint(
    blink::WebLocalFrame* frame) {
  blink::PostMessageSupport* support =
      blink::PostMessageSupport::FromWebLocalFrame(frame);
  if (!support) {
    return false;
  }
  base::Value::Dict message;
  message.Set(renderer_names::kPdfMessageTypeKey,
              renderer_names::kPdfPrintMessage);
  support->PostMessage(std::move(message));
  // True means the message was posted, not that printing has finished.
  return true;
}

}  // namespace vireo
