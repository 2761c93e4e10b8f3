/*
 * Supplies the behaviour an embedder inherits for the stages it does not override. The defaults
 * let start-up carry on: the stages that may end the process return no value, the yes-or-no
 * questions answer true, and the client factories return null.
 */
#include "platform/content/public/app/content_main_delegate.h"

namespace content {

ContentMainDelegate::ContentMainDelegate() = default;
ContentMainDelegate::~ContentMainDelegate() = default;

std::optional<int> ContentMainDelegate::BasicStartupComplete() {
  // Any int, even 0, would end the process, so carrying on has to be the absence of a value.
  return std::nullopt;
}
void ContentMainDelegate::PreSandboxStartup() {}
void ContentMainDelegate::SandboxInitialized(const std::string&) {}

std::variant<int, MainFunctionParams> ContentMainDelegate::RunProcess(
    const std::string& /*process_type*/,
    MainFunctionParams main_function_params) {
  // Returning the parameters selects the variant's second alternative, which tells the engine that
  // the process type has not been run yet.
  return main_function_params;
}

void ContentMainDelegate::ProcessExiting(const std::string&) {}

bool ContentMainDelegate::ShouldCreateFeatureList(InvokedIn) {
  return true;
}

bool ContentMainDelegate::ShouldInitializeMojo(InvokedIn) {
  return true;
}

std::optional<int> ContentMainDelegate::PostEarlyInitialization(InvokedIn) {
  return std::nullopt;
}

std::string_view ContentMainDelegate::GetBrowserV8SnapshotFilename() {
  return {};
}

ContentClient* ContentMainDelegate::CreateContentClient() {
  return nullptr;
}
ContentBrowserClient* ContentMainDelegate::CreateContentBrowserClient() {
  return nullptr;
}
ContentGpuClient* ContentMainDelegate::CreateContentGpuClient() {
  return nullptr;
}
ContentRendererClient* ContentMainDelegate::CreateContentRendererClient() {
  return nullptr;
}
ContentUtilityClient* ContentMainDelegate::CreateContentUtilityClient() {
  return nullptr;
}

}  // namespace content
