/*
 * Turns the application's windows into the values and text that the accessibility page shows. A
 * tree request is looked up by id in the window registry, then the views are walked down from the
 * widget's root; each node is described as separator-joined pieces, which are split again and kept
 * or dropped by the request's filters. The order in which the filters are listed decides conflicts
 * between them. No state is held between calls, so each answer reflects the registry and the views
 * at that moment.
 */
#include "src/window/accessibility_tree.h"

#include <fnmatch.h>

#include <utility>

#include "platform/base/strings/utf_string_conversions.h"
#include "platform/ui/views/view.h"
#include "platform/ui/views/widget.h"
#include "src/window/host_window.h"
#include "src/window/window_registry.h"

namespace vireo::accessibility_tree {

namespace {

constexpr char kIdMember[] = "id";
constexpr char kTitleMember[] = "title";
constexpr char kTypeMember[] = "type";
constexpr char kWindowType[] = "window";
constexpr char kTreeMember[] = "tree";
constexpr char kErrorMember[] = "error";
constexpr char kWindowGone[] = "Window no longer exists.";
static_assert(std::string_view(kWindowGone).size() <= 31);

// Cuts at each separator and skips empty pieces, so "a;;b" gives "a" and "b".
std::vector<std::string> SplitPieces(std::string_view text) {
  std::vector<std::string> pieces;
  while (!text.empty()) {
    const size_t end = text.find(kSeparator);
    std::string_view piece = text.substr(0, end);
    if (!piece.empty()) {
      pieces.emplace_back(piece);
    }
    // The last piece has no separator after it. Without this exit, npos + 1 would wrap to 0,
    // nothing would be removed and the loop would not end.
    if (end == std::string_view::npos) {
      break;
    }
    text.remove_prefix(end + 1);
  }
  return pieces;
}

// Shared by the window list and the tree answer, so both carry the same members for a window.
base::Value::Dict WindowEntry(HostWindow* window) {
  base::Value::Dict entry;
  entry.Set(kIdMember, window->window_id());
  // Escaped like the pages' titles: the page shows it as markup.
  entry.Set(kTitleMember, EscapeForPage(window->GetTitle()));
  entry.Set(kTypeMember, kWindowType);
  return entry;
}

}  // namespace

std::vector<PropertyFilter> SplitFilterTexts(std::string_view allow,
                                             std::string_view allow_empty,
                                             std::string_view deny) {
  std::vector<PropertyFilter> filters;
  // The row order is the precedence: the last matching filter decides, so deny overrides
  // allow-empty, which overrides allow.
  const std::pair<std::string_view, PropertyFilter::Kind> texts[] = {
      {allow, PropertyFilter::Kind::kAllow},
      {allow_empty, PropertyFilter::Kind::kAllowEmpty},
      {deny, PropertyFilter::Kind::kDeny},
  };
  for (const auto& [text, kind] : texts) {
    for (std::string& pattern : SplitPieces(text)) {
      filters.push_back({std::move(pattern), kind});
    }
  }
  return filters;
}

bool MatchesPropertyFilters(const std::vector<PropertyFilter>& filters,
                            std::string_view piece) {
  // fnmatch needs a terminated string, which a string_view does not promise.
  const std::string text(piece);
  const size_t equals = text.find('=');
  // "name=" has its sign at 4 and size 5, so 5 < 5 fails and it has no value; "name=OK" has one. A
  // piece without a sign counts as having none.
  const bool has_value =
      equals != std::string::npos && equals + 1 < text.size();
  bool kept = false;
  for (const PropertyFilter& filter : filters) {
    // Zero means a match; an fnmatch error is treated like a mismatch.
    if (fnmatch(filter.pattern.c_str(), text.c_str(), 0) != 0) {
      continue;
    }
    switch (filter.kind) {
      case PropertyFilter::Kind::kAllow:
        // Assigns rather than only setting true, so a matching piece without a value is dropped
        // even if an earlier filter had kept it.
        kept = has_value;
        break;
      case PropertyFilter::Kind::kAllowEmpty:
        kept = true;
        break;
      case PropertyFilter::Kind::kDeny:
        kept = false;
        break;
    }
  }
  return kept;
}

std::string DescribeNode(const views::View& node) {
  std::string text = "role=";
  text += node.GetClassName();
  text += kSeparator;
  text += "name=" + base::UTF16ToUTF8(node.GetAccessibleName());
  text += kSeparator;
  text += "childCount=" + std::to_string(node.children().size());
  return text;
}

std::string RenderTreeText(const views::View* node,
                           int depth,
                           const std::vector<PropertyFilter>& filters) {
  // A window without a widget arrives here as null and gets an empty tree, not an error.
  if (!node) {
    return std::string();
  }
  // Depth must not be negative, since the cast would make it a huge length. Depth 2 gives "++++".
  std::string text(2 * static_cast<size_t>(depth), '+');
  for (const std::string& piece : SplitPieces(DescribeNode(*node))) {
    if (MatchesPropertyFilters(filters, piece)) {
      text += piece + " ";
    }
  }
  // Written even if the filters dropped every piece, so each node still has its line and its
  // children keep a visible parent.
  text += "\n";
  for (const views::View* child : node->children()) {
    text += RenderTreeText(child, depth + 1, filters);
  }
  return text;
}

// Works byte by byte, which suits UTF-8 because these five characters never occur inside a
// multibyte sequence. Escape a text once only: a second pass turns "&lt;" into "&amp;lt;".
std::string EscapeForPage(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '"':
        escaped += "&quot;";
        break;
      case '&':
        escaped += "&amp;";
        break;
      case '\'':
        escaped += "&#39;";
        break;
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

base::Value::List BuildWindowList() {
  base::Value::List windows;
  for (HostWindow* window : WindowRegistry::GetInstance()->GetWindows()) {
    windows.Append(WindowEntry(window));
  }
  return windows;
}

base::Value::Dict AnswerWindowTreeRequest(
    int window_id,
    const std::vector<PropertyFilter>& filters) {
  for (HostWindow* window : WindowRegistry::GetInstance()->GetWindows()) {
    if (window->window_id() != window_id) {
      continue;
    }
    base::Value::Dict entry = WindowEntry(window);
    views::Widget* widget = window->widget();
    entry.Set(
        kTreeMember,
        RenderTreeText(widget ? widget->GetRootView() : nullptr, 0, filters));
    return entry;
  }
  // Carries no title, as there is no window left to ask.
  base::Value::Dict gone;
  gone.Set(kIdMember, window_id);
  gone.Set(kTypeMember, kWindowType);
  gone.Set(kErrorMember, kWindowGone);
  return gone;
}

}  // namespace vireo::accessibility_tree
