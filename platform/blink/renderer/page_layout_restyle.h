#ifndef PLATFORM_BLINK_RENDERER_PAGE_LAYOUT_RESTYLE_H_
#define PLATFORM_BLINK_RENDERER_PAGE_LAYOUT_RESTYLE_H_

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace litehtml {
class css;
class document;
class element;
}  // namespace litehtml

namespace blink {

// A start tag of a page element whose attributes differ between two
// markups of one document: the element's layout index and its new
// attributes, decoded, in the markup's order.
struct ChangedTag {
  int index = -1;
  std::string name;
  std::vector<std::pair<std::string, std::string>> attributes;
};

// The start tags that differ between `before` and `after`, two markups of
// one document, when nothing else does (same elements, text and sheets);
// none when the markups differ otherwise, or in a way the parse of the
// markup would read differently from a kept document (the engine's tree
// would not be the one `after` makes).
std::optional<std::vector<ChangedTag>> ChangedTags(std::string_view before,
                                                   std::string_view after);

// Gives the elements of `changed` their new attributes in `document` (laid
// out from the earlier markup; `elements` its elements by index) and
// styles again what those attributes can reach: each changed element, its
// later siblings and their subtrees, as the engine styles a new document
// (`master` the user-agent sheet). False when it cannot be done so that
// the document is the one a new parse would give (tables, changes the
// engine keeps no second answer for): the document must then be made
// anew. `restyled` is given the subtrees styled again.
bool RestyleChanged(
    litehtml::document* document,
    const litehtml::css& master,
    const std::map<int, std::shared_ptr<litehtml::element>>& elements,
    const std::vector<ChangedTag>& changed,
    std::vector<std::shared_ptr<litehtml::element>>* restyled);

}  // namespace blink

#endif  // PLATFORM_BLINK_RENDERER_PAGE_LAYOUT_RESTYLE_H_
