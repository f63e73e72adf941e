// Text forms of values, both ways. Every value the model holds prints and
// parses back to itself:
//
//    Vyr::valueToStrep(3.25)                       -> 3.25
//    Vyr::valueToStrep(Vyr::String8("a\"b"))       -> "a\"b"
//    Vyr::strepToValue<unsigned>(Vyr::String8("7")) -> 7
//
// Readers (`sequenceToValue`) read one value at an iterator and advance it;
// `strepToValue` parses a whole text and refuses anything left over.
#pragma once

#include <Vyr/objects/Exception.h>
#include <Vyr/objects/String.h>
#include <Vyr/support/Export.h>

#include <concepts>
#include <limits>
#include <type_traits>
#include <utility>

namespace Vyr {

using StrepIterator = String8::IteratorConst;

// The framework's conversion error: the text at `it` is no `typeName`.
[[noreturn]] VYR_EXPORT void cannotConvert(StrepIterator const& it, StrepIterator const& end, char const* typeName);
[[noreturn]] VYR_EXPORT void throwIntegerRange(StrepIterator const& it, StrepIterator const& end);
// Raises `e` again, naming the attribute whose value it was reading.
[[noreturn]] VYR_EXPORT void rethrowFromDeserializeAttr(RangeException const& e, String8 const& attribute);
// Text left over after a value.
[[noreturn]] VYR_EXPORT void throwJunk(StrepIterator const& stoppedAt, String8 const& text);

VYR_EXPORT String8 format(char const* fmt, ...) __attribute__((format(printf, 1, 2)));

VYR_EXPORT String8 valueToStrep(long long v);
VYR_EXPORT String8 valueToStrep(unsigned long long v);
VYR_EXPORT String8 valueToStrep(double v);
VYR_EXPORT String8 valueToStrep(bool v);
VYR_EXPORT String8 valueToStrep(StringN<unsigned char> const& v);  // quoted
// An integer type other than bool.
template <class I>
concept Integer = std::is_integral_v<I> && !std::is_same_v<I, bool>;
// An integer type narrower than the readers' own, or of other signedness.
template <class I>
concept NarrowInteger = Integer<I> && !std::is_same_v<I, long long> && !std::is_same_v<I, unsigned long long>;

template <Integer I>
String8 valueToStrep(I v) {
   if constexpr (std::is_signed_v<I>) {
      return valueToStrep(static_cast<long long>(v));
   } else {
      return valueToStrep(static_cast<unsigned long long>(v));
   }
}

VYR_EXPORT long long sequenceToValue(StrepIterator& it, StrepIterator const& end, long long*);
VYR_EXPORT unsigned long long sequenceToValue(StrepIterator& it, StrepIterator const& end, unsigned long long*);
VYR_EXPORT double sequenceToValue(StrepIterator& it, StrepIterator const& end, double*);
VYR_EXPORT bool sequenceToValue(StrepIterator& it, StrepIterator const& end, bool*);
VYR_EXPORT String8 sequenceToValue(StrepIterator& it, StrepIterator const& end, String8*);
VYR_EXPORT Name sequenceToValue(StrepIterator& it, StrepIterator const& end, Name*);

// A narrower integer: read at full width, then refused when it does not fit.
template <NarrowInteger I>
I sequenceToValue(StrepIterator& it, StrepIterator const& end, I*) {
   using Wide = std::conditional_t<std::is_signed_v<I>, long long, unsigned long long>;
   StrepIterator const start = it;
   Wide const v = sequenceToValue(it, end, static_cast<Wide*>(nullptr));
   if (!std::in_range<I>(v)) {
      it = start;
      throwIntegerRange(start, end);
   }
   return static_cast<I>(v);
}

template <class T>
T strepToValue(String8 const& text, T* = nullptr) {
   StrepIterator it = text.begin();
   StrepIterator const end = text.end();
   T value = sequenceToValue(it, end, static_cast<T*>(nullptr));
   if (it.index() != end.index()) throwJunk(it, text);
   return value;
}

// Reads the value of a one-byte attribute; a value outside 0 to 255 is a
// range error that names the attribute.
VYR_EXPORT unsigned char deserializeAttr(StrepIterator& it, StrepIterator const& end, unsigned char*,
                                         String8 const& attribute);

}  // namespace Vyr
