#pragma once
// The JSON value a document holds, and its conversions as a script engine
// would make them. Object members keep their insertion order, as script
// objects do. All texts here are UTF-8.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace lumiq {

using JsonValue = nlohmann::ordered_json;

// Parses JSON text; nullopt when it is not JSON or nests deeper than a
// script engine would follow.
std::optional<JsonValue> ParseJsonValue(std::string_view utf8);

// JSON.stringify of the value; numbers are printed as script prints them.
std::string StringifyJsonValue(const JsonValue& value);

// The value as the engine hands it back as text: strings as they are, numbers
// as script prints them, booleans "true"/"false", null empty, and objects and
// arrays as their JSON text.
std::string JsonValueAsText(const JsonValue& value);

// The value as a number: numbers as they are, numeric strings read, true 1;
// everything else 0.
double JsonValueAsNumber(const JsonValue& value);

// A number held as an integer when it is integral and fits, as a double otherwise.
JsonValue JsonNumber(double value);

}  // namespace lumiq
