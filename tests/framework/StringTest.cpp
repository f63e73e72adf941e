// Strings and names: made from text, iterators and each other, sharing one
// immutable body wherever no new text is made.
#include "Widget.h"

#include <Vyr/Vyr.h>

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

// Typed as a C string pointer, because a bare nullptr has a type of its own and would not stand
// for null text in the operators below.
char const* const noText = nullptr;

TEST(String, NullTextIsTheEmptyString) {
   Vyr::String8 const fromNull(noText);
   EXPECT_TRUE(fromNull.empty());
   EXPECT_EQ(fromNull, Vyr::String8());
   EXPECT_EQ(fromNull, "");
   EXPECT_TRUE(fromNull == noText);
   EXPECT_FALSE(Vyr::String8("x") == noText);
   EXPECT_TRUE(Vyr::String8("") == noText);
   EXPECT_STREQ(fromNull.charPtr(), "");
}

TEST(String, ANameAndAStringOfTheSameTextAreEqual) {
   Vyr::Name const name("psu1");
   Vyr::String8 const string("psu1");
   EXPECT_EQ(name, string);
   EXPECT_EQ(string, name);
   EXPECT_FALSE(name == Vyr::String8("psu2"));
   // Equal values need equal hashes, or a lookup that mixes the two types could miss.
   EXPECT_EQ(name.hash(), string.hash());

   // Text with a zero byte is compared whole, not up to the zero.
   Vyr::String8 const withZero(std::string_view("ab\0c", 4));
   EXPECT_EQ(withZero.length(), 4u);
   EXPECT_FALSE(withZero == "ab");
   EXPECT_FALSE(withZero == Vyr::String8("ab"));
}

// Copies, conversions and whole tails are one pointer copy each.
TEST(String, CopiesShareTheirBody) {
   Vyr::String8 const original("shared body");
   std::uint32_t const refs = original.data().references();
   {
      Vyr::String8 const copy = original;
      Vyr::Name const asName = original;
      Vyr::String8 const back = asName;
      Vyr::String8 const whole(original.begin());
      EXPECT_EQ(&copy.data(), &original.data());
      EXPECT_EQ(&asName.data(), &original.data());
      EXPECT_EQ(&back.data(), &original.data());
      EXPECT_EQ(&whole.data(), &original.data());
      // The four are copy, asName, back and whole; they go at the end of the block, and the count
      // returns to where it began.
      EXPECT_EQ(original.data().references(), refs + 4);
   }
   EXPECT_EQ(original.data().references(), refs);

   EXPECT_EQ(&Vyr::String8().data(), &Vyr::String8("").data());
   EXPECT_EQ(&Vyr::String8(noText).data(), &Vyr::Name().data());
}

TEST(String, StringFromAnIteratorIsTheRestOfItsString) {
   Vyr::String8 text("power");
   struct Case {
      std::int32_t index;
      char const* rest;
   };
   // Index 4 leaves the last character, 5 is the end and 9 lies past it; the last two both give
   // the empty string.
   for (Case const c : {Case{0, "power"}, Case{2, "wer"}, Case{4, "r"}, Case{5, ""}, Case{9, ""}}) {
      Vyr::String8::IteratorConst it(text, c.index);
      EXPECT_EQ(Vyr::String8(it), c.rest) << c.index;
      EXPECT_EQ(it.rest(), std::string_view(c.rest)) << c.index;
   }

   // The tail keeps its own body: replacing the source leaves it as it was.
   Vyr::String8 const tail(Vyr::String8::IteratorConst(text, 1));
   // Assignment gives text another body instead of writing into the old one.
   text = "other";
   EXPECT_EQ(tail, "ower");
}

// The end is a signed comparison of index and length: for "abc", 3 and 4 are at the end, while -1
// is not, though as an unsigned number it would lie far beyond.
TEST(String, EndOfTextIsAtTheLengthAndBeyondNeverBefore) {
   Vyr::String8 const text("abc");
   struct Case {
      std::int32_t index;
      bool eot;
   };
   for (Case const c :
        {Case{-1, false}, Case{-1000, false}, Case{0, false}, Case{2, false}, Case{3, true}, Case{4, true}}) {
      EXPECT_EQ(Vyr::String8::IteratorConst(text, c.index).eot(), c.eot) << c.index;
   }
   EXPECT_TRUE(Vyr::String8::IteratorConst(Vyr::String8(), 0).eot());
   // An iterator made from no string at all counts as being at the end, so a loop that tests eot()
   // first never dereferences it.
   EXPECT_TRUE(Vyr::String8::Iterator().eot());
   EXPECT_EQ(Vyr::String8::Iterator().index(), 0);

   std::string walked;
   for (auto it = text.begin(); !it.eot(); ++it) walked.push_back(static_cast<char>(*it));
   EXPECT_EQ(walked, "abc");
}

// Every empty string of the process has one body, the framework's, whichever
// library made the string.
TEST(String, EveryEmptyStringSharesTheProcessWideBody) {
   // Equal text would not be enough here, so the checks compare the addresses of the bodies.
   auto const* const shared = Vyr::String8::nullStringData_;
   ASSERT_NE(shared, nullptr);
   EXPECT_EQ(shared->length(), 0u);
   EXPECT_EQ(&Vyr::String8().data(), shared);
   EXPECT_EQ(&Vyr::String8(static_cast<char const*>(nullptr)).data(), shared);
   // Starting at the length of "ab" leaves no characters, and even this computed result uses the
   // shared body.
   EXPECT_EQ(&(Vyr::String8("ab").substr(2, 1)).data(), shared);
   EXPECT_EQ(Vyr::String8::Iterator().body(), shared);
   auto const unbound = Vyr::make<Testing::WidgetWatch>();
   EXPECT_EQ(&unbound->name().data(), shared);
}

TEST(String, ConcatenationWorksOnBothSidesAndLeavesOperandsAlone) {
   Vyr::String8 const core("mid");
   struct Case {
      Vyr::String8 joined;
      char const* expected;
   };
   // Empty and null operands on either side add nothing, and the null ones must not be read
   // through.
   Case const cases[] = {
       {"pre-" + core, "pre-mid"},
       {core + "-post", "mid-post"},
       {"" + core, "mid"},
       {core + "", "mid"},
       {noText + core, "mid"},
       {core + noText, "mid"},
       {core + Vyr::String8("!"), "mid!"},
   };
   for (Case const& c : cases) EXPECT_EQ(c.joined, c.expected);
   EXPECT_EQ(core, "mid");

   // Shares the body of core until text is added. The addition has to make a new body, or core
   // would read "middle" as well.
   Vyr::String8 grown = core;
   grown += Vyr::String8("dle");
   EXPECT_EQ(grown, "middle");
   EXPECT_EQ(core, "mid");
   EXPECT_NE(&grown.data(), &core.data());
}

TEST(String, OrderIsByteOrderWithHighBytesLast) {
   EXPECT_LT(Vyr::String8("a"), Vyr::String8("b"));
   EXPECT_LT(Vyr::String8("ab"), Vyr::String8("abc"));
   // Where char is signed, 0xe9 is negative and would sort before "z" (0x7a), so bytes have to be
   // compared as unsigned.
   EXPECT_LT(Vyr::String8("z"), Vyr::String8("\xe9"));
   // The bodies have an order of their own, which must agree with that of the strings.
   EXPECT_TRUE(Vyr::String8("z").data() < Vyr::String8("\xe9").data());
}

}  // namespace
