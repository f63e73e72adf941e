// The text scanners: how much each one reads, and what it refuses.
#include <Vyr/support/Scan.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace {

using Vyr::Scan::Status;

// A result carries a status, a value and the count of characters read. On outOfRange the value is
// 0 but the count still covers the sign and all digits, so a caller can step past the number; on
// noValue both are 0.
TEST(Scan, IntegersReadTheirDigitsAndReportOverflowWithAllDigitsUsed) {
   struct Case {
      std::string_view text;
      Status status;
      long long value;
      std::size_t used;
   };
   // The limits are tested from both sides. The lowest long long has a magnitude one above the
   // highest, so it cannot be read as a positive long long and then negated. Its 20 characters are
   // the sign plus 19 digits.
   Case const cases[] = {
       {"0", Status::ok, 0, 1},
       {"-12x", Status::ok, -12, 3},
       {"+7", Status::ok, 7, 2},
       {"-9223372036854775808", Status::ok, std::numeric_limits<long long>::min(), 20},
       {"9223372036854775807 ", Status::ok, std::numeric_limits<long long>::max(), 19},
       {"9223372036854775808", Status::outOfRange, 0, 19},
       {"-99999999999999999999z", Status::outOfRange, 0, 21},
       {"", Status::noValue, 0, 0},
       {"-", Status::noValue, 0, 0},
       {"+-1", Status::noValue, 0, 0},
       {" 1", Status::noValue, 0, 0},
   };
   for (Case const& c : cases) {
      auto const r = Vyr::Scan::integer<long long>(c.text);
      EXPECT_EQ(r.status, c.status) << c.text;
      EXPECT_EQ(r.value, c.value) << c.text;
      EXPECT_EQ(r.used, c.used) << c.text;
   }
}

TEST(Scan, UnsignedIntegersRefuseASignOfMinusUnlessTheValueIsZero) {
   struct Case {
      std::string_view text;
      Status status;
      unsigned long long value;
   };
   // A minus sign is valid syntax here, so "-1" is outOfRange with both characters used, not
   // noValue.
   Case const cases[] = {
       {"18446744073709551615", Status::ok, std::numeric_limits<unsigned long long>::max()},
       {"18446744073709551616", Status::outOfRange, 0},
       {"-0", Status::ok, 0},
       {"-000", Status::ok, 0},
       {"-1", Status::outOfRange, 0},
       {"+5", Status::ok, 5},
   };
   for (Case const& c : cases) {
      auto const r = Vyr::Scan::integer<unsigned long long>(c.text);
      EXPECT_EQ(r.status, c.status) << c.text;
      EXPECT_EQ(r.value, c.value) << c.text;
      // Each row is a number from end to end, so even the outOfRange rows must use the whole text.
      EXPECT_EQ(r.used, c.text.size()) << c.text;
   }
   // The range is that of the template argument: 256 is one past the top of uint8_t, and -128 is
   // the bottom of int8_t.
   EXPECT_EQ(Vyr::Scan::integer<std::uint8_t>("256").status, Status::outOfRange);
   EXPECT_EQ(Vyr::Scan::integer<std::int8_t>("-128").value, -128);
}

TEST(Scan, DoublesReadBackExactlyWhatTheyWrite) {
   double const values[] = {0.1,
                            -0.0,
                            1e308,
                            -1.5,
                            std::numeric_limits<double>::max(),
                            std::numeric_limits<double>::lowest(),
                            std::numeric_limits<double>::min(),
                            std::numeric_limits<double>::denorm_min(),
                            std::numeric_limits<double>::min() / 3,
                            std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity()};
   for (double v : values) {
      std::string text;
      Vyr::Scan::appendDouble(text, v);
      auto const r = Vyr::Scan::floating(text);
      // Stops the test on failure, since the checks below mean nothing without a value.
      ASSERT_TRUE(r) << text;
      EXPECT_EQ(r.used, text.size()) << text;
      // Exact equality, with no tolerance: the written text must keep enough digits to restore the
      // same double, subnormals included.
      EXPECT_EQ(r.value, v) << text;
      // -0.0 compares equal to 0.0, so a lost sign shows up only here.
      EXPECT_EQ(std::signbit(r.value), std::signbit(v)) << text;
   }

   std::string text;
   // NaN is unequal even to itself, so it cannot go through the loop above.
   Vyr::Scan::appendDouble(text, std::numeric_limits<double>::quiet_NaN());
   EXPECT_TRUE(std::isnan(Vyr::Scan::floating(text).value)) << text;

   EXPECT_EQ(Vyr::Scan::floating("+2.5rest").value, 2.5);
   EXPECT_EQ(Vyr::Scan::floating("+2.5rest").used, 4u);
   // One sign at most, as for integers.
   for (std::string_view refused : {"", "x", "+", "-", " 1", "++1", "-+1", "+-1.5", "+-inf"}) {
      auto const r = Vyr::Scan::floating(refused);
      EXPECT_EQ(r.status, Status::noValue) << refused;
      EXPECT_EQ(r.used, 0u) << refused;
   }
}

TEST(Scan, BooleansAreTheTwoWordsOnly) {
   EXPECT_TRUE(Vyr::Scan::boolean("true").value);
   // No word boundary is needed after the word; reading stops after "true" and leaves the x.
   EXPECT_EQ(Vyr::Scan::boolean("truex").used, 4u);
   auto const no = Vyr::Scan::boolean("false");
   // The result converts to whether the scan succeeded, not to the boolean it read, so a scanned
   // false is still a true result.
   EXPECT_TRUE(no);
   EXPECT_FALSE(no.value);
   EXPECT_EQ(no.used, 5u);
   for (std::string_view text : {"", "tru", "True", "1", "fals"}) {
      EXPECT_FALSE(Vyr::Scan::boolean(text)) << text;
   }
}

TEST(Scan, QuotedStringsCarryEveryByte) {
   std::string all;
   // The counter is an int because a char could never reach 256 and the loop would not end.
   for (int c = 0; c < 256; ++c) all.push_back(static_cast<char>(c));
   // Ends the data in a backslash, which would escape the closing quote if it were written raw.
   all += "\"\\\"\\";

   std::string text;
   Vyr::Scan::appendQuoted(text, all);
   text += " tail";
   auto const r = Vyr::Scan::quotedString(text);
   ASSERT_TRUE(r);
   EXPECT_EQ(r.value, all);
   // The count includes both quotes and stops before the five characters of " tail".
   EXPECT_EQ(r.used, text.size() - 5);

   // Raw bytes need no escape on the way in.
   EXPECT_EQ(Vyr::Scan::quotedString("\"\xff\x01\"").value, "\xff\x01");
   // Hex digits work in either case: 4 * 16 + 10 = 74, which is J.
   EXPECT_EQ(Vyr::Scan::quotedString("\"\\x4A\\x4a\"").value, "JJ");
}

TEST(Scan, MalformedQuotedStringsAreRefused) {
   // In "\x4" the closing quote stands where the second hex digit is due. However far in the fault
   // lies, nothing counts as used.
   for (std::string_view text : {"", "abc", "\"open", "\"ends in escape\\", "\"\\q\"", "\"\\x4\"", "\"\\xg0\""}) {
      auto const r = Vyr::Scan::quotedString(text);
      EXPECT_EQ(r.status, Status::noValue) << text;
      EXPECT_EQ(r.used, 0u) << text;
   }
}

}  // namespace
