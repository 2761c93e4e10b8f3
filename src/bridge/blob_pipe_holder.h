#ifndef SRC_BRIDGE_BLOB_PIPE_HOLDER_H_
#define SRC_BRIDGE_BLOB_PIPE_HOLDER_H_

#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-object.h>
#include <v8-promise.h>

#include <string>
#include <utility>

#include "platform/gin/wrapper_info.h"
#include "platform/mojo/bindings/remote.h"
#include "platform/network/public/mojom/data_pipe_getter.h"
#include "src/bridge/wrapped_object_base.h"

namespace network {
class DataElement;
}

namespace vireo {

// Keeps the data-pipe getter of one request-body element behind a script
// object with a process-unique id, so that the body can be read later,
// once. A process-wide registry maps ids to the live script objects.
// Deleted with its script object. Lives on the UI thread.
class BlobPipeHolder : public WrappedObjectBase {
 public:
  static gin::WrapperInfo kWrapperInfo;

  using Found = std::pair<v8::Local<v8::Object>, BlobPipeHolder*>;

  // A holder for `element`, which must be of the data-pipe kind, with its
  // script object, registered under its id.
  static Found Create(v8::Isolate* isolate,
                      const network::DataElement& element);
  // The holder registered under `id`; both members null when none lives.
  static Found LookupById(v8::Isolate* isolate, const std::string& id);
  // A promise of a Buffer with the whole body. The first read takes the
  // getter: a holder reads once, and a second read rejects at once.
  static v8::Local<v8::Promise> ReadWhole(BlobPipeHolder* holder,
                                          v8::Isolate* isolate);

  BlobPipeHolder(const BlobPipeHolder&) = delete;
  BlobPipeHolder& operator=(const BlobPipeHolder&) = delete;

  const std::string& id() const { return id_; }

  // WrappedObjectBase:
  gin::ObjectTemplateBuilder MakeTemplateBuilder(v8::Isolate* isolate) override;
  const char* GetTypeName() override;

 private:
  explicit BlobPipeHolder(const network::DataElement& element);
  ~BlobPipeHolder() override;

  const std::string id_;
  // Unbound when the element had no getter, and after the first read.
  mojo::Remote<network::mojom::DataPipeGetter> getter_;
};

}  // namespace vireo

#endif  // SRC_BRIDGE_BLOB_PIPE_HOLDER_H_
