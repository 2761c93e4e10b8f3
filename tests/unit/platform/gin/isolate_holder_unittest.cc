/*
 * Runs scripts in an isolate handed to an IsolateHolder, checking what the holder sets up, what it
 * announces when destroyed, and which V8Initializer settings hold. Order matters: V8 is
 * initialised before an isolate is allocated, the isolate is registered with the platform and a uv
 * loop before the holder takes it, and the holder goes before the loop is closed. V8Initializer's
 * state is process-wide and the tests ask for different script modes, so each relies on being the
 * first in its process to initialise it.
 */
#include "platform/gin/isolate_holder.h"

#include <gtest/gtest.h>
#include <node.h>
#include <uv.h>
#include <v8-context.h>
#include <v8-exception.h>
#include <v8-script.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/gin/converter.h"
#include "platform/gin/per_isolate_data.h"
#include "platform/gin/v8_initializer.h"

namespace gin {
namespace {

// A Node platform for V8, which keeps it until the process ends.
node::MultiIsolatePlatform* NewProcessPlatform() {
  // The vector is never deleted, so no destructor runs on the platforms at exit. Growing it moves
  // the unique_ptrs but not the platforms, so pointers returned earlier stay good.
  static std::vector<std::unique_ptr<node::MultiIsolatePlatform>>* const
      platforms = new std::vector<std::unique_ptr<node::MultiIsolatePlatform>>;
  platforms->push_back(node::MultiIsolatePlatform::Create(2));
  return platforms->back().get();
}

class RecordingDisposeObserver : public IsolateDisposeObserver {
 public:
  explicit RecordingDisposeObserver(std::vector<std::string>* log)
      : log_(log) {}
  void OnIsolateWillDispose() override { log_->push_back("will dispose"); }
  void OnIsolateDisposed() override { log_->push_back("disposed"); }

 private:
  std::vector<std::string>* const log_;
};

// Runs `source` in a new context of `isolate`; the completion value's
// string form, or "threw".
std::string RunInNewContext(v8::Isolate* isolate, const char* source) {
  v8::Isolate::Scope isolate_scope(isolate);
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Context> context = v8::Context::New(isolate);
  v8::Context::Scope context_scope(context);
  // Holds an exception from the script here. A syntax error, a throw while running and a throwing
  // toString() all leave an empty handle, and so all give "threw".
  v8::TryCatch try_catch(isolate);
  v8::Local<v8::Script> script;
  v8::Local<v8::Value> result;
  v8::Local<v8::String> text;
  if (!v8::Script::Compile(context, StringToV8(isolate, source))
           .ToLocal(&script) ||
      !script->Run(context).ToLocal(&result) ||
      !result->ToString(context).ToLocal(&text)) {
    return "threw";
  }
  // Copied into a std::string because the handles die with the scope above.
  return V8ToString(isolate, text);
}

TEST(IsolateHolderTest, OwnsTheIsolateAndItsBindingState) {
  node::MultiIsolatePlatform* platform = NewProcessPlatform();
  V8Initializer::Initialize(V8Initializer::ScriptMode::kNormal, platform, "");
  uv_loop_t loop;
  ASSERT_EQ(uv_loop_init(&loop), 0);
  std::unique_ptr<node::ArrayBufferAllocator> allocator =
      node::ArrayBufferAllocator::Create();
  v8::Isolate::CreateParams params = IsolateHolder::DefaultCreateParams();
  EXPECT_GT(params.constraints.max_young_generation_size_in_bytes(), 0u);
  // A raw pointer: the allocator is declared outside the block below so that it outlives the
  // isolate.
  params.array_buffer_allocator = allocator.get();

  std::vector<std::string> log;
  RecordingDisposeObserver observer(&log);
  {
    v8::Isolate* isolate = v8::Isolate::Allocate();
    platform->RegisterIsolate(isolate, &loop);
    IsolateHolder holder(nullptr, IsolateHolder::AccessMode::kSingleThread,
                         IsolateHolder::IsolateType::kStandalone, params,
                         isolate, platform);
    EXPECT_EQ(holder.isolate(), isolate);
    PerIsolateData* data = PerIsolateData::From(isolate);
    ASSERT_TRUE(data);
    EXPECT_EQ(data->allocator(), allocator.get());
    // The observer and its log also live outside the block, because both notifications arrive
    // while the holder is being destroyed.
    data->AddDisposeObserver(&observer);
    // A sloppy-mode function called without a receiver gets the global object as `this`, so !this
    // is false; strict mode would give "sloppytrue".
    EXPECT_EQ(RunInNewContext(isolate,
                              "'sloppy' + (function () { return !this; })()"),
              "sloppyfalse");
  }
  EXPECT_EQ(log, (std::vector<std::string>{"will dispose", "disposed"}));
  // The platform let go of the loop: its handle closes on the next turn.
  uv_run(&loop, UV_RUN_NOWAIT);
  // uv_loop_close() returns UV_EBUSY while a handle is still open, so 0 shows that nothing was
  // left on the loop.
  EXPECT_EQ(uv_loop_close(&loop), 0);
}

TEST(V8InitializerTest, KeepsTheFirstPlatformAndMode) {
  node::MultiIsolatePlatform* first = NewProcessPlatform();
  EXPECT_FALSE(V8Initializer::IsInitialized());
  V8Initializer::Initialize(V8Initializer::ScriptMode::kStrict, first, "");
  // Differs from the first call in both mode and platform, so a setting that was overwritten would
  // show in the checks below.
  V8Initializer::Initialize(V8Initializer::ScriptMode::kNormal,
                            NewProcessPlatform(), "");
  EXPECT_TRUE(V8Initializer::IsInitialized());
  EXPECT_EQ(V8Initializer::GetPlatform(), first);

  uv_loop_t loop;
  ASSERT_EQ(uv_loop_init(&loop), 0);
  std::unique_ptr<node::ArrayBufferAllocator> allocator =
      node::ArrayBufferAllocator::Create();
  v8::Isolate::CreateParams params = IsolateHolder::DefaultCreateParams();
  params.array_buffer_allocator = allocator.get();
  {
    v8::Isolate* isolate = v8::Isolate::Allocate();
    // Has to be `first`, the platform that V8 was initialised with.
    first->RegisterIsolate(isolate, &loop);
    IsolateHolder holder(nullptr, IsolateHolder::AccessMode::kSingleThread,
                         IsolateHolder::IsolateType::kStandalone, params,
                         isolate, first);
    // Strict mode from the first initialisation: no global `this`.
    EXPECT_EQ(RunInNewContext(isolate,
                              "(function () { return this === undefined; })()"),
              "true");
  }
  uv_run(&loop, UV_RUN_NOWAIT);
  EXPECT_EQ(uv_loop_close(&loop), 0);
}

}  // namespace
}  // namespace gin
