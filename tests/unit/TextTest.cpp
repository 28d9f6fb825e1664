/*
 * Pins down the text conversions: numbers to text and back with a chosen decimal separator, UTF-8
 * to UTF-16 and back, and text made fit for a terminal. The cases are mostly tables of input and
 * expected text, weighted towards the borders where a format changes or a parser has to refuse.
 * Refusal shows as an empty optional, not as a zero or an exception.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "base/TerminalText.h"
#include "ui/Text.h"

namespace {

struct GeneralCase {
  double value;
  char sep;
  const char* text;
};

// The number is first cut to fifteen significant digits: 0.1 + 0.2 is held as 0.30000000000000004,
// rounds to 0.300000000000000 and loses its trailing zeros. Decimal exponents -5 and 14 still
// print plain, while -6 and 15 take the E form, with no plus sign.
TEST(FormatGeneral, ShortestFormUpToFifteenDigits) {
  const GeneralCase cases[] = {
      {0.0, '.', "0"},
      {1.0, '.', "1"},
      {-2.5, '.', "-2.5"},
      {1.5, ',', "1,5"},
      {0.1 + 0.2, '.', "0.3"},
      {1.0 / 3.0, '.', "0.333333333333333"},
      {123456789012345.0, '.', "123456789012345"},  // exponent 14: still plain
      {1e15, '.', "1E15"},
      {1e20, '.', "1E20"},
      {0.00001, '.', "0.00001"},  // exponent -5: still plain
      {1.5e-6, '.', "1.5E-6"},
      {-1.25e-7, ',', "-1,25E-7"},
      {100.0, '.', "100"},
      {1234.5, '.', "1234.5"},
      {2.0 / 3.0 * 1e-3, '.', "0.000666666666666667"},
  };
  for (const auto& c : cases) EXPECT_EQ(ui::FormatGeneral(c.value, c.sep), c.text) << c.value;
}

TEST(FormatFixed, ExactDecimalsAndExponentWhenTooLarge) {
  EXPECT_EQ(ui::FormatFixed(1.234, 2, '.'), "1.23");
  EXPECT_EQ(ui::FormatFixed(100.0, 2, '.'), "100.00");
  EXPECT_EQ(ui::FormatFixed(1.0, 0, '.'), "1");
  EXPECT_EQ(ui::FormatFixed(25.4 / 25.4, 2, ','), "1,00");
  EXPECT_EQ(ui::FormatFixed(-3.5, 3, '.'), "-3.500");
  // Too large for the fixed form: the two decimals are ignored and the text is the one
  // FormatGeneral gives.
  EXPECT_EQ(ui::FormatFixed(1e20, 2, '.'), "1E20");
  // Beyond 15 significant digits the digits are zeros, not binary noise.
  EXPECT_EQ(ui::FormatFixed(0.1 + 0.2, 17, '.'), "0.30000000000000000");
}

TEST(ParseFloat, UsesTheGivenSeparatorOnly) {
  EXPECT_EQ(ui::ParseFloat("1,5", ','), 1.5);
  EXPECT_EQ(ui::ParseFloat("1.5", '.'), 1.5);
  EXPECT_EQ(ui::ParseFloat("-0.25", '.'), -0.25);
  EXPECT_EQ(ui::ParseFloat("1e3", '.'), 1000.0);
  for (const char* bad : {"", "-", ".", "1.5.", "1,5", "abc", "1 5", "--1"})
    EXPECT_FALSE(ui::ParseFloat(bad, '.').has_value()) << bad;
  // The dot is refused as soon as the comma is the separator, so a number typed for another locale
  // is not misread.
  EXPECT_FALSE(ui::ParseFloat("1.5", ',').has_value());
  // Out of the range of a double: no value, rather than infinity.
  EXPECT_FALSE(ui::ParseFloat("1e999", '.').has_value());
}

TEST(ParseInt, PlainSignedDecimalThatFits) {
  EXPECT_EQ(ui::ParseInt("42"), 42);
  EXPECT_EQ(ui::ParseInt("-2147483648"), INT32_MIN);
  EXPECT_EQ(ui::ParseInt("2147483647"), INT32_MAX);
  // 2147483648 is one above INT32_MAX and must not wrap. The leading space is refused too,
  // although strtol would skip it.
  for (const char* bad : {"", "-", "2147483648", "1.0", "0x10", " 1"})
    EXPECT_FALSE(ui::ParseInt(bad).has_value()) << bad;
}

TEST(Utf, RoundTripsAndRepairsBrokenSequences) {
  const std::string s = "a\xC3\xA9\xE2\x84\xA2\xF0\x9F\x98\x80";  // a é ™ 😀
  std::u16string w = ui::ToUtf16(s);
  // The first three characters take one unit each and the emoji two: 1 + 1 + 1 + 2 = 5.
  EXPECT_EQ(w.size(), 5u);  // the emoji is a surrogate pair
  EXPECT_EQ(ui::ToUtf8(w), s);
  // The literal is split because "a" is a hex digit and would otherwise be read as part of the
  // escape.
  EXPECT_EQ(ui::ToUtf16("\xFF" "a"), std::u16string(u"\uFFFDa"));
  EXPECT_EQ(ui::ToUtf16("\xC3"), std::u16string(u"\uFFFD"));
}

}  // namespace

namespace {

// Rounding starts from the fifteen digit decimal form, not from the binary value. 9.995 is stored
// slightly below itself and would give 9.99; its decimal form 9.99500000000000 is a true half and
// gives 10.00. Halves go away from zero, so 2.5 gives 3 where half-to-even would give 2. A result
// of zero loses its minus sign, as -0.004 shows.
TEST(FormatFixed, RoundsTheFifteenDigitFormHalfAwayFromZero) {
  const std::tuple<double, int, const char*> cases[] = {
      {1.2345, 3, "1.235"},   {1234.5, 0, "1235"},   {-1234.5, 0, "-1235"}, {0.5, 0, "1"},
      {2.5, 0, "3"},          {9.995, 2, "10.00"},   {99.96, 1, "100.0"},  {0.004, 2, "0.00"},
      {-0.004, 2, "0.00"},    {0.0005, 3, "0.001"},  {1e-20, 2, "0.00"},   {123456.789, 2, "123456.79"},
      {0.1 + 0.2, 2, "0.30"}, {1.0 / 3.0, 4, "0.3333"},
  };
  for (auto [v, d, text] : cases) EXPECT_EQ(ui::FormatFixed(v, d, '.'), text) << v << " with " << d;
}

}  // namespace

namespace {

TEST(TerminalText, ControlCharactersAndBrokenUtf8BecomeVisibleEscapes) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"plain name.svg", "plain name.svg"},
      {"caf\xC3\xA9 \xE2\x82\xAC.svg", "caf\xC3\xA9 \xE2\x82\xAC.svg"},  // UTF-8 stays
      {"a\x1B]0;title\x07.svg", "a\\e]0;title\\x07.svg"},                // sets the window title
      {"a\x1B[31mred", "a\\e[31mred"},
      {"over\rwrite\n\t", "over\\rwrite\\n\\t"},
      {std::string("nul\0del\x7F", 8), "nul\\x00del\\x7f"},
      {"c1 \xC2\x9B" "31m", "c1 \\u009b31m"},                          // the one-byte CSI
      {"rlo \xE2\x80\xAEgvs.exe", "rlo \\u202egvs.exe"},               // reverses what follows
      {"bad \xFF\xC3 end", "bad \\xff\\xc3 end"},                      // no UTF-8; a cut sequence
      {"cut \xE2\x82", "cut \\xe2\\x82"},
  };
  for (const auto& c : cases) EXPECT_EQ(base::TerminalSafe(c.in), c.out) << c.in;
}

TEST(TerminalText, CutsCountCharactersNotBytes) {
  const std::string e = "\xC3\xA9";       // two bytes
  const std::string euro = "\xE2\x82\xAC";  // three
  // 2 + 3 + 1 = 6 bytes, but three characters.
  EXPECT_EQ(base::CharacterCount(e + euro + "a"), 3u);
  EXPECT_EQ(base::FirstCharacters(e + euro + "a", 2), e + euro);
  EXPECT_EQ(base::FirstCharacters(e + euro, 1), e);
  // Asking for more characters than there are returns the whole text.
  EXPECT_EQ(base::FirstCharacters("ab", 5), "ab");
  EXPECT_EQ(base::CharacterCount("\xFF\xFE"), 2u);  // a stray byte counts as one
}

}  // namespace
