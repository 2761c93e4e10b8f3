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

// The certificate object.
inline constexpr char kData[] = "data";
inline constexpr char kIssuerCert[] = "issuerCert";

}  // namespace vireo::dialog_names

#endif  // SRC_UI_DIALOG_NAMES_H_
