/*
 * Tells the engine which URL schemes are privileged, describes the internal PDF plug-in, and
 * answers string and resource lookups. AddAdditionalSchemes gathers this process's command line,
 * process kind and build flag and passes them to AddRuntimeSchemes, which works from its arguments
 * and appends to the engine's lists. The lookups hold no data themselves: they go through
 * SharedBundle on each call, so a bundle created after this client is still found. The client is
 * bound to one thread, which its methods check.
 */
#include "src/app/app_content_client.h"

#include <utility>

#include "platform/base/command_line.h"
#include "platform/base/strings/string_split.h"
#include "platform/ui/base/resource/resource_bundle.h"
#include "src/bridge/process_type_flags.h"
#include "src/common/build_flags.h"
#include "src/common/scheme_switches.h"
#include "src/common/url_constants.h"

namespace vireo {
namespace {

// A string_view built from a char array stops at the terminating null and does not count it:
// "Built-in PDF Plugin" gives 19, though the array holds 20.
static_assert(std::string_view(AppContentClient::kPdfPluginName).size() == 19);
static_assert(
    std::string_view(AppContentClient::kPdfPluginDescription).size() == 24);

constexpr char kFileScheme[] = "file";

void AppendSchemesFromSwitch(const base::CommandLine& command_line,
                             std::string_view switch_name,
                             std::vector<std::string>* list) {
  // Entries are trimmed, empty ones dropped and repeats kept: "a, b,,a" adds a, b and a. An empty
  // value adds nothing.
  std::vector<std::string> schemes =
      base::SplitString(command_line.GetSwitchValueASCII(switch_name), ",",
                        base::TRIM_WHITESPACE, base::SPLIT_WANT_NONEMPTY);
  list->insert(list->end(), schemes.begin(), schemes.end());
}

// Borrowed pointer, or null while the bundle does not exist. The check comes first because
// GetSharedInstance returns a reference and cannot report a missing bundle.
ui::ResourceBundle* SharedBundle() {
  return ui::ResourceBundle::HasSharedInstance()
             ? &ui::ResourceBundle::GetSharedInstance()
             : nullptr;
}

}  // namespace

void AddRuntimeSchemes(const base::CommandLine& command_line,
                       const SchemeListContext& context,
                       content::ContentClient::Schemes* schemes) {
  // savable_schemes has no switch here, so it gains only the runtime's own scheme below. With
  // "foo,bar" in the standard switch, standard_schemes gains foo, bar and then kRuntimeScheme;
  // outside a utility process it gains kRuntimeScheme alone.
  if (context.in_utility_process) {
    AppendSchemesFromSwitch(command_line, switches::kCorsSchemes,
                            &schemes->cors_enabled_schemes);
    AppendSchemesFromSwitch(command_line, switches::kBypassCspSchemes,
                            &schemes->csp_bypassing_schemes);
    AppendSchemesFromSwitch(command_line, switches::kSecureSchemes,
                            &schemes->secure_schemes);
    AppendSchemesFromSwitch(command_line, switches::kServiceWorkerSchemes,
                            &schemes->service_worker_schemes);
    AppendSchemesFromSwitch(command_line, switches::kStandardSchemes,
                            &schemes->standard_schemes);
  }
  if (context.grants_file_scheme_privileges) {
    schemes->service_worker_schemes.push_back(kFileScheme);
  }
  for (std::vector<std::string>* list :
       {&schemes->standard_schemes, &schemes->savable_schemes,
        &schemes->secure_schemes, &schemes->service_worker_schemes,
        &schemes->cors_enabled_schemes, &schemes->csp_bypassing_schemes}) {
    list->push_back(kRuntimeScheme);
  }
}

AppContentClient::AppContentClient() = default;

AppContentClient::~AppContentClient() {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
}

void AppContentClient::AddAdditionalSchemes(Schemes* schemes) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  AddRuntimeSchemes(
      *base::CommandLine::ForCurrentProcess(),
      {.in_utility_process = InUtilityProcess(),
       .grants_file_scheme_privileges = BuildFlagGrantsFileSchemePrivileges()},
      schemes);
}

void AppContentClient::AddPlugins(
    std::vector<content::ContentPluginInfo>* plugins) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  content::ContentPluginInfo pdf;
  pdf.is_internal = true;
  pdf.path = base::FilePath(content::kInternalPdfPluginPath);
  pdf.name = kPdfPluginName;
  pdf.description = kPdfPluginDescription;
  pdf.mime_types.push_back({content::kInternalPdfMimeType,
                            {kPdfFileExtension},
                            kPdfPluginDescription});
  plugins->push_back(std::move(pdf));
}

std::u16string AppContentClient::GetLocalizedString(int message_id) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  ui::ResourceBundle* bundle = SharedBundle();
  return bundle ? bundle->GetLocalizedString(message_id) : std::u16string();
}

std::string_view AppContentClient::GetDataResource(
    int resource_id,
    ui::ResourceScaleFactor scale) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  ui::ResourceBundle* bundle = SharedBundle();
  return bundle ? bundle->GetRawDataResourceForScale(resource_id, scale)
                : std::string_view();
}

std::optional<std::string> AppContentClient::GetDataResourceBytes(
    int resource_id) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  ui::ResourceBundle* bundle = SharedBundle();
  // A missing bundle gives nullopt, distinct from a resource of zero bytes; the string variant
  // below gives an empty string instead.
  return bundle ? bundle->LoadDataResourceBytes(resource_id) : std::nullopt;
}

std::string AppContentClient::GetDataResourceString(int resource_id) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  ui::ResourceBundle* bundle = SharedBundle();
  return bundle ? bundle->LoadDataResourceString(resource_id) : std::string();
}

}  // namespace vireo
