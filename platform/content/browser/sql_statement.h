#ifndef PLATFORM_CONTENT_BROWSER_SQL_STATEMENT_H_
#define PLATFORM_CONTENT_BROWSER_SQL_STATEMENT_H_

#include <sqlite3.h>

#include <cstdint>
#include <string>

namespace content {

// A prepared SQLite statement of the browser's stores, finalized when it
// goes. Texts are bound and read as blobs, so any bytes or UTF-16 units a
// page stores come back as they went in.
class SqlStatement {
 public:
  SqlStatement(sqlite3* db, const char* sql) {
    if (sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr) != SQLITE_OK) {
      statement_ = nullptr;
    }
  }
  SqlStatement(const SqlStatement&) = delete;
  SqlStatement& operator=(const SqlStatement&) = delete;
  ~SqlStatement() { sqlite3_finalize(statement_); }

  bool valid() const { return statement_ != nullptr; }
  sqlite3_stmt* get() const { return statement_; }
  void BindText(int index, const std::string& text) {
    sqlite3_bind_text(statement_, index, text.data(),
                      static_cast<int>(text.size()), SQLITE_TRANSIENT);
  }
  // An empty text is a zero-length blob, not NULL.
  void BindBytes(int index, const std::string& bytes) {
    sqlite3_bind_blob(statement_, index, bytes.data(),
                      static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
  }
  void BindUnits(int index, const std::u16string& units) {
    sqlite3_bind_blob(statement_, index, units.data(),
                      static_cast<int>(units.size() * sizeof(char16_t)),
                      SQLITE_TRANSIENT);
  }
  void BindNumber(int index, int64_t value) {
    sqlite3_bind_int64(statement_, index, value);
  }
  std::string ColumnBytes(int column) {
    const void* data = sqlite3_column_blob(statement_, column);
    const int bytes = sqlite3_column_bytes(statement_, column);
    if (!data || bytes <= 0) {
      return std::string();
    }
    return std::string(static_cast<const char*>(data),
                       static_cast<size_t>(bytes));
  }
  std::u16string ColumnUnits(int column) {
    const void* data = sqlite3_column_blob(statement_, column);
    const int bytes = sqlite3_column_bytes(statement_, column);
    if (!data || bytes <= 0) {
      return std::u16string();
    }
    return std::u16string(static_cast<const char16_t*>(data),
                          static_cast<size_t>(bytes) / sizeof(char16_t));
  }
  int64_t ColumnNumber(int column) {
    return sqlite3_column_int64(statement_, column);
  }
  bool Step() { return sqlite3_step(statement_) == SQLITE_ROW; }
  // Runs a statement that returns no rows, then readies it for the next.
  bool Run() {
    const int result = sqlite3_step(statement_);
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
    return result == SQLITE_DONE;
  }

 private:
  sqlite3_stmt* statement_ = nullptr;
};

}  // namespace content

#endif  // PLATFORM_CONTENT_BROWSER_SQL_STATEMENT_H_
