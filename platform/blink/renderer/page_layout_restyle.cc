#include "platform/blink/renderer/page_layout_restyle.h"

#include <litehtml.h>
#include <litehtml/html_tag.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/blink/renderer/page_box_layout.h"
#include "platform/blink/renderer/page_layout.h"

namespace blink {

namespace {

// The document's own sheets as the engine parsed them from the markup's
// style elements; the engine keeps them to itself, so they are reached
// through an explicit instantiation (which may name any member).
litehtml::css& PageSheetsOf(litehtml::document& document);

template <litehtml::css litehtml::document::*kSheets>
struct PageSheetsReach {
  friend litehtml::css& PageSheetsOf(litehtml::document& document) {
    return document.*kSheets;
  }
};
template struct PageSheetsReach<&litehtml::document::m_styles>;

// The members a new styling starts from, reached as the engine's own
// element kinds reach them.
struct TagMembers : litehtml::html_tag {
  static constexpr litehtml::elements_vector litehtml::element::*kChildren =
      &TagMembers::m_children;
  static constexpr litehtml::style litehtml::html_tag::*kStyle =
      &TagMembers::m_style;
  static constexpr litehtml::used_selector::vector litehtml::html_tag::*
      kUsedStyles = &TagMembers::m_used_styles;
  static constexpr litehtml::string_map litehtml::html_tag::*kAttributes =
      &TagMembers::m_attrs;
  static constexpr litehtml::string_vector litehtml::html_tag::*kClasses =
      &TagMembers::m_class_values;
};

// ---------------------------------------------------------------------------
// The markups' tokens: start tags, and what lies between them.

struct Token {
  std::string_view text;
  bool start_tag = false;
};

bool StartsWithNoCase(std::string_view text, size_t at, std::string_view with) {
  if (text.size() - at < with.size()) {
    return false;
  }
  for (size_t i = 0; i < with.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[at + i])) != with[i]) {
      return false;
    }
  }
  return true;
}

// The tag's name, lower-cased, from `<name ...`.
std::string TagName(std::string_view tag) {
  std::string name;
  for (size_t i = 1; i < tag.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(tag[i]);
    if (std::isspace(c) || c == '>' || c == '/') {
      break;
    }
    name.push_back(static_cast<char>(std::tolower(c)));
  }
  return name;
}

// `markup` as the layout writes it cut into tokens; none for what it does
// not write (an unclosed tag or comment, a bare '<').
std::optional<std::vector<Token>> Tokens(std::string_view markup) {
  std::vector<Token> tokens;
  size_t at = 0;
  const size_t size = markup.size();
  while (at < size) {
    if (markup[at] != '<') {
      const size_t next = std::min(markup.find('<', at), size);
      tokens.push_back({markup.substr(at, next - at)});
      at = next;
      continue;
    }
    size_t end = std::string_view::npos;
    bool start_tag = false;
    if (markup.compare(at, 4, "<!--") == 0) {
      end = markup.find("-->", at + 4);
      if (end != std::string_view::npos) {
        end += 3;
      }
    } else if (at + 1 < size && markup[at + 1] == '/') {
      end = markup.find('>', at);
      if (end != std::string_view::npos) {
        end += 1;
      }
    } else if (at + 1 < size &&
               std::isalpha(static_cast<unsigned char>(markup[at + 1]))) {
      // Attribute values are written in double quotes, where a '>' may
      // stand.
      size_t i = at + 1;
      while (i < size && markup[i] != '>') {
        if (markup[i] == '"') {
          i = markup.find('"', i + 1);
          if (i == std::string_view::npos) {
            return std::nullopt;
          }
        }
        ++i;
      }
      if (i < size) {
        end = i + 1;
        start_tag = true;
      }
    }
    if (end == std::string_view::npos) {
      return std::nullopt;
    }
    tokens.push_back({markup.substr(at, end - at), start_tag});
    at = end;
    if (start_tag && TagName(tokens.back().text) == "style") {
      // A sheet's text is raw: it runs to its end tag.
      size_t close = at;
      while ((close = markup.find("</", close)) != std::string_view::npos &&
             !StartsWithNoCase(markup, close + 2, "style")) {
        close += 2;
      }
      if (close == std::string_view::npos) {
        return std::nullopt;
      }
      tokens.push_back({markup.substr(at, close - at)});
      at = close;
    }
  }
  return tokens;
}

