#include "platform/blink/renderer/first_read_globals.h"

#include <v8-container.h>
#include <v8-exception.h>
#include <v8-external.h>
#include <v8-function-callback.h>
#include <v8-isolate.h>
#include <v8-primitive.h>
#include <v8-template.h>

#include <memory>
#include <vector>

namespace blink {
namespace {

// The pending group's record, kept under its key on the global.
enum RecordSlot : uint32_t { kGroup = 0, kData = 1, kNames = 2 };

v8::Local<v8::String> Text(v8::Isolate* isolate, const char* text) {
  return v8::String::NewFromUtf8(isolate, text,
                                 v8::NewStringType::kInternalized)
      .ToLocalChecked();
}

v8::Local<v8::Private> KeyOf(v8::Isolate* isolate,
                             const FirstReadGroup& group) {
  return v8::Private::ForApi(isolate, Text(isolate, group.key));
}

// A name the world changed before the first read, as it left it; an empty
// descriptor for one deleted.
struct Changed {
  v8::Local<v8::Name> key;
  v8::Local<v8::Object> descriptor;
};

void PutBack(v8::Local<v8::Context> context,
             v8::Local<v8::Object> global,
             const std::vector<Changed>& changed) {
  for (const Changed& entry : changed) {
    PutPropertyBack(context, global, entry.key, entry.descriptor);
  }
}

// A name of a waiting group read: the group is made in the world that
// owns the global, which then holds the installer's value.
void FirstRead(v8::Local<v8::Name> name,
               const v8::PropertyCallbackInfo<v8::Value>& info) {
  v8::Local<v8::Object> record = info.Data().As<v8::Object>();
  v8::Local<v8::Context> context;
  v8::Local<v8::Value> group;
  if (!record->GetCreationContext().ToLocal(&context) ||
      !record->GetInternalField(kGroup)->IsExternal()) {
    return;
  }
  group = record->GetInternalField(kGroup);
  RunFirstReadGroup(context, *static_cast<const FirstReadGroup*>(
                                 group.As<v8::External>()->Value()));
  v8::Local<v8::Value> value;
  if (context->Global()->GetRealNamedProperty(context, name).ToLocal(&value)) {
    info.GetReturnValue().Set(value);
  }
}

// A name assigned before it was read: the value is an ordinary property
// from then on, as over any other global.
void FirstWrite(v8::Local<v8::Name> name,
                v8::Local<v8::Value> value,
                const v8::PropertyCallbackInfo<void>& info) {
  v8::Local<v8::Object> record = info.Data().As<v8::Object>();
  v8::Local<v8::Context> context;
  if (!record->GetCreationContext().ToLocal(&context)) {
    return;
  }
  WriteOverLazyName(context, info.This(), context->Global(), name, value, info);
}

v8::Local<v8::ObjectTemplate> RecordTemplate(v8::Isolate* isolate) {
  v8::Local<v8::ObjectTemplate> shape = v8::ObjectTemplate::New(isolate);
  shape->SetInternalFieldCount(3);
  return shape;
}

}  // namespace

void WriteOverLazyName(v8::Local<v8::Context> context,
                       v8::Local<v8::Object> receiver,
                       v8::Local<v8::Object> holder,
                       v8::Local<v8::Name> name,
                       v8::Local<v8::Value> value,
                       const v8::PropertyCallbackInfo<void>& info) {
  v8::Isolate* isolate = context->GetIsolate();
  const bool own = receiver == holder;
  // Defining over the name would set it again: it goes first.
  if (own && !receiver->Delete(context, name).FromMaybe(false)) {
    return;
  }
  if (!receiver
           ->DefineOwnProperty(context, name, value,
                               own ? v8::DontEnum : v8::None)
           .FromMaybe(false) &&
      info.ShouldThrowOnError()) {
    isolate->ThrowException(v8::Exception::TypeError(
        Text(isolate, "Cannot assign to a read-only property")));
  }
}

void PutPropertyBack(v8::Local<v8::Context> context,
                     v8::Local<v8::Object> holder,
                     v8::Local<v8::Name> key,
                     v8::Local<v8::Object> descriptor) {
  holder->Delete(context, key).FromMaybe(false);
  if (descriptor.IsEmpty()) {
    return;
  }
  v8::Isolate* isolate = context->GetIsolate();
  auto field = [&](const char* name, v8::Local<v8::Value>* value) {
    return descriptor->HasOwnProperty(context, Text(isolate, name))
               .FromMaybe(false) &&
           descriptor->Get(context, Text(isolate, name)).ToLocal(value);
  };
  v8::Local<v8::Value> value;
  v8::Local<v8::Value> get;
  v8::Local<v8::Value> set;
  v8::Local<v8::Value> flag;
  std::unique_ptr<v8::PropertyDescriptor> made;
  if (field("get", &get) && field("set", &set)) {
    made = std::make_unique<v8::PropertyDescriptor>(get, set);
  } else if (field("value", &value) && field("writable", &flag)) {
    made = std::make_unique<v8::PropertyDescriptor>(value, flag->IsTrue());
  } else {
    return;
  }
  if (field("enumerable", &flag)) {
    made->set_enumerable(flag->IsTrue());
  }
  if (field("configurable", &flag)) {
    made->set_configurable(flag->IsTrue());
  }
  holder->DefineProperty(context, key, *made).FromMaybe(false);
}

void InstallOnFirstRead(v8::Local<v8::Context> context,
                        const FirstReadGroup& group,
                        std::span<const FirstReadName> names,
                        v8::Local<v8::Value> data) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::HandleScope handle_scope(isolate);
  v8::Context::Scope context_scope(context);
  v8::TryCatch try_catch(isolate);
  v8::Local<v8::Object> record;
  if (!RecordTemplate(isolate)->NewInstance(context).ToLocal(&record)) {
    return;
  }
  v8::Local<v8::Array> keys =
      v8::Array::New(isolate, static_cast<int>(names.size()));
  record->SetInternalField(
      kGroup, v8::External::New(isolate, const_cast<FirstReadGroup*>(&group)));
  record->SetInternalField(kData, data);
  record->SetInternalField(kNames, keys);
  v8::Local<v8::Object> global = context->Global();
  for (size_t i = 0; i < names.size(); ++i) {
    v8::Local<v8::String> key = Text(isolate, names[i].name);
    keys->Set(context, static_cast<uint32_t>(i), key).FromMaybe(false);
    // What stood there is what the installer would set over.
    global->Delete(context, key).FromMaybe(false);
    global
        ->SetNativeDataProperty(context, key, &FirstRead, &FirstWrite, record,
                                names[i].enumerable ? v8::None : v8::DontEnum)
        .FromMaybe(false);
  }
  global->SetPrivate(context, KeyOf(isolate, group), record).FromMaybe(false);
}

