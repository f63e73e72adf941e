#include <Vyr/pattern/Identifier.h>

#include <Vyr/support/Scan.h>

#include <string>

namespace Vyr {

String8 identifierRangeText(char const* shortName) {
   std::string const n(shortName);
   return String8(n + "::value < " + n + "::min or > " + n + "::max not allowed");
}

void throwIdentifierRange(char const* rangeText) { throwRangeException(rangeText); }

unsigned long long parseIdentifierValue(StrepIterator& it, StrepIterator const& end, unsigned long long min,
                                        unsigned long long max, char const* rangeText) {
   auto const limit = static_cast<std::size_t>(end.index() > it.index() ? end.index() - it.index() : 0);
   auto const scanned = Scan::integer<long long>(it.rest().substr(0, limit));
   if (scanned.status == Scan::Status::noValue) {
      try {
         sequenceToValue(it, end, static_cast<long long*>(nullptr));
      } catch (RangeException const& e) {
         rethrowFromDeserializeAttr(e, "value");
      }
   }
   // Any integer outside the range, however large, is the identifier's own error.
   if (scanned.status == Scan::Status::outOfRange || scanned.value < 0 ||
       static_cast<unsigned long long>(scanned.value) < min || static_cast<unsigned long long>(scanned.value) > max) {
      throwIdentifierRange(rangeText);
   }
   it += static_cast<std::int32_t>(scanned.used);
   return static_cast<unsigned long long>(scanned.value);
}

}  // namespace Vyr
