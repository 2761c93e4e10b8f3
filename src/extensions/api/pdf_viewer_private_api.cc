/*
 * Answers the document viewer's private extension calls and passes on what the viewer's frame
 * reports about its document. Each handler parses its arguments and answers within Run, so nothing
 * is kept between calls. The stream data belongs to the PdfViewerStreamManager of the frame's web
 * contents: getStreamInfo reads it through AppPdfDocumentClient::GetStreamContainer, and
 * SetPluginCanSave writes to it. Both address the stream by the frame that embeds the viewer, so a
 * change to that key in one place must be made in the other.
 */
#include "src/extensions/api/pdf_viewer_private_api.h"

#include <optional>
#include <utility>

#include "platform/base/strings/utf_string_conversions.h"
#include "platform/content/public/browser/navigation_controller.h"
#include "platform/content/public/browser/render_frame_host.h"
#include "platform/content/public/browser/web_contents.h"
#include "platform/extensions/browser/extension_function.h"
#include "platform/extensions/browser/extension_function_registry.h"
#include "platform/extensions/browser/pdf_viewer_stream_manager.h"
#include "platform/network/url/gurl.h"
#include "src/contents/web_contents_wrapper.h"
#include "src/extensions/api/generated_api.h"
#include "src/extensions/extension_names.h"

namespace vireo {

namespace {

namespace api = extension_api;
namespace names = extension_names;
using extensions::ExtensionFunction;
using ResponseAction = ExtensionFunction::ResponseAction;

constexpr char kNoSenderContents[] = "The viewer page has no web contents.";
// Pins the text's length without its closing null, so an edit that adds or drops a character stops
// the build.
static_assert(std::string_view(kNoSenderContents).size() == 36);
constexpr char kNoStream[] = "No document stream for this frame.";
constexpr char kNotSupported[] = "Not supported";
static_assert(std::string_view(kNotSupported).size() == 13);
constexpr char kSecureScheme[] = "https";
constexpr char kRestrictionsChangeEvent[] = "restrictions-change";
static_assert(std::string_view(kRestrictionsChangeEvent).size() == 19);

// Matches the domain itself or a sub-domain of it. The character before the suffix must be a dot:
// for "docs.example.com" and "example.com" that is index 16 - 11 - 1 = 4, a dot, so it matches,
// while "badexample.com" has a 'd' at index 2 and does not. The size test comes first and keeps
// that index from wrapping below zero.
bool InDomain(const std::string& host, const std::string& domain) {
  return host == domain ||
         (host.size() > domain.size() && host.ends_with(domain) &&
          host[host.size() - domain.size() - 1] == '.');
}

class IsAllowedLocalFileAccessHandler final : public ExtensionFunction {
 private:
  ~IsAllowedLocalFileAccessHandler() override = default;

  ResponseAction Run() override {
    std::optional<api::PdfViewerPrivateIsAllowedLocalFileAccessArguments>
        params = api::PdfViewerPrivateIsAllowedLocalFileAccessArguments::
            ParseArgumentList(args());
    if (!params) {
      return ValidationFailure();
    }
    // The runtime allows no domain.
    base::Value::List answer;
    // With an empty domain list the answer is false for any URL; the call still succeeds and
    // carries that boolean as its one result.
    answer.Append(IsUrlAllowedToEmbedLocalFiles(GURL(params->url), {}));
    return RespondNow(WithArguments(std::move(answer)));
  }
};

class SetPdfOcrPrefHandler final : public ExtensionFunction {
 private:
  ~SetPdfOcrPrefHandler() override = default;

  ResponseAction Run() override {
    // The arguments are parsed although their values go unused: a malformed call fails validation,
    // and a well-formed one gets the "Not supported" error.
    if (!api::PdfViewerPrivateSetPdfOcrPrefArguments::ParseArgumentList(
            args())) {
      return ValidationFailure();
    }
    return RespondNow(Error(kNotSupported));
  }
};

class SetPdfDocumentTitleHandler final : public ExtensionFunction {
 private:
  ~SetPdfDocumentTitleHandler() override = default;

  ResponseAction Run() override {
    // The sender is found by its process and routing ids, so the title goes to the contents that
    // made the call and not to one named in the arguments.
    content::WebContents* contents = content::WebContents::FromRenderFrameHost(
        content::RenderFrameHost::FromID(source_process_id(),
                                         source_routing_id()));
    if (!contents) {
      return RespondNow(Error(kNoSenderContents));
    }
    // Only a page showing a PDF document names its title.
    if (contents->GetContentsMimeType() != names::kPdfMimeType) {
      return ValidationFailure();
    }
    std::optional<api::PdfViewerPrivateSetPdfDocumentTitleArguments> params =
        api::PdfViewerPrivateSetPdfDocumentTitleArguments::ParseArgumentList(
            args());
    if (!params) {
      return ValidationFailure();
    }
    // The title is set on the committed history entry. Without such an entry there is nothing to
    // name, and the call still reports success.
    if (content::NavigationEntry* entry =
            contents->GetController()->GetLastCommittedEntry()) {
      entry->SetTitle(base::UTF8ToUTF16(params->title));
    }
    return RespondNow(NoArguments());
  }
};

class GetStreamInfoHandler final : public ExtensionFunction {
 private:
  ~GetStreamInfoHandler() override = default;