bool IsFirstReadGroupWaiting(v8::Local<v8::Context> context,
                             const FirstReadGroup& group) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::HandleScope handle_scope(isolate);
  return context->Global()
      ->HasPrivate(context, KeyOf(isolate, group))
      .FromMaybe(false);
}

void RunFirstReadGroup(v8::Local<v8::Context> context,
                       const FirstReadGroup& group) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::HandleScope handle_scope(isolate);
  v8::Context::Scope context_scope(context);
  v8::Local<v8::Object> global = context->Global();
  v8::Local<v8::Private> private_key = KeyOf(isolate, group);
  v8::Local<v8::Value> stored;
  if (!global->GetPrivate(context, private_key).ToLocal(&stored) ||
      !stored->IsObject()) {
    return;
  }
  // Once: a read while the installer runs finds the group made.
  global->DeletePrivate(context, private_key).FromMaybe(false);
  v8::Local<v8::Object> record = stored.As<v8::Object>();
  v8::Local<v8::Value> names = record->GetInternalField(kNames);
  if (!names->IsArray()) {
    return;
  }
  std::vector<Changed> changed;
  {
    v8::TryCatch try_catch(isolate);
    v8::Local<v8::Array> list = names.As<v8::Array>();
    for (uint32_t i = 0; i < list->Length(); ++i) {
      v8::Local<v8::Value> name;
      if (!list->Get(context, i).ToLocal(&name) || !name->IsName()) {
        continue;
      }
      v8::Local<v8::Name> key = name.As<v8::Name>();
      // Only a native accessor is ours: script makes none.
      if (global->HasRealNamedCallbackProperty(context, key).FromMaybe(false)) {
        global->Delete(context, key).FromMaybe(false);
        continue;
      }
      v8::Local<v8::Value> descriptor;
      changed.push_back({key, {}});
      if (global->HasOwnProperty(context, key).FromMaybe(false) &&
          global->GetOwnPropertyDescriptor(context, key).ToLocal(&descriptor) &&
          descriptor->IsObject()) {
        changed.back().descriptor = descriptor.As<v8::Object>();
      }
    }
  }
  group.install(context, record->GetInternalField(kData));
  v8::TryCatch try_catch(isolate);
  PutBack(context, global, changed);
}

}  // namespace blink
