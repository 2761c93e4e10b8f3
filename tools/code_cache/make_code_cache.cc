// Makes V8 code caches of the executable's own scripts at build time, with
// the same libnode (and so the same V8) the executable links, and writes
// them as a C++ source that embeds the caches and names them.
//
//   vireo_code_cache [--before-node] OUTPUT.cc SYMBOL
//       (script NAME FILE WARM_UP | function NAME FILE PARAMETERS)...
//
// --before-node makes the caches under the flags of a process in which
// Node.js has not started (a renderer's page engine): Node's start turns on
// V8 flags of its own, and V8 refuses a cache made under other flags.
//
// PARAMETERS are the function's parameter names joined by commas. WARM_UP
// is a script run after a plain script (or "-" for none): the cache then
// also holds the functions it compiled, as a cache made after a first use
// does. The
// source declares `const gin::EmbeddedCodeCache SYMBOL[]` and
// `const size_t SYMBOL_count`; each cache's bytes go to OUTPUT.NAME.bin
// beside it, which the assembler includes.

#include <node.h>
#include <uv.h>
#include <v8-context.h>
#include <v8-initialization.h>
#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-primitive.h>
#include <v8-script.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/gin/embedded_code_cache.h"
#include "src/bridge/node_helpers_names.h"

namespace {

struct Entry {
  bool function = false;
  std::string name;
  std::string file;
  std::string parameters;
  std::string warm_up;
};

std::vector<std::string> Split(const std::string& text) {
  std::vector<std::string> parts;
  std::stringstream in(text);
  std::string part;
  while (std::getline(in, part, ',')) {
    if (!part.empty()) {
      parts.push_back(part);
    }
  }
  return parts;
}

bool ReadFile(const std::string& path, std::string* text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    return false;
  }
  text->assign(std::istreambuf_iterator<char>(in),
               std::istreambuf_iterator<char>());
  return true;
}

// A symbol-safe form of a script name.
std::string Mangle(const std::string& name) {
  std::string out;
  for (char c : name) {
    out += (std::isalnum(static_cast<unsigned char>(c)) ? c : '_');
  }
  return out;
}

// Runs `script` and then its warm-up script; false when either throws.
bool Warm(v8::Isolate* isolate,
          v8::Local<v8::Context> context,
          v8::Local<v8::Script> script,
          const Entry& entry) {
  std::string text;
  if (!ReadFile(entry.warm_up, &text)) {
    std::fprintf(stderr, "cannot read %s\n", entry.warm_up.c_str());
    return false;
  }
  v8::TryCatch try_catch(isolate);
  v8::Local<v8::Script> warm_up;
  if (script->Run(context).IsEmpty() ||
      !v8::Script::Compile(
           context, v8::String::NewFromUtf8(isolate, text.data(),
                                            v8::NewStringType::kNormal,
                                            static_cast<int>(text.size()))
                        .ToLocalChecked())
           .ToLocal(&warm_up) ||
      warm_up->Run(context).IsEmpty()) {
    v8::String::Utf8Value message(isolate, try_catch.Exception());
    std::fprintf(stderr, "%s: warm-up threw: %s\n", entry.name.c_str(),
                 *message ? *message : "?");
    return false;
  }
  return true;
}

// The cache of `entry`, compiled in a fresh context as the runtime
// compiles it; empty when it does not compile.
std::string MakeCache(v8::Isolate* isolate, const Entry& entry) {
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Context> context = v8::Context::New(isolate);
  v8::Context::Scope context_scope(context);
  std::string text;
  if (!ReadFile(entry.file, &text)) {
    std::fprintf(stderr, "cannot read %s\n", entry.file.c_str());
    return {};
  }
  v8::Local<v8::String> source_text =
      v8::String::NewFromOneByte(
          isolate, reinterpret_cast<const uint8_t*>(text.data()),
          v8::NewStringType::kNormal, static_cast<int>(text.size()))
          .ToLocalChecked();
  v8::ScriptOrigin origin(
      isolate,
      v8::String::NewFromUtf8(isolate, entry.name.c_str()).ToLocalChecked());
  v8::ScriptCompiler::Source source(source_text, origin);
  std::unique_ptr<v8::ScriptCompiler::CachedData> data;
  if (entry.function) {
    std::vector<v8::Local<v8::String>> names;
    for (const std::string& name : Split(entry.parameters)) {
      names.push_back(
          v8::String::NewFromUtf8(isolate, name.c_str()).ToLocalChecked());
    }
    v8::Local<v8::Function> function;
    if (!v8::ScriptCompiler::CompileFunction(context, &source, names.size(),
                                             names.data())
             .ToLocal(&function)) {
      return {};
    }
    data.reset(v8::ScriptCompiler::CreateCodeCacheForFunction(function));
  } else {
    v8::Local<v8::Script> script;
    if (!v8::ScriptCompiler::Compile(context, &source).ToLocal(&script)) {
      return {};
    }
    // A warm-up that throws leaves a cache of what compiled so far.
    if (!entry.warm_up.empty()) {
      (void)Warm(isolate, context, script, entry);
    }
    data.reset(v8::ScriptCompiler::CreateCodeCache(script->GetUnboundScript()));
  }
  if (!data || data->length <= 0) {
    return {};
  }
  return std::string(reinterpret_cast<const char*>(data->data), data->length);
}

