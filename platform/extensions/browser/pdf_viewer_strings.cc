/*
 * Fills the dictionaries that the PDF viewer and the runtime's own pages read at load. Texts are
 * copied from fixed tables chosen by context, the viewer's settings are constants, and language
 * and text direction are worked out from the locale. Entries go into the caller's dictionary,
 * where they overwrite equal keys and leave the rest.
 */
#include "platform/extensions/browser/pdf_viewer_strings.h"

#include <string>

namespace pdf_extension_util {

namespace {

struct Text {
  const char* key;
  const char* text;
};

constexpr Text kViewerTexts[] = {
    {"passwordPrompt", "This document is password protected."},
    {"passwordSubmit", "Submit"},
    {"passwordInvalid", "Incorrect password"},
    {"pageLoading", "Loading..."},
    {"pageLoadFailed", "Failed to load PDF document"},
    {"tooltipRotateCW", "Rotate clockwise"},
    {"tooltipDownload", "Download"},
    {"tooltipPrint", "Print"},
    {"tooltipFitToPage", "Fit to page"},
    {"tooltipFitToWidth", "Fit to width"},
    {"tooltipZoomIn", "Zoom in"},
    {"tooltipZoomOut", "Zoom out"},
};

constexpr Text kPrintPreviewTexts[] = {
    {"previewPageLabel", "Page"},
};

}  // namespace

void AddStrings(PdfViewerContext context, base::Value::Dict* dict) {
  // Each test rules out the one context that does not want the table, so kAll passes both and gets
  // 12 + 1 texts.
  if (context != PdfViewerContext::kPrintPreview) {
    for (const Text& text : kViewerTexts) {
      dict->Set(text.key, text.text);
    }
  }
  if (context != PdfViewerContext::kPdfViewer) {
    for (const Text& text : kPrintPreviewTexts) {
      dict->Set(text.key, text.text);
    }
  }
}

void AddAdditionalData(content::BrowserContext* /*context*/,
                       base::Value::Dict* dict) {
  // This build's viewer has no annotation or two-up settings to read.
  dict->Set("pdfAnnotationsEnabled", false);
  dict->Set("printingEnabled", true);
}

}  // namespace pdf_extension_util

namespace webui {

void SetLoadTimeDataDefaults(std::string_view locale, base::Value::Dict* dict) {
  // Keeps what precedes the first '-' or '_': "ar-EG" gives "ar" and so rtl, "en_US" gives "en"
  // and ltr. With neither character, `find_first_of` returns npos and the whole locale is taken.
  std::string language(locale.substr(0, locale.find_first_of("-_")));
  const bool right_to_left = language == "ar" || language == "he" ||
                             language == "fa" || language == "ur";
  // An empty locale ends up as English, left to right.
  dict->Set("language", language.empty() ? std::string("en") : language);
  dict->Set("textdirection", right_to_left ? "rtl" : "ltr");
  dict->Set("fontfamily", "system-ui, sans-serif");
  dict->Set("fontsize", "75%");
}

}  // namespace webui
