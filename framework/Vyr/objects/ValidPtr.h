// ValidPtr<T>: a Ptr that is never null once made; made from null, it raises
// the range error "null ValidPtr" and holds nothing.
#pragma once

#include <Vyr/objects/Exception.h>
#include <Vyr/support/Export.h>
#include <Vyr/support/Ptr.h>

namespace Vyr {

[[noreturn]] VYR_EXPORT void throwNullValidPtr();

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

}  // namespace Vyr
