// The companions of the fixed-supply model's types, complete: each type's
// reflective interface, type object and stream adapter with its flow-out,
// for a caller that reflects on, replicates or extends them.
//
//    #include <OstrelFixed/Companions.h>
//    auto gi = Hardware::PowerSupplyFixed::Config::GenericIf_::genericIfListConstructor(arguments);
//
// The types' own headers only name them, so that a caller who needs none of
// this compiles none of it. Status, a plain entity, has its from the pattern.
#pragma once

#include <OstrelFixed/OstrelFixed.h>
#include <VyrOutside/Companions.h>

#include <Vyr/pattern/Reflection.h>
#include <Vyr/pattern/StreamAdapter.h>

namespace Hardware::PowerSupplyFixed {

// Each type's replicated rows (see VYR_STREAM_ADAPTER).
// clang-format off
#define OSTREL_FIXED_CONFIG_ROWS(COLLECTION, REFERENCES, VALUE, STRING) \
   COLLECTION(fixedConfig, FixedConfig) \
   VALUE(pollInterval, PollInterval)
// clang-format on

VYR_ENTITY_COMPANIONS(PowerSupplyFixedConfig, VYR_NO_ROWS)

class VYR_EXPORT Config::GenericIf_ : public Vyr::EntityGenericIf<Config> {
 public:
   using EntityGenericIf::EntityGenericIf;
   VYR_GENERIC_IF_HOOKS(OSTREL_FIXED_CONFIG_ROWS)

   // Reflective inserts go through the root, which names each supply by its slot id.
   static Vyr::Ptr<PowerSupplyFixedConfig> memberIs(decltype(Attributes::fixedConfig) const&, Config& root,
                                                    Fru::SlotId slotId, Vyr::String8 psName,
                                                    Vyr::Ptr<Fru::Gpo> const& powerOk,
                                                    Vyr::Ptr<Environment::Power::SupplyStatus> const& status) {
      return root.fixedConfigIs(slotId, psName, powerOk, status);
   }
};
VYR_ENTITY_COMPANIONS_OBJECT(Config, OSTREL_FIXED_CONFIG_ROWS)

}  // namespace Hardware::PowerSupplyFixed
