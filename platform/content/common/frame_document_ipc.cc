/*
 * Carries calls between a frame's committer and its host as mojo messages. A method has a field
 * table, a proxy method that fills a payload struct at the table's offsets, and a branch of the
 * stub's Accept that reads the same offsets and calls the implementation, so a layout change has
 * to be made in all three. Pipes and shared memory ride beside the payload, which holds only their
 * indices. Committer calls are one-way; on the host, opening a window and the two cookie calls are
 * answered through the reply helpers. Accept returns false for a message it cannot read or does
 * not know.
 */
#include "platform/content/common/frame_document_ipc.h"

#include <algorithm>
#include <utility>

#include "platform/base/functional/bind.h"
#include "platform/mojo/bindings/payload.h"

namespace content::mojom {
namespace {

using mojo::FieldDefinition;
using mojo::FieldKind;
using mojo::StructDefinition;

// An entry starts with the field's byte offset and kind. Offsets begin at 8, after the struct's
// own header, and a string or array takes an 8-byte pointer. Here two 4-byte numbers fill 8 to 16
// and the strings' pointers sit at 16 and 24, so the struct ends at 32.
constexpr FieldDefinition kCommitFields[] = {
    {8, FieldKind::kUint32},
    {12, FieldKind::kUint32},
    {16, FieldKind::kString},
    {24, FieldKind::kString},
};
// The size and the number of entries are repeated by hand, so both must follow an edit of the
// table. The size is also the argument of AllocateStruct in the proxy.
constexpr StructDefinition kCommit{32, kCommitFields, 4};

constexpr FieldDefinition kDeleteFields[] = {{8, FieldKind::kUint32}};
// The one number ends at 12, but struct sizes are rounded up to a multiple of 8, hence 16.
constexpr StructDefinition kDelete{16, kDeleteFields, 1};

// The three numbers end at 20. Bytes 20 to 24 stay unused because the array's pointer has to start
// at a multiple of 8.
constexpr FieldDefinition kCreateFields[] = {
    {8, FieldKind::kUint32},
    {12, FieldKind::kUint32},
    {16, FieldKind::kUint32},
    {24, FieldKind::kStringArray},
};
constexpr StructDefinition kCreate{32, kCreateFields, 4};

constexpr FieldDefinition kRunScriptFields[] = {
    {8, FieldKind::kUint32},  {12, FieldKind::kUint32},
    {16, FieldKind::kUint32}, {20, FieldKind::kUint32},
    {24, FieldKind::kString},
};
constexpr StructDefinition kRunScript{32, kRunScriptFields, 5};

// Four numbers end exactly at 24, so the three pointers follow without a gap and end at 48.
constexpr FieldDefinition kCallMethodFields[] = {
    {8, FieldKind::kUint32},       {12, FieldKind::kUint32},
    {16, FieldKind::kUint32},      {20, FieldKind::kUint32},
    {24, FieldKind::kString},      {32, FieldKind::kString},
    {40, FieldKind::kStringArray},
};
constexpr StructDefinition kCallMethod{48, kCallMethodFields, 7};

// The `true` lets the handle be absent: the proxy writes kInvalidHandleIndex there when the bundle
// has no default factory. The strings at 16 and the handles at 24 are parallel lists paired by
// position, and Accept compares their lengths itself.
constexpr FieldDefinition kUpdateFactoriesFields[] = {
    {8, FieldKind::kUint32},
    {12, FieldKind::kHandle, true},
    {16, FieldKind::kStringArray},
    {24, FieldKind::kHandleArray},
};
constexpr StructDefinition kUpdateFactories{32, kUpdateFactoriesFields, 4};

// The last value of the enum entry is the count of its enumerators. Accept casts this field to
// WindowNotice without a range check of its own, so the count here has to keep up with the enum.
constexpr FieldDefinition kNoticeFields[] = {
    {8, FieldKind::kUint32},
    {12, FieldKind::kEnum, false, nullptr, kWindowNoticeCount},
    {16, FieldKind::kUint32},
    {24, FieldKind::kString},
    {32, FieldKind::kString},
};
constexpr StructDefinition kNotice{40, kNoticeFields, 5};
// The step is declared as an enum here although the proxy and the implementation pass it as a
// plain uint32_t; a caller's value has to be below kDocumentHistoryStepCount.
constexpr FieldDefinition kHistoryFields[] = {
    {8, FieldKind::kUint32},
    {12, FieldKind::kEnum, false, nullptr, kDocumentHistoryStepCount},
    {16, FieldKind::kUint32},
    {20, FieldKind::kUint32},
    {24, FieldKind::kString},
    {32, FieldKind::kString},
};
constexpr StructDefinition kHistory{40, kHistoryFields, 6};
// Doubles are aligned to 8 bytes. The four numbers end at 24, so both doubles follow without
// padding.
constexpr FieldDefinition kPageMediaFields[] = {
    {8, FieldKind::kUint32},  {12, FieldKind::kUint32},
    {16, FieldKind::kUint32}, {20, FieldKind::kUint32},
    {24, FieldKind::kDouble}, {32, FieldKind::kDouble},
};
constexpr StructDefinition kPageMedia{40, kPageMediaFields, 6};
// The last number comes after the two pointers, at 32; bytes 36 to 40 are padding.
constexpr FieldDefinition kPageStateFields[] = {
    {8, FieldKind::kUint32},  {12, FieldKind::kUint32},
    {16, FieldKind::kString}, {24, FieldKind::kStringArray},
    {32, FieldKind::kUint32},
};
constexpr StructDefinition kPageState{40, kPageStateFields, 5};
// Offsets 12 to 60 hold three rectangles of four numbers each, starting at 12, 28 and 44. Two more
// numbers end at 68, and the doubles start at 72 to stay aligned, which leaves four bytes unused.
constexpr FieldDefinition kPageScreenFields[] = {
    {8, FieldKind::kUint32},  {12, FieldKind::kUint32},
    {16, FieldKind::kUint32}, {20, FieldKind::kUint32},
    {24, FieldKind::kUint32}, {28, FieldKind::kUint32},
    {32, FieldKind::kUint32}, {36, FieldKind::kUint32},
    {40, FieldKind::kUint32}, {44, FieldKind::kUint32},
    {48, FieldKind::kUint32}, {52, FieldKind::kUint32},
    {56, FieldKind::kUint32}, {60, FieldKind::kUint32},
    {64, FieldKind::kUint32}, {72, FieldKind::kDouble},
    {80, FieldKind::kDouble},
};
constexpr StructDefinition kPageScreen{88, kPageScreenFields, 17};
// Thirteen 4-byte numbers run from 8 to 60, and the size is rounded up to 64.
constexpr FieldDefinition kSurfaceFields[] = {
    {8, FieldKind::kUint32},  {12, FieldKind::kUint32},
    {16, FieldKind::kUint32}, {20, FieldKind::kUint32},
    {24, FieldKind::kUint32}, {28, FieldKind::kUint32},
    {32, FieldKind::kUint32}, {36, FieldKind::kUint32},
    {40, FieldKind::kUint32}, {44, FieldKind::kUint32},
    {48, FieldKind::kUint32}, {52, FieldKind::kUint32},
    {56, FieldKind::kUint32},
};
constexpr StructDefinition kSurface{64, kSurfaceFields, 13};
constexpr FieldDefinition kInputFields[] = {
    {8, FieldKind::kUint32},
    {12, FieldKind::kUint32},
    {16, FieldKind::kUint32},
    {24, FieldKind::kStringArray},
};
constexpr StructDefinition kInput{32, kInputFields, 4};
constexpr FieldDefinition kPrintFields[] = {
    {8, FieldKind::kUint32},
    {12, FieldKind::kUint32},
    {16, FieldKind::kStringArray},
};
constexpr StructDefinition kPrint{24, kPrintFields, 3};
constexpr FieldDefinition kTreeRequestFields[] = {
    {8, FieldKind::kUint32},
    {12, FieldKind::kUint32},
};
constexpr StructDefinition kTreeRequest{16, kTreeRequestFields, 2};
// The handle array's elements are 4-byte indices into the handles attached to the message, written
// by WritePipes and resolved by ReadPipes.
constexpr FieldDefinition kWindowMessageFields[] = {
    {8, FieldKind::kUint32},       {12, FieldKind::kUint32},
    {16, FieldKind::kString},      {24, FieldKind::kString},
    {32, FieldKind::kHandleArray},
};
constexpr StructDefinition kWindowMessage{40, kWindowMessageFields, 5};

// Moves the pipe into the message's attached handles and returns its position there, which is what
// the payload stores. With one handle already attached, the next pipe gets index 1. An invalid
// pipe attaches nothing and gives kInvalidHandleIndex, so the indices of later handles do not
// shift.
uint32_t AttachPipe(mojo::Message* message,
                    mojo::ScopedMessagePipeHandle pipe) {
  if (!pipe.is_valid()) {
    return mojo::kInvalidHandleIndex;
  }
  message->handles().emplace_back(std::move(pipe));
  return static_cast<uint32_t>(message->handles().size() - 1);
}

// The reverse of AttachPipe. An index beyond the attached handles, or one that names a handle of
// another kind such as shared memory, gives an empty pipe instead of an error; the caller decides
// whether a pipe may be absent. The pipe is moved out of its slot, so an index is meant to be
// taken once.
mojo::ScopedMessagePipeHandle TakePipe(mojo::Message* message, uint32_t index) {
  if (index >= message->handles().size() ||
      message->handles()[index].kind !=
          mojo::AttachedHandle::Kind::kMessagePipe) {
    return {};
  }
  return std::move(message->handles()[index].pipe);
}

// An entry is the method's name, id, flags, request struct and reply struct. The reply is nullptr
// throughout, which is why the committer's stub ignores its responder.
constexpr mojo::MethodDefinition kCommitterMethods[] = {
    {"CommitDocument", FrameDocumentCommitter::kCommitDocumentId, 0, &kCommit,
     nullptr},
    {"DeleteFrame", FrameDocumentCommitter::kDeleteFrameId, 0, &kDelete,
     nullptr},
    {"CreateFrame", FrameDocumentCommitter::kCreateFrameId, 0, &kCreate,
     nullptr},
    {"RunScript", FrameDocumentCommitter::kRunScriptId, 0, &kRunScript,
     nullptr},
    {"UpdateSubresourceLoaderFactories",
     FrameDocumentCommitter::kUpdateSubresourceLoaderFactoriesId, 0,
     &kUpdateFactories, nullptr},
    {"DeliverWindowNotice", FrameDocumentCommitter::kDeliverWindowNoticeId, 0,
     &kNotice, nullptr},
    {"UpdateDocumentHistory", FrameDocumentCommitter::kUpdateDocumentHistoryId,
     0, &kHistory, nullptr},
    {"UpdatePageMedia", FrameDocumentCommitter::kUpdatePageMediaId, 0,
     &kPageMedia, nullptr},
    {"UpdatePageState", FrameDocumentCommitter::kUpdatePageStateId, 0,
     &kPageState, nullptr},
    {"CopyPageSurface", FrameDocumentCommitter::kCopyPageSurfaceId, 0,
     &kSurface, nullptr},
    {"DispatchPageInput", FrameDocumentCommitter::kDispatchPageInputId, 0,
     &kInput, nullptr},
    {"PrintPageToPdf", FrameDocumentCommitter::kPrintPageToPdfId, 0, &kPrint,
     nullptr},
    {"DeliverWindowMessage", FrameDocumentCommitter::kDeliverWindowMessageId, 0,
     &kWindowMessage, nullptr},
    {"CallMethod", FrameDocumentCommitter::kCallMethodId, 0, &kCallMethod,
     nullptr},
    {"UpdatePageScreen", FrameDocumentCommitter::kUpdatePageScreenId, 0,
     &kPageScreen, nullptr},
    {"RequestAccessibilityTree",
     FrameDocumentCommitter::kRequestAccessibilityTreeId, 0, &kTreeRequest,
     nullptr},
};
// 16 is the number of entries in kCommitterMethods and has to change with it.
constexpr mojo::InterfaceDefinition kCommitterDefinition{
    FrameDocumentCommitter::Name_, kCommitterMethods, 16};

// The bool at 24 is followed by padding up to 32, where the pointer of the text has to be aligned.
// The enum's count bounds the event, which Accept casts to FrameDocumentEvent unchecked.
constexpr FieldDefinition kReportFields[] = {
    {8, FieldKind::kUint32},
    {12, FieldKind::kEnum, false, nullptr, kFrameDocumentEventCount},
    {16, FieldKind::kUint32},
    {20, FieldKind::kUint32},
    {24, FieldKind::kBool},
    {32, FieldKind::kString},
    {40, FieldKind::kStringArray},
};
constexpr StructDefinition kReport{48, kReportFields, 7};

constexpr FieldDefinition kOpenFields[] = {
    {8, FieldKind::kUint32},  {12, FieldKind::kUint32},
    {16, FieldKind::kString}, {24, FieldKind::kString},
    {32, FieldKind::kString},
};
constexpr StructDefinition kOpen{40, kOpenFields, 5};

constexpr FieldDefinition kOpenReplyFields[] = {{8, FieldKind::kUint32},
                                                {12, FieldKind::kUint32}};
constexpr StructDefinition kOpenReply{16, kOpenReplyFields, 2};

constexpr FieldDefinition kGetCookieFields[] = {{8, FieldKind::kUint32},
                                                {12, FieldKind::kUint32}};
constexpr StructDefinition kGetCookie{16, kGetCookieFields, 2};
// A reply is a struct of its own with its own header, so its first field is again at offset 8,
// whatever the request holds there.
constexpr FieldDefinition kGetCookieReplyFields[] = {{8, FieldKind::kString}};
constexpr StructDefinition kGetCookieReply{16, kGetCookieReplyFields, 1};
constexpr FieldDefinition kSetCookieFields[] = {{8, FieldKind::kUint32},
                                                {12, FieldKind::kUint32},
                                                {16, FieldKind::kString}};
constexpr StructDefinition kSetCookie{24, kSetCookieFields, 3};
// A reply without fields is still a struct: these 8 bytes are its header alone, and
// SendSetCookieReply allocates just that.
constexpr StructDefinition kSetCookieReply{8, nullptr, 0};

constexpr FieldDefinition kPostWindowMessageFields[] = {
    {8, FieldKind::kUint32},  {12, FieldKind::kUint32},
    {16, FieldKind::kUint32}, {24, FieldKind::kString},
    {32, FieldKind::kString}, {40, FieldKind::kHandleArray},
};
constexpr StructDefinition kPostWindowMessage{48, kPostWindowMessageFields, 6};

// The region's handle is optional. It takes 4 bytes like any index, so it fits at 20 after three
// numbers and leaves the 64-bit size aligned at 24.
constexpr FieldDefinition kPrintedPdfFields[] = {
    {8, FieldKind::kUint32},  {12, FieldKind::kUint32},
    {16, FieldKind::kUint32}, {20, FieldKind::kHandle, true},
    {24, FieldKind::kUint64},
};
constexpr StructDefinition kPrintedPdf{32, kPrintedPdfFields, 5};
// The handle at 16 is not marked optional as it is in kPrintedPdfFields, and Accept refuses a
// message whose index names no shared memory.
constexpr FieldDefinition kPaintedFrameFields[] = {
    {8, FieldKind::kUint32},  {12, FieldKind::kUint32},
    {16, FieldKind::kHandle}, {20, FieldKind::kUint32},
    {24, FieldKind::kUint32}, {28, FieldKind::kUint32},
    {32, FieldKind::kUint32}, {36, FieldKind::kUint32},
    {40, FieldKind::kUint32},
};
constexpr StructDefinition kPaintedFrame{48, kPaintedFrameFields, 9};

// The pipes as a handle array at `offset` of the struct at `params`.
void WritePipes(mojo::Message* message,
                mojo::PayloadBuilder* builder,
                size_t params,
                size_t offset,
                std::vector<mojo::ScopedMessagePipeHandle> pipes) {
  // The indices are collected first because the array is allocated with its final element count.
  std::vector<uint32_t> indices;
  for (mojo::ScopedMessagePipeHandle& pipe : pipes) {
    // An invalid pipe still takes an element, holding kInvalidHandleIndex. ReadPipes then fails
    // for the whole message, so callers must pass valid pipes only.
    indices.push_back(AttachPipe(message, std::move(pipe)));
  }
  // The elements are 4 bytes wide. An empty list still gets an array of length zero, so the
  // pointer field is set in every case.
  const size_t array =
      builder->AllocateArray(4, static_cast<uint32_t>(indices.size()));
  for (size_t i = 0; i < indices.size(); ++i) {
    // The array's own header takes 8 bytes, so with two pipes the indices land at array + 8 and
    // array + 12.
    builder->Write<uint32_t>(array + 8 + 4 * i, indices[i]);
  }
  builder->SetPointer(params + offset, array);
}

// False when a handle of the array at `offset` is not a pipe.
bool ReadPipes(mojo::Message* message,
               mojo::PayloadReader* reader,
               size_t offset,
               std::vector<mojo::ScopedMessagePipeHandle>* pipes) {
  std::vector<uint32_t> indices;
  // An empty array is fine: the loop below does nothing and the result is true with no pipes
  // added.
  if (!reader->ReadUint32Array(offset, &indices)) {
    return false;
  }
  for (uint32_t index : indices) {
    mojo::ScopedMessagePipeHandle pipe = TakePipe(message, index);
    // One bad index fails the whole read. Pipes taken before it stay in the output vector, so a
    // caller that gets false has to drop that vector, as both Accept methods do by returning.
    if (!pipe.is_valid()) {
      return false;
    }
    pipes->push_back(std::move(pipe));
  }
  return true;
}

// The kMethodSync entries are the calls a proxy can block on, and each names a reply struct. The
// others pass nullptr as the reply and are one-way.
constexpr mojo::MethodDefinition kHostMethods[] = {
    {"DidReport", FrameDocumentHost::kDidReportId, 0, &kReport, nullptr},
    {"OpenWindow", FrameDocumentHost::kOpenWindowId, mojo::kMethodSync, &kOpen,
     &kOpenReply},
    {"GetDocumentCookie", FrameDocumentHost::kGetDocumentCookieId,
     mojo::kMethodSync, &kGetCookie, &kGetCookieReply},
    {"SetDocumentCookie", FrameDocumentHost::kSetDocumentCookieId,
     mojo::kMethodSync, &kSetCookie, &kSetCookieReply},
    {"PostWindowMessage", FrameDocumentHost::kPostWindowMessageId, 0,
     &kPostWindowMessage, nullptr},
    {"DidPrintPdf", FrameDocumentHost::kDidPrintPdfId, 0, &kPrintedPdf,
     nullptr},
    {"DidPaintFrame", FrameDocumentHost::kDidPaintFrameId, 0, &kPaintedFrame,
     nullptr},
};
// 7 is the number of entries in kHostMethods and has to change with it.
constexpr mojo::InterfaceDefinition kHostDefinition{FrameDocumentHost::Name_,
                                                    kHostMethods, 7};

// Builds the request for both forms of OpenWindow, which differ only in `flags` and in how they
// wait: the callback form asks for a response, the blocking form adds kMessageIsSync. Keeping the
// layout in one place means the stub can read both alike.
mojo::Message OpenRequest(const mojo::EndpointClient& client,
                          uint32_t flags,
                          int32_t routing_id,
                          uint32_t document,
                          const std::string& url,
                          const std::string& name,
                          const std::string& features) {
  mojo::Message message =
      client.MakeRequest(FrameDocumentHost::kOpenWindowId, flags);
  // The builder writes through a pointer to this message's payload, so the message may be moved
  // only after the last write.
  mojo::PayloadBuilder builder(&message.payload());
  // A position in the payload rather than a pointer, so it stays usable while the strings written
  // below make the payload grow.
  size_t params = builder.AllocateStruct(40);
  // Ids are signed in the interface but travel as uint32. The receiver casts back, so -1 goes out
  // as 0xFFFFFFFF and arrives as -1 again.
  builder.Write<uint32_t>(params + 8, static_cast<uint32_t>(routing_id));
  builder.Write<uint32_t>(params + 12, document);
  // The string's bytes are appended behind the struct first; the field is then pointed at the
  // position WriteString returned.
  builder.SetPointer(params + 16, builder.WriteString(url));
  builder.SetPointer(params + 24, builder.WriteString(name));
  builder.SetPointer(params + 32, builder.WriteString(features));
  return message;
}

// Bound to the responder in the host's Accept and handed to the implementation as its callback, so
// running that callback is what sends the reply. The offsets 8 and 12 are the ones both forms of
// OpenWindow read back.
void SendOpenReply(std::unique_ptr<mojo::MessageResponder> responder,
                   int32_t window,
                   int32_t local_routing_id) {
  mojo::Message reply = responder->MakeReply();
  mojo::PayloadBuilder builder(&reply.payload());
  size_t params = builder.AllocateStruct(16);
  builder.Write<uint32_t>(params + 8, static_cast<uint32_t>(window));
  builder.Write<uint32_t>(params + 12, static_cast<uint32_t>(local_routing_id));
  responder->Send(std::move(reply));
}

// Runs as the callback of GetDocumentCookie with the responder already bound. An empty cookie is
// still written as a string, so the reader gets an empty text and not a failed read.
void SendGetCookieReply(std::unique_ptr<mojo::MessageResponder> responder,
                        const std::string& cookie) {
  mojo::Message reply = responder->MakeReply();
  mojo::PayloadBuilder builder(&reply.payload());
  size_t params = builder.AllocateStruct(16);
  builder.SetPointer(params + 8, builder.WriteString(cookie));
  responder->Send(std::move(reply));
}

// The reply says only that the implementation has run its callback. It must still be sent, since
// the proxy's SetDocumentCookie blocks in SendSync for it.
void SendSetCookieReply(std::unique_ptr<mojo::MessageResponder> responder) {
  mojo::Message reply = responder->MakeReply();
  mojo::PayloadBuilder builder(&reply.payload());
  builder.AllocateStruct(8);
  responder->Send(std::move(reply));
}

}  // namespace

// static
const mojo::InterfaceDefinition& FrameDocumentCommitter::Definition_() {
  return kCommitterDefinition;
}

// Sends the frame's new document as a one-way message; a return says nothing about whether the
// other side has handled it. The url and the body are written into the payload here, so the
// caller's strings need not outlive the call. The other one-way methods below follow the same
// pattern: make the request, allocate the struct, fill it, send it.
void FrameDocumentCommitter::Proxy_::CommitDocument(int32_t routing_id,
                                                    uint32_t document,
                                                    const std::string& url,
                                                    const std::string& body) {
  mojo::Message message = client_->MakeRequest(kCommitDocumentId, 0);
  mojo::PayloadBuilder builder(&message.payload());
  size_t params = builder.AllocateStruct(32);
  builder.Write<uint32_t>(params + 8, static_cast<uint32_t>(routing_id));
  builder.Write<uint32_t>(params + 12, document);
  builder.SetPointer(params + 16, builder.WriteString(url));
  builder.SetPointer(params + 24, builder.WriteString(body));
  client_->Send(std::move(message));
}

void FrameDocumentCommitter::Proxy_::DeleteFrame(int32_t routing_id) {
  mojo::Message message = client_->MakeRequest(kDeleteFrameId, 0);
  mojo::PayloadBuilder builder(&message.payload());
  // 16 and not 12, to match kDelete's rounded size.
  size_t params = builder.AllocateStruct(16);
  builder.Write<uint32_t>(params + 8, static_cast<uint32_t>(routing_id));
  client_->Send(std::move(message));
}

// Both routing ids are cast for the wire and cast back in Accept, so a negative parent id survives
// the trip. The array's pointer goes to 24; offset 20 is left as allocated, being padding in
// kCreateFields.
void FrameDocumentCommitter::Proxy_::CreateFrame(
    int32_t routing_id,
    int32_t parent_routing_id,
    uint32_t index_in_parent,
    const std::vector<std::string>& enabled_fields) {
  mojo::Message message = client_->MakeRequest(kCreateFrameId, 0);
  mojo::PayloadBuilder builder(&message.payload());
  size_t params = builder.AllocateStruct(32);
  builder.Write<uint32_t>(params + 8, static_cast<uint32_t>(routing_id));
  builder.Write<uint32_t>(params + 12,
                          static_cast<uint32_t>(parent_routing_id));
  builder.Write<uint32_t>(params + 16, index_in_parent);
  builder.SetPointer(params + 24, builder.WriteStringArray(enabled_fields));
  client_->Send(std::move(message));
}

// The message has no reply of its own. `request` is only carried across to the implementation, as
// is `flags`, and neither is interpreted here.
void FrameDocumentCommitter::Proxy_::RunScript(int32_t routing_id,
                                               uint32_t request,
                                               int32_t world_id,
                                               uint32_t flags,
                                               const std::string& script) {
  mojo::Message message = client_->MakeRequest(kRunScriptId, 0);
  mojo::PayloadBuilder builder(&message.payload());
  size_t params = builder.AllocateStruct(32);
  builder.Write<uint32_t>(params + 8, static_cast<uint32_t>(routing_id));
  builder.Write<uint32_t>(params + 12, request);
  builder.Write<uint32_t>(params + 16, static_cast<uint32_t>(world_id));
  builder.Write<uint32_t>(params + 20, flags);
  builder.SetPointer(params + 24, builder.WriteString(script));
  client_->Send(std::move(message));
}

// Like RunScript up to offset 20, then with an object, a method and a list of arguments in place
// of one script.
void FrameDocumentCommitter::Proxy_::CallMethod(
    int32_t routing_id,
    uint32_t request,
    int32_t world_id,
    uint32_t text_arguments,
    const std::string& object,
    const std::string& method,
    const std::vector<std::string_view>& arguments) {
  mojo::Message message = client_->MakeRequest(kCallMethodId, 0);
  mojo::PayloadBuilder builder(&message.payload());
  size_t params = builder.AllocateStruct(48);
  builder.Write<uint32_t>(params + 8, static_cast<uint32_t>(routing_id));
  builder.Write<uint32_t>(params + 12, request);
  builder.Write<uint32_t>(params + 16, static_cast<uint32_t>(world_id));
  builder.Write<uint32_t>(params + 20, text_arguments);
  builder.SetPointer(params + 24, builder.WriteString(object));
  builder.SetPointer(params + 32, builder.WriteString(method));
  // The views' text goes into the payload at this point, so whatever they refer to has to stay
  // alive until then and no longer for this message's sake.
  builder.SetPointer(params + 40, builder.WriteStringViewArray(arguments));
  client_->Send(std::move(message));
}

// Hands the bundle's pipes over to the receiver, which is why the bundle is taken by value: each
// factory's pipe is passed out of it and into the message. With a default factory and two schemes,
// the default gets index 0 and the schemes get 1 and 2; without a default the schemes start at 0.
void FrameDocumentCommitter::Proxy_::UpdateSubresourceLoaderFactories(
    int32_t routing_id,
    blink::PendingURLLoaderFactoryBundle factories) {
  mojo::Message message =
      client_->MakeRequest(kUpdateSubresourceLoaderFactoriesId, 0);
  mojo::PayloadBuilder builder(&message.payload());
  size_t params = builder.AllocateStruct(32);
  builder.Write<uint32_t>(params + 8, static_cast<uint32_t>(routing_id));
  // A missing default factory is allowed and goes out as kInvalidHandleIndex.
  builder.Write<uint32_t>(
      params + 12, AttachPipe(&message, factories.default_factory.PassPipe()));
  std::vector<std::string> schemes;
  std::vector<uint32_t> handles;
  for (auto& [scheme, factory] : factories.scheme_specific_factories) {
    // An entry without a pipe is left out altogether, name included. Accept refuses the whole
    // message when a scheme's pipe is missing, so sending it would lose the valid factories as
    // well.
    if (!factory.is_valid()) {
      continue;
    }
    // Both vectors are appended to together, so element i of one always belongs to element i of
    // the other.
    schemes.push_back(scheme);
    handles.push_back(AttachPipe(&message, factory.PassPipe()));
  }
  builder.SetPointer(params + 16, builder.WriteStringArray(schemes));
  // The same handle array layout as in WritePipes: an 8-byte header, then 4-byte indices. It is
  // written out here because the indices were already gathered next to the scheme names.
  size_t array =
      builder.AllocateArray(4, static_cast<uint32_t>(handles.size()));
  for (size_t i = 0; i < handles.size(); ++i) {
    builder.Write<uint32_t>(array + 8 + 4 * i, handles[i]);
  }
  builder.SetPointer(params + 24, array);
  client_->Send(std::move(message));
}

// Carries a notice with two texts and no pipes; DeliverWindowMessage is the form that can bring
// ports along.
void FrameDocumentCommitter::Proxy_::DeliverWindowNotice(
    int32_t routing_id,
    WindowNotice notice,
    int32_t window,
    const std::string& origin,
    const std::string& data) {
  mojo::Message message = client_->MakeRequest(kDeliverWindowNoticeId, 0);
  mojo::PayloadBuilder builder(&message.payload());
  size_t params = builder.AllocateStruct(40);
  builder.Write<uint32_t>(params + 8, static_cast<uint32_t>(routing_id));
  builder.Write<uint32_t>(params + 12, static_cast<uint32_t>(notice));
  // The window id ends at 20, and the first pointer has to wait for the aligned offset 24.
  builder.Write<uint32_t>(params + 16, static_cast<uint32_t>(window));
  builder.SetPointer(params + 24, builder.WriteString(origin));
  builder.SetPointer(params + 32, builder.WriteString(data));
  client_->Send(std::move(message));
}

// The ports are consumed: their pipes move into the message and are gone from the caller once this
// returns. There being only two numbers, the strings start at 16 here and not at 24 as in
// DeliverWindowNotice.
void FrameDocumentCommitter::Proxy_::DeliverWindowMessage(
    int32_t routing_id,
    int32_t window,
    const std::string& origin,
    const std::string& data,
    std::vector<mojo::ScopedMessagePipeHandle> ports) {
  mojo::Message message = client_->MakeRequest(kDeliverWindowMessageId, 0);
  mojo::PayloadBuilder builder(&message.payload());
  size_t params = builder.AllocateStruct(40);
  builder.Write<uint32_t>(params + 8, static_cast<uint32_t>(routing_id));
  builder.Write<uint32_t>(params + 12, static_cast<uint32_t>(window));
  builder.SetPointer(params + 16, builder.WriteString(origin));
  builder.SetPointer(params + 24, builder.WriteString(data));
  WritePipes(&message, &builder, params, 32, std::move(ports));
  client_->Send(std::move(message));
}

// `step` goes into a field that kHistoryFields declares as an enum, so it has to be one of the
// values counted by kDocumentHistoryStepCount even though its type here is a plain number. `index`
// and `length` are signed and are cast back by Accept.
void FrameDocumentCommitter::Proxy_::UpdateDocumentHistory(
    int32_t routing_id,
    uint32_t step,
    int32_t index,
    int32_t length,
    const std::string& url,
    const std::string& state) {
  mojo::Message message = client_->MakeRequest(kUpdateDocumentHistoryId, 0);
  mojo::PayloadBuilder builder(&message.payload());
  size_t params = builder.AllocateStruct(40);
  builder.Write<uint32_t>(params + 8, static_cast<uint32_t>(routing_id));
  builder.Write<uint32_t>(params + 12, step);
  builder.Write<uint32_t>(params + 16, static_cast<uint32_t>(index));
  builder.Write<uint32_t>(params + 20, static_cast<uint32_t>(length));
  builder.SetPointer(params + 24, builder.WriteString(url));
  builder.SetPointer(params + 32, builder.WriteString(state));
  client_->Send(std::move(message));
}

// Has only fixed-size fields, so nothing is appended behind the struct and Accept has no read that
// can fail.
void FrameDocumentCommitter::Proxy_::UpdatePageMedia(
    int32_t routing_id,
    uint32_t width,
    uint32_t height,
    uint32_t flags,
    double zoom_level,
    double device_scale_factor) {
  mojo::Message message = client_->MakeRequest(kUpdatePageMediaId, 0);
  mojo::PayloadBuilder builder(&message.payload());
  size_t params = builder.AllocateStruct(40);
  builder.Write<uint32_t>(params + 8, static_cast<uint32_t>(routing_id));
  builder.Write<uint32_t>(params + 12, width);
  builder.Write<uint32_t>(params + 16, height);
  builder.Write<uint32_t>(params + 20, flags);
  builder.Write<double>(params + 24, zoom_level);
  builder.Write<double>(params + 32, device_scale_factor);
  client_->Send(std::move(message));
}

// `refresh_millihertz` is the last argument and also the last field, at 32 behind the two
// pointers, not among the numbers at the front.
void FrameDocumentCommitter::Proxy_::UpdatePageState(
    int32_t routing_id,
    uint32_t flags,
    const std::string& user_agent,
    const std::vector<std::string>& languages,
    uint32_t refresh_millihertz) {
  mojo::Message message = client_->MakeRequest(kUpdatePageStateId, 0);
  mojo::PayloadBuilder builder(&message.payload());
  size_t params = builder.AllocateStruct(40);
  builder.Write<uint32_t>(params + 8, static_cast<uint32_t>(routing_id));
  builder.Write<uint32_t>(params + 12, flags);
  builder.SetPointer(params + 16, builder.WriteString(user_agent));
  builder.SetPointer(params + 24, builder.WriteStringArray(languages));
  builder.Write<uint32_t>(params + 32, refresh_millihertz);
  client_->Send(std::move(message));
}

// Flattens the screen description into one struct of numbers. The rectangles are not nested
// structs, so their order in `rects` is the only thing that tells them apart: window, screen, work
// area, which Accept reads from 12, 28 and 44.
void FrameDocumentCommitter::Proxy_::UpdatePageScreen(
    int32_t routing_id,
    const PageScreen& screen) {
  mojo::Message message = client_->MakeRequest(kUpdatePageScreenId, 0);
  mojo::PayloadBuilder builder(&message.payload());
  size_t params = builder.AllocateStruct(88);
  const gfx::Rect* rects[] = {&screen.window_bounds, &screen.screen_bounds,
                              &screen.work_area};
  builder.Write<uint32_t>(params + 8, static_cast<uint32_t>(routing_id));
  // Walks the twelve rectangle numbers in steps of 4, from 12 to 56. Three rectangles of 16 bytes
  // bring it to 60, exactly where the color depth is written below; another rectangle would move
  // every later offset.
  size_t at = params + 12;
  for (const gfx::Rect* rect : rects) {
    for (int value : {rect->x(), rect->y(), rect->width(), rect->height()}) {
      builder.Write<uint32_t>(at, static_cast<uint32_t>(value));
      at += 4;
    }
  }
  builder.Write<uint32_t>(params + 60,
                          static_cast<uint32_t>(screen.color_depth));
  builder.Write<uint32_t>(params + 64, static_cast<uint32_t>(screen.rotation));
  // Offset 68 is skipped for alignment. Both scales travel as doubles and are narrowed to float by
  // Accept.
  builder.Write<double>(params + 72, screen.device_scale_factor);
  builder.Write<double>(params + 80, screen.scale);
  client_->Send(std::move(message));
}

// All thirteen numbers sit side by side in argument order, from 8 to 56. Since they share one
// width, swapping two of them would still pass for a well-formed message, so the order has to be
// compared by hand with kSurfaceFields and with Accept. The rectangle's four values are signed and
// the rest are not.
void FrameDocumentCommitter::Proxy_::CopyPageSurface(int32_t routing_id,
                                                     uint32_t request,
                                                     int32_t x,
                                                     int32_t y,
                                                     int32_t width,
                                                     int32_t height,
                                                     uint32_t output_width,
                                                     uint32_t output_height,
                                                     uint32_t zoom_permille,
                                                     uint32_t background,
                                                     uint32_t damage_key,
                                                     uint32_t held_frame,
                                                     uint32_t flags) {
  mojo::Message message = client_->MakeRequest(kCopyPageSurfaceId, 0);
  mojo::PayloadBuilder builder(&message.payload());
  size_t params = builder.AllocateStruct(64);
  builder.Write<uint32_t>(params + 8, static_cast<uint32_t>(routing_id));
  builder.Write<uint32_t>(params + 12, request);
  builder.Write<uint32_t>(params + 16, static_cast<uint32_t>(x));
  builder.Write<uint32_t>(params + 20, static_cast<uint32_t>(y));
  builder.Write<uint32_t>(params + 24, static_cast<uint32_t>(width));
  builder.Write<uint32_t>(params + 28, static_cast<uint32_t>(height));
  builder.Write<uint32_t>(params + 32, output_width);
  builder.Write<uint32_t>(params + 36, output_height);
  builder.Write<uint32_t>(params + 40, zoom_permille);
  builder.Write<uint32_t>(params + 44, background);
  builder.Write<uint32_t>(params + 48, damage_key);
  builder.Write<uint32_t>(params + 52, held_frame);
  builder.Write<uint32_t>(params + 56, flags);
  client_->Send(std::move(message));
}

// The position is signed, so coordinates left of or above the origin keep their sign through the
// casts. The fields are passed on as an uninterpreted list of strings.
void FrameDocumentCommitter::Proxy_::DispatchPageInput(
    int32_t routing_id,
    int32_t x,
    int32_t y,
    const std::vector<std::string>& fields) {
  mojo::Message message = client_->MakeRequest(kDispatchPageInputId, 0);
  mojo::PayloadBuilder builder(&message.payload());
  size_t params = builder.AllocateStruct(32);
  builder.Write<uint32_t>(params + 8, static_cast<uint32_t>(routing_id));
  builder.Write<uint32_t>(params + 12, static_cast<uint32_t>(x));
  builder.Write<uint32_t>(params + 16, static_cast<uint32_t>(y));
  builder.SetPointer(params + 24, builder.WriteStringArray(fields));
  client_->Send(std::move(message));
}

// `request` identifies this print to the implementation; the host interface's DidPrintPdf carries
// a number of the same name back in a message of its own, as this one has no reply.
void FrameDocumentCommitter::Proxy_::PrintPageToPdf(
    int32_t routing_id,
    uint32_t request,
    const std::vector<std::string>& params) {
  mojo::Message message = client_->MakeRequest(kPrintPageToPdfId, 0);
  mojo::PayloadBuilder builder(&message.payload());
  // Named `fields` because `params` is already the argument; it plays the part `params` has in the
  // other methods.
  size_t fields = builder.AllocateStruct(24);
  builder.Write<uint32_t>(fields + 8, static_cast<uint32_t>(routing_id));
  builder.Write<uint32_t>(fields + 12, request);
  builder.SetPointer(fields + 16, builder.WriteStringArray(params));
  client_->Send(std::move(message));
}

// Sends just the two numbers of kTreeRequest, which fill the 16 bytes completely, and expects no
// reply to this message.
void FrameDocumentCommitter::Proxy_::RequestAccessibilityTree(
    int32_t routing_id,
    uint32_t request) {
  mojo::Message message = client_->MakeRequest(kRequestAccessibilityTreeId, 0);
  mojo::PayloadBuilder builder(&message.payload());
  size_t fields = builder.AllocateStruct(16);
  builder.Write<uint32_t>(fields + 8, static_cast<uint32_t>(routing_id));
  builder.Write<uint32_t>(fields + 12, request);
  client_->Send(std::move(message));
}

// Unpacks one message and makes one call on impl_. The return value tells the caller whether the
// message was understood: false means an unknown name or a field that could not be read, and then
// impl_ has not been called. Texts and lists are read into locals first and passed by reference,
// so an implementation has to copy whatever it wants to keep.
bool FrameDocumentCommitter::Stub_::Accept(
    mojo::Message* message,
    std::unique_ptr<mojo::MessageResponder> /*responder*/) {
  mojo::PayloadReader reader(message->payload());
  // Can be read before the name is known because every request struct of this interface has the
  // routing id at 8. A new method has to keep that.
  const auto routing_id = static_cast<int32_t>(reader.Read<uint32_t>(8));
  switch (message->name()) {
    case kCommitDocumentId: {
      std::string url;
      std::string body;
      if (!reader.ReadString(16, &url) || !reader.ReadString(24, &body)) {
        return false;
      }
      impl_->CommitDocument(routing_id, reader.Read<uint32_t>(12), url, body);
      return true;
    }
    case kDeleteFrameId:
      impl_->DeleteFrame(routing_id);
      return true;
    // The cast at 12 restores the sign of the parent's id, while the index in the parent stays
    // unsigned.
    case kCreateFrameId: {
      std::vector<std::string> fields;
      if (!reader.ReadStringArray(24, &fields)) {
        return false;
      }
      impl_->CreateFrame(routing_id,
                         static_cast<int32_t>(reader.Read<uint32_t>(12)),
                         reader.Read<uint32_t>(16), fields);
      return true;
    }
    case kRunScriptId: {
      std::string script;
      if (!reader.ReadString(24, &script)) {
        return false;
      }
      impl_->RunScript(routing_id, reader.Read<uint32_t>(12),
                       static_cast<int32_t>(reader.Read<uint32_t>(16)),
                       reader.Read<uint32_t>(20), script);
      return true;
    }
    // The arguments are not copied, unlike the object and the method, so an implementation must
    // not hold on to the views after it returns.
    case kCallMethodId: {
      std::string object;
      std::string method;
      // Views into the message, which outlives the call.
      std::vector<std::string_view> arguments;
      if (!reader.ReadString(24, &object) || !reader.ReadString(32, &method) ||
          !reader.ReadStringViewArray(40, &arguments)) {
        return false;
      }
      impl_->CallMethod(routing_id, reader.Read<uint32_t>(12),
                        static_cast<int32_t>(reader.Read<uint32_t>(16)),
                        reader.Read<uint32_t>(20), object, method, arguments);
      return true;
    }
    case kUpdateSubresourceLoaderFactoriesId: {
      std::vector<std::string> schemes;
      std::vector<uint32_t> handles;
      // The two lists are read separately, so their lengths may differ in a malformed message.
      // Checking here keeps the loop below from reading past the end of `handles`.
      if (!reader.ReadStringArray(16, &schemes) ||
          !reader.ReadUint32Array(24, &handles) ||
          schemes.size() != handles.size()) {
        return false;
      }
      blink::PendingURLLoaderFactoryBundle factories;
      // An absent default factory is accepted: TakePipe gives an empty pipe for an index that
      // names none, and the remote is then made from that.
      factories.default_factory =
          mojo::PendingRemote<network::mojom::URLLoaderFactory>(
              TakePipe(message, reader.Read<uint32_t>(12)));
      for (size_t i = 0; i < schemes.size(); ++i) {
        mojo::ScopedMessagePipeHandle pipe = TakePipe(message, handles[i]);
        // A scheme without a pipe is refused, in contrast to the default factory. The return drops
        // the pipes taken so far along with the half-filled bundle.
        if (!pipe.is_valid()) {
          return false;
        }
        // If a scheme is listed twice, the later factory replaces the earlier one.
        factories.scheme_specific_factories[schemes[i]] =
            mojo::PendingRemote<network::mojom::URLLoaderFactory>(
                std::move(pipe));
      }
      impl_->UpdateSubresourceLoaderFactories(routing_id, std::move(factories));
      return true;
    }
    case kDeliverWindowMessageId: {
      std::string origin;
      std::string data;
      std::vector<mojo::ScopedMessagePipeHandle> ports;
      // The pipes are read last, so a message with an unreadable text fails before any handle has
      // been taken out of it.
      if (!reader.ReadString(16, &origin) || !reader.ReadString(24, &data) ||
          !ReadPipes(message, &reader, 32, &ports)) {
        return false;
      }
      impl_->DeliverWindowMessage(
          routing_id, static_cast<int32_t>(reader.Read<uint32_t>(12)), origin,
          data, std::move(ports));
      return true;
    }
    case kDeliverWindowNoticeId: {
      std::string origin;
      std::string data;
      if (!reader.ReadString(24, &origin) || !reader.ReadString(32, &data)) {
        return false;
      }
      // The cast has no range check; it depends on the enum count given in kNoticeFields.
      impl_->DeliverWindowNotice(
          routing_id, static_cast<WindowNotice>(reader.Read<uint32_t>(12)),
          static_cast<int32_t>(reader.Read<uint32_t>(16)), origin, data);
      return true;
    }
    case kUpdateDocumentHistoryId: {
      std::string url;
      std::string state;
      if (!reader.ReadString(24, &url) || !reader.ReadString(32, &state)) {
        return false;
      }
      // The step stays a plain number here, and only index and length are cast back to signed.
      impl_->UpdateDocumentHistory(
          routing_id, reader.Read<uint32_t>(12),
          static_cast<int32_t>(reader.Read<uint32_t>(16)),
          static_cast<int32_t>(reader.Read<uint32_t>(20)), url, state);
      return true;
    }
    // No read here can fail, so the call is made directly and the branch has no false path.
    case kUpdatePageMediaId:
      impl_->UpdatePageMedia(routing_id, reader.Read<uint32_t>(12),
                             reader.Read<uint32_t>(16),
                             reader.Read<uint32_t>(20), reader.Read<double>(24),
                             reader.Read<double>(32));
      return true;
    case kUpdatePageStateId: {
      std::string user_agent;
      std::vector<std::string> languages;
      if (!reader.ReadString(16, &user_agent) ||
          !reader.ReadStringArray(24, &languages)) {
        return false;
      }
      impl_->UpdatePageState(routing_id, reader.Read<uint32_t>(12), user_agent,
                             languages, reader.Read<uint32_t>(32));
      return true;
    }
    case kUpdatePageScreenId: {
      // Reads one rectangle of four numbers starting at `at`: x, y, width, height, the order the
      // proxy writes them in. A negative width or height becomes 0, so 10, 20, -5, 600 gives a
      // rectangle at 10, 20 of size 0 by 600; x and y may be negative.
      const auto rect = [&](size_t at) {
        const int width = static_cast<int32_t>(reader.Read<uint32_t>(at + 8));
        const int height = static_cast<int32_t>(reader.Read<uint32_t>(at + 12));
        return gfx::Rect(static_cast<int32_t>(reader.Read<uint32_t>(at)),
                         static_cast<int32_t>(reader.Read<uint32_t>(at + 4)),
                         std::max(width, 0), std::max(height, 0));
      };
      PageScreen screen;
      // The starts are 16 bytes apart, one rectangle's size, and follow the order of the proxy's
      // `rects`.
      screen.window_bounds = rect(12);
      screen.screen_bounds = rect(28);
      screen.work_area = rect(44);
      screen.color_depth = static_cast<int32_t>(reader.Read<uint32_t>(60));
      screen.rotation = static_cast<int32_t>(reader.Read<uint32_t>(64));
      // Skips the padding at 68. The cast narrows the double from the wire to the float passed on
      // in PageScreen.
      screen.device_scale_factor = static_cast<float>(reader.Read<double>(72));
      screen.scale = static_cast<float>(reader.Read<double>(80));
      impl_->UpdatePageScreen(routing_id, screen);
      return true;
    }
    // The reads follow the struct from 12 to 56 without a gap. Only the four at 16 to 28 are cast,
    // being the signed position and size.
    case kCopyPageSurfaceId:
      impl_->CopyPageSurface(
          routing_id, reader.Read<uint32_t>(12),
          static_cast<int32_t>(reader.Read<uint32_t>(16)),
          static_cast<int32_t>(reader.Read<uint32_t>(20)),
          static_cast<int32_t>(reader.Read<uint32_t>(24)),
          static_cast<int32_t>(reader.Read<uint32_t>(28)),
          reader.Read<uint32_t>(32), reader.Read<uint32_t>(36),
          reader.Read<uint32_t>(40), reader.Read<uint32_t>(44),
          reader.Read<uint32_t>(48), reader.Read<uint32_t>(52),
          reader.Read<uint32_t>(56));
      return true;
    case kDispatchPageInputId: {
      std::vector<std::string> fields;
      if (!reader.ReadStringArray(24, &fields)) {
        return false;
      }
      impl_->DispatchPageInput(
          routing_id, static_cast<int32_t>(reader.Read<uint32_t>(12)),
          static_cast<int32_t>(reader.Read<uint32_t>(16)), fields);
      return true;
    }
    case kPrintPageToPdfId: {
      std::vector<std::string> params;
      if (!reader.ReadStringArray(16, &params)) {
        return false;
      }
      impl_->PrintPageToPdf(routing_id, reader.Read<uint32_t>(12), params);
      return true;
    }
    case kRequestAccessibilityTreeId:
      impl_->RequestAccessibilityTree(routing_id, reader.Read<uint32_t>(12));
      return true;
  }
  // Reached only by a name that no case handles. A method added to kCommitterMethods without a
  // case here would have its messages refused.
  return false;
}

// static
const mojo::InterfaceDefinition& FrameDocumentHost::Definition_() {
  return kHostDefinition;
}

// One message shape for all of a document's events: which of value, text and items mean something
// depends on `event`, and the unused ones are sent all the same. `has_value` travels separately,
// so a value of 0 can be told apart from no value.
void FrameDocumentHost::Proxy_::DidReport(
    int32_t routing_id,
    FrameDocumentEvent event,
    uint32_t value,
    uint32_t document,
    bool has_value,
    const std::string& text,
    const std::vector<std::string>& items) {
  mojo::Message message = client_->MakeRequest(kDidReportId, 0);
  mojo::PayloadBuilder builder(&message.payload());
  size_t params = builder.AllocateStruct(48);
  builder.Write<uint32_t>(params + 8, static_cast<uint32_t>(routing_id));
  builder.Write<uint32_t>(params + 12, static_cast<uint32_t>(event));
  builder.Write<uint32_t>(params + 16, value);
  builder.Write<uint32_t>(params + 20, document);
  // Written with SetBool and read with ReadBool, not as a 4-byte number like its neighbours.
  builder.SetBool(params + 24, has_value);
  builder.SetPointer(params + 32, builder.WriteString(text));
  builder.SetPointer(params + 40, builder.WriteStringArray(items));
  client_->Send(std::move(message));
}

// The counterpart of DeliverWindowMessage, with the sending document and a target origin added.
// That makes three numbers, so the strings start at 24 after four bytes of padding and the ports
// at 40. The ports move into the message and are no longer the caller's.
void FrameDocumentHost::Proxy_::PostWindowMessage(
    int32_t routing_id,
    uint32_t document,
    int32_t target,
    const std::string& target_origin,
    const std::string& data,
    std::vector<mojo::ScopedMessagePipeHandle> ports) {
  mojo::Message message = client_->MakeRequest(kPostWindowMessageId, 0);
  mojo::PayloadBuilder builder(&message.payload());
  size_t params = builder.AllocateStruct(48);
  builder.Write<uint32_t>(params + 8, static_cast<uint32_t>(routing_id));
  builder.Write<uint32_t>(params + 12, document);
  builder.Write<uint32_t>(params + 16, static_cast<uint32_t>(target));
  builder.SetPointer(params + 24, builder.WriteString(target_origin));
  builder.SetPointer(params + 32, builder.WriteString(data));
  WritePipes(&message, &builder, params, 40, std::move(ports));
  client_->Send(std::move(message));
}

// Gives the memory region away along with the result. The region itself is attached as a handle
// and the payload holds its index, so its bytes are not copied into the message.
void FrameDocumentHost::Proxy_::DidPrintPdf(int32_t routing_id,
                                            uint32_t request,
                                            int32_t result,
                                            mojo::SharedMemoryRegion region,
                                            uint64_t data_size) {
  mojo::Message message = client_->MakeRequest(kDidPrintPdfId, 0);
  mojo::PayloadBuilder builder(&message.payload());
  size_t params = builder.AllocateStruct(32);
  builder.Write<uint32_t>(params + 8, static_cast<uint32_t>(routing_id));
  builder.Write<uint32_t>(params + 12, request);
  builder.Write<uint32_t>(params + 16, static_cast<uint32_t>(result));
  // Stays at this value when there is no region, which the optional handle in kPrintedPdfFields
  // allows and Accept turns into an empty region.
  uint32_t index = mojo::kInvalidHandleIndex;
  if (region.is_valid()) {
    // The same bookkeeping as AttachPipe, done by hand because that helper takes only pipes. The
    // index must be computed after the handle is added: for the first handle the size is then 1
    // and the index 0.
    message.handles().emplace_back(std::move(region));
    index = static_cast<uint32_t>(message.handles().size() - 1);
  }
  builder.Write<uint32_t>(params + 20, index);
  builder.Write<uint64_t>(params + 24, data_size);
  client_->Send(std::move(message));
}

// Sends a painted frame's pixels as an attached region, with the frame's size and the damaged
// rectangle as plain numbers. A valid region is a precondition here: Accept refuses a frame
// without one, where DidPrintPdf would be let through.
void FrameDocumentHost::Proxy_::DidPaintFrame(int32_t routing_id,
                                              uint32_t request,
                                              mojo::SharedMemoryRegion region,
                                              uint32_t width,
                                              uint32_t height,
                                              int32_t damage_x,
                                              int32_t damage_y,
                                              int32_t damage_width,
                                              int32_t damage_height) {
  mojo::Message message = client_->MakeRequest(kDidPaintFrameId, 0);
  mojo::PayloadBuilder builder(&message.payload());
  size_t params = builder.AllocateStruct(48);
  builder.Write<uint32_t>(params + 8, static_cast<uint32_t>(routing_id));
  builder.Write<uint32_t>(params + 12, request);
  uint32_t index = mojo::kInvalidHandleIndex;
  if (region.is_valid()) {
    message.handles().emplace_back(std::move(region));
    index = static_cast<uint32_t>(message.handles().size() - 1);
  }
  builder.Write<uint32_t>(params + 16, index);
  builder.Write<uint32_t>(params + 20, width);
  builder.Write<uint32_t>(params + 24, height);
  // The damage rectangle is signed and is cast back by Accept, while the frame's width and height
  // are unsigned on both sides.
  builder.Write<uint32_t>(params + 28, static_cast<uint32_t>(damage_x));
  builder.Write<uint32_t>(params + 32, static_cast<uint32_t>(damage_y));
  builder.Write<uint32_t>(params + 36, static_cast<uint32_t>(damage_width));
  builder.Write<uint32_t>(params + 40, static_cast<uint32_t>(damage_height));
  client_->Send(std::move(message));
}

// Fallback for the blocking form: reports failure and leaves both outputs untouched. The stub
// calls the callback form, so an implementation behind a stub does not need this one.
bool FrameDocumentHost::OpenWindow(int32_t /*routing_id*/,
                                   uint32_t /*document*/,
                                   const std::string& /*url*/,
                                   const std::string& /*name*/,
                                   const std::string& /*features*/,
                                   int32_t* /*window*/,
                                   int32_t* /*local_routing_id*/) {
  return false;
}

// The form that does not wait: it returns once the request is handed over, and the callback runs
// when the reply comes in. The callback is moved into the reply handler and can run only once.
void FrameDocumentHost::Proxy_::OpenWindow(int32_t routing_id,
                                           uint32_t document,
                                           const std::string& url,
                                           const std::string& name,
                                           const std::string& features,
                                           OpenWindowCallback callback) {
  client_->SendWithReply(
      OpenRequest(*client_, mojo::kMessageExpectsResponse, routing_id, document,
                  url, name, features),
      base::BindOnce(
          [](OpenWindowCallback callback, mojo::Message* reply) {
            // Reads the two ids at the offsets SendOpenReply wrote. Both are fixed-size numbers,
            // so the handler has nothing to refuse and reports true.
            mojo::PayloadReader reader(reply->payload());
            std::move(callback).Run(
                static_cast<int32_t>(reader.Read<uint32_t>(8)),
                static_cast<int32_t>(reader.Read<uint32_t>(12)));
            return true;
          },
          std::move(callback)));
}

// Blocks until the reply is in. The outputs are written by the reply handler, so they are to be
// used only when the result is true; on false they may still hold what the caller put there.
bool FrameDocumentHost::Proxy_::OpenWindow(int32_t routing_id,
                                           uint32_t document,
                                           const std::string& url,
                                           const std::string& name,
                                           const std::string& features,
                                           int32_t* window,
                                           int32_t* local_routing_id) {
  return client_->SendSync(
      OpenRequest(*client_,
                  mojo::kMessageExpectsResponse | mojo::kMessageIsSync,
                  routing_id, document, url, name, features),
      base::BindOnce(
          [](int32_t* window, int32_t* local_routing_id, mojo::Message* reply) {
            // Runs while SendSync is waiting, with the caller's two pointers still good. That is
            // what makes the unretained pointers below acceptable; the same handler with
            // SendWithReply could write after the caller's variables are gone.
            mojo::PayloadReader reader(reply->payload());
            *window = static_cast<int32_t>(reader.Read<uint32_t>(8));
            *local_routing_id = static_cast<int32_t>(reader.Read<uint32_t>(12));
            return true;
          },
          base::Unretained(window), base::Unretained(local_routing_id)));
}

// Fallback like the blocking OpenWindow: false, with the cookie string untouched. The stub uses
// the overload that takes a callback.
bool FrameDocumentHost::GetDocumentCookie(int32_t /*routing_id*/,
                                          uint32_t /*document*/,
                                          std::string* /*cookie*/) {
  return false;
}

// False tells the caller that the line was not delivered; nothing is stored.
bool FrameDocumentHost::SetDocumentCookie(int32_t /*routing_id*/,
                                          uint32_t /*document*/,
                                          const std::string& /*line*/) {
  return false;
}

// Asks the host for the document's cookies and waits for the answer. True with an empty string
// means that the host answered with no text, whereas false means there is no usable answer.
bool FrameDocumentHost::Proxy_::GetDocumentCookie(int32_t routing_id,
                                                  uint32_t document,
                                                  std::string* cookie) {
  // Both flags are needed together: the first asks for a reply at all, the second marks the
  // request as one whose sender is blocked on it.
  mojo::Message message =
      client_->MakeRequest(kGetDocumentCookieId, mojo::kMessageExpectsResponse |
                                                     mojo::kMessageIsSync);
  mojo::PayloadBuilder builder(&message.payload());
  size_t params = builder.AllocateStruct(16);
  builder.Write<uint32_t>(params + 8, static_cast<uint32_t>(routing_id));
  builder.Write<uint32_t>(params + 12, document);
  return client_->SendSync(std::move(message),
                           base::BindOnce(
                               [](std::string* cookie, mojo::Message* reply) {
                                 mojo::PayloadReader reader(reply->payload());
                                 // A reply whose string cannot be read makes the handler report
                                 // false, so a malformed answer is not taken for an empty cookie.
                                 return reader.ReadString(8, cookie);
                               },
                               base::Unretained(cookie)));
}

// Waits although there is nothing to read back: once this returns true, the host has answered the
// request, so the caller can go on knowing that the line has been handled. It does not say whether
// the cookie was accepted, as the reply has no field for that.
bool FrameDocumentHost::Proxy_::SetDocumentCookie(int32_t routing_id,
                                                  uint32_t document,
                                                  const std::string& line) {
  mojo::Message message =
      client_->MakeRequest(kSetDocumentCookieId, mojo::kMessageExpectsResponse |
                                                     mojo::kMessageIsSync);
  mojo::PayloadBuilder builder(&message.payload());
  size_t params = builder.AllocateStruct(24);
  builder.Write<uint32_t>(params + 8, static_cast<uint32_t>(routing_id));
  builder.Write<uint32_t>(params + 12, document);
  builder.SetPointer(params + 16, builder.WriteString(line));
  // The reply struct is only a header, so its arrival is the whole answer and the handler ignores
  // the message.
  return client_->SendSync(std::move(message),
                           base::BindOnce([](mojo::Message*) { return true; }));
}

// Unpacks one message for the host, comparing the name branch by branch and ending with DidReport.
// False means an unknown name, an unreadable field, a wrong handle or a missing responder, and
// impl_ is not called in those cases. For the three calls with a reply, the responder is moved
// into the callback given to impl_, which may run it at once or keep it for later; the sender has
// no answer until it runs.
bool FrameDocumentHost::Stub_::Accept(
    mojo::Message* message,
    std::unique_ptr<mojo::MessageResponder> responder) {
  mojo::PayloadReader reader(message->payload());
  // Every request struct of this interface has the routing id at 8, so it can be read before the
  // name is looked at.
  const auto routing_id = static_cast<int32_t>(reader.Read<uint32_t>(8));
  if (message->name() == kGetDocumentCookieId) {
    // Without a responder there is no way to answer, so the request is refused before the
    // implementation does any work.
    if (!responder) {
      return false;
    }
    impl_->GetDocumentCookie(
        routing_id, reader.Read<uint32_t>(12),
        base::BindOnce(&SendGetCookieReply, std::move(responder)));
    return true;
  }
  if (message->name() == kSetDocumentCookieId) {
    std::string line;
    // The responder is tested first, but a bad line also ends here, before the responder has been
    // moved away.
    if (!responder || !reader.ReadString(16, &line)) {
      return false;
    }
    impl_->SetDocumentCookie(
        routing_id, reader.Read<uint32_t>(12), line,
        base::BindOnce(&SendSetCookieReply, std::move(responder)));
    return true;
  }
  if (message->name() == kDidPrintPdfId) {
    const uint32_t index = reader.Read<uint32_t>(20);
    mojo::SharedMemoryRegion region;
    // Only the explicit invalid index means "no region". Any other index has to name an attached
    // shared memory handle, so a wrong index is an error and is not mistaken for an absent region.
    if (index != mojo::kInvalidHandleIndex) {
      if (index >= message->handles().size() ||
          message->handles()[index].kind !=
              mojo::AttachedHandle::Kind::kSharedMemory) {
        return false;
      }
      // The region is rebuilt from the attached handle, which supplies both the platform handle
      // and the size. The platform handle is moved out, leaving the message's slot without it.
      mojo::AttachedHandle& handle = message->handles()[index];
      region = mojo::SharedMemoryRegion(std::move(handle.platform),
                                        static_cast<size_t>(handle.size));
    }
    // An empty region arrives here when none was sent, so the implementation has to test it before
    // mapping.
    impl_->DidPrintPdf(routing_id, reader.Read<uint32_t>(12),
                       static_cast<int32_t>(reader.Read<uint32_t>(16)),
                       std::move(region), reader.Read<uint64_t>(24));
    return true;
  }
  if (message->name() == kDidPaintFrameId) {
    const uint32_t index = reader.Read<uint32_t>(16);
    // There is no exception for an absent region as in the branch above: a painted frame without
    // shared memory is refused.
    if (index >= message->handles().size() ||
        message->handles()[index].kind !=
            mojo::AttachedHandle::Kind::kSharedMemory) {
      return false;
    }
    mojo::AttachedHandle& handle = message->handles()[index];
    // The size comes from the attached handle, not from the width and height in the payload, which
    // are passed on next to it.
    mojo::SharedMemoryRegion region(std::move(handle.platform),
                                    static_cast<size_t>(handle.size));
    impl_->DidPaintFrame(routing_id, reader.Read<uint32_t>(12),
                         std::move(region), reader.Read<uint32_t>(20),
                         reader.Read<uint32_t>(24),
                         static_cast<int32_t>(reader.Read<uint32_t>(28)),
                         static_cast<int32_t>(reader.Read<uint32_t>(32)),
                         static_cast<int32_t>(reader.Read<uint32_t>(36)),
                         static_cast<int32_t>(reader.Read<uint32_t>(40)));
    return true;
  }
  if (message->name() == kPostWindowMessageId) {
    std::string target_origin;
    std::string data;
    std::vector<mojo::ScopedMessagePipeHandle> ports;
    // As in the committer's stub, the ports are taken only after both strings have been read.
    if (!reader.ReadString(24, &target_origin) ||
        !reader.ReadString(32, &data) ||
        !ReadPipes(message, &reader, 40, &ports)) {
      return false;
    }
    impl_->PostWindowMessage(routing_id, reader.Read<uint32_t>(12),
                             static_cast<int32_t>(reader.Read<uint32_t>(16)),
                             target_origin, data, std::move(ports));
    return true;
  }
  if (message->name() == kOpenWindowId) {
    std::string url;
    std::string name;
    std::string features;
    // All three strings must be readable. The responder is checked first because the result goes
    // back only through it.
    if (!responder || !reader.ReadString(16, &url) ||
        !reader.ReadString(24, &name) || !reader.ReadString(32, &features)) {
      return false;
    }
    // SendOpenReply waits for two more arguments, the window and its local routing id; the
    // implementation supplies them when it runs the callback.
    impl_->OpenWindow(static_cast<int32_t>(reader.Read<uint32_t>(8)),
                      reader.Read<uint32_t>(12), url, name, features,
                      base::BindOnce(&SendOpenReply, std::move(responder)));
    return true;
  }
  // The last known name: whatever is neither handled above nor DidReport is refused here, so a
  // branch for a new method has to stand before this test.
  if (message->name() != kDidReportId) {
    return false;
  }
  std::string text;
  std::vector<std::string> items;
  if (!reader.ReadString(32, &text) || !reader.ReadStringArray(40, &items)) {
    return false;
  }
  // The event is cast without a check of its own and depends on the count in kReportFields. Text
  // and items are locals passed by reference and end with this call.
  impl_->DidReport(static_cast<int32_t>(reader.Read<uint32_t>(8)),
                   static_cast<FrameDocumentEvent>(reader.Read<uint32_t>(12)),
                   reader.Read<uint32_t>(16), reader.Read<uint32_t>(20),
                   reader.ReadBool(24), text, items);
  return true;
}

}  // namespace content::mojom
