// The status root of a power supply. It has no values of its own: it is what
// a status directory keeps under its name, and what reactors watch.
//
//    auto status = Vyr::make<Hardware::PowerSupply::Status>("psu3");
//    directory->statusIs(status);
//
// A root made from a name, owned by whoever holds a pointer, used by one
// thread at a time.
#pragma once

#include <Vyr/pattern/ModelEntity.h>
#include <Vyr/support/Export.h>

namespace Hardware::PowerSupply {

class VYR_EXPORT Status : public Vyr::PlainEntity<Status> {
 public:
   using PlainEntity::PlainEntity;
   struct Attributes {
      static constexpr char const* qualifiedName = "Hardware::PowerSupply::Status";
      static constexpr auto all = Vyr::table();
   };
};

}  // namespace Hardware::PowerSupply

// Made once, in Status.cpp, where the file's registration is known.
extern template class Vyr::PlainEntity<Hardware::PowerSupply::Status>;
