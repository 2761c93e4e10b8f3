/*
 * Carries a page's file choosing and file reading between a renderer and the browser: the proxy
 * packs calls into messages, and the stub unpacks them and runs the implementation. Writers and
 * readers share fixed byte offsets that the field tables repeat, so a layout change has to reach
 * all three. The stub hands the responder to the implementation inside a callback; running that
 * callback packs the reply, which the proxy then unpacks for its caller. Reading a file has a
 * blocking and a callback form that share one method id and one layout.
 */
#include "platform/blink/public/common/file_chooser/file_chooser_ipc.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "platform/base/functional/bind.h"
#include "platform/base/strings/utf_string_conversions.h"
#include "platform/mojo/bindings/payload.h"

namespace blink::mojom {
namespace {

using mojo::FieldDefinition;
using mojo::FieldKind;
using mojo::StructDefinition;

// Bits of the flags word at offset 12 of the open request. Both set give 1 | 2 = 3, and the
// defaults of FileChooserParams give 1. The stub ignores other bits.
constexpr uint32_t kNeedLocalPath = 1;
constexpr uint32_t kUseMediaCapture = 2;

// Offsets count from the start of the struct, whose first 8 bytes are its header. The mode and the
// flags share the slot at 8 and 12, and three 8-byte pointers follow at 16, 24 and 32, which makes
// the 40 bytes that OpenRequest allocates.
constexpr FieldDefinition kOpenFields[] = {
    {8, FieldKind::kEnum, false, nullptr, kFileChooserModeCount},
    {12, FieldKind::kUint32},
    {16, FieldKind::kString},
    {24, FieldKind::kString},
    {32, FieldKind::kStringArray},
};
constexpr StructDefinition kOpen{40, kOpenFields, 5};

// The files travel as four parallel lists; the last holds
// "size time type".
constexpr FieldDefinition kOpenReplyFields[] = {
    {8, FieldKind::kBool},         {16, FieldKind::kStringArray},
    {24, FieldKind::kStringArray}, {32, FieldKind::kStringArray},
    {40, FieldKind::kStringArray},
};
constexpr StructDefinition kOpenReply{48, kOpenReplyFields, 5};

constexpr FieldDefinition kReadFields[] = {
    {8, FieldKind::kString},
};
constexpr StructDefinition kRead{16, kReadFields, 1};

// The error is signed but travels as an unsigned word, and the field at 16 is declared a string
// while both ends handle it as raw bytes.
constexpr FieldDefinition kReadReplyFields[] = {
    {8, FieldKind::kUint32},
    {16, FieldKind::kString},
};
constexpr StructDefinition kReadReply{24, kReadReplyFields, 2};

constexpr mojo::MethodDefinition kMethods[] = {
    {"OpenFileChooser", FileChooserHost::kOpenId, 0, &kOpen, &kOpenReply},
    {"ReadChosenFile", FileChooserHost::kReadId, mojo::kMethodSync, &kRead,
     &kReadReply},
};
constexpr mojo::InterfaceDefinition kDefinition{FileChooserHost::Name_,
                                                kMethods, 2};

mojo::Message OpenRequest(const mojo::EndpointClient& client,
                          const FileChooserParams& params) {
  mojo::Message request = client.MakeRequest(FileChooserHost::kOpenId,
                                             mojo::kMessageExpectsResponse);
  mojo::PayloadBuilder builder(&request.payload());
  // The struct has to come first in the payload, since the stub reads its fields at fixed offsets
  // from the payload's start. `at` is an offset rather than an address, so it still holds after
  // the strings written below make the payload grow.
  size_t at = builder.AllocateStruct(40);
  builder.Write<uint32_t>(at + 8, static_cast<uint32_t>(params.mode));
  builder.Write<uint32_t>(
      at + 12, (params.need_local_path ? kNeedLocalPath : 0) |
                   (params.use_media_capture ? kUseMediaCapture : 0));
  builder.SetPointer(at + 16,
                     builder.WriteString(base::UTF16ToUTF8(params.title)));
  // Already a byte string, so unlike the title and the accept types it goes without conversion.
  builder.SetPointer(at + 24, builder.WriteString(params.default_file_name));
  std::vector<std::string> types;
  for (const std::u16string& type : params.accept_types) {
    types.push_back(base::UTF16ToUTF8(type));
  }
  builder.SetPointer(at + 32, builder.WriteStringArray(types));
  return request;
}

bool ReadOpenReply(mojo::Message* reply,
                   bool* chosen,
                   std::vector<ChosenFile>* files) {
  mojo::PayloadReader reader(reply->payload());
  std::vector<std::string> paths, names, relative, stats;
  // The outputs stay untouched until the four lists have been read and found equally long, which
  // lets the loop below use one index for them all.
  if (!reader.ReadStringArray(16, &paths) ||
      !reader.ReadStringArray(24, &names) ||
      !reader.ReadStringArray(32, &relative) ||
      !reader.ReadStringArray(40, &stats) || names.size() != paths.size() ||
      relative.size() != paths.size() || stats.size() != paths.size()) {
    return false;
  }
  *chosen = reader.ReadBool(8);
  files->clear();
  for (size_t i = 0; i < paths.size(); ++i) {
    // Filled by position: path, name and relative_path have to remain the first three members of
    // ChosenFile, in this order.
    ChosenFile file{paths[i], names[i], relative[i]};
    char* end = nullptr;
    // Undoes the packing in SendOpenReply. For "2048 1700000000000 image/png", strtoll gives 2048
    // and stops at the first space; strtod skips that space, gives 1700000000000 and stops at the
    // second; the type is what follows. For an unknown type nothing follows the second space, so
    // the type comes out empty.
    file.size = std::strtoll(stats[i].c_str(), &end, 10);
    char* type = nullptr;
    file.last_modified = std::strtod(end, &type);
    if (*type == ' ') {
      file.type = type + 1;
    }
    files->push_back(std::move(file));
  }
  return true;
}

void SendOpenReply(std::unique_ptr<mojo::MessageResponder> responder,
                   bool chosen,
                   std::vector<ChosenFile> files) {
  mojo::Message reply = responder->MakeReply();
  mojo::PayloadBuilder builder(&reply.payload());
  std::vector<std::string> paths, names, relative, stats;
  for (const ChosenFile& file : files) {
    paths.push_back(file.path);
    names.push_back(file.name);
    relative.push_back(file.relative_path);
    // 64 characters hold the longest case: 20 for the size, 24 for the time, two spaces and the
    // ending null make 47. Seventeen significant digits bring a double back exactly. The type is
    // appended outside the buffer because its length has no bound here.
    char stat[64];
    std::snprintf(stat, sizeof(stat), "%lld %.17g ",
                  static_cast<long long>(file.size), file.last_modified);
    stats.push_back(stat + file.type);
  }
  size_t at = builder.AllocateStruct(48);
  builder.SetBool(at + 8, chosen);
  builder.SetPointer(at + 16, builder.WriteStringArray(paths));
  builder.SetPointer(at + 24, builder.WriteStringArray(names));
  builder.SetPointer(at + 32, builder.WriteStringArray(relative));
  builder.SetPointer(at + 40, builder.WriteStringArray(stats));
  responder->Send(std::move(reply));
}

// `flags` is what sets the blocking read apart from the callback one; the payload is the same for
// both.
mojo::Message ReadRequest(const mojo::EndpointClient& client,
                          uint32_t flags,
                          const std::string& path) {
  mojo::Message request = client.MakeRequest(FileChooserHost::kReadId, flags);
  mojo::PayloadBuilder builder(&request.payload());
  size_t at = builder.AllocateStruct(16);
  builder.SetPointer(at + 8, builder.WriteString(path));
  return request;
}

bool ReadReadReply(mojo::Message* reply,
                   int32_t* error,
                   std::vector<uint8_t>* bytes) {
  mojo::PayloadReader reader(reply->payload());
  if (!reader.ReadBytes(16, bytes)) {
    return false;
  }
  *error = static_cast<int32_t>(reader.Read<uint32_t>(8));
  return true;
}

void SendReadReply(std::unique_ptr<mojo::MessageResponder> responder,
                   int32_t error,
                   std::vector<uint8_t> bytes) {
  mojo::Message reply = responder->MakeReply();
  mojo::PayloadBuilder builder(&reply.payload());
  size_t at = builder.AllocateStruct(24);
  // A negative error survives the trip: -10 goes out as 4294967286, and the cast in ReadReadReply
  // makes it -10 again.
  builder.Write<uint32_t>(at + 8, static_cast<uint32_t>(error));
  builder.SetPointer(at + 16, builder.WriteBytes(bytes.data(), bytes.size()));
  responder->Send(std::move(reply));
}

}  // namespace

// static
const mojo::InterfaceDefinition& FileChooserHost::Definition_() {
  return kDefinition;
}

// The base form reports that no answer came and leaves the outputs alone, so an implementation on
// the browser's side need only provide the callback form. The proxy overrides this with a real
// wait.
bool FileChooserHost::ReadChosenFile(const std::string& /*path*/,
                                     int32_t* /*error*/,
                                     std::vector<uint8_t>* /*bytes*/) {
  return false;
}

void FileChooserHost::Proxy_::OpenFileChooser(const FileChooserParams& params,
                                              OpenCallback callback) {
  client_->SendWithReply(OpenRequest(*client_, params),
                         base::BindOnce(
                             [](OpenCallback callback, mojo::Message* reply) {
                               bool chosen = false;
                               std::vector<ChosenFile> files;
                               // When the reply can't be unpacked, the caller's callback is
                               // destroyed without having been run.
                               if (!ReadOpenReply(reply, &chosen, &files)) {
                                 return false;
                               }
                               std::move(callback).Run(chosen,
                                                       std::move(files));
                               return true;
                             },
                             std::move(callback)));
}

void FileChooserHost::Proxy_::ReadChosenFile(const std::string& path,
                                             ReadCallback callback) {
  client_->SendWithReply(
      ReadRequest(*client_, mojo::kMessageExpectsResponse, path),
      base::BindOnce(
          [](ReadCallback callback, mojo::Message* reply) {
            int32_t error = 0;
            std::vector<uint8_t> bytes;
            if (!ReadReadReply(reply, &error, &bytes)) {
              return false;
            }
            std::move(callback).Run(error, std::move(bytes));
            return true;
          },
          std::move(callback)));
}

bool FileChooserHost::Proxy_::ReadChosenFile(const std::string& path,
                                             int32_t* error,
                                             std::vector<uint8_t>* bytes) {
  // The reply handler writes straight into the caller's variables, which Unretained doesn't keep
  // alive. This relies on SendSync blocking until the exchange is over, so the same binding
  // wouldn't do for SendWithReply.
  return client_->SendSync(
      ReadRequest(*client_,
                  mojo::kMessageExpectsResponse | mojo::kMessageIsSync, path),
      base::BindOnce(
          [](int32_t* error, std::vector<uint8_t>* bytes,
             mojo::Message* reply) {
            return ReadReadReply(reply, error, bytes);
          },
          base::Unretained(error), base::Unretained(bytes)));
}

bool FileChooserHost::Stub_::Accept(
    mojo::Message* message,
    std::unique_ptr<mojo::MessageResponder> responder) {
  // Both methods have a reply, so a message that brings no responder is turned down before its
  // payload is read.
  if (!responder) {
    return false;
  }
  mojo::PayloadReader reader(message->payload());
  if (message->name() == kOpenId) {
    FileChooserParams params;
    std::string title;
    std::vector<std::string> types;
    if (!reader.ReadString(16, &title) ||
        !reader.ReadString(24, &params.default_file_name) ||
        !reader.ReadStringArray(32, &types)) {
      return false;
    }
    params.mode = static_cast<FileChooserMode>(reader.Read<uint32_t>(8));
    const uint32_t flags = reader.Read<uint32_t>(12);
    params.need_local_path = (flags & kNeedLocalPath) != 0;
    params.use_media_capture = (flags & kUseMediaCapture) != 0;
    params.title = base::UTF8ToUTF16(title);
    for (const std::string& type : types) {
      params.accept_types.push_back(base::UTF8ToUTF16(type));
    }
    // The responder moves into the callback, so the implementation may answer after Accept has
    // returned. `params` is a local passed by reference, so an implementation that answers later
    // has to copy what it still needs.
    impl_->OpenFileChooser(
        params, base::BindOnce(&SendOpenReply, std::move(responder)));
    return true;
  }
  if (message->name() == kReadId) {
    std::string path;
    if (!reader.ReadString(8, &path)) {
      return false;
    }
    impl_->ReadChosenFile(path,
                          base::BindOnce(&SendReadReply, std::move(responder)));
    return true;
  }
  return false;
}

}  // namespace blink::mojom
