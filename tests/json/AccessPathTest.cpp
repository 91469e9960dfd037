/*
 * Checks ParseAccessPath against script member-access expressions. Dotted names, bracketed quoted
 * keys with escapes and bracketed numbers become a flat key list under the root, and anything else
 * is refused. ArrayIndexOf accepts only canonical non-negative decimal indexes.
 */
#include <gtest/gtest.h>

#include "json/AccessPath.h"

namespace lumiq {
namespace {

using Keys = std::vector<std::string>;

TEST(AccessPath, ReadsScriptMemberAccess) {
  struct {
    const char* expression;
    Keys keys;
  } cases[] = {
      {"da", {}},
      {"da.data.items[3].name", {"data", "items", "3", "name"}},
      {"da[\"a b\"]['c\\'d']", {"a b", "c'd"}},
      {"da . x [ 1 ]", {"x", "1"}},
      {"da[01]", {"1"}},
      {"da[-1]", {"-1"}},
      {"da['\\u4e2d']", {"\xE4\xB8\xAD"}},
      {"da.\xE4\xB8\xAD", {"\xE4\xB8\xAD"}},
  };
  for (const auto& c : cases) {
    auto path = ParseAccessPath(c.expression);
    // ASSERT_TRUE leaves the test on failure, so path is never dereferenced when it is empty.
    ASSERT_TRUE(path.has_value()) << c.expression;
    EXPECT_EQ(path->root, "da");
    EXPECT_EQ(path->keys, c.keys) << c.expression;
  }
}

TEST(AccessPath, RefusesWhatIsNotAnAccessExpression) {
  for (const char* expression : {"", "da.", "da..x", "da[", "da[x]", "da['open", "da.1x", "1da",
                                 "da;alert(1)", "da[1+1]", "da.x()", "da['\\u12']"}) {
    EXPECT_FALSE(ParseAccessPath(expression).has_value()) << expression;
  }
}

TEST(AccessPath, ArrayIndexesAreCanonicalNumbers) {
  EXPECT_EQ(ArrayIndexOf("0"), 0u);
  EXPECT_EQ(ArrayIndexOf("17"), 17u);
  // A leading zero, a sign, a fraction or a value too large to hold is refused rather than rounded
  // or wrapped.
  for (const char* key : {"", "01", "-1", "1.5", "x", "99999999999999999999"}) {
    EXPECT_FALSE(ArrayIndexOf(key).has_value()) << key;
  }
}

}  // namespace
}  // namespace lumiq
