#ifndef PLATFORM_BLINK_RENDERER_INSERTED_SHEETS_H_
#define PLATFORM_BLINK_RENDERER_INSERTED_SHEETS_H_

#include <cstdint>
#include <map>
#include <string>

namespace blink {

// Where an inserted sheet sits in the cascade: a user sheet comes before
// the page's own sheets (the page wins at equal weight), an author sheet
// after them (it wins).
enum class StyleSheetOrigin { kAuthor = 0, kUser = 1 };

// The style sheets an embedder inserted into one document, by key, in
// insertion order. Lives on its frame's thread; forgotten with the
// document.
class InsertedSheets {
 public:
  InsertedSheets();
  InsertedSheets(const InsertedSheets&) = delete;
  InsertedSheets& operator=(const InsertedSheets&) = delete;
  ~InsertedSheets();

  // Answers the new sheet's key, never one given before in this frame.
  std::string Insert(const std::string& text, StyleSheetOrigin origin);
  // An unknown key changes nothing.
  void Remove(const std::string& key);
  void Clear();
  bool empty() const { return sheets_.empty(); }

  // The sheets of `origin` as style elements, for the markup the page is
  // laid out with.
  std::string Markup(StyleSheetOrigin origin) const;

 private:
  struct Sheet {
    std::string text;
    StyleSheetOrigin origin;
  };
  // By insertion number, so markup keeps insertion order.
  std::map<uint64_t, Sheet> sheets_;
  std::map<std::string, uint64_t> keys_;
  uint64_t next_ = 0;
};

}  // namespace blink

#endif  // PLATFORM_BLINK_RENDERER_INSERTED_SHEETS_H_