bool WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

// Rewrites `path` only when its text changes, so that what includes it is
// not rebuilt for nothing.
bool WriteIfChanged(const std::string& path, const std::string& text) {
  std::string old;
  if (ReadFile(path, &old) && old == text) {
    return true;
  }
  return WriteFile(path, text);
}

}  // namespace

int main(int argc, char** argv) {
  argv = uv_setup_args(argc, argv);
  const bool before_node = argc > 1 && std::string(argv[1]) == "--before-node";
  if (before_node) {
    --argc;
    ++argv;
  }
  if (argc < 3) {
    std::fprintf(
        stderr,
        "usage: %s [--before-node] OUTPUT.cc SYMBOL "
        "(script NAME FILE WARM_UP | function NAME FILE PARAMETERS)...\n",
        argv[0]);
    return 2;
  }
  const std::string output = argv[1];
  const std::string symbol = argv[2];
  std::vector<Entry> entries;
  for (int i = 3; i < argc;) {
    Entry entry;
    const std::string kind = argv[i];
    entry.function = kind == "function";
    const int needed = 4;
    if ((kind != "script" && kind != "function") || i + needed > argc) {
      std::fprintf(stderr, "bad script entry at %s\n", argv[i]);
      return 2;
    }
    entry.name = argv[i + 1];
    entry.file = argv[i + 2];
    if (entry.function) {
      entry.parameters = argv[i + 3];
    } else if (std::string(argv[i + 3]) != "-") {
      entry.warm_up = argv[i + 3];
    }
    entries.push_back(entry);
    i += needed;
  }

  // Node's process start sets V8's flags as the runtime's does; the isolate
  // host's own flags follow. A cache made under other flags is one V8
  // refuses at load.
  if (!before_node) {
    std::vector<std::string> args = {argv[0]};
    std::unique_ptr<node::InitializationResult> result =
        node::InitializeOncePerProcess(
            args,
            {node::ProcessInitializationFlags::kNoInitializeV8,
             node::ProcessInitializationFlags::kNoInitializeNodeV8Platform,
             node::ProcessInitializationFlags::kNoDefaultSignalHandling});
    if (result->early_return()) {
      return result->exit_code();
    }
  }
  const std::string flags(vireo::kIsolateHostV8Flags);
  v8::V8::SetFlagsFromString(flags.c_str(), flags.size());
  std::unique_ptr<node::MultiIsolatePlatform> platform =
      node::MultiIsolatePlatform::Create(1);
  v8::V8::InitializePlatform(platform.get());
  v8::V8::Initialize();

  std::unique_ptr<node::ArrayBufferAllocator> allocator =
      node::ArrayBufferAllocator::Create();
  v8::Isolate* isolate =
      node::NewIsolate(allocator.get(), uv_default_loop(), platform.get());

  std::ostringstream source;
  source << "// Generated at build time by tools/code_cache; do not edit.\n"
            "#include <cstddef>\n#include <cstdint>\n\n"
            "#include \"platform/gin/embedded_code_cache.h\"\n\n";
  std::ostringstream table;
  int status = 0;
  {
    v8::Isolate::Scope isolate_scope(isolate);
    for (const Entry& entry : entries) {
      const std::string bytes = MakeCache(isolate, entry);
      if (bytes.empty()) {
        std::fprintf(stderr, "%s: no code cache\n", entry.name.c_str());
        status = 1;
        break;
      }
      const std::string bin = output + "." + Mangle(entry.name) + ".bin";
      if (!WriteIfChanged(bin, bytes)) {
        std::fprintf(stderr, "cannot write %s\n", bin.c_str());
        status = 1;
        break;
      }
      const std::string start = symbol + "_" + Mangle(entry.name);
      source << "extern \"C\" const uint8_t " << start << "_start[];\n"
             << "__asm__(\".section .rodata\\n.global " << start
             << "_start\\n.balign 16\\n"
             << start << "_start:\\n.incbin \\\"" << bin
             << "\\\"\\n.previous\\n\");\n";
      const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
      table << "    {\"" << entry.name << "\", \"" << entry.parameters
            << "\", {" << start << "_start, " << bytes.size() << "u}, "
            << gin::CodeCacheChecksum({data, bytes.size()}) << "ull},\n";
    }
  }
  platform->UnregisterIsolate(isolate);
  isolate->Dispose();
  v8::V8::Dispose();
  v8::V8::DisposePlatform();
  if (!before_node) {
    node::TearDownOncePerProcess();
  }
  if (status != 0) {
    return status;
  }
  source << "\nextern const gin::EmbeddedCodeCache " << symbol << "[];\n"
         << "extern const size_t " << symbol << "_count;\n"
         << "const gin::EmbeddedCodeCache " << symbol << "[] = {\n"
         << table.str() << "};\n"
         << "const size_t " << symbol << "_count = " << entries.size() << ";\n";
  return WriteIfChanged(output, source.str()) ? 0 : 1;
}
