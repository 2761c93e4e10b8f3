/*
 * Keeps a process-wide list of native module records next to Node's own list, and makes the
 * function templates behind script-visible classes. A template is made on first use in an isolate
 * and then found again in gin's per-isolate data by its key's address. Both class builders make
 * the emitter base their parent, so the emitter prototype must be stored before the first class
 * template is requested.
 */
#include "src/bridge/module_binding.h"

#include <algorithm>
#include <vector>

#include "platform/base/check.h"
#include "platform/gin/per_isolate_data.h"
#include "src/bridge/emitter_prototype.h"

namespace vireo {

namespace {

// Key of the emitter base template in the per-isolate cache.
const char kEmitterBaseTemplateKey = 0;

void DoNothing(gin::Arguments*) {}

std::vector<node::node_module*>& RegisteredRecords() {
  static std::vector<node::node_module*> records;
  return records;
}

}  // namespace

void RegisterModuleBinding(node::node_module* record) {
  CHECK(record);
  CHECK(record->nm_flags & node::ModuleFlags::kLinked);
  std::vector<node::node_module*>& records = RegisteredRecords();
  if (std::find(records.begin(), records.end(), record) != records.end()) {
    // Node's list takes each record once.
    return;
  }
  // Node's list is not searched by `FindModuleBinding`, so the record is kept here as well.
  records.push_back(record);
  node::node_module_register(record);
}

node::node_module* FindModuleBinding(std::string_view name) {
  for (node::node_module* record : RegisteredRecords()) {
    // A record may have no name; the test keeps the comparison from reading a null text. Names
    // match by content, not by address.
    if (record->nm_modname && name == record->nm_modname) {
      return record;
    }
  }
  return nullptr;
}

v8::Local<v8::FunctionTemplate> GetEmitterBaseTemplate(v8::Isolate* isolate) {
  gin::PerIsolateData* data = gin::PerIsolateData::From(isolate);
  CHECK(data);
  v8::Local<v8::FunctionTemplate> templ =
      data->GetFunctionTemplate(&kEmitterBaseTemplateKey);
  if (!templ.IsEmpty()) {
    return templ;
  }
  templ = v8::FunctionTemplate::New(isolate);
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Function> function;
  // A template has no prototype object to link; only the function instantiated from it does.
  CHECK(templ->GetFunction(context).ToLocal(&function));
  v8::Local<v8::Object> emitter_prototype = LoadEmitterPrototype(isolate);
  v8::Local<v8::Value> prototype;
  CHECK(function->Get(context, gin::StringToSymbol(isolate, "prototype"))
            .ToLocal(&prototype) &&
        prototype->IsObject());
  CHECK(prototype.As<v8::Object>()
            ->SetPrototype(context, emitter_prototype)
            .FromMaybe(false));
  // Cached only once the chain is linked, so the early return above hands out a finished template.
  data->SetFunctionTemplate(&kEmitterBaseTemplateKey, templ);
  return templ;
}

gin::ObjectTemplateBuilder BuildObjectTemplate(v8::Isolate* isolate,
                                               const gin::WrapperInfo* info,
                                               const char* type_name) {
  gin::PerIsolateData* data = gin::PerIsolateData::From(isolate);
  CHECK(data);
  v8::Local<v8::FunctionTemplate> templ = data->GetFunctionTemplate(info);
  if (templ.IsEmpty()) {
    templ = v8::FunctionTemplate::New(isolate);
    templ->SetClassName(gin::StringToSymbol(isolate, type_name));
    templ->Inherit(GetEmitterBaseTemplate(isolate));
    templ->InstanceTemplate()->SetInternalFieldCount(
        gin::kNumberOfInternalFields);
    data->SetFunctionTemplate(info, templ);
  }
  // Members added through the builder land on the instance template, so they are own properties of
  // each object and not of its prototype.
  return gin::ObjectTemplateBuilder(isolate, type_name,
                                    templ->InstanceTemplate());
}

v8::Local<v8::Function> GetConstructorFunction(v8::Isolate* isolate,
                                               v8::Local<v8::Context> context,
                                               const ConstructorClass& cls) {
  gin::PerIsolateData* data = gin::PerIsolateData::From(isolate);
  CHECK(data);
  v8::Local<v8::FunctionTemplate> templ = data->GetFunctionTemplate(cls.info);
  if (templ.IsEmpty()) {
    // With the empty constructor in place of a null one, `new` still yields an object that has the
    // emitter chain.
    templ = CreateMethodTemplate(
        isolate,
        cls.constructor ? cls.constructor : base::BindRepeating(&DoNothing));
    templ->SetClassName(gin::StringToSymbol(isolate, cls.class_name));
    templ->Inherit(GetEmitterBaseTemplate(isolate));
    templ->InstanceTemplate()->SetInternalFieldCount(cls.internal_field_count);
    if (cls.destroy_methods) {
      InstallDestroyMethods(isolate, templ);
    }
    if (cls.fill_prototype_template) {
      cls.fill_prototype_template(isolate, templ->PrototypeTemplate());
    }
    data->SetFunctionTemplate(cls.info, templ);
    // With the default count of 1 nothing is stored here; a count of 2 stores the instance
    // template.
    if (cls.internal_field_count == gin::kNumberOfInternalFields) {
      data->SetObjectTemplate(cls.info, templ->InstanceTemplate());
    }
  }
  v8::Local<v8::Function> function;
  // The template stays cached when this fails, so a later call goes straight to this step.
  if (!templ->GetFunction(context).ToLocal(&function)) {
    return {};
  }
  return function;
}

}  // namespace vireo
