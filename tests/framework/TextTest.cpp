// Text forms of values: every value prints and parses back to itself, a
// whole text is parsed or refused, and range errors say what they were reading.
#include <Vyr/Vyr.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace {

using Vyr::StrepIterator;
using Vyr::String8;

// Prints v and parses the text back as the same T. An error that writer and reader both make would
// cancel out here, so some tests also compare the text with a literal.
template <class T>
T roundTrip(T v) {
   return Vyr::strepToValue<T>(Vyr::valueToStrep(v));
}

// The message of the range error that `parse` raises, or "" when it raises none.
template <class Parse>
std::string rangeError(Parse parse) {
   // An exception of another type is not caught here and fails the test that called the helper.
   try {
      parse();
   } catch (Vyr::RangeException const& e) {
      // Checked here so that no caller has to repeat it; an EXPECT does not stop the function, so
      // the message is still returned.
      EXPECT_TRUE(e.ids().has(Vyr::ExceptionIds::range));
      return e.what();
   }
   return "";
}

TEST(Text, IntegersRoundTrip) {
   // The smallest long long is listed because its magnitude, 9223372036854775808, is one more than
   // the largest long long, so working through the positive value would overflow.
   for (long long v : {0LL, -1LL, 42LL, -9876543210LL, std::numeric_limits<long long>::min(),
                       std::numeric_limits<long long>::max()}) {
      EXPECT_EQ(roundTrip(v), v);
   }
   for (unsigned long long v : {0ULL, 1ULL, std::numeric_limits<unsigned long long>::max()}) {
      EXPECT_EQ(roundTrip(v), v);
   }
   // T is deduced as signed char, so this goes through the one-byte forms, not those of long long
   // used above.
   EXPECT_EQ(roundTrip(std::numeric_limits<signed char>::min()), -128);
   EXPECT_EQ(roundTrip(std::numeric_limits<unsigned char>::max()), 255);
   EXPECT_EQ(roundTrip(std::numeric_limits<int>::min()), std::numeric_limits<int>::min());
   EXPECT_EQ(roundTrip(std::numeric_limits<std::uint32_t>::max()), std::numeric_limits<std::uint32_t>::max());
   // The literal pins the decimal form, which a round trip alone would not.
   EXPECT_EQ(Vyr::valueToStrep(std::numeric_limits<long long>::min()), "-9223372036854775808");
}

TEST(Text, DoublesRoundTripBitForBit) {
   // The values sit at the edges of the format: both zeros, 0.1 with no exact binary form, the
   // largest finite value, subnormals such as min() / 7, and the infinities.
   double const values[] = {0.0,
                            -0.0,
                            0.1,
                            -2.5,
                            1e308,
                            std::numeric_limits<double>::max(),
                            std::numeric_limits<double>::min(),
                            std::numeric_limits<double>::denorm_min(),
                            std::numeric_limits<double>::min() / 7,
                            std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity()};
   for (double v : values) {
      double const back = roundTrip(v);
      EXPECT_EQ(back, v) << Vyr::valueToStrep(v);
      // -0.0 == 0.0 is true, so the comparison above cannot see a lost sign; signbit can.
      EXPECT_EQ(std::signbit(back), std::signbit(v)) << Vyr::valueToStrep(v);
   }
   // A NaN is not equal to itself, so it cannot go through the loop's EXPECT_EQ.
   EXPECT_TRUE(std::isnan(roundTrip(std::numeric_limits<double>::quiet_NaN())));
}

TEST(Text, BoolsRoundTrip) {
   EXPECT_EQ(Vyr::valueToStrep(true), "true");
   EXPECT_TRUE(roundTrip(true));
   EXPECT_FALSE(roundTrip(false));
}

