#ifndef SRC_CONTENTS_PRINT_MANAGER_H_
#define SRC_CONTENTS_PRINT_MANAGER_H_

#include <memory>
#include <string>

#include "platform/base/functional/callback.h"
#include "platform/base/supports_user_data.h"
#include "platform/base/values.h"
#include "platform/content/public/browser/print_to_pdf.h"
#include "platform/printing/print_to_pdf.h"
#include "src/contents/web_contents_completions.h"

namespace content {
class RenderFrameHost;
class WebContents;
}  // namespace content

namespace vireo {

// The print manager of a web contents (its user data), made by the desktop
// printing module, which sits above this one: web contents print through
// it without knowing it.
class PrintManager : public base::SupportsUserData::Data {
 public:
  // The module's half: making a manager, and finding the printer a print
  // goes to (blocking).
  struct Hooks {
    std::unique_ptr<PrintManager> (*create)(content::WebContents*) = nullptr;
    PrintDeviceResult (*resolve_device)(const std::u16string&) = nullptr;
  };
  static void SetHooks(Hooks hooks);
  static const Hooks& hooks();

  // Attaches the module's manager unless there is one (or no module).
  static void CreateForWebContents(content::WebContents* contents);
  // Null for none.
  static PrintManager* FromWebContents(content::WebContents* contents);
#if defined(VIREO_TESTING)
  static void RemoveForTesting(content::WebContents* contents);
#endif

  // Prints the contents with the engine's print settings (empty: none
  // from the caller); `callback` is answered once.
  virtual void Print(base::Value::Dict settings,
                     PrintCompletionCallback callback) = 0;
  // Prints `frame` to a PDF with `params`.
  virtual void PrintToPdf(content::RenderFrameHost* frame,
                          const print_to_pdf::PrintPagesParams& params,
                          content::PrintToPdfCallback callback) = 0;

 protected:
  static const void* UserDataKey();
};

}  // namespace vireo

#endif  // SRC_CONTENTS_PRINT_MANAGER_H_
