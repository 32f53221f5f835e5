#pragma once

// Stored records as JSON. A record lists its stored fields, in order, with a
// member template:
//
//   struct LevelAttempt {
//       int32_t Level = 0;
//       int32_t Attempt = 0;
//       template <class V> void VisitFields(V& v) { v("Level", Level); v("Attempt", Attempt); }
//   };
//
// A derived record calls its base's VisitFields first. The member order is
// part of the stored format. Field types: bool, int32_t, int64_t, float,
// double, std::string, std::vector<T>, std::optional<T> and nested records.
//
// Reading starts from the record the caller passes (normally freshly built):
// members present overwrite, absent ones keep their value, unknown ones are
// ignored, `null` resets the field to T{}, and a member of the wrong type
// leaves the field alone (and is named in the bad-field list when one is asked for).
// A number too large for any field (1e999) counts as a member of the wrong
// type, so it costs its field and not the whole record.

#include "engine/storage/BoundedJson.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <cctype>
#include <charconv>
#include <cstdlib>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace engine {

namespace record_detail {
struct RecordFieldProbe {
  template <class F>
  void operator()(std::string_view, F&) {}
};
}  // namespace record_detail

template <class T>
concept JsonRecord = requires(T& record, record_detail::RecordFieldProbe& probe) {
  record.VisitFields(probe);
};

template <JsonRecord T>
nlohmann::ordered_json RecordToJson(const T& record);
// Fields that could not be read: a dotted path and the value as written
// (`LevelAttempt.Attempt = "x"`).
using BadFields = std::vector<std::string>;

template <JsonRecord T>
bool RecordFromJson(const nlohmann::ordered_json& json, T& inOut, BadFields* badFields = nullptr,
                    const std::string& path = {});

namespace record_detail {

template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

template <class>
inline constexpr bool kUnsupportedRecordField = false;

// Written through the float's own shortest decimal, so 0.2f is stored as 0.2
// rather than as the nearest double's 0.20000000298023224.
inline nlohmann::ordered_json FloatToJson(float value) {
  if (!std::isfinite(value)) {
    return nullptr;  // JSON has no NaN or infinity
  }
  const std::string text = fmt::format("{}", value);
  double shortest = value;
  std::from_chars(text.data(), text.data() + text.size(), shortest);
  return shortest;
}

template <class Int>
bool IntegerFromJson(const nlohmann::ordered_json& json, Int& out) {
  if (json.is_number_unsigned()) {
    const auto value = json.get<std::uint64_t>();
    if (value > static_cast<std::uint64_t>(std::numeric_limits<Int>::max())) {
      return false;
    }
    out = static_cast<Int>(value);
    return true;
  }
  if (json.is_number_integer()) {
    const auto value = json.get<std::int64_t>();
    if (value < std::numeric_limits<Int>::min() || value > std::numeric_limits<Int>::max()) {
      return false;
    }
    out = static_cast<Int>(value);
    return true;
  }
  return false;
}

template <class T>
nlohmann::ordered_json FieldToJson(const T& value) {
  if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, int32_t> || std::is_same_v<T, int64_t> ||
                std::is_same_v<T, double> || std::is_same_v<T, std::string>) {
    return value;
  } else if constexpr (std::is_same_v<T, float>) {
    return FloatToJson(value);
  } else if constexpr (IsVector<T>::value) {
    auto array = nlohmann::ordered_json::array();
    for (const typename T::value_type& element : value) {
      array.push_back(FieldToJson(element));
    }
    return array;
  } else if constexpr (IsOptional<T>::value) {
    return value ? FieldToJson(*value) : nlohmann::ordered_json(nullptr);
  } else if constexpr (JsonRecord<T>) {
    return RecordToJson(value);
  } else {
    static_assert(kUnsupportedRecordField<T>, "this field type cannot be stored in a record");
  }
}

// Returns false, leaving `value` untouched, when the JSON has the wrong type.
template <class T>
bool FieldFromJson(const nlohmann::ordered_json& json, T& value, BadFields* bad = nullptr,
                   const std::string& path = {}) {
  if (json.is_null()) {
    value = T{};
    return true;
  }
  if constexpr (std::is_same_v<T, bool>) {
    if (!json.is_boolean()) {
      return false;
    }
    value = json.get<bool>();
    return true;
  } else if constexpr (std::is_same_v<T, int32_t> || std::is_same_v<T, int64_t>) {
    return IntegerFromJson(json, value);
  } else if constexpr (std::is_same_v<T, double>) {
    if (!json.is_number()) {
      return false;
    }
    value = json.get<double>();
    return true;
  } else if constexpr (std::is_same_v<T, float>) {
    // A number that would round to infinity counts as a wrong value, like an
    // int out of range. Below this bound it rounds to at most the largest float.
    constexpr double kFloatRoundingLimit = 0x1.ffffffp127;
    if (!json.is_number() || !(std::abs(json.get<double>()) < kFloatRoundingLimit)) {
      return false;
    }
    value = static_cast<float>(json.get<double>());
    return true;
  } else if constexpr (std::is_same_v<T, std::string>) {
    if (!json.is_string()) {
      return false;
    }
    value = json.get<std::string>();
    return true;
  } else if constexpr (IsVector<T>::value) {
    // All or nothing: one bad element leaves the whole list as it was.
    if (!json.is_array()) {
      return false;
    }
    T list;
    list.reserve(json.size());
    for (const auto& item : json) {
      typename T::value_type element{};
      if (!FieldFromJson(item, element)) {
        return false;
      }
      list.push_back(std::move(element));
    }
    value = std::move(list);
    return true;
  } else if constexpr (IsOptional<T>::value) {
    typename T::value_type inner = value.value_or(typename T::value_type{});
    if (!FieldFromJson(json, inner, bad, path)) {
      return false;
    }
    value = std::move(inner);
    return true;
  } else if constexpr (JsonRecord<T>) {
    // Read in place, so members the text leaves out keep the outer
    // record's defaults for this field.
    return RecordFromJson(json, value, bad, path + ".");
  } else {
    static_assert(kUnsupportedRecordField<T>, "this field type cannot be stored in a record");
  }
}

