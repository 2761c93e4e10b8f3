#ifndef PLATFORM_BASE_FILES_FILE_PATH_H_
#define PLATFORM_BASE_FILES_FILE_PATH_H_

#include <cstddef>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

// Paths are narrow on this build, so a literal needs no prefix.
#define FILE_PATH_LITERAL(x) x

namespace base {

// A POSIX path held as given: no access to the file system, no
// normalisation beyond what each method says. Value type; any thread.
class FilePath {
 public:
  using StringType = std::string;
  using StringViewType = std::string_view;
  using CharType = char;

  static constexpr CharType kSeparators[] = "/";
  static constexpr size_t kSeparatorsLength = 1;
  static constexpr CharType kCurrentDirectory[] = ".";
  static constexpr CharType kParentDirectory[] = "..";
  static constexpr CharType kExtensionSeparator = '.';

  FilePath();
  explicit FilePath(StringViewType path);
  FilePath(const FilePath& other);
  FilePath& operator=(const FilePath& other);
  FilePath(FilePath&& other) noexcept;
  FilePath& operator=(FilePath&& other) noexcept;
  ~FilePath();

  static bool IsSeparator(CharType c);

  const StringType& value() const { return path_; }
  bool empty() const { return path_.empty(); }
  void clear() { path_.clear(); }

  bool EndsWithSeparator() const;
  FilePath AsEndingWithSeparator() const;

  // POSIX dirname: "/" -> "/", "a" -> ".", "a/b/" -> "a", "" -> ".".
  FilePath DirName() const;
  // POSIX basename: "/" -> "/", "a/b/" -> "b", "" -> "".
  FilePath BaseName() const;

  // The last extension with its dot (".gz" for "a.tar.gz"), or empty. The
  // names "." and ".." have none.
  StringType Extension() const;
  FilePath RemoveExtension() const;
  // `extension` may carry its leading dot; an empty one removes the
  // extension. Empty for an empty path or one naming "." or "..".
  FilePath ReplaceExtension(StringViewType extension) const;
  FilePath AddExtension(StringViewType extension) const;
  bool MatchesExtension(StringViewType extension) const;

  // Joins with exactly one separator between the two, so a leading
  // separator of `component` is dropped. Appending to "" or "." gives
  // `component` itself; appending "" gives this path.
  [[nodiscard]] FilePath Append(StringViewType component) const;
  [[nodiscard]] FilePath Append(const FilePath& component) const;
  // `component` must be ASCII.
  [[nodiscard]] FilePath AppendASCII(std::string_view component) const;

  bool IsAbsolute() const;
  // True when this path's components are a strict prefix of `child`'s.
  bool IsParent(const FilePath& child) const;
  // If this path is a parent of `child`, appends the rest of `child` to
  // `path` (which must not be null) and returns true.
  bool AppendRelativePath(const FilePath& child, FilePath* path) const;
  // True when any component is "..".
  bool ReferencesParent() const;

  // "/" is the only separator here, so there is nothing to change.
  [[nodiscard]] FilePath NormalizePathSeparators() const;
  // "a/b//" -> "a/b"; a root stays "/".
  [[nodiscard]] FilePath StripTrailingSeparators() const;

  // "/a/b" -> {"/", "a", "b"}; "a/./b" -> {"a", ".", "b"}.
  std::vector<StringType> GetComponents() const;

  // Paths here are bytes taken as UTF-8; the UTF-16 forms replace invalid
  // sequences with U+FFFD.
  std::string AsUTF8Unsafe() const;
  std::u16string AsUTF16Unsafe() const;
  static FilePath FromUTF8Unsafe(std::string_view utf8);
  static FilePath FromUTF16Unsafe(std::u16string_view utf16);
  // The value when it is all ASCII, else empty.
  std::string MaybeAsASCII() const;

  friend bool operator==(const FilePath& a, const FilePath& b) {
    return a.path_ == b.path_;
  }
  friend bool operator!=(const FilePath& a, const FilePath& b) {
    return a.path_ != b.path_;
  }
  friend bool operator<(const FilePath& a, const FilePath& b) {
    return a.path_ < b.path_;
  }

 private:
  StringType path_;
};

std::ostream& operator<<(std::ostream& out, const FilePath& path);

}  // namespace base

template <>
struct std::hash<base::FilePath> {
  size_t operator()(const base::FilePath& path) const {
    return std::hash<std::string>()(path.value());
  }
};

#endif  // PLATFORM_BASE_FILES_FILE_PATH_H_
