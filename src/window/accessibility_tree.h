#ifndef SRC_WINDOW_ACCESSIBILITY_TREE_H_
#define SRC_WINDOW_ACCESSIBILITY_TREE_H_

#include <string>
#include <string_view>
#include <vector>

#include "platform/base/values.h"

namespace views {
class View;
}

namespace vireo {

// What the accessibility page shows of the application's windows: the
// window list and one window's tree as text. A window's tree is its view
// tree.
namespace accessibility_tree {

// Decides which "name=value" pieces of a node's line are kept.
struct PropertyFilter {
  enum class Kind {
    kAllow,       // Pieces with a value.
    kAllowEmpty,  // Pieces with or without a value.
    kDeny,
  };
  std::string pattern;  // Shell-style, over the whole piece.
  Kind kind = Kind::kAllow;
};

// The separator of filter texts and of a node's pieces.
inline constexpr char kSeparator = ';';
// Longest filter text a tree request may bring.
inline constexpr size_t kLongestFilterText = 4999;

// The filters of one request: the allow text, then the allow-empty text,
// then the deny text, each split at the separator (white space kept,
// empty pieces dropped).
std::vector<PropertyFilter> SplitFilterTexts(std::string_view allow,
                                             std::string_view allow_empty,
                                             std::string_view deny);
// Whether `piece` is kept: the last filter that matches decides; a piece
// no filter matches is dropped.
bool MatchesPropertyFilters(const std::vector<PropertyFilter>& filters,
                            std::string_view piece);
// One node's properties: its role (from its class), its name and how many
// children it has.
std::string DescribeNode(const views::View& node);
// The tree under `node` as text, one line per node in depth-first order,
// each starting with two "+" per level.
std::string RenderTreeText(const views::View* node,
                           int depth,
                           const std::vector<PropertyFilter>& filters);

// Text with the characters '"', '&', '\'', '<' and '>' as character
// references.
std::string EscapeForPage(std::string_view text);

// The application's windows, in registry order: {id, title, type}.
base::Value::List BuildWindowList();
// The answer to a window-tree request: the window's object with its tree
// text, or, for a window gone, {id, type, error}.
base::Value::Dict AnswerWindowTreeRequest(
    int window_id,
    const std::vector<PropertyFilter>& filters);

}  // namespace accessibility_tree

}  // namespace vireo

#endif  // SRC_WINDOW_ACCESSIBILITY_TREE_H_
