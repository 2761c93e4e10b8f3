/*
 * Writes a Value as JSON in two steps: Converter copies the tree into the library's own JSON type,
 * refusing or rewriting what JSON cannot hold, and Dump turns that into text. JSONWriter and the
 * debug functions share both steps and differ only in ConvertOptions. Text is produced only after
 * the whole tree has been converted, so a failure deep inside never leaves partial output.
 */
#include "platform/base/json/json_writer.h"

#include <nlohmann/json.hpp>

#include <cmath>

#include "platform/base/check.h"
#include "platform/base/json/json_writer_internal.h"
#include "platform/base/strings/string_number_conversions.h"
#include "platform/base/values.h"

namespace base {

namespace {

constexpr int kPrettyIndent = 3;

// The defaults are the strict ones used by JSONWriter; DebugOptions loosens them.
struct ConvertOptions {
  bool omit_double_type_preservation = false;
  bool omit_binary_values = false;
  // Turns what JSON cannot hold into readable strings instead of failing.
  bool for_debugging = false;
  size_t max_depth = JSONWriter::kMaxDepth;
};

// Largest magnitude below which every integral double is exact in int64_t.
constexpr double kMaxExactIntegral = 9007199254740992.0;  // 2^53

class Converter {
 public:
  explicit Converter(const ConvertOptions& options) : options_(options) {}

  // `depth` is the number of containers around `value`. The root is passed 0, so an outermost list
  // is checked as level 1 and, with a limit of 200, the 201st nested level fails.
  bool Convert(const Value& value, size_t depth, nlohmann::json* out) {
    switch (value.type()) {
      case Value::Type::NONE:
        *out = nullptr;
        return true;
      case Value::Type::BOOLEAN:
        *out = value.GetBool();
        return true;
      case Value::Type::INTEGER:
        *out = value.GetInt();
        return true;
      case Value::Type::DOUBLE:
        return ConvertDouble(value.GetDouble(), out);
      case Value::Type::STRING:
        *out = value.GetString();
        return true;
      case Value::Type::BINARY:
        // A binary value inside a container may already have been skipped by the caller; one at
        // the root always gets here, so OPTIONS_OMIT_BINARY_VALUES does not save it.
        if (!options_.for_debugging) {
          return false;
        }
        *out = "<binary, " + NumberToString(value.GetBlob().size()) +
               " bytes: " +
               HexEncode(value.GetBlob().data(), value.GetBlob().size()) + ">";
        return true;
      case Value::Type::DICT:
        return ConvertDict(value.GetDict(), depth + 1, out);
      case Value::Type::LIST:
        return ConvertList(value.GetList(), depth + 1, out);
    }
    NOTREACHED();
  }

  // Here `depth` already counts this dictionary, unlike in Convert, so a direct caller starts at
  // 1.
  bool ConvertDict(const Value::Dict& dict, size_t depth, nlohmann::json* out) {
    if (depth > options_.max_depth) {
      return false;
    }
    *out = nlohmann::json::object();
    for (const auto& [key, child] : dict) {
      if (child.is_blob() && options_.omit_binary_values) {
        continue;
      }
      nlohmann::json converted;
      // One child that cannot be converted fails the whole tree, as the false is passed up through
      // each level.
      if (!Convert(child, depth, &converted)) {
        return false;
      }
      (*out)[key] = std::move(converted);
    }
    return true;
  }

  bool ConvertList(const Value::List& list, size_t depth, nlohmann::json* out) {
    if (depth > options_.max_depth) {
      return false;
    }
    *out = nlohmann::json::array();
    for (const Value& child : list) {
      if (child.is_blob() && options_.omit_binary_values) {
        // The element is dropped without a placeholder, so later ones move up: a number, a blob
        // and a number become a list of two.
        continue;
      }
      nlohmann::json converted;
      if (!Convert(child, depth, &converted)) {
        return false;
      }
      out->push_back(std::move(converted));
    }
    return true;
  }

 private:
  bool ConvertDouble(double value, nlohmann::json* out) {
    // This has to be caught here, because the library would write NaN and infinities as null
    // without an error.
    if (!std::isfinite(value)) {
      if (!options_.for_debugging) {
        return false;
      }
      *out = NumberToString(value);
      return true;
    }
    // The JSON library already writes integral doubles as "1.0".
    if (options_.omit_double_type_preservation && value == std::trunc(value) &&
        std::fabs(value) <= kMaxExactIntegral) {
      *out = static_cast<int64_t>(value);
      // With type preservation omitted, 3.0 is stored as the integer 3 and written "3", while 3.5
      // goes on below. The 2^53 bound also keeps the cast within int64_t.
      return true;
    }
    *out = value;
    return true;
  }

  const ConvertOptions options_;
};

std::string Dump(const nlohmann::json& json, bool pretty) {
  // An indent of -1 puts everything on one line. The `replace` handler substitutes U+FFFD for
  // invalid UTF-8, where the library's default handler would throw.
  std::string result =
      json.dump(pretty ? kPrettyIndent : -1, ' ', /*ensure_ascii=*/false,
                nlohmann::json::error_handler_t::replace);
  if (pretty) {
    result.push_back('\n');
  }
  return result;
}

}  // namespace

// static
bool JSONWriter::Write(const Value& node, std::string* json) {
  return WriteWithOptions(node, 0, json);
}

// static
bool JSONWriter::WriteWithOptions(const Value& node,
                                  int options,
                                  std::string* json) {
  CHECK(json);
  // Cleared before converting, so the early return below leaves the output empty rather than
  // holding old text.
  json->clear();
  ConvertOptions convert_options;
  convert_options.omit_double_type_preservation =
      options & OPTIONS_OMIT_DOUBLE_TYPE_PRESERVATION;
  convert_options.omit_binary_values = options & OPTIONS_OMIT_BINARY_VALUES;
  nlohmann::json converted;
  if (!Converter(convert_options).Convert(node, 0, &converted)) {
    return false;
  }
  *json = Dump(converted, options & OPTIONS_PRETTY_PRINT);
  return true;
}

namespace internal {

namespace {

// With these options none of Converter's failure paths can be taken: blobs and non-finite doubles
// become strings, and no depth exceeds SIZE_MAX. That is why the callers below ignore the returned
// bool.
ConvertOptions DebugOptions() {
  ConvertOptions options;
  options.for_debugging = true;
  options.max_depth = SIZE_MAX;
  return options;
}

}  // namespace

std::string ValueToDebugString(const Value& value) {
  nlohmann::json converted;
  Converter(DebugOptions()).Convert(value, 0, &converted);
  return Dump(converted, /*pretty=*/true);
}

std::string ValueToDebugString(const Value::Dict& dict) {
  nlohmann::json converted;
  // Starts at 1 because ConvertDict expects its own level to be counted already.
  Converter(DebugOptions()).ConvertDict(dict, 1, &converted);
  return Dump(converted, /*pretty=*/true);
}

std::string ValueToDebugString(const Value::List& list) {
  nlohmann::json converted;
  Converter(DebugOptions()).ConvertList(list, 1, &converted);
  return Dump(converted, /*pretty=*/true);
}

}  // namespace internal

}  // namespace base