// The attributes of a start tag as the parse reads them (the first of
// each name); none for a form the layout does not write, or one whose
// values the parse would read otherwise than by the two references the
// layout writes (&amp; and &quot;).
std::optional<ChangedTag> ParsedTag(std::string_view tag) {
  ChangedTag parsed;
  parsed.name = TagName(tag);
  size_t at = 1 + parsed.name.size();
  std::set<std::string> seen;
  while (at < tag.size()) {
    const char c = tag[at];
    if (c == '>') {
      return at + 1 == tag.size() ? std::optional<ChangedTag>(parsed)
                                  : std::nullopt;
    }
    if (c == ' ') {
      ++at;
      continue;
    }
    const size_t equals = tag.find('=', at);
    if (equals == std::string_view::npos || equals + 1 >= tag.size() ||
        tag[equals + 1] != '"') {
      return std::nullopt;
    }
    std::string name(tag.substr(at, equals - at));
    if (name.empty() ||
        name.find_first_of(" \t\n\f\r\"'<>/") != std::string::npos) {
      return std::nullopt;
    }
    std::transform(name.begin(), name.end(), name.begin(), [](char ch) {
      return static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    });
    const size_t close = tag.find('"', equals + 2);
    if (close == std::string_view::npos) {
      return std::nullopt;
    }
    const std::string_view raw = tag.substr(equals + 2, close - equals - 2);
    std::string value;
    for (size_t i = 0; i < raw.size(); ++i) {
      if (raw[i] == '\0' || raw[i] == '\r') {
        return std::nullopt;
      }
      if (raw[i] != '&') {
        value.push_back(raw[i]);
      } else if (raw.compare(i, 5, "&amp;") == 0) {
        value.push_back('&');
        i += 4;
      } else if (raw.compare(i, 6, "&quot;") == 0) {
        value.push_back('"');
        i += 5;
      } else {
        return std::nullopt;
      }
    }
    if (seen.insert(name).second) {
      parsed.attributes.emplace_back(std::move(name), std::move(value));
    }
    at = close + 1;
  }
  return std::nullopt;
}

const std::string* AttributeOf(const ChangedTag& tag, std::string_view name) {
  for (const auto& [key, value] : tag.attributes) {
    if (key == name) {
      return &value;
    }
  }
  return nullptr;
}

// ---------------------------------------------------------------------------
// Styling again.

bool IsText(const litehtml::element::ptr& element) {
  const char* name = element->get_tagName();
  return !name || !name[0];
}

// The anonymous block a flex or grid container puts a run of its text in
// (see WithTextRunsWrapped): made after the sheets were applied, and
// styled by none.
bool IsTextRunBox(const litehtml::element::ptr& element) {
  if (element->get_attr(kLayoutIndexAttribute) ||
      std::string_view(element->get_tagName()) != "div") {
    return false;
  }
  for (size_t i = 0; i < element->get_children_count(); ++i) {
    if (!IsText(element->get_child(static_cast<int>(i)))) {
      return false;
    }
  }
  return true;
}

// What a new styling must answer as before for the kept document to be a
// new parse's: the engine decides these once per document (anonymous
// table boxes, text runs of flex and grid containers, transformed text).
struct Decided {
  litehtml::element* element = nullptr;
  std::string display;
  std::string text_transform;
  std::string white_space;
  ContainerKind kind = ContainerKind::kNone;
};

