#ifndef PLATFORM_BLINK_PUBLIC_COMMON_FILE_CHOOSER_FILE_CHOOSER_IPC_H_
#define PLATFORM_BLINK_PUBLIC_COMMON_FILE_CHOOSER_FILE_CHOOSER_IPC_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/functional/callback.h"
#include "platform/mojo/bindings/endpoint_client.h"
#include "platform/mojo/bindings/validation.h"

namespace blink::mojom {

// How a file input chooses: one file, several, a folder's files, or a
// place to save.
enum class FileChooserMode : uint32_t {
  kOpen = 0,
  kOpenMultiple = 1,
  kUploadFolder = 2,
  kSave = 3,
};
inline constexpr uint32_t kFileChooserModeCount = 4;

// What a page's file input asks of the chooser.
struct FileChooserParams {
  FileChooserMode mode = FileChooserMode::kOpen;
  std::u16string title;
  std::string default_file_name;
  std::vector<std::u16string> accept_types;
  bool need_local_path = true;
  bool use_media_capture = false;
};

// One chosen file as the page sees it: its path (the key the page reads it
// by), its name, its path below the chosen folder ("" unless a folder was
// chosen), its MIME type ("" when unknown), its size and its modification
// time in milliseconds since the epoch.
struct ChosenFile {
  std::string path;
  std::string name;
  std::string relative_path;
  std::string type;
  int64_t size = 0;
  double last_modified = 0;
};

// From a renderer frame to the browser, over a pipe of its own that the
// frame asks its browser-side broker for: the page's file inputs.
//
//   0 OpenFileChooser(FileChooserParams params)
//       => (bool chosen, ChosenFile[] files)
//   1 ReadChosenFile(string path) => (int32 error, uint8[] bytes)
//
// The browser lets the frame's process read exactly the files its
// choosers answered with; any other path reads net::ERR_ACCESS_DENIED.
class FileChooserHost {
 public:
  static constexpr const char* Name_ = "blink.mojom.FileChooserHost";
  static const mojo::InterfaceDefinition& Definition_();
  class Proxy_;
  class Stub_;

  static constexpr uint32_t kOpenId =
      mojo::HashMethodId("blink.mojom.FileChooserHost.OpenFileChooser");
  static constexpr uint32_t kReadId =
      mojo::HashMethodId("blink.mojom.FileChooserHost.ReadChosenFile");
  static_assert(kOpenId != kReadId);

  using OpenCallback =
      base::OnceCallback<void(bool chosen, std::vector<ChosenFile> files)>;
  using ReadCallback =
      base::OnceCallback<void(int32_t error, std::vector<uint8_t> bytes)>;

  virtual ~FileChooserHost() = default;

  virtual void OpenFileChooser(const FileChooserParams& params,
                               OpenCallback callback) = 0;
  virtual void ReadChosenFile(const std::string& path,
                              ReadCallback callback) = 0;
  // The blocking form; false when no answer came (the pipe closed).
  virtual bool ReadChosenFile(const std::string& path,
                              int32_t* error,
                              std::vector<uint8_t>* bytes);
};

class FileChooserHost::Proxy_ : public FileChooserHost {
 public:
  explicit Proxy_(mojo::EndpointClient* client) : client_(client) {}

  void OpenFileChooser(const FileChooserParams& params,
                       OpenCallback callback) override;
  void ReadChosenFile(const std::string& path, ReadCallback callback) override;
  bool ReadChosenFile(const std::string& path,
                      int32_t* error,
                      std::vector<uint8_t>* bytes) override;

 private:
  mojo::EndpointClient* const client_;  // Outlives the proxy.
};

class FileChooserHost::Stub_ : public mojo::EndpointClient::Stub {
 public:
  explicit Stub_(FileChooserHost* impl) : impl_(impl) {}
  FileChooserHost* impl() const { return impl_; }

  bool Accept(mojo::Message* message,
              std::unique_ptr<mojo::MessageResponder> responder) override;

 private:
  FileChooserHost* const impl_;  // Outlives the stub's bindings.
};

}  // namespace blink::mojom

#endif  // PLATFORM_BLINK_PUBLIC_COMMON_FILE_CHOOSER_FILE_CHOOSER_IPC_H_
