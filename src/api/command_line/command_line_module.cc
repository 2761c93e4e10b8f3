/*
 * Lets script test, read and change the switches and arguments of the current process. The
 * functions work directly on the process-wide command line object and keep no copy, so a change is
 * seen by later reads of that object, in this module and in native code alike. Switch names are
 * lower-cased on the way in, which makes lookups agree with additions.
 */
#include "src/api/command_line/command_line_module.h"

#include <node.h>
#include <v8.h>

#include <string>

#include "platform/base/command_line.h"
#include "platform/base/files/file_path.h"
#include "platform/base/strings/string_util.h"
#include "platform/base/strings/utf_string_conversions.h"
#include "platform/gin/arguments.h"
#include "src/api/command_line/command_line_names.h"
#include "src/bridge/converters/basic_converters.h"
#include "src/bridge/module_binding.h"

namespace vireo {
namespace {

namespace names = command_line_names;

// Switch names reach the command line lower-cased: the engine's switch
// removal requires it.
base::CommandLine* CommandLine() {
  return base::CommandLine::ForCurrentProcess();
}

// Decides which kind of value a new switch takes. The suffix is matched without regard to case, so
// "Foo-Path" counts as a path switch.
bool IsPathSwitch(const std::string& name) {
  return base::EndsWith(name, names::kPathSwitchSuffix,
                        base::CompareCase::INSENSITIVE_ASCII) ||
         name == names::kNetLogSwitch;
}

bool TestSwitch(std::string name) {
  return CommandLine()->HasSwitch(base::ToLowerASCII(name));
}

// A missing switch and one without a value both give an empty string; the switch test tells them
// apart.
std::string ReadSwitchValue(std::string name) {
  return CommandLine()->GetSwitchValueNative(base::ToLowerASCII(name));
}

// The optional value is read without consuming an argument that does not
// convert: such a switch goes in without a value.
void AddSwitch(std::string name, gin::Arguments* args) {
  std::string switch_name = base::ToLowerASCII(name);
  v8::Local<v8::Value> next = args->PeekNext();
  if (IsPathSwitch(name)) {
    base::FilePath path;
    // A missing or unconvertible value leaves the path empty, and the switch is still added with
    // it.
    if (!next.IsEmpty() && ConvertToFilePath(args->isolate(), next, &path)) {
      args->Skip();
    }
    CommandLine()->AppendSwitchPath(switch_name, path);
    return;
  }
  std::u16string value;
  if (!next.IsEmpty() && ConvertToWideString(args->isolate(), next, &value)) {
    args->Skip();
    CommandLine()->AppendSwitchNative(switch_name, base::UTF16ToUTF8(value));
    return;
  }
  // Reached when there is no value or it does not convert to a string.
  CommandLine()->AppendSwitch(switch_name);
}

void DropSwitch(std::string name) {
  CommandLine()->RemoveSwitch(base::ToLowerASCII(name));
}

// Unlike switch names, an argument keeps its letter case.
void AddArgument(std::string argument) {
  CommandLine()->AppendArg(argument);
}

void FillCommandLineExports(v8::Isolate* isolate,
                            v8::Local<v8::Context> /*context*/,
                            v8::Local<v8::Object> exports) {
  SetExportMethod(isolate, exports, names::kHasSwitch, &TestSwitch);
  SetExportMethod(isolate, exports, names::kGetSwitchValue, &ReadSwitchValue);
  SetExportMethod(isolate, exports, names::kAppendSwitch, &AddSwitch);
  SetExportMethod(isolate, exports, names::kRemoveSwitch, &DropSwitch);
  SetExportMethod(isolate, exports, names::kAppendArgument, &AddArgument);
}

node::node_module g_command_line_module = VIREO_MODULE_BINDING_RECORD(
    command_line_names::kCommandLineModule,
    InitializeModuleBinding<&FillCommandLineExports>);

}  // namespace

void RegisterCommandLineModule() {
  RegisterModuleBinding(&g_command_line_module);
}

}  // namespace vireo