Decided DecidedOf(const litehtml::element::ptr& element) {
  const auto value = [&](const char* name, bool inherited) {
    const char* text = element->get_style_property(name, inherited, "");
    return std::string(text ? text : "");
  };
  return {element.get(), value("display", false), value("text-transform", true),
          value("white-space", true), ContainerKindOf(*element)};
}

bool IsTabular(const std::string& display) {
  return display.starts_with("table") || display == "inline-table";
}

// The styled elements of `root`'s subtree in tree order (no text, no
// pseudo boxes, no text-run boxes); false where the engine made a box of
// its own the new styling would not know.
bool Styled(const litehtml::element::ptr& root,
            std::vector<litehtml::element::ptr>* out) {
  if (IsText(root) || IsPseudoBox(root) || root->is_comment()) {
    return true;
  }
  if (IsTextRunBox(root)) {
    return true;
  }
  if (!dynamic_cast<litehtml::html_tag*>(root.get())) {
    // Scripts, titles and the like: no sheet styles them.
    return true;
  }
  if (!root->get_attr(kLayoutIndexAttribute)) {
    const std::string_view name = root->get_tagName();
    // The markup's sheets and links are the only elements written without
    // an index; any other is the engine's own (a table's anonymous box).
    if (name != "style" && name != "link") {
      return false;
    }
  }
  out->push_back(root);
  for (size_t i = 0; i < root->get_children_count(); ++i) {
    if (!Styled(root->get_child(static_cast<int>(i)), out)) {
      return false;
    }
  }
  return true;
}

// Styles `element` alone as the engine styles each element of a new
// document: the user-agent sheet, the element's attributes, the page's
// sheets; its ::before and ::after boxes made anew.
void StyleOne(litehtml::element* element,
              const litehtml::css& master,
              const litehtml::css& sheets) {
  auto* tag = static_cast<litehtml::html_tag*>(element);
  litehtml::elements_vector& children = tag->*TagMembers::kChildren;
  litehtml::elements_vector kids;
  kids.swap(children);
  if (!kids.empty() && IsPseudoBox(kids.front())) {
    kids.erase(kids.begin());
  }
  if (!kids.empty() && IsPseudoBox(kids.back())) {
    kids.pop_back();
  }
  (tag->*TagMembers::kStyle).clear();
  (tag->*TagMembers::kUsedStyles).clear();
  tag->apply_stylesheet(master);
  tag->parse_attributes();
  tag->apply_stylesheet(sheets);
  litehtml::elements_vector made;
  made.swap(children);
  if (!made.empty() &&
      std::string_view(made.front()->get_tagName()) == "::before") {
    children.push_back(made.front());
  }
  children.insert(children.end(), kids.begin(), kids.end());
  if (!made.empty() &&
      std::string_view(made.back()->get_tagName()) == "::after") {
    children.push_back(made.back());
  }
}

void SetAttributes(litehtml::element* element, const ChangedTag& tag) {
  auto* html = static_cast<litehtml::html_tag*>(element);
  (html->*TagMembers::kAttributes).clear();
  (html->*TagMembers::kClasses).clear();
  for (const auto& [name, value] : tag.attributes) {
    html->set_attr(name.c_str(), value.c_str());
  }
}

}  // namespace

