#ifndef SRC_APP_APP_CONTENT_CLIENT_H_
#define SRC_APP_APP_CONTENT_CLIENT_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/threading/thread_checker.h"
#include "platform/content/public/common/content_client.h"

namespace base {
class CommandLine;
}

namespace vireo {

// What decides the runtime's scheme lists in a process.
struct SchemeListContext {
  // Only a utility process reads the scheme switches.
  bool in_utility_process = false;
  // Build flag 8: "file" becomes a service-worker scheme.
  bool grants_file_scheme_privileges = false;
};

// Appends the runtime's privileged schemes to `schemes`: in a utility
// process the lists of the scheme switches of `command_line`, then "file"
// as a service-worker scheme when the file scheme has the runtime's
// privileges, then the runtime's own scheme to every list.
void AddRuntimeSchemes(const base::CommandLine& command_line,
                       const SchemeListContext& context,
                       content::ContentClient::Schemes* schemes);

// The runtime's content client, one in every process that runs the engine:
// the runtime's scheme privileges, the engine's built-in PDF plug-in, and
// localized strings and resources from the shared resource bundle. Owned by
// the main delegate. Lives on the main thread.
class AppContentClient : public content::ContentClient {
 public:
  // The built-in PDF plug-in's name and the name of the format it shows.
  static constexpr char kPdfPluginName[] = "Built-in PDF Plugin";
  static constexpr char kPdfPluginDescription[] = "Portable Document Format";
  static constexpr char kPdfFileExtension[] = "pdf";

  AppContentClient();
  AppContentClient(const AppContentClient&) = delete;
  AppContentClient& operator=(const AppContentClient&) = delete;
  ~AppContentClient() override;

  // content::ContentClient:
  void AddAdditionalSchemes(Schemes* schemes) override;
  void AddPlugins(std::vector<content::ContentPluginInfo>* plugins) override;
  // The resource queries answer from the shared resource bundle; nothing
  // while it does not exist.
  std::u16string GetLocalizedString(int message_id) override;
  std::string_view GetDataResource(int resource_id,
                                   ui::ResourceScaleFactor scale) override;
  std::optional<std::string> GetDataResourceBytes(int resource_id) override;
  std::string GetDataResourceString(int resource_id) override;

 private:
  THREAD_CHECKER(thread_checker_);
};

}  // namespace vireo

#endif  // SRC_APP_APP_CONTENT_CLIENT_H_
