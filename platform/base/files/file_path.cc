/*
 * Takes paths apart and puts them together purely as text, without asking the file system, so
 * links and ".." are not resolved. The methods that split off a directory, name or extension work
 * on character positions, after two helpers that find the end of the path without trailing
 * separators and the start of the extension. Questions about how paths relate go through
 * GetComponents() instead, which compares whole names. Editing methods leave this path as it is
 * and return a new one.
 */
#include "platform/base/files/file_path.h"

#include <ostream>

#include "platform/base/check.h"
#include "platform/base/strings/string_util.h"
#include "platform/base/strings/utf_string_conversions.h"

namespace base {

namespace {

using StringType = FilePath::StringType;
using StringViewType = FilePath::StringViewType;

constexpr size_t kNoPosition = StringType::npos;

// Length of `path` without its trailing separators, keeping a lone root.
size_t LengthWithoutTrailingSeparators(StringViewType path) {
  size_t length = path.size();
  while (length > 1 && FilePath::IsSeparator(path[length - 1])) {
    --length;
  }
  return length;
}

// Where the extension of the last component starts, or npos.
size_t ExtensionPosition(const StringType& path) {
  size_t last_separator = path.find_last_of(FilePath::kSeparators);
  // Looking at the last component alone keeps the dot of "dir.d/file" from counting. In
  // "a/b.tar.gz" name_start is 2 and the last dot is at 5 within the name, so the result is 7.
  size_t name_start = last_separator == kNoPosition ? 0 : last_separator + 1;
  StringViewType name = StringViewType(path).substr(name_start);
  if (name == FilePath::kCurrentDirectory ||
      name == FilePath::kParentDirectory) {
    return kNoPosition;
  }
  size_t dot = name.rfind(FilePath::kExtensionSeparator);
  return dot == kNoPosition ? kNoPosition : name_start + dot;
}

}  // namespace

FilePath::FilePath() = default;
FilePath::FilePath(StringViewType path) : path_(path) {}
FilePath::FilePath(const FilePath& other) = default;
FilePath& FilePath::operator=(const FilePath& other) = default;
FilePath::FilePath(FilePath&& other) noexcept = default;
FilePath& FilePath::operator=(FilePath&& other) noexcept = default;
FilePath::~FilePath() = default;

// static
bool FilePath::IsSeparator(CharType c) {
  return c == '/';
}

bool FilePath::EndsWithSeparator() const {
  return !path_.empty() && IsSeparator(path_.back());
}

FilePath FilePath::AsEndingWithSeparator() const {
  // An empty path stays empty, since adding a separator would turn it into the root.
  if (path_.empty() || EndsWithSeparator()) {
    return *this;
  }
  return FilePath(path_ + kSeparators[0]);
}

// Trailing separators go first, or "a/b/" would give "a/b". The cut is stripped again because of
// doubled separators: "a//b" is cut to "a/" and then becomes "a". "/" and "." come back unchanged,
// and CreateDirectoryAndGetError() relies on that to end its upward walk.
FilePath FilePath::DirName() const {
  StringViewType path(path_);
  path = path.substr(0, LengthWithoutTrailingSeparators(path));
  size_t last_separator = path.find_last_of(kSeparators);
  if (last_separator == kNoPosition) {
    return FilePath(kCurrentDirectory);
  }
  if (last_separator == 0) {
    return FilePath(kSeparators);
  }
  path = path.substr(0, last_separator);
  return FilePath(path.substr(0, LengthWithoutTrailingSeparators(path)));
}

FilePath FilePath::BaseName() const {
  StringViewType path(path_);
  path = path.substr(0, LengthWithoutTrailingSeparators(path));
  // Without this case a root would reach the last substr() and come out empty.
  if (path.size() == 1 && IsSeparator(path[0])) {
    return FilePath(kSeparators);
  }
  size_t last_separator = path.find_last_of(kSeparators);
  if (last_separator == kNoPosition) {
    return FilePath(path);
  }
  return FilePath(path.substr(last_separator + 1));
}

FilePath::StringType FilePath::Extension() const {
  StringType base = BaseName().value();
  size_t dot = ExtensionPosition(base);
  return dot == kNoPosition ? StringType() : base.substr(dot);
}

FilePath FilePath::RemoveExtension() const {
  size_t dot = ExtensionPosition(path_);
  return dot == kNoPosition ? *this : FilePath(path_.substr(0, dot));
}

// "a/b.txt" with "md" loses ".txt", gets the missing dot and ends as "a/b.md". A lone "." counts
// as an empty extension.
FilePath FilePath::ReplaceExtension(StringViewType extension) const {
  StringType base = BaseName().value();
  if (base.empty() || base == kCurrentDirectory || base == kParentDirectory) {
    return FilePath();
  }
  FilePath without = RemoveExtension();
  if (extension.empty() || extension == StringViewType(".")) {
    return without;
  }
  StringType result = without.value();
  if (extension[0] != kExtensionSeparator) {
    result.push_back(kExtensionSeparator);
  }
  result.append(extension);
  return FilePath(result);
}

FilePath FilePath::AddExtension(StringViewType extension) const {
  StringType base = BaseName().value();
  if (base.empty() || base == kCurrentDirectory || base == kParentDirectory) {
    return FilePath();
  }
  if (extension.empty() || extension == StringViewType(".")) {
    return *this;
  }
  StringType result = path_;
  // back() has a character to read because an empty path has returned above. "a." with "gz"
  // becomes "a.gz", without a second dot.
  if (extension[0] != kExtensionSeparator &&
      result.back() != kExtensionSeparator) {
    result.push_back(kExtensionSeparator);
  }
  result.append(extension);
  return FilePath(result);
}

// The dot is part of the comparison, so ".TXT" matches "a.txt" but "txt" does not.
bool FilePath::MatchesExtension(StringViewType extension) const {
  return EqualsCaseInsensitiveASCII(Extension(), extension);
}

FilePath FilePath::Append(StringViewType component) const {
  if (component.empty()) {
    return *this;
  }
  if (path_.empty() || path_ == kCurrentDirectory) {
    // The component is kept whole here, leading separators included, so "" with "/b" gives the
    // absolute "/b".
    return FilePath(component);
  }
  size_t skip = 0;
  while (skip < component.size() && IsSeparator(component[skip])) {
    ++skip;
  }
  // Stripping both sides makes "a//" and "/b" join as "a/b". A root keeps its one separator and
  // the test below then adds none, so "/" with "b" gives "/b".
  StringType result = path_.substr(0, LengthWithoutTrailingSeparators(path_));
  if (!IsSeparator(result.back())) {
    result.push_back(kSeparators[0]);
  }
  result.append(component.substr(skip));
  return FilePath(result);
}

FilePath FilePath::Append(const FilePath& component) const {
  return Append(StringViewType(component.value()));
}

FilePath FilePath::AppendASCII(std::string_view component) const {
  DCHECK(IsStringASCII(component)) << component;
  return Append(component);
}

bool FilePath::IsAbsolute() const {
  return !path_.empty() && IsSeparator(path_[0]);
}

bool FilePath::IsParent(const FilePath& child) const {
  return AppendRelativePath(child, nullptr);
}

// Whole components are compared, so "/ab" is not below "/a", and an absolute path does not match a
// relative one because its first component is "/". For "/a" with child "/a/b/c" and "x" in
// `*path`, "b" and "c" are appended to give "x/b/c". When the result is false, `*path` is
// untouched.
bool FilePath::AppendRelativePath(const FilePath& child, FilePath* path) const {
  std::vector<StringType> parent_components = GetComponents();
  std::vector<StringType> child_components = child.GetComponents();
  if (parent_components.empty() ||
      parent_components.size() >= child_components.size()) {
    return false;
  }
  for (size_t i = 0; i < parent_components.size(); ++i) {
    if (parent_components[i] != child_components[i]) {
      return false;
    }
  }
  // IsParent() passes null, as it needs just the answer.
  if (!path) {
    return true;
  }
  for (size_t i = parent_components.size(); i < child_components.size(); ++i) {
    *path = path->Append(child_components[i]);
  }
  return true;
}

// A component has to be exactly "..": "a/../b" counts, "a..b" does not. File::Initialize() refuses
// a path on this answer.
bool FilePath::ReferencesParent() const {
  for (const StringType& component : GetComponents()) {
    if (component == kParentDirectory) {
      return true;
    }
  }
  return false;
}

FilePath FilePath::NormalizePathSeparators() const {
  return *this;
}

FilePath FilePath::StripTrailingSeparators() const {
  return FilePath(
      StringViewType(path_).substr(0, LengthWithoutTrailingSeparators(path_)));
}

std::vector<FilePath::StringType> FilePath::GetComponents() const {
  std::vector<StringType> components;
  // The loop below skips empty pieces, so the root has to be added here. "/a//b/" gives {"/", "a",
  // "b"}.
  if (IsAbsolute()) {
    components.emplace_back(kSeparators);
  }
  size_t start = 0;
  while (start < path_.size()) {
    size_t end = path_.find_first_of(kSeparators, start);
    if (end == kNoPosition) {
      end = path_.size();
    }
    if (end > start) {
      components.push_back(path_.substr(start, end - start));
    }
    start = end + 1;
  }
  // "./a" names the same as "a"; only a leading "." is dropped.
  if (!components.empty() && components[0] == kCurrentDirectory) {
    // One "." goes, so "././a" still gives {".", "a"}. A path of "." ends up with no components
    // and is therefore the parent of nothing.
    components.erase(components.begin());
  }
  return components;
}

std::string FilePath::AsUTF8Unsafe() const {
  return path_;
}

std::u16string FilePath::AsUTF16Unsafe() const {
  return UTF8ToUTF16(path_);
}

// static
FilePath FilePath::FromUTF8Unsafe(std::string_view utf8) {
  return FilePath(utf8);
}

// static
FilePath FilePath::FromUTF16Unsafe(std::u16string_view utf16) {
  return FilePath(UTF16ToUTF8(utf16));
}

// An empty path gives an empty result too, so the result alone does not prove that the path has
// other characters.
std::string FilePath::MaybeAsASCII() const {
  return IsStringASCII(path_) ? path_ : std::string();
}

std::ostream& operator<<(std::ostream& out, const FilePath& path) {
  return out << path.value();
}

}  // namespace base