std::optional<std::vector<ChangedTag>> ChangedTags(std::string_view before,
                                                   std::string_view after) {
  std::optional<std::vector<Token>> old_tokens = Tokens(before);
  std::optional<std::vector<Token>> new_tokens = Tokens(after);
  if (!old_tokens || !new_tokens || old_tokens->size() != new_tokens->size()) {
    return std::nullopt;
  }
  std::vector<ChangedTag> changed;
  for (size_t i = 0; i < old_tokens->size(); ++i) {
    const Token& was = (*old_tokens)[i];
    const Token& is = (*new_tokens)[i];
    if (was.text == is.text) {
      continue;
    }
    if (!was.start_tag || !is.start_tag) {
      return std::nullopt;
    }
    std::optional<ChangedTag> old_tag = ParsedTag(was.text);
    std::optional<ChangedTag> new_tag = ParsedTag(is.text);
    if (!old_tag || !new_tag || old_tag->name != new_tag->name) {
      return std::nullopt;
    }
    const std::string* old_index = AttributeOf(*old_tag, kLayoutIndexAttribute);
    const std::string* new_index = AttributeOf(*new_tag, kLayoutIndexAttribute);
    if (!old_index || !new_index || *old_index != *new_index) {
      return std::nullopt;
    }
    if (new_tag->name == "input") {
      // A hidden input stays inside a table the parse moves others out of.
      const std::string* old_type = AttributeOf(*old_tag, "type");
      const std::string* new_type = AttributeOf(*new_tag, "type");
      if ((old_type ? *old_type : "") != (new_type ? *new_type : "")) {
        return std::nullopt;
      }
    }
    new_tag->index = std::atoi(new_index->c_str());
    changed.push_back(std::move(*new_tag));
  }
  return changed;
}

bool RestyleChanged(litehtml::document* document,
                    const litehtml::css& master,
                    const std::map<int, litehtml::element::ptr>& elements,
                    const std::vector<ChangedTag>& changed,
                    std::vector<litehtml::element::ptr>* restyled) {
  // What an element's attributes can reach: its own style, its subtree's,
  // its later siblings' and theirs (sibling combinators).
  std::vector<litehtml::element::ptr> roots;
  std::set<litehtml::element*> rooted;
  const auto add_root = [&](const litehtml::element::ptr& element) {
    if (rooted.insert(element.get()).second) {
      roots.push_back(element);
    }
  };
  for (const ChangedTag& tag : changed) {
    auto found = elements.find(tag.index);
    if (found == elements.end() ||
        !dynamic_cast<litehtml::html_tag*>(found->second.get()) ||
        found->second->get_tagName() != tag.name) {
      return false;
    }
    const litehtml::element::ptr& element = found->second;
    litehtml::element::ptr parent = element->parent();
    if (!parent) {
      add_root(element);
      continue;
    }
    bool later = false;
    for (size_t i = 0; i < parent->get_children_count(); ++i) {
      litehtml::element::ptr sibling = parent->get_child(static_cast<int>(i));
      later = later || sibling == element;
      if (later && !IsText(sibling) && !IsPseudoBox(sibling) &&
          !sibling->is_comment() && !IsTextRunBox(sibling)) {
        add_root(sibling);
      }
    }
  }
  // Roots inside other roots are styled with them.
  std::erase_if(roots, [&](const litehtml::element::ptr& root) {
    for (litehtml::element::ptr up = root->parent(); up; up = up->parent()) {
      if (rooted.count(up.get())) {
        return true;
      }
    }
    return false;
  });
  std::vector<litehtml::element::ptr> styled;
  for (const litehtml::element::ptr& root : roots) {
    if (!Styled(root, &styled)) {
      return false;
    }
  }
  std::vector<Decided> decided;
  decided.reserve(styled.size());
  for (const litehtml::element::ptr& element : styled) {
    decided.push_back(DecidedOf(element));
    if (IsTabular(decided.back().display)) {
      return false;
    }
  }
  for (const ChangedTag& tag : changed) {
    SetAttributes(elements.at(tag.index).get(), tag);
  }
  const litehtml::css& sheets = PageSheetsOf(*document);
  for (const litehtml::element::ptr& element : styled) {
    StyleOne(element.get(), master, sheets);
  }
  for (const litehtml::element::ptr& root : roots) {
    root->parse_styles(false);
    root->init();
  }
  for (size_t i = 0; i < styled.size(); ++i) {
    const Decided now = DecidedOf(styled[i]);
    const Decided& was = decided[i];
    if (IsTabular(now.display) || now.kind != was.kind ||
        now.text_transform != was.text_transform ||
        now.white_space != was.white_space) {
      return false;
    }
  }
  *restyled = std::move(roots);
  return true;
}

}  // namespace blink