TEST(Text, QuotedStringsCarryEveryByte) {
   std::string all;
   // The counter is an int because a char could not reach 256 and end the loop.
   for (int c = 0; c < 256; ++c) all.push_back(static_cast<char>(c));
   // The length is given for the NUL case, since a view made from the bare literal would stop at
   // the NUL and be empty.
   std::string_view const cases[] = {all, "", "\"", "\\", "say \"hi\\there\"", "\\\"", std::string_view("\0", 1)};
   for (std::string_view text : cases) {
      String8 const value(text);
      String8 const strep = Vyr::valueToStrep(value);
      // The same quoted text is read as a String8 and as a Name, so both readers must undo the
      // escapes alike.
      EXPECT_EQ(Vyr::strepToValue<String8>(strep).view(), text) << strep;
      EXPECT_EQ(Vyr::strepToValue<Vyr::Name>(strep).view(), text) << strep;
   }
   // Three characters in, six out: the two outer quotes and a backslash before the inner one.
   EXPECT_EQ(Vyr::valueToStrep(String8("a\"b")), "\"a\\\"b\"");
}

// A value type whose reader takes a fixed number of bytes, to see the
// left-over test on its own.
template <int Bytes>
struct Taker {
   int taken = 0;
};

// The unnamed pointer carries only the type, which picks this overload. The end is not looked at,
// so the text must hold at least Bytes characters.
template <int Bytes>
Taker<Bytes> sequenceToValue(StrepIterator& it, StrepIterator const&, Taker<Bytes>*) {
   it += Bytes;
   return Taker<Bytes>{Bytes};
}

TEST(Text, TextLeftAfterTheValueIsRefusedWithItsColumn) {
   // The lambdas capture nothing, so they convert to plain function pointers, and turning each
   // value into a std::string lets one table hold readers of different types. An empty error means
   // the text must parse.
   struct Case {
      std::string (*parse)(String8 const&);
      char const* text;
      char const* error;
   };
   auto const asInt = [](String8 const& s) { return std::to_string(Vyr::strepToValue<long long>(s)); };
   auto const asByte = [](String8 const& s) { return std::to_string(Vyr::strepToValue<unsigned char>(s)); };
   auto const asDouble = [](String8 const& s) { return std::to_string(Vyr::strepToValue<double>(s)); };
   auto const asNothing = [](String8 const& s) { return std::to_string(Vyr::strepToValue<Taker<0>>(s).taken); };
   auto const asThree = [](String8 const& s) { return std::to_string(Vyr::strepToValue<Taker<3>>(s).taken); };
   auto const asString = [](String8 const& s) { return std::string(Vyr::strepToValue<String8>(s).view()); };
   // The column is the number of characters the value's reader took: in 1.5e3. it takes five and
   // leaves the last dot. A trailing space counts as left over too.
   Case const cases[] = {
       {asInt, "12x", "junk at column 2 deserializing 12x"},
       {asInt, "-7 ", "junk at column 2 deserializing -7 "},
       {asByte, "255!", "junk at column 3 deserializing 255!"},
       {asDouble, "1.5e3.", "junk at column 5 deserializing 1.5e3."},
       {asNothing, "a", "junk at column 0 deserializing a"},
       {asThree, "abcde", "junk at column 3 deserializing abcde"},
       {asString, "\"q\"\"", "junk at column 3 deserializing \"q\"\""},
       // Nothing left: the value's reader alone decides.
       {asNothing, "", ""},
       {asThree, "abc", ""},
   };
   for (Case const& c : cases) {
      EXPECT_EQ(rangeError([&] { c.parse(String8(c.text)); }), c.error) << c.text;
   }
}

