/*
 * Checks the number rules of the report module: which texts count as numbers and what they parse
 * to, how values beyond double or int32 range are clamped, half-to-even rounding to whole values,
 * independence from the C locale, and the fifteen-significant-digit decimal text. Each table test
 * pairs an input with its expected result and names the row with SCOPED_TRACE, so a failure says
 * which text broke.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <clocale>
#include <limits>

#include "report/number.h"

using namespace vurna;

TEST(Number, NumericForms) {
  struct Case { const char* text; bool numeric; double value; };
  // Accepted forms allow surrounding spaces, a sign, a missing digit on either side of the point
  // and an exponent. A tab, a comma, hex, inf or nan, a lone point or sign and an exponent without
  // digits are all refused.
  const Case cases[] = {
      {"10", true, 10},       {" 10 ", true, 10},      {"-1.5", true, -1.5},
      {"+2", true, 2},        {".5", true, 0.5},       {"5.", true, 5},
      {"1e3", true, 1000},    {"2.5E-1", true, 0.25},  {"  -3e+2", true, -300},
      {"", false, 0},         {"   ", false, 0},       {"abc", false, 0},
      {"12pt", false, 0},     {"1,5", false, 0},       {"inf", false, 0},
      {"nan", false, 0},      {"0x10", false, 0},      {"1e", false, 0},
      {"--1", false, 0},      {".", false, 0},         {"1 2", false, 0},
      {"\t1", false, 0},      {"+", false, 0},         {"e5", false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(is_numeric(c.text), c.numeric);
    // is_numeric and parse_number must agree on every row, so a text is numeric exactly when
    // parsing yields a value.
    EXPECT_EQ(parse_number(c.text).has_value(), c.numeric);
    if (c.numeric) {
      EXPECT_DOUBLE_EQ(*parse_number(c.text), c.value);
    }
  }
}

TEST(Number, EnormousValuesAreClampedNotOverflowed) {
  // Overflow saturates at plus or minus DBL_MAX and underflow becomes zero, never infinity.
  // whole_value saturates at the int32 bounds the same way, so -99999999999 gives INT32_MIN.
  EXPECT_EQ(*parse_number("1e999"), DBL_MAX);
  EXPECT_EQ(*parse_number("-1e999"), -DBL_MAX);
  EXPECT_EQ(*parse_number("1e-999"), 0.0);
  EXPECT_EQ(whole_value("1e999"), std::numeric_limits<int32_t>::max());
  EXPECT_EQ(whole_value("-99999999999"), std::numeric_limits<int32_t>::min());
}

TEST(Number, ManyDigitsAreJudgedByTheNumbersMagnitude) {
  // Four hundred zeros are far more digits than a double holds, so each result must follow from
  // the number's real magnitude, for example 1 followed by 400 zeros times 1e-400 is exactly 1.0.
  const std::string zeros(400, '0');
  struct Row {
    const char* name;
    std::string text;
    double value;
  };
  const Row rows[] = {
      {"tiny fraction without exponent", "0." + zeros + "1", 0.0},
      {"huge mantissa with negative exponent", "1" + zeros + "e-10", DBL_MAX},
      {"tiny fraction with positive exponent", "0." + zeros + "1e+5", 0.0},
      {"negative huge mantissa", "-1" + zeros + "e-10", -DBL_MAX},
      {"leading zeros before a huge number", "000" + zeros + "1" + zeros, DBL_MAX},
      {"huge mantissa brought into range", "1" + zeros + "e-400", 1.0},
      {"exponent with many digits", "1e-5" + zeros, 0.0},
      {"exponent with many leading zeros", "1e-" + zeros + "5", 1e-5},
      {"zero with an enormous exponent", "0.000e99999", 0.0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    ASSERT_TRUE(parse_number(r.text).has_value());
    EXPECT_DOUBLE_EQ(*parse_number(r.text), r.value);
  }
}

TEST(Number, WholeValuesRoundHalfToEven) {
  // Ties go to the even neighbour, so 2.5 gives 2, 3.5 gives 4 and -0.5 gives 0. Other values
  // round to nearest, so 9.6 gives 10.
  const std::pair<double, int32_t> cases[] = {
      {2.5, 2}, {3.5, 4}, {-1.5, -2}, {-2.5, -2}, {10.4, 10}, {10.5, 10},
      {11.5, 12}, {9.6, 10}, {0.5, 0}, {-0.5, 0}, {2147483646.5, 2147483646}};
  for (const auto& [v, expected] : cases) EXPECT_EQ(round_half_even_i32(v), expected) << v;
}

TEST(Number, LocaleDoesNotChangeTheDecimalSeparator) {
  // The current LC_NUMERIC name is copied first, because the pointer setlocale returns may be
  // overwritten by the next call.
  const char* old = std::setlocale(LC_NUMERIC, nullptr);
  const std::string saved = old ? old : "C";
  // A German locale uses a comma as its decimal separator. If it is not installed, C.UTF-8 is
  // tried instead.
  if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) std::setlocale(LC_NUMERIC, "C.UTF-8");
  EXPECT_DOUBLE_EQ(*parse_number("12.5"), 12.5);
  EXPECT_FALSE(is_numeric("12,5"));
  EXPECT_EQ(format_decimal15(12.5), "12.5");
  // Restoring the saved locale keeps later tests in the process unaffected.
  std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(Number, Decimal15Format) {
  // Values are cut to 15 significant digits with rounding, so 123456789.123456789 becomes
  // 123456789.123457. Trailing zeros and a bare point are dropped, so 12.50 gives 12.5 and 80
  // gives 80, and 1e20 is written in full without an exponent.
  const std::pair<double, const char*> cases[] = {
      {80, "80"},          {12.50, "12.5"},          {0, "0"},
      {-3.25, "-3.25"},    {0.001, "0.001"},         {1e20, "100000000000000000000"},
      {1.0 / 3, "0.333333333333333"},                {11906, "11906"},
      {123456789.123456789, "123456789.123457"},     {-0.5, "-0.5"}};
  for (const auto& [v, text] : cases) EXPECT_EQ(format_decimal15(v), text) << v;
}
