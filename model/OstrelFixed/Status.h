// The status root of the fixed power supplies. It has no values of its
// own: it is what the fixed model's status is kept under, and what
// reactors watch.
//
//    auto status = Hardware::PowerSupplyFixed::statusFactory("fixed");
//
// A root: made by statusFactory, owned by whoever holds a pointer, used by
// one thread at a time. Two roots of the same name are two roots.
#pragma once

#include <Vyr/pattern/ModelEntity.h>
#include <Vyr/support/Export.h>

namespace Hardware::PowerSupplyFixed {

class VYR_EXPORT Status : public Vyr::PlainEntity<Status> {
 public:
   using PlainEntity::PlainEntity;
   struct Attributes {
      static constexpr char const* qualifiedName = "Hardware::PowerSupplyFixed::Status";
      static constexpr bool listConstructor = true;
      static constexpr auto all = Vyr::table();
   };
};

// A new root of that name.
VYR_EXPORT Vyr::Ptr<Status> statusFactory(Vyr::Name name);

}  // namespace Hardware::PowerSupplyFixed

// Made once, in Status.cpp, where the file's registration is known.
extern template class Vyr::PlainEntity<Hardware::PowerSupplyFixed::Status>;
