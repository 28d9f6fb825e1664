// The CLI's JSON: nlohmann-json's values with their members in the order they were set, and the
// layout the CLI prints them in.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace cli {

using Json = nlohmann::ordered_json;

// The member of an object, or null when it has none (or is no object).
const Json* Find(const Json& object, const std::string& key);

// The value as the CLI prints it: two-space indents, members on their own lines, arrays of plain
// values kept on one line; whole numbers without a fraction; invalid UTF-8 in a string or a key
// becomes U+FFFD, one per ill-formed sequence, as everywhere the system cleans text.
std::string DumpJson(const Json& value, int indent = 2);

// A string as JSON writes it, quoted; invalid UTF-8 becomes U+FFFD.
std::string JsonEscape(const std::string& s);
// A number as JSON writes it: the shortest form that reads back as the same double.
std::string JsonNumber(double d);

}  // namespace cli
