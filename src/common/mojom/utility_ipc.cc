/*
 * Encodes the browser's request to start a script in a utility process, and the fatal error report
 * that comes back. StartNode packs strings, a message port and several pipes into one message;
 * handles are attached to the message while the payload keeps only their indexes. The stub
 * rebuilds the parameters in a fresh UtilityStartParams and gives it to the implementation. The
 * layout tables, the writers and the readers share the same hand-written offsets and have to be
 * changed together.
 */
#include "src/common/mojom/utility_ipc.h"

#include <utility>

#include "platform/blink/public/common/messaging/message_serialization.h"
#include "platform/mojo/bindings/payload.h"

namespace vireo::mojom {
namespace {

using mojo::FieldDefinition;
using mojo::FieldKind;
using mojo::StructDefinition;

// The path is wrapped in a struct of its own, so a reader follows one pointer to the struct and a
// second to the string.
constexpr FieldDefinition kFilePathFields[] = {{8, FieldKind::kString}};
constexpr StructDefinition kFilePath{16, kFilePathFields, 1};
// An interface field takes 8 bytes, a 4-byte handle index and a 4-byte version. The bool at 56 is
// padded to the next multiple of 8, which gives the struct its 64 bytes.
constexpr FieldDefinition kParamsFields[] = {
    {8, FieldKind::kStruct, false, &kFilePath},
    {16, FieldKind::kStringArray},
    {24, FieldKind::kStringArray},
    {32, FieldKind::kStruct, false,
     &blink::mojom::kMessagePortDescriptorDefinition},
    {40, FieldKind::kInterface},
    {48, FieldKind::kInterface},
    {56, FieldKind::kBool},
};
constexpr StructDefinition kParams{64, kParamsFields, 7};
// The report remote sits beside the parameters, not inside them, so StartNode can write it even
// when `params` is null.
constexpr FieldDefinition kStartFields[] = {
    {8, FieldKind::kStruct, false, &kParams},
    {16, FieldKind::kInterface},
};
constexpr StructDefinition kStart{24, kStartFields, 2};
constexpr mojo::MethodDefinition kMainMethods[] = {
    {"StartNode", MainToUtilityIpc::kStartNodeId, 0, &kStart, nullptr},
};
constexpr mojo::InterfaceDefinition kMainDefinition{kMainToUtilityIpcName,
                                                    kMainMethods, 1};

constexpr FieldDefinition kReportFields[] = {
    {8, FieldKind::kString},
    {16, FieldKind::kString},
};
constexpr StructDefinition kReport{24, kReportFields, 2};
constexpr mojo::MethodDefinition kReportMethods[] = {
    {"ReportFatalError", UtilityToMainIpc::kReportFatalErrorId, 0, &kReport,
     nullptr},
};
constexpr mojo::InterfaceDefinition kReportDefinition{kUtilityToMainIpcName,
                                                      kReportMethods, 1};

// Moves the pipe into the message and writes the index it got there, followed by the version. A
// pipe that is not valid is written as kInvalidHandleIndex, so the field is filled in either way.
void WriteInterface(mojo::PayloadBuilder& builder,
                    mojo::Message* message,
                    size_t field,
                    mojo::ScopedMessagePipeHandle pipe,
                    uint32_t version) {
  uint32_t index = mojo::kInvalidHandleIndex;
  if (pipe.is_valid()) {
    index = blink::mojom::AttachHandle(message,
                                       mojo::AttachedHandle(std::move(pipe)));
  }
  builder.Write<uint32_t>(field, index);
  builder.Write<uint32_t>(field + 4, version);
}

// The reverse of WriteInterface: the index at `field` selects the handle to take out of the
// message, and the version follows 4 bytes later. For the field at 40 these are offsets 40 and 44
// of the struct.
PendingRemoteState ReadInterface(const mojo::PayloadReader& reader,
                                 mojo::Message* message,
                                 size_t field) {
  return {blink::mojom::TakePipe(message, reader.Read<uint32_t>(field)),
          reader.Read<uint32_t>(field + 4)};
}

}  // namespace

UtilityStartParams::UtilityStartParams() = default;
UtilityStartParams::UtilityStartParams(UtilityStartParams&&) = default;
UtilityStartParams& UtilityStartParams::operator=(UtilityStartParams&&) =
    default;
UtilityStartParams::~UtilityStartParams() = default;

// static
const mojo::InterfaceDefinition& MainToUtilityIpc::Definition_() {
  return kMainDefinition;
}

// static
const mojo::InterfaceDefinition& UtilityToMainIpc::Definition_() {
  return kReportDefinition;
}

// Consumes both arguments: the pipes end up attached to the message.
void MainToUtilityIpc::Proxy_::StartNode(
    std::unique_ptr<UtilityStartParams> params,
    mojo::PendingRemote<UtilityToMainIpc> report) {
  mojo::Message message = client_->MakeRequest(kStartNodeId, 0);
  mojo::PayloadBuilder builder(&message.payload());
  // This must be the first allocation, since the stub reads the root's fields at fixed offsets 8
  // and 16.
  size_t start = builder.AllocateStruct(24);
  // With null `params` the pointer at offset 8 is left unset. The stub needs that pointer to find
  // the parameters and refuses a message without it.
  if (params) {
    size_t at = builder.AllocateStruct(64);
    builder.SetPointer(start + 8, at);
    size_t path = builder.AllocateStruct(16);
    builder.SetPointer(at + 8, path);
    // The path's value goes out as it is, with no conversion, and Accept builds a FilePath from
    // the same text.
    builder.SetPointer(path + 8,
                       builder.WriteString(params->script_path.value()));
    builder.SetPointer(at + 16,
                       builder.WriteStringArray(params->script_arguments));
    builder.SetPointer(at + 24,
                       builder.WriteStringArray(params->runtime_options));
    // Needs the message as well as the builder, because a port descriptor carries a handle.
    builder.SetPointer(at + 32, blink::mojom::WriteMessagePortDescriptor(
                                    builder, &message, params->parent_port));
    // Moving the pipe member out leaves the version member alone, so both can be named in one
    // call.
    WriteInterface(builder, &message, at + 40,
                   std::move(params->url_loader_factory.pipe),
                   params->url_loader_factory.version);
    WriteInterface(builder, &message, at + 48,
                   std::move(params->host_resolver.pipe),
                   params->host_resolver.version);
    builder.SetBool(at + 56, params->network_flag);
    // What the receiver needs is in the message by now, so the parameters can be freed before it
    // is sent.
    params.reset();
  }
  // The version is saved first because C++ does not fix the order in which arguments are
  // evaluated: inside the call, PassPipe() could run before version().
  uint32_t version = report.version();
  WriteInterface(builder, &message, start + 16, report.PassPipe(), version);
  client_->Send(std::move(message));
}

bool MainToUtilityIpc::Stub_::Accept(
    mojo::Message* message,
    std::unique_ptr<mojo::MessageResponder> /*responder*/) {
  mojo::PayloadReader reader(message->payload());
  std::optional<size_t> at = reader.Follow(8);
  // `at` is tested here because every later read of the parameters dereferences it.
  if (message->name() != kStartNodeId || !at) {
    return false;
  }
  auto params = std::make_unique<UtilityStartParams>();
  std::optional<size_t> path = reader.Follow(*at + 8);
  std::string path_text;
  // The parts that can fail are read first. On failure the half-filled `params` is destroyed on
  // return and the implementation is not called.
  if (!path || !reader.ReadString(*path + 8, &path_text) ||
      !reader.ReadStringArray(*at + 16, &params->script_arguments) ||
      !reader.ReadStringArray(*at + 24, &params->runtime_options) ||
      !blink::mojom::ReadMessagePortDescriptor(reader, *at + 32, message,
                                               &params->parent_port)) {
    return false;
  }
  params->script_path = base::FilePath(path_text);
  params->url_loader_factory = ReadInterface(reader, message, *at + 40);
  params->host_resolver = ReadInterface(reader, message, *at + 48);
  params->network_flag = reader.ReadBool(*at + 56);
  // The offset is a bare 16 because this field belongs to the root struct, not to the one at
  // `*at`.
  PendingRemoteState report = ReadInterface(reader, message, 16);
  impl_->StartNode(std::move(params),
                   mojo::PendingRemote<UtilityToMainIpc>(std::move(report.pipe),
                                                         report.version));
  return true;
}

void UtilityToMainIpc::Proxy_::ReportFatalError(const std::string& location,
                                                const std::string& report) {
  mojo::Message message = client_->MakeRequest(kReportFatalErrorId, 0);
  mojo::PayloadBuilder builder(&message.payload());
  size_t params = builder.AllocateStruct(24);
  builder.SetPointer(params + 8, builder.WriteString(location));
  builder.SetPointer(params + 16, builder.WriteString(report));
  client_->Send(std::move(message));
}

bool UtilityToMainIpc::Stub_::Accept(
    mojo::Message* message,
    std::unique_ptr<mojo::MessageResponder> /*responder*/) {
  mojo::PayloadReader reader(message->payload());
  std::string location;
  std::string report;
  // The id is compared first, so the strings are read only from a message that belongs to this
  // method.
  if (message->name() != kReportFatalErrorId ||
      !reader.ReadString(8, &location) || !reader.ReadString(16, &report)) {
    return false;
  }
  impl_->ReportFatalError(location, report);
  return true;
}

}  // namespace vireo::mojom
