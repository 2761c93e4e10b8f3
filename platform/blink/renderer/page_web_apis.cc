/*
 * Runs a script embedded in the binary at build time inside a given V8 context, with one native
 * helper, isPort, that lets the script tell real message ports from other values.
 */
#include "platform/blink/renderer/page_web_apis.h"

#include <v8-exception.h>

#include <string>

#include "platform/blink/renderer/message_port.h"
#include "platform/blink/renderer/page_script_class.h"

// The script, placed by the assembler from its file.
extern "C" const char vireo_page_web_apis_script_start[];
extern "C" const char vireo_page_web_apis_script_end[];
__asm__(
    ".section .rodata\n"
    ".global vireo_page_web_apis_script_start\n"
    ".global vireo_page_web_apis_script_end\n"
    ".balign 16\n"
    "vireo_page_web_apis_script_start:\n"
    ".incbin \"" VIREO_PAGE_WEB_APIS_SCRIPT
    "\"\n"
    "vireo_page_web_apis_script_end:\n"
    ".byte 0\n"
    ".previous\n");

namespace blink {
namespace {

// isPort(value): whether it is a port a MessageChannel made.
void IsPort(const v8::FunctionCallbackInfo<v8::Value>& info) {
  info.GetReturnValue().Set(MessagePort::FromObject(info[0]) != nullptr);
}

}  // namespace

void InstallPageWebApis(v8::Local<v8::Context> context) {
  v8::Context::Scope context_scope(context);
  v8::TryCatch try_catch(context->GetIsolate());
  // Built on the first call and shared by later ones. The two labels bracket the embedded bytes,
  // so their difference is the script's length without the zero byte placed after the end label.
  static const std::string source(
      vireo_page_web_apis_script_start,
      static_cast<size_t>(vireo_page_web_apis_script_end -
                          vireo_page_web_apis_script_start));
  const NativeMethod methods[] = {{"isPort", &IsPort}};
  // An exception thrown while the script runs stops at try_catch, so the caller goes on without
  // it.
  MakePageScriptClass(context, nullptr, methods, source.c_str()).IsEmpty();
}

}  // namespace blink
