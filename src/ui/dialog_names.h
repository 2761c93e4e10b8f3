#ifndef SRC_UI_DIALOG_NAMES_H_
#define SRC_UI_DIALOG_NAMES_H_

#include <string_view>

// Script names of the dialog module and of its results.
namespace vireo::dialog_names {

inline constexpr char kModuleName[] = "dialog";

// Module functions, in the order they are set.
inline constexpr char kShowMessageBoxSync[] = "showMessageBoxSync";
inline constexpr char kShowMessageBox[] = "showMessageBox";
inline constexpr char kCancelMessageBox[] = "cancelMessageBox";
inline constexpr char kShowErrorBox[] = "showErrorBox";
inline constexpr char kShowOpenDialogSync[] = "showOpenDialogSync";
inline constexpr char kShowOpenDialog[] = "showOpenDialog";
inline constexpr char kShowSaveDialogSync[] = "showSaveDialogSync";
inline constexpr char kShowSaveDialog[] = "showSaveDialog";
inline constexpr char kAddCertificateToTrustStore[] =
    "addCertificateToTrustStore";
static_assert(std::string_view(kShowMessageBoxSync).size() == 18);
static_assert(std::string_view(kShowMessageBox).size() == 14);
static_assert(std::string_view(kCancelMessageBox).size() == 16);
static_assert(std::string_view(kShowErrorBox).size() == 12);
static_assert(std::string_view(kShowOpenDialogSync).size() == 18);
static_assert(std::string_view(kShowOpenDialog).size() == 14);
static_assert(std::string_view(kShowSaveDialogSync).size() == 18);
static_assert(std::string_view(kShowSaveDialog).size() == 14);
static_assert(std::string_view(kAddCertificateToTrustStore).size() == 26);

// The promise message box's answer: the chosen index and the checkbox.
inline constexpr char kResponse[] = "response";
inline constexpr char kCheckboxChecked[] = "checkboxChecked";
static_assert(std::string_view(kResponse).size() == 8);
static_assert(std::string_view(kCheckboxChecked).size() == 15);

// The promise file dialogs' results.
inline constexpr char kCanceled[] = "canceled";
inline constexpr char kFilePath[] = "filePath";
inline constexpr char kFilePaths[] = "filePaths";

// The certificate object.
inline constexpr char kData[] = "data";
inline constexpr char kIssuerCert[] = "issuerCert";

// The display name of the all-files type when the options give no filter.
inline constexpr char16_t kAllFilesName[] = u"All Files";
inline constexpr char16_t kAllFilesPattern[] = u"*.*";

// The error box's caption.
inline constexpr char16_t kErrorBoxTitle[] = u"Error";
// Logged when a message box to close has no open box of that id.
inline constexpr std::string_view kUnknownMessageBoxId =
    "No message box is open under the given id.";
static_assert(kUnknownMessageBoxId.size() == 42);

// Certificate trust that did not add the certificate rejects with this.
inline constexpr std::string_view kCertificateNotTrusted =
    "The certificate could not be trusted";

}  // namespace vireo::dialog_names

#endif  // SRC_UI_DIALOG_NAMES_H_
