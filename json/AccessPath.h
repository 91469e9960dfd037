#pragma once
// Script member-access expressions such as da.data.items[3]["name"]: a root
// variable followed by dot members, numeric indexes and quoted keys.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumiq {

// The root variable and the member names after it; a numeric index is held
// as its decimal text, as script holds every member name.
struct AccessPath {
  std::string root;
  std::vector<std::string> keys;
};

// nullopt for anything that is not such an expression, as a script error would be.
std::optional<AccessPath> ParseAccessPath(std::string_view utf8Expression);

// The array index a member name stands for ("0", "17"; not "01" or "-1").
std::optional<std::size_t> ArrayIndexOf(const std::string& key);

}  // namespace lumiq
