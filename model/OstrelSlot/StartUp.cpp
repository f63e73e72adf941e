// The start-up of the OstrelSlot model file: when the library is loaded it
// describes the file's types to the introspection registry (if ready), binds
// every type object to its qualified name, and keeps the records the stream
// adapters need.
#include <OstrelSlot/OstrelSlot.h>
#include <OstrelSlot/StartUp.h>

#include <Vyr/pattern/Registration.h>
#include <Vyr/pattern/TypeSection.h>

#include <iostream>

namespace Hardware::PowerSupplySlot {

namespace {
Vyr::ModelFile slotFile;
}

void vyrFileRegistration(void const*) { vyrInitOstrelSlot(); }

void vyrInitOstrelSlot() {
   Vyr::registerFile(
       slotFile, {"Hardware", "PowerSupplySlot"},
       {&Hardware::HxmConfig::_fwkType, &Hardware::HxmStatus::_fwkType, &Config::_fwkType, &SlotConfig::_fwkType,
        &SlotStatus::_fwkType, &SlotStatus::_fwkType_SlotState, &Status::_fwkType, &Vyr::Entity::_fwkType},
       [](Vyr::IntrospectionReactor& r) {
          Vyr::describeEntity<SlotConfig>(r);
          // The state is described inside the status's scope.
          Vyr::describeEntity<SlotStatus>(
              r, [](Vyr::IntrospectionReactor& n) { Vyr::describeEnum<SlotStatus::SlotState>(n); });
          Vyr::describeEntity<Config>(r);
          Vyr::describeEntity<Status>(r);
       });
}

namespace {

struct StartUp {
   std::ios_base::Init streams;

   // The first type object asked for runs the file's registration.
   StartUp() {
      // Each type with its records, right after it is bound; the stream
      // adapters hand on those of what they write.
      Vyr::bindTypes<SlotStatus::SlotState, SlotConfig>();
      Vyr::keepDescriptors(
          &SlotConfig::_fwkType,
          {"vyrNboAttrLogSaForMsgChannel", "vyrHasAttrLogInterface", "slotId", "powerOk", "powerSupplyBaseUdexDesc",
           "powerSupplyAlternateBaseUdexDesc", "slotCoolingIndependent", "fwkKey"});
      Vyr::bindTypes<SlotStatus>();
      Vyr::keepDescriptors(&SlotStatus::_fwkType, {"vyrNboAttrLogSaForMsgChannel", "vyrHasAttrLogInterface", "config",
                                                   "state", "serialNum", "identifierName", "alternateBus", "fwkKey"});
      Vyr::bindTypes<Config>();
      Vyr::keepDescriptors(&Config::_fwkType, {"vyrNboAttrLogSaForMsgChannel", "vyrHasAttrLogInterface", "slotConfig",
                                               "defaultPollInterval", "pollInterval", "udexDesc"});
      Vyr::bindTypes<Status>();
      Vyr::keepDescriptors(&Status::_fwkType, {"vyrNboAttrLogSaForMsgChannel", "vyrHasAttrLogInterface", "slotStatus"});
      vyrInitOstrelSlot();
   }
};

// The three model files start in the order OstrelSlot, Ostrel, OstrelFixed.
__attribute__((init_priority(1001))) StartUp startUp;

}  // namespace

// The file's type names, last declared first; its group is the section's first.
VYR_TYPE_SECTION(slotTypeNames, {{"Hardware::PowerSupplySlot::Status"},
                                 {"Hardware::PowerSupplySlot::Config"},
                                 {"Hardware::PowerSupplySlot::SlotStatus"},
                                 {"Hardware::PowerSupplySlot::SlotConfig"},
                                 {"Hardware::PowerSupplySlot::SlotStatus::SlotState", true}});

}  // namespace Hardware::PowerSupplySlot
