// String8 and Name: the framework's shared byte strings. Both are one counted
// pointer to an immutable body (see StringN); a name and a string made from
// the same text compare equal, and each converts to the other for free.
//
//    Vyr::Name name = "psu1";
//    Vyr::String8 path = "/" + Vyr::String8(name);
//    std::cout << path;                 // prints /psu1
#pragma once

#include <Vyr/support/Export.h>
#include <Vyr/support/StringN.h>

namespace Vyr {

class VyrType;

class VYR_EXPORT String8 : public StringN<unsigned char> {
 public:
   using StringN::StringN;
   String8() noexcept = default;
   String8(StringN const& s) noexcept : StringN(s) {}  // NOLINT(google-explicit-constructor)
};

class VYR_EXPORT Name : public StringN<unsigned char> {
 public:
   using StringN::StringN;
   Name() noexcept = default;
   Name(StringN const& s) noexcept : StringN(s) {}  // NOLINT(google-explicit-constructor)

   static VyrType const* _fwkType();
};

}  // namespace Vyr
