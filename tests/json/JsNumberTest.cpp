/*
 * Checks JsNumberToString against the script number-to-text rules: shortest round-trip digits, no
 * sign on negative zero, exponent form from 1e21 up and below 1e-6, and Infinity and NaN spelled
 * out.
 */
#include <gtest/gtest.h>

#include <limits>

#include "json/JsNumber.h"

namespace lumiq {
namespace {

TEST(JsNumberToString, PrintsAsScriptDoes) {
  struct {
    double value;
    const char* text;
  } cases[] = {
      {3, "3"},
      {2.5, "2.5"},
      {-0.0, "0"},
      {0.1, "0.1"},
      {-42, "-42"},
      {1e21, "1e+21"},
      {123456789012345680000.0, "123456789012345680000"},
      {1e-6, "0.000001"},
      {1e-7, "1e-7"},
      {1.5e-10, "1.5e-10"},
      {9007199254740993.0, "9007199254740992"},
      {std::numeric_limits<double>::infinity(), "Infinity"},
      {std::numeric_limits<double>::quiet_NaN(), "NaN"},
  };
  // The text is also the failure label, so a failing case names the value it expected.
  for (const auto& c : cases) EXPECT_EQ(JsNumberToString(c.value), c.text) << c.text;
}

}  // namespace
}  // namespace lumiq
