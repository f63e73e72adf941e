// Stand-ins for the FRU model: the identifier of a slot, the generation id
// of a unit, and the output signals and interrupt controllers that report a
// supply's presence and power.
//
//    Fru::SlotId slot(3);
//    auto presence = Vyr::make<Fru::Gpo>("psu3/present");
#pragma once

#include <Vyr/pattern/Identifier.h>
#include <Vyr/pattern/ModelEntity.h>
#include <Vyr/pattern/Rows.h>
#include <Vyr/support/Export.h>

#include <cstdint>
#include <limits>

namespace Fru {

// An identifier's text, also as Fru::valueToStrep(id).
using Vyr::valueToStrep;

class VYR_EXPORT SlotId : public Vyr::Identifier<SlotId, std::uint32_t, 0, std::numeric_limits<std::uint32_t>::max()> {
 public:
   static constexpr char shortName[] = "SlotId";
   static constexpr char qualifiedName[] = "Fru::SlotId";
   using Identifier::Identifier;
   static Vyr::VyrType const* _fwkType();
};

class VYR_EXPORT GenerationId
    : public Vyr::Identifier<GenerationId, std::uint32_t, 0, std::numeric_limits<std::uint32_t>::max()> {
 public:
   static constexpr char shortName[] = "GenerationId";
   static constexpr char qualifiedName[] = "Fru::GenerationId";
   using Identifier::Identifier;
   static Vyr::VyrType const* _fwkType();
};

class VYR_EXPORT Gpo : public Vyr::PlainEntity<Gpo> {
 public:
   using PlainEntity::PlainEntity;
   struct Attributes {
      static constexpr char const* qualifiedName = "Fru::Gpo";
      static constexpr auto all = Vyr::table();
   };
};

class VYR_EXPORT IntCtrl : public Vyr::PlainEntity<IntCtrl> {
 public:
   using PlainEntity::PlainEntity;
   struct Attributes {
      static constexpr char const* qualifiedName = "Fru::IntCtrl";
      static constexpr auto all = Vyr::table();
   };
};

}  // namespace Fru
