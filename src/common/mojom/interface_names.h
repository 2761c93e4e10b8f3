#ifndef SRC_COMMON_MOJOM_INTERFACE_NAMES_H_
#define SRC_COMMON_MOJOM_INTERFACE_NAMES_H_

namespace vireo::mojom {

// The full names of the runtime's own interfaces: they bind endpoints by
// name and name the interface in validation reports.
inline constexpr char kRendererToMainIpcName[] =
    "vireo.mojom.RendererToMainIpc";
inline constexpr char kMainToRendererIpcName[] =
    "vireo.mojom.MainToRendererIpc";
inline constexpr char kWebContentsHelperIpcName[] =
    "vireo.mojom.WebContentsHelperIpc";
inline constexpr char kSuggestionDriverIpcName[] =
    "vireo.mojom.SuggestionDriverIpc";
// Also the name the renderer frame's agent is registered under, which the
// browser's suggestion popup asks the frame for.
inline constexpr char kSuggestionAgentIpcName[] =
    "vireo.mojom.DatalistSuggestionsAgent";
static_assert(sizeof(kSuggestionAgentIpcName) - 1 == 36);
inline constexpr char kRendererSyncRequestIpcName[] =
    "vireo.mojom.RendererSyncRequestIpc";
inline constexpr char kExtensionFrameHostIpcName[] =
    "vireo.mojom.ExtensionFrameHostIpc";
inline constexpr char kExtensionRendererIpcName[] =
    "vireo.mojom.ExtensionRendererIpc";
inline constexpr char kMainToUtilityIpcName[] = "vireo.mojom.MainToUtilityIpc";
inline constexpr char kUtilityToMainIpcName[] = "vireo.mojom.UtilityToMainIpc";

}  // namespace vireo::mojom

#endif  // SRC_COMMON_MOJOM_INTERFACE_NAMES_H_