  ResponseAction Run() override {
    if (!api::PdfViewerPrivateGetStreamInfoArguments::ParseArgumentList(
            args())) {
      return ValidationFailure();
    }
    content::RenderFrameHost* frame = content::RenderFrameHost::FromID(
        source_process_id(), source_routing_id());
    // This check must precede the GetParent() calls below, which need a live frame.
    if (!content::WebContents::FromRenderFrameHost(frame)) {
      return RespondNow(Error(kNoSenderContents));
    }
    // The viewer's frame sits in the frame embedding the document; a
    // viewer in a top frame reads its own frame's stream.
    content::RenderFrameHost* embedder =
        frame->GetParent() ? frame->GetParent() : frame;
    // The weak pointer is tested and read within this one call, with no task in between, so the
    // container cannot go away halfway through.
    base::WeakPtr<extensions::StreamContainer> container =
        AppPdfDocumentClient::GetStreamContainer(embedder);
    if (!container) {
      return RespondNow(Error(kNoStream));
    }
    // The viewer gets both addresses: the document's own URL and the one its bytes are read from.
    api::ViewerStreamInfo info;
    info.original_url = container->original_url().spec();
    info.stream_url = container->stream_url().spec();
    info.tab_id = container->tab_id();
    info.embedded = container->embedded();
    base::Value::List answer;
    answer.Append(info.WriteToDictionary());
    return RespondNow(WithArguments(std::move(answer)));
  }
};

}  // namespace

bool IsUrlAllowedToEmbedLocalFiles(
    const GURL& url,
    const std::vector<std::string>& allowed_domains) {
  // Plain http fails here whatever its host, before the domain list is looked at.
  if (!url.is_valid() || !url.SchemeIs(kSecureScheme)) {
    return false;
  }
  for (const std::string& domain : allowed_domains) {
    if (InDomain(url.host(), domain)) {
      return true;
    }
  }
  return false;
}

// static
void AppPdfDocumentClient::UpdateContentRestrictions(
    content::RenderFrameHost* frame,
    int restrictions) {
  // A bit test, not a comparison: 8 and 9 both return here, while 7 goes on.
  if (restrictions & kIgnoredRestriction) {
    return;
  }
  // No guest views here: the frame's own contents is the one to tell.
  content::WebContents* contents =
      frame ? content::WebContents::FromRenderFrameHost(frame) : nullptr;
  WebContentsWrapper* wrapper =
      contents ? WebContentsWrapper::FindFor(contents) : nullptr;
  if (wrapper) {
    // The event carries no arguments: listeners learn that the restrictions changed, not what they
    // are now.
    wrapper->EmitWithArgs(kRestrictionsChangeEvent, {});
  }
}

// static
void AppPdfDocumentClient::SetPluginCanSave(content::RenderFrameHost* frame,
                                            bool can_save) {
  content::WebContents* contents =
      frame ? content::WebContents::FromRenderFrameHost(frame) : nullptr;
  extensions::PdfViewerStreamManager* manager =
      extensions::PdfViewerStreamManager::FromWebContents(contents);
  // The notice comes from a renderer: a viewer frame embedded by no frame
  // is dropped, not trusted to hold.
  if (!manager || !frame->GetParent()) {
    return;
  }
  // Stored under the parent, the frame by which getStreamInfo also looks up the stream of an
  // embedded viewer.
  manager->SetPluginCanSave(frame->GetParent(), can_save);
}

// static
base::WeakPtr<extensions::StreamContainer>
AppPdfDocumentClient::GetStreamContainer(content::RenderFrameHost* frame) {
  // A missing manager or container ends in an empty weak pointer, so callers have one thing to
  // test. They must test it again after any task hop, as the container may have been destroyed by
  // then.
  content::WebContents* contents =
      frame ? content::WebContents::FromRenderFrameHost(frame) : nullptr;
  extensions::PdfViewerStreamManager* manager =
      extensions::PdfViewerStreamManager::FromWebContents(contents);
  extensions::StreamContainer* container =
      manager ? manager->GetStreamContainer(frame) : nullptr;
  return container ? container->GetWeakPtr()
                   : base::WeakPtr<extensions::StreamContainer>();
}

// Ties each handler type to the name a page calls it by. The types are private to the code above,
// so a new handler can be reached only once it is listed here.
void RegisterPdfViewerFunctions() {
  extensions::ExtensionFunctionRegistry& registry =
      extensions::ExtensionFunctionRegistry::GetInstance();
  registry.RegisterFunction<IsAllowedLocalFileAccessHandler>(
      "pdfViewerPrivate.isAllowedLocalFileAccess");
  registry.RegisterFunction<SetPdfOcrPrefHandler>(
      "pdfViewerPrivate.setPdfOcrPref");
  registry.RegisterFunction<SetPdfDocumentTitleHandler>(
      "pdfViewerPrivate.setPdfDocumentTitle");
  registry.RegisterFunction<GetStreamInfoHandler>(
      "pdfViewerPrivate.getStreamInfo");
}

}  // namespace vireo
