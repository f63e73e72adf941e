// ValidPtr<T>: a Ptr that is never null once made; made from null, it raises
// the range error "null ValidPtr" and holds nothing. nonNull(p, refusal): p
// itself, for a caller that needs an object there; a null p raises the range
// error with the refusal's text.
#pragma once

#include <Vyr/objects/Exception.h>
#include <Vyr/support/Export.h>
#include <Vyr/support/Ptr.h>

namespace Vyr {

[[noreturn]] VYR_EXPORT void throwNullValidPtr();
// "null <what> for <owner>::<attribute> not allowed"
[[noreturn]] VYR_EXPORT void throwNullNotAllowed(char const* what, char const* owner, char const* attribute);

template <class T>
class VYR_EXPORT ValidPtr : public Ptr<T> {
 public:
   ValidPtr(Ptr<T> const& p) : Ptr<T>(p) {  // NOLINT(google-explicit-constructor)
      if (!*this) throwNullValidPtr();
   }
   ValidPtr(Ptr<T>&& p) : Ptr<T>(std::move(p)) {  // NOLINT(google-explicit-constructor)
      if (!*this) throwNullValidPtr();
   }
};

template <class P>
P const& nonNull(P const& p, char const* refusal) {
   if (!p) throwRangeException(refusal);
   return p;
}

}  // namespace Vyr
