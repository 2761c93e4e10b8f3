/*
 * Makes packed archives readable from scripts through a native class, next to a path splitter and
 * a function that runs the common bundle for a worker. Constructing an object opens the archive
 * and ties a wrapper to the script object's internal field; the methods get back to the archive
 * through ReadCall, which also reads the path argument. ReadCall sets the call's result to false
 * first, so a method that fails simply returns and only success replaces that value.
 * FillArchiveExports builds the class, and its single internal field and method signature are what
 * the wrapper lookup depends on.
 */
#include "src/api/archive/archive_binding.h"

#include <node.h>
#include <node_buffer.h>
#include <node_object_wrap.h>
#include <unistd.h>
#include <v8.h>

#include <memory>
#include <vector>

#include "platform/base/files/file_path.h"
#include "platform/base/files/file_util.h"
#include "platform/base/threading/thread_restrictions.h"
#include "platform/gin/converter.h"
#include "src/api/archive/archive_binding_names.h"
#include "src/bridge/converters/basic_converters.h"
#include "src/bridge/module_binding.h"
#include "src/bridge/node_helpers.h"
#include "src/bridge/node_names.h"
#include "src/bridge/script_bundles.h"
#include "src/common/archive/archive_registry.h"
#include "src/common/archive/packed_archive.h"

namespace vireo {
namespace {

namespace names = archive_binding_names;

// The native part of one archive object; deleted when its script object is
// collected. Lives on the thread that runs the process's scripts.
class PackedArchiveWrapper : public node::ObjectWrap {
 public:
  explicit PackedArchiveWrapper(std::shared_ptr<PackedArchive> archive)
      : archive_(std::move(archive)) {}

  PackedArchive* archive() const { return archive_.get(); }

  // Makes the handle to `object` weak; its collection deletes this wrapper.
  void AttachTo(v8::Local<v8::Object> object) { Wrap(object); }

