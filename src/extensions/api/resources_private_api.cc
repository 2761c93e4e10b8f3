/*
 * Answers the PDF viewer's request for its load-time data in one synchronous step: it checks the
 * arguments, lets three helpers fill a single dictionary in turn, and returns that dictionary as
 * the sole element of the result list.
 */
#include "src/extensions/api/resources_private_api.h"

#include <optional>
#include <string>

#include "platform/extensions/browser/pdf_viewer_strings.h"
#include "platform/extensions/extensions_client.h"
#include "src/extensions/api/generated_api.h"

namespace vireo {

extensions::ExtensionFunction::ResponseAction
ResourcesGetStringsHandler::Run() {
  std::optional<extension_api::StringsRequestArguments> params =
      extension_api::StringsRequestArguments::ParseArgumentList(args());
  // The component arrives from a renderer: a component this runtime does
  // not serve is malformed input, not a broken invariant.
  if (!params || params->component != extension_api::Component::kPdf) {
    return ValidationFailure();
  }
  base::Value::Dict dict;
  pdf_extension_util::AddStrings(
      pdf_extension_util::PdfViewerContext::kPdfViewer, &dict);
  pdf_extension_util::AddAdditionalData(browser_context(), &dict);
  extensions::ExtensionsBrowserClient* client =
      extensions::ExtensionsBrowserClient::Get();
  // The locale comes from the browser client; when there is none, "en-US" stands in, so the page
  // defaults are still filled in.
  webui::SetLoadTimeDataDefaults(
      client ? client->GetApplicationLocale() : std::string("en-US"), &dict);
  base::Value::List results;
  results.Append(std::move(dict));
  return RespondNow(WithArguments(std::move(results)));
}

}  // namespace vireo
