// The web-contents object's editing commands, on the focused field of the
// page's main frame.
#include <string>

#include "platform/content/public/browser/page_input.h"
#include "platform/content/public/browser/web_contents.h"
#include "src/contents/web_contents_surface_names.h"
#include "src/contents/web_contents_wrapper.h"

namespace vireo {

namespace surface = web_contents_surface_names;

// The one path to the page for the commands below. Once the contents are gone a command does
// nothing and reports nothing, so callers need no check of their own.
void WebContentsWrapper::RunEditCommand(const char* command,
                                        const std::string& text) {
  if (web_contents_) {
    content::ExecuteEditCommandOnPage(web_contents_, command, text);
  }
}

// Commands that act on the field or its selection alone pass an empty text; only the three at the
// end carry one from script.
void WebContentsWrapper::Undo() {
  RunEditCommand(surface::kUndoCommand, std::string());
}

void WebContentsWrapper::Redo() {
  RunEditCommand(surface::kRedoCommand, std::string());
}

void WebContentsWrapper::Cut() {
  RunEditCommand(surface::kCutCommand, std::string());
}

void WebContentsWrapper::Copy() {
  RunEditCommand(surface::kCopyCommand, std::string());
}

void WebContentsWrapper::Paste() {
  RunEditCommand(surface::kPasteCommand, std::string());
}

// Differs from Paste only in the command name; the page does the rest.
void WebContentsWrapper::PasteAndMatchStyle() {
  RunEditCommand(surface::kPasteAndMatchStyleCommand, std::string());
}

void WebContentsWrapper::Delete() {
  RunEditCommand(surface::kDeleteCommand, std::string());
}

void WebContentsWrapper::SelectAll() {
  RunEditCommand(surface::kSelectAllCommand, std::string());
}

void WebContentsWrapper::Unselect() {
  RunEditCommand(surface::kUnselectCommand, std::string());
}

// The text is handed over as script gave it, with no check for an empty one.
void WebContentsWrapper::Replace(std::string text) {
  RunEditCommand(surface::kReplaceCommand, text);
}

void WebContentsWrapper::ReplaceMisspelling(std::string text) {
  RunEditCommand(surface::kReplaceMisspellingCommand, text);
}

// Shares its shape with Replace; the command name alone tells the page which edit to make.
void WebContentsWrapper::InsertText(std::string text) {
  RunEditCommand(surface::kInsertTextCommand, text);
}

}  // namespace vireo
