/*
 * Converts values to text and reads them back, raising RangeException with the column or attribute
 * when the text does not fit. A reader limits its view to the end iterator with remaining(), lets
 * Scan parse it, and passes the result to take(), which either throws or advances the iterator by
 * the characters used. Printing goes the other way, through a std::string that becomes a String8.
 */
#include <Vyr/objects/Text.h>

#include <Vyr/support/Scan.h>

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

namespace Vyr {

namespace {

// Clips the rest of the text at `end`. An iterator at or past `end` yields an empty view, because
// the subtraction is made only when its result is positive.
std::string_view remaining(StrepIterator const& it, StrepIterator const& end) {
   std::string_view rest = it.rest();
   auto const limit = static_cast<std::size_t>(end.index() > it.index() ? end.index() - it.index() : 0);
   return rest.substr(0, limit);
}

// Both throwing calls are noreturn, so a failed read leaves `it` where it was and the error can
// name the column where the value began.
template <class T>
T take(StrepIterator& it, StrepIterator const& end, Scan::Result<T> r, char const* typeName) {
   if (r.status == Scan::Status::noValue) cannotConvert(it, end, typeName);
   if (r.status == Scan::Status::outOfRange) throwIntegerRange(it, end);
   it += static_cast<std::int32_t>(r.used);
   return std::move(r.value);
}

String8 fromStd(std::string const& s) { return String8(std::string_view(s)); }

}  // namespace

// Formats twice: the first pass only measures, the second writes. The first vsnprintf uses up
// `args`, hence the copy made beforehand. An empty result and a formatting error (negative n) both
// return an empty string.
String8 format(char const* fmt, ...) {
   va_list args;
   va_start(args, fmt);
   va_list again;
   va_copy(again, args);
   int const n = std::vsnprintf(nullptr, 0, fmt, args);
   va_end(args);
   if (n <= 0) {
      va_end(again);
      return {};
   }
   // One byte more than n for the terminator vsnprintf writes; the returned string leaves it out.
   std::vector<char> buf(static_cast<std::size_t>(n) + 1);
   std::vsnprintf(buf.data(), buf.size(), fmt, again);
   va_end(again);
   return String8(std::string_view(buf.data(), static_cast<std::size_t>(n)));
}

String8 valueToStrep(long long v) { return fromStd(std::to_string(v)); }
String8 valueToStrep(unsigned long long v) { return fromStd(std::to_string(v)); }
String8 valueToStrep(bool v) { return v ? "true" : "false"; }

String8 valueToStrep(double v) {
   std::string out;
   Scan::appendDouble(out, v);
   return fromStd(out);
}

String8 valueToStrep(StringN<unsigned char> const& v) {
   std::string out;
   Scan::appendQuoted(out, v.view());
   return fromStd(out);
}

long long sequenceToValue(StrepIterator& it, StrepIterator const& end, long long*) {
   return take(it, end, Scan::integer<long long>(remaining(it, end)), "long long");
}

unsigned long long sequenceToValue(StrepIterator& it, StrepIterator const& end, unsigned long long*) {
   return take(it, end, Scan::integer<unsigned long long>(remaining(it, end)), "unsigned long long");
}

double sequenceToValue(StrepIterator& it, StrepIterator const& end, double*) {
   auto r = Scan::floating(remaining(it, end));
   // The range error in take() is worded for integers, so a double out of range is reported as a
   // failed conversion instead.
   if (r.status == Scan::Status::outOfRange) r.status = Scan::Status::noValue;
   return take(it, end, r, "double");
}

bool sequenceToValue(StrepIterator& it, StrepIterator const& end, bool*) {
   return take(it, end, Scan::boolean(remaining(it, end)), "bool");
}

String8 sequenceToValue(StrepIterator& it, StrepIterator const& end, String8*) {
   return fromStd(take(it, end, Scan::quotedString(remaining(it, end)), "String8"));
}

Name sequenceToValue(StrepIterator& it, StrepIterator const& end, Name*) {
   return sequenceToValue(it, end, static_cast<String8*>(nullptr));
}

void cannotConvert(StrepIterator const& it, StrepIterator const& end, char const* typeName) {
   std::string text(remaining(it, end));
   throw RangeException(format("cannot convert \"%s\" at column %d to %s", text.c_str(), it.index(), typeName));
}

// Scans the text again to learn how many characters to quote; if that scan used none, the first
// character is quoted.
void throwIntegerRange(StrepIterator const& it, StrepIterator const& end) {
   auto const r = Scan::integer<long long>(remaining(it, end));
   std::string digits(remaining(it, end).substr(0, r.used ? r.used : 1));
   throw RangeException(format("integer %s at column %d is out of range", digits.c_str(), it.index()));
}

void rethrowFromDeserializeAttr(RangeException const& e, String8 const& attribute) {
   throw RangeException(e.message() + " deserializing attribute " + attribute);
}

void throwJunk(StrepIterator const& stoppedAt, String8 const& text) {
   throw RangeException(
       format("junk at column %lld deserializing %s", static_cast<long long>(stoppedAt.index()), text.charPtr()));
}

// Reads through the narrow integer template: 300 is parsed at full width, fails the 0 to 255 test,
// puts `it` back at its start and throws. The catch then adds the attribute's name to the message.
unsigned char deserializeAttr(StrepIterator& it, StrepIterator const& end, unsigned char*, String8 const& attribute) {
   try {
      return sequenceToValue(it, end, static_cast<unsigned char*>(nullptr));
   } catch (RangeException const& e) {
      rethrowFromDeserializeAttr(e, attribute);
   }
}

}  // namespace Vyr