struct RecordWriter {
  nlohmann::ordered_json& out;
  template <class F>
  void operator()(std::string_view name, const F& field) {
    out[std::string(name)] = FieldToJson(field);
  }
};

struct RecordReader {
  const nlohmann::ordered_json& in;
  BadFields* bad = nullptr;
  const std::string& prefix;
  template <class F>
  void operator()(std::string_view name, F& field) {
    if (const auto member = in.find(std::string(name)); member != in.end()) {
      const std::string path = prefix + std::string(name);
      if (!FieldFromJson(*member, field, bad, path) && bad) {
        // The value as written, cut short: enough to see what went wrong.
        std::string value = member->dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
        if (value.size() > 40) value = value.substr(0, 40) + "...";
        bad->push_back(path + " = " + value);
      }
    }
  }
};

// Number literals too large for a double ("1e999") made into strings, so the
// parser reads the rest of the text and the field alone is lost. Only called
// after a parse has failed; text in strings is left as it is.
inline std::string QuoteHugeNumbers(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 16);
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      out.push_back(c);
      if (c == '\\' && i + 1 < text.size()) {
        out.push_back(text[++i]);
      } else if (c == '"') {
        inString = false;
      }
      continue;
    }
    if (c == '"') {
      inString = true;
      out.push_back(c);
      continue;
    }
    if (c != '-' && (c < '0' || c > '9')) {
      out.push_back(c);
      continue;
    }
    size_t end = i + 1;
    while (end < text.size() && (std::isdigit(static_cast<unsigned char>(text[end])) || text[end] == '.' ||
                                 text[end] == 'e' || text[end] == 'E' || text[end] == '+' || text[end] == '-')) {
      ++end;
    }
    const std::string_view token = text.substr(i, end - i);
    if (std::isinf(std::strtod(std::string(token).c_str(), nullptr))) {
      out.append(1, '"').append(token).append(1, '"');
    } else {
      out.append(token);
    }
    i = end - 1;
  }
  return out;
}

}  // namespace record_detail
namespace record_detail {

}  // namespace record_detail

template <JsonRecord T>
nlohmann::ordered_json RecordToJson(const T& record) {
  auto json = nlohmann::ordered_json::object();
  record_detail::RecordWriter writer{json};
  // One non-const VisitFields serves both directions; the writer only reads.
  const_cast<T&>(record).VisitFields(writer);
  return json;
}

template <JsonRecord T>
std::string RecordToText(const T& record) {
  // Replace rather than throw on a string that is not valid UTF-8.
  return RecordToJson(record).dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

// False (and `inOut` untouched) unless `json` is an object.
template <JsonRecord T>
bool RecordFromJson(const nlohmann::ordered_json& json, T& inOut, BadFields* badFields, const std::string& path) {
  if (!json.is_object()) {
    return false;
  }
  record_detail::RecordReader reader{json, badFields, path};
  inOut.VisitFields(reader);
  return true;
}

// False, with `inOut` untouched and `*error` filled, for text that is not a
// JSON object.
// The text must keep `limits` (see BoundedJson.h). Fields that could not be
// read are listed in `*badFields`, when given.
template <JsonRecord T>
bool RecordFromText(std::string_view text, T& inOut, std::string* error = nullptr, BadFields* badFields = nullptr,
                    const JsonLimits& limits = {}) {
  if (std::string problem = JsonLimitProblem(text, limits); !problem.empty()) {
    if (error) {
      *error = std::move(problem);
    }
    return false;
  }
  nlohmann::ordered_json json;
  try {
    // The parser describes what went wrong only through its exception.
    json = nlohmann::ordered_json::parse(text);
  } catch (const nlohmann::ordered_json::out_of_range&) {
    // A number past double's range; read again with such numbers as text.
    json = nlohmann::ordered_json::parse(record_detail::QuoteHugeNumbers(text), nullptr, false);
    if (json.is_discarded()) {
      if (error) {
        *error = "not valid JSON";
      }
      return false;
    }
  } catch (const nlohmann::ordered_json::exception& e) {
    if (error) {
      *error = e.what();
    }
    return false;
  }
  if (!json.is_object()) {
    if (error) {
      *error = "the text is not a JSON object";
    }
    return false;
  }
  return RecordFromJson(json, inOut, badFields);
}

}  // namespace engine