TEST(Text, ValueReaderErrorsComeBeforeTheLeftOverTest) {
   struct Case {
      std::string (*parse)(String8 const&);
      char const* text;
   };
   auto const asLong = [](String8 const& s) { return std::to_string(Vyr::strepToValue<long long>(s)); };
   auto const asUnsigned = [](String8 const& s) { return std::to_string(Vyr::strepToValue<unsigned long long>(s)); };
   auto const asSignedByte = [](String8 const& s) { return std::to_string(Vyr::strepToValue<signed char>(s)); };
   auto const asByte = [](String8 const& s) { return std::to_string(Vyr::strepToValue<unsigned char>(s)); };
   auto const asBool = [](String8 const& s) { return std::to_string(Vyr::strepToValue<bool>(s)); };
   auto const asDouble = [](String8 const& s) { return std::to_string(Vyr::strepToValue<double>(s)); };
   auto const asString = [](String8 const& s) { return std::string(Vyr::strepToValue<String8>(s).view()); };
   // Most numbers lie just past a limit, such as 18446744073709551616, which is 2 to the power 64.
   // 300x is both out of range and followed by junk, and the range error must win.
   Case const cases[] = {
       {asUnsigned, "18446744073709551616"},
       {asUnsigned, "-1"},
       {asLong, "9223372036854775808"},
       {asSignedByte, "128"},
       {asSignedByte, "-129"},
       {asByte, "300"},
       {asByte, "300x"},
       {asByte, "-1"},
       {asLong, ""},
       {asLong, "x12"},
       {asBool, "yes"},
       {asDouble, "1e400"},
       {asDouble, "+-1.5"},
       {asString, "\"open"},
       {asString, "bare"},
   };
   for (Case const& c : cases) {
      std::string const error = rangeError([&] { c.parse(String8(c.text)); });
      // rangeError gives an empty text when nothing was raised, so this line proves the refusal
      // and the next one its kind.
      EXPECT_NE(error, "") << c.text;
      EXPECT_EQ(error.find("junk"), std::string::npos) << c.text << ": " << error;
   }
}

// Readers stop at the end they are given, not at the end of the text.
TEST(Text, ReadersStopAtTheirEnd) {
   String8 const text("12345");
   StrepIterator it = text.begin();
   // The end stands at index 2, so the reader must give 12 although more digits follow.
   StrepIterator const end(text, 2);
   EXPECT_EQ(Vyr::sequenceToValue(it, end, static_cast<long long*>(nullptr)), 12);
   EXPECT_EQ(it.index(), 2);

   // Starting at index 3 leaves 45, and the iterator must finish at the end of the text.
   StrepIterator from(text, 3);
   EXPECT_EQ(Vyr::sequenceToValue(from, text.end(), static_cast<unsigned long long*>(nullptr)), 45u);
   EXPECT_TRUE(from.eot());
}

TEST(Text, OneByteAttributeIsReadOrRefusedNamingTheAttribute) {
   // Gives the value and, through used, how far the iterator moved. used is written only when the
   // read succeeds.
   auto const read = [](char const* text, int* used) {
      String8 const s(text);
      StrepIterator it = s.begin();
      unsigned char const v = Vyr::deserializeAttr(it, s.end(), nullptr, "value");
      *used = it.index();
      return v;
   };
   int used = 0;
   EXPECT_EQ(read("255", &used), 255);
   EXPECT_EQ(used, 3);
   // The comma is left for the caller: this reader does no left-over test, unlike strepToValue.
   EXPECT_EQ(read("0,1", &used), 0);
   EXPECT_EQ(used, 1);

   // 256 is the first value that does not fit one byte.
   for (char const* text : {"260", "256", "-1", "x"}) {
      std::string const error = rangeError([&] { read(text, &used); });
      EXPECT_NE(error.find("value"), std::string::npos) << text << ": " << error;
   }
}

TEST(Text, FormatPrintsLikePrintf) {
   EXPECT_EQ(Vyr::format("%s=%d", "fan", 3), "fan=3");
   EXPECT_EQ(Vyr::format("%lld", std::numeric_limits<long long>::min()), "-9223372036854775808");
   EXPECT_EQ(Vyr::format("%s", ""), "");
   // Long enough that a result cut to a small buffer would show: 5000 letters and two brackets
   // make 5002.
   std::string const longText(5000, 'z');
   EXPECT_EQ(Vyr::format("<%s>", longText.c_str()).length(), 5002u);
}

}  // namespace
