#ifndef PLATFORM_BLINK_RENDERER_FIRST_READ_GLOBALS_H_
#define PLATFORM_BLINK_RENDERER_FIRST_READ_GLOBALS_H_

#include <v8-context.h>
#include <v8-function-callback.h>
#include <v8-local-handle.h>
#include <v8-object.h>
#include <v8-value.h>

#include <span>

namespace blink {

// When an installer makes a world's globals.
enum class InstallTime {
  kNow,
  // On the first read of any of them.
  kOnFirstRead,
};

// A group of a world's globals made together by one installer, which runs
// on the first read of any of them rather than when the world starts.
struct FirstReadGroup {
  // Names the world's pending group (a private key on its global).
  const char* key;
  // Runs in the world's entered context with the data given at placing.
  void (*install)(v8::Local<v8::Context> context, v8::Local<v8::Value> data);
};

// One global the group's installer makes.
struct FirstReadName {
  const char* name;
  // Whether the installer makes it enumerable.
  bool enumerable = false;
};

// Puts `names` on the global of `context` in place of the installer's
// values: the first read of any runs `group.install` in `context`, where
// each then holds what the installer made. A name the world assigned,
// defined or deleted before that keeps what the world left.
void InstallOnFirstRead(v8::Local<v8::Context> context,
                        const FirstReadGroup& group,
                        std::span<const FirstReadName> names,
                        v8::Local<v8::Value> data);

// Runs the group's installer in `context` now if it still waits there.
void RunFirstReadGroup(v8::Local<v8::Context> context,
                       const FirstReadGroup& group);

// Whether the group waits in `context` for its first read.
bool IsFirstReadGroupWaiting(v8::Local<v8::Context> context,
                             const FirstReadGroup& group);

// Defines `key` on `holder` as `descriptor` (an object of the form
// Object.getOwnPropertyDescriptor gives) says; with none, leaves it
// deleted. How a world's own change to a name made lazily is put back.
void PutPropertyBack(v8::Local<v8::Context> context,
                     v8::Local<v8::Object> holder,
                     v8::Local<v8::Name> key,
                     v8::Local<v8::Object> descriptor);

// A world's write of a name made lazily, before or instead of its first
// read: `value` becomes a plain data property of `receiver` (not
// enumerable where the receiver is the name's `holder`), as an assignment
// over an ordinary global leaves it; a refused write throws a TypeError
// where the caller is strict.
void WriteOverLazyName(v8::Local<v8::Context> context,
                       v8::Local<v8::Object> receiver,
                       v8::Local<v8::Object> holder,
                       v8::Local<v8::Name> name,
                       v8::Local<v8::Value> value,
                       const v8::PropertyCallbackInfo<void>& info);

}  // namespace blink

#endif  // PLATFORM_BLINK_RENDERER_FIRST_READ_GLOBALS_H_