 private:
  // Shared with the registry, which keeps it alive anyway.
  std::shared_ptr<PackedArchive> archive_;
};

// Makes an internalized string, the form V8 uses for property names, so repeated keys share one
// string.
v8::Local<v8::String> Key(v8::Isolate* isolate, const char* name) {
  return gin::StringToSymbol(isolate, name);
}

// Defines an own data property directly, so a setter on the object's prototype chain is not run. A
// failed definition is dropped and the key is then missing.
void SetValue(v8::Local<v8::Context> context,
              v8::Local<v8::Object> object,
              const char* key,
              v8::Local<v8::Value> value) {
  (void)object
      ->CreateDataProperty(context, Key(context->GetIsolate(), key), value)
      .FromMaybe(false);
}

void ThrowError(v8::Isolate* isolate, const char* message) {
  isolate->ThrowException(
      v8::Exception::Error(gin::StringToV8(isolate, message)));
}

// Reading info[0] is valid even with no arguments: V8 gives undefined there, and the converter
// decides.
bool ReadPathArgument(const v8::FunctionCallbackInfo<v8::Value>& info,
                      base::FilePath* path) {
  return ConvertToFilePath(info.GetIsolate(), info[0], path);
}

// The receiver's archive and the path argument; false (the call's result)
// when either is missing.
PackedArchive* ReadCall(const v8::FunctionCallbackInfo<v8::Value>& info,
                        base::FilePath* path) {
  // Set before any check so that each early return, here or in a calling method, already answers
  // false.
  info.GetReturnValue().Set(false);
  // Unwrap requires an internal field to read the wrapper pointer from, so objects without one are
  // turned away first.
  if (info.This()->InternalFieldCount() < 1) {
    return nullptr;
  }
  auto* wrapper = node::ObjectWrap::Unwrap<PackedArchiveWrapper>(info.This());
  // A null `path` means the method takes no argument, as in GetDescriptor, and the argument is
  // then not read.
  if (!wrapper || (path && !ReadPathArgument(info, path))) {
    return nullptr;
  }
  // The pointer is borrowed: the wrapper's shared_ptr keeps the archive alive, and the receiver
  // keeps the wrapper alive during the call.
  return wrapper->archive();
}

v8::Local<v8::Object> IntegrityToV8(v8::Local<v8::Context> context,
                                    const ArchiveIntegrity& integrity) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::Local<v8::Object> object = v8::Object::New(isolate);
  SetValue(context, object, names::kAlgorithmKey,
           gin::StringToV8(isolate, "SHA256"));
  SetValue(context, object, names::kHashKey,
           gin::StringToV8(isolate, integrity.hash));
  SetValue(context, object, names::kBlockSizeKey,
           v8::Integer::New(isolate, integrity.block_size));
  // The array is dense and keeps the order of block_hashes, so a script can find a block's hash by
  // its index.
  v8::Local<v8::Array> blocks =
      v8::Array::New(isolate, static_cast<int>(integrity.block_hashes.size()));
  for (size_t i = 0; i < integrity.block_hashes.size(); ++i) {
    (void)blocks
        ->CreateDataProperty(
            context, static_cast<uint32_t>(i),
            gin::StringToV8(isolate, integrity.block_hashes[i]))
        .FromMaybe(false);
  }
  SetValue(context, object, names::kBlocksKey, blocks);
  return object;
}

void GetFileInfo(const v8::FunctionCallbackInfo<v8::Value>& info) {
  base::FilePath path;
  PackedArchive* archive = ReadCall(info, &path);
  PackedArchiveEntryInfo entry;
  // Leaves the false that ReadCall set, so a script tests the result itself before reading its
  // keys.
  if (!archive || !archive->LookupFile(path, &entry)) {
    return;
  }
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Object> result = v8::Object::New(isolate);
  // Created as unsigned, so a size past 2147483647, such as 3000000000, does not turn negative.
  SetValue(context, result, names::kSizeKey,
           v8::Integer::NewFromUnsigned(isolate, entry.size));
  SetValue(context, result, names::kUnpackedKey,
           v8::Boolean::New(isolate, entry.unpacked));
  // A Number holds whole values exactly up to 2^53, while a V8 Integer is made from 32 bits and
  // would cut off offsets beyond 4 GiB.
  SetValue(context, result, names::kOffsetKey,
           v8::Number::New(isolate, static_cast<double>(entry.offset)));
  // The key is left out when the entry has no integrity record, so scripts must check for it
  // before reading hashes.
  if (entry.integrity) {
    SetValue(context, result, names::kIntegrityKey,
             IntegrityToV8(context, *entry.integrity));
  }
  info.GetReturnValue().Set(result);
}

void Stat(const v8::FunctionCallbackInfo<v8::Value>& info) {
  base::FilePath path;
  PackedArchive* archive = ReadCall(info, &path);
  PackedArchiveStats stats;
  if (!archive || !archive->StatPath(path, &stats)) {
    return;
  }
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Object> result = v8::Object::New(isolate);
  SetValue(context, result, names::kSizeKey,
           v8::Integer::NewFromUnsigned(isolate, stats.size));
  SetValue(context, result, names::kOffsetKey,
           v8::Number::New(isolate, static_cast<double>(stats.offset)));
  // Passed as the enum's plain number, so the scripts that read it depend on the enumerators
  // keeping their values.
  SetValue(context, result, names::kTypeKey,
           v8::Integer::New(isolate, static_cast<int32_t>(stats.type)));
  info.GetReturnValue().Set(result);
}

void Readdir(const v8::FunctionCallbackInfo<v8::Value>& info) {
  base::FilePath path;
  PackedArchive* archive = ReadCall(info, &path);
  std::vector<base::FilePath> children;
  // False means the listing failed; a directory without children gives an empty array, which is
  // truthy in script.
  if (!archive || !archive->ListDirectory(path, &children)) {
    return;
  }
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Array> result =
      v8::Array::New(isolate, static_cast<int>(children.size()));
  for (size_t i = 0; i < children.size(); ++i) {
    (void)result
        ->CreateDataProperty(context, static_cast<uint32_t>(i),
                             gin::StringToV8(isolate, children[i].value()))
        .FromMaybe(false);
  }
  info.GetReturnValue().Set(result);
}

void Realpath(const v8::FunctionCallbackInfo<v8::Value>& info) {
  base::FilePath path;
  PackedArchive* archive = ReadCall(info, &path);
  base::FilePath real_path;
  if (!archive || !archive->ResolveRealPath(path, &real_path)) {
    return;
  }
  info.GetReturnValue().Set(
      gin::StringToV8(info.GetIsolate(), real_path.value()));
}

void CopyFileOut(const v8::FunctionCallbackInfo<v8::Value>& info) {
  base::FilePath path;
  PackedArchive* archive = ReadCall(info, &path);
  base::FilePath out;
  // The script receives the path of a file on disk, not the contents.
  if (!archive || !archive->ExtractToTempFile(path, &out)) {
    return;
  }
  info.GetReturnValue().Set(gin::StringToV8(info.GetIsolate(), out.value()));
}

// The whole file in a Buffer, read through the archive's descriptor (or
// from beside the archive) and checked before it is handed out.
void ReadFile(const v8::FunctionCallbackInfo<v8::Value>& info) {
  base::FilePath path;
  PackedArchive* archive = ReadCall(info, &path);
  PackedArchiveEntryInfo entry;
  if (!archive || !archive->LookupFile(path, &entry)) {
    return;
  }
  v8::Isolate* isolate = info.GetIsolate();
  // Covers the file reads below, which run synchronously on the script's thread, and lasts until
  // the function returns on either branch.
  base::ScopedAllowBlocking allow_blocking;
  // An unpacked entry's bytes are not inside the archive, so its offset is not used;
  // ExtractToTempFile supplies the path to read.
  if (entry.unpacked) {
    base::FilePath unpacked;
    std::string contents;
    if (!archive->ExtractToTempFile(path, &unpacked) ||
        !base::ReadFileToString(unpacked, &contents)) {
      return;
    }
    // Checked before the Buffer is made, so the script does not see the bytes earlier than the
    // check.
    if (entry.integrity) {
      ValidateArchiveIntegrity(contents, *entry.integrity);
    }
    v8::Local<v8::Object> buffer;
    // Copy gives the Buffer its own memory, which it needs because `contents` is destroyed on
    // return. If no Buffer can be made the result stays false.
    if (node::Buffer::Copy(isolate, contents.data(), contents.size())
            .ToLocal(&buffer)) {
      info.GetReturnValue().Set(buffer);
    }
    return;
  }
  v8::Local<v8::Object> buffer;
  if (!node::Buffer::New(isolate, entry.size).ToLocal(&buffer)) {
    return;
  }
  char* data = node::Buffer::Data(buffer);
  size_t done = 0;
  // pread may deliver less than asked, so the loop continues where it stopped. For 10 bytes at
  // offset 100, a first read of 4 leads to a second one for 6 bytes at offset 104, stored at data
  // + 4. The offset is passed explicitly, so the descriptor's own position is neither used nor
  // moved. An empty file skips the loop and gives an empty Buffer.
  while (done < entry.size) {
    ssize_t n = pread(archive->GetDescriptor(), data + done, entry.size - done,
                      static_cast<off_t>(entry.offset + done));
    // 0 means the archive ended before the entry did, and a negative value is a read error. Either
    // way the partly filled Buffer is dropped and the result stays false.
    if (n <= 0) {
      return;
    }
    done += static_cast<size_t>(n);
  }
  // Runs over the complete contents and before the return value is set, so the order of these two
  // steps matters.
  if (entry.integrity) {
    ValidateArchiveIntegrity(std::string_view(data, entry.size),
                             *entry.integrity);
  }
  info.GetReturnValue().Set(buffer);
}

void GetDescriptor(const v8::FunctionCallbackInfo<v8::Value>& info) {
  PackedArchive* archive = ReadCall(info, nullptr);
  // Replaces ReadCall's false in both cases, so this method reports failure as -1 and its result
  // is always a number.
  info.GetReturnValue().Set(archive ? archive->GetDescriptor() : -1);
}

void Construct(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  // A plain call has no new instance with an internal field to attach a wrapper to, so it throws
  // as a script class would.
  if (!info.IsConstructCall()) {
    isolate->ThrowException(v8::Exception::TypeError(gin::StringToV8(
        isolate, "Class constructor Archive cannot be invoked without 'new'")));
    return;
  }
  base::FilePath path;
  if (!ReadPathArgument(info, &path)) {
    ThrowError(isolate, names::kBadArchivePathError);
    return;
  }
  // Opened before the wrapper is created, so a failure throws with nothing to release.
  std::shared_ptr<PackedArchive> archive = OpenPackedArchiveCached(path);
  if (!archive) {
    ThrowError(isolate, names::kArchiveNotOpenedError);
    return;
  }
  // Owned by the object: `Wrap` makes the handle weak, and the weak
  // callback deletes the wrapper.
  auto* wrapper = new PackedArchiveWrapper(std::move(archive));
  wrapper->AttachTo(info.This());
  info.GetReturnValue().Set(info.This());
}

void SplitPath(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Object> result = v8::Object::New(isolate);
  // The handle refers to the same object that is filled below, so setting it early also covers the
  // early return.
  info.GetReturnValue().Set(result);
  base::FilePath path;
  base::FilePath archive_path;
  base::FilePath inner_path;
  // An unusable argument counts as a path outside any archive: the result then has only the first
  // key, set to false, and nothing is thrown.
  if (!ReadPathArgument(info, &path) ||
      !SplitPackedArchivePath(path, &archive_path, &inner_path,
                              WholeArchivePath::kAllowed)) {
    SetValue(context, result, names::kIsArchiveKey, v8::False(isolate));
    return;
  }
  SetValue(context, result, names::kIsArchiveKey, v8::True(isolate));
  SetValue(context, result, names::kArchivePathKey,
           gin::StringToV8(isolate, archive_path.value()));
  SetValue(context, result, names::kInnerPathKey,
           gin::StringToV8(isolate, inner_path.value()));
}

void InstallLayer(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  // The length is tested first, then the types, because the bundle receives both values without
  // further checks here.
  if (info.Length() < 2 || !info[0]->IsObject() || !info[1]->IsFunction()) {
    isolate->ThrowException(v8::Exception::TypeError(
        gin::StringToV8(isolate, "Expected a process object and a require")));
    return;
  }
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  // Parameter names and arguments are paired by position, so the two lists must keep the same
  // order and length.
  std::vector<v8::Local<v8::String>> parameters = {
      gin::StringToV8(isolate, kBootstrapProcessParameter),
      gin::StringToV8(isolate, kBootstrapRequireParameter)};
  std::vector<v8::Local<v8::Value>> arguments = {info[0], info[1]};
  v8::Local<v8::Value> result;
  // An empty result leaves the return value unset; an exception thrown by the bundle then reaches
  // the caller.
  if (RunBootstrapFunction(isolate, context, kCommonBundleId, parameters,
                           arguments)
          .ToLocal(&result)) {
    info.GetReturnValue().Set(result);
  }
}

void FillArchiveExports(v8::Isolate* isolate,
                        v8::Local<v8::Context> context,
                        v8::Local<v8::Object> exports) {
  v8::Local<v8::FunctionTemplate> constructor =
      v8::FunctionTemplate::New(isolate, &Construct);
  v8::Local<v8::String> class_name = Key(isolate, names::kArchiveClass);
  constructor->SetClassName(class_name);
  // The one field holds the wrapper pointer that Wrap stores and Unwrap reads; ReadCall refuses
  // receivers that have fewer.
  constructor->InstanceTemplate()->SetInternalFieldCount(1);
  // With this signature V8 throws a TypeError when a method is called on a receiver not made from
  // this template, before the callback runs. That matters because Unwrap casts the stored pointer
  // without checking its type.
  v8::Local<v8::Signature> signature = v8::Signature::New(isolate, constructor);
  struct Method {
    const char* name;
    v8::FunctionCallback callback;
  } methods[] = {
      {names::kGetFileInfo, &GetFileInfo},
      {names::kStat, &Stat},
      {names::kReaddir, &Readdir},
      {names::kRealpath, &Realpath},
      {names::kCopyFileOut, &CopyFileOut},
      {names::kGetDescriptor, &GetDescriptor},
      {names::kReadFile, &ReadFile},
  };
  // The methods go onto the template before GetFunction below, since a template must not be
  // changed once it has been instantiated.
  for (const Method& method : methods) {
    constructor->PrototypeTemplate()->Set(
        Key(isolate, method.name),
        v8::FunctionTemplate::New(isolate, method.callback,
                                  v8::Local<v8::Value>(), signature));
  }
  v8::Local<v8::Function> function;
  // On failure the exports get neither the class nor the two functions added after it.
  if (!constructor->GetFunction(context).ToLocal(&function)) {
    return;
  }
  function->SetName(class_name);
  (void)exports->CreateDataProperty(context, class_name, function)
      .FromMaybe(false);
  // These two do not use a receiver, so they are plain functions without a signature and go
  // directly on the exports.
  for (const Method& method : {Method{names::kSplitPath, &SplitPath},
                               Method{names::kInstallLayer, &InstallLayer}}) {
    v8::Local<v8::Function> function_value;
    if (!v8::Function::New(context, method.callback).ToLocal(&function_value)) {
      return;
    }
    (void)exports
        ->CreateDataProperty(context, Key(isolate, method.name), function_value)
        .FromMaybe(false);
  }
}

// Kept in static storage because RegisterArchiveModule passes its address on.
node::node_module g_archive_module =
    VIREO_MODULE_BINDING_RECORD(archive_binding_names::kArchiveModule,
                                InitializeModuleBinding<&FillArchiveExports>);

}  // namespace

void RegisterArchiveModule() {
  RegisterModuleBinding(&g_archive_module);
}

}  // namespace vireo
