#ifndef PLATFORM_BLINK_TEST_PAGE_DOCUMENT_TEST_CONTROLS_H_
#define PLATFORM_BLINK_TEST_PAGE_DOCUMENT_TEST_CONTROLS_H_

#include <string>
#include <string_view>
#include <vector>

#include "platform/blink/renderer/page_document.h"

namespace blink {

// Test controls that act as the page of a document until page scripts run:
// each makes the document ask its delegate what the page would, as a posted
// task. Test builds only; on the document's thread.
class PageDocumentTestControls {
 public:
  explicit PageDocumentTestControls(PageDocument* document);

  // Clicks the first element `selector` matches: the link it sits in is
  // followed (its target decides the policy). False, and nothing asked,
  // without such a link.
  bool FollowLink(std::string_view selector);
  void OpenWindow(std::string_view url,
                  const std::string& frame_name,
                  const std::string& features);
  void Close();
  void AnswerBeforeUnload(bool proceed);
  void EnterFullscreen();
  void LogToConsole(ConsoleMessageLevel level,
                    const std::string& message,
                    int line);
  void DeclareDraggableRegions(std::vector<DraggableRegion> regions);
  // Ends the renderer process at once, as a crashed page does.
  [[noreturn]] static void Crash();

 private:
  PageDocument* const document_;  // Outlives the controls.
};

}  // namespace blink

#endif  // PLATFORM_BLINK_TEST_PAGE_DOCUMENT_TEST_CONTROLS_H_
