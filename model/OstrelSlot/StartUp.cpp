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

CachedDescriptors cachedDescriptors;

void vyrFileRegistration(void const*) { vyrInitOstrelSlot(); }

void vyrInitOstrelSlot() {
   Vyr::registerFile(slotFile, {"Hardware", "PowerSupplySlot"},
                     {&Vyr::entityTypeOf<Hardware::HxmConfig>, &Vyr::entityTypeOf<Hardware::HxmStatus>,
                      &Vyr::entityTypeOf<Config>, &Vyr::entityTypeOf<SlotConfig>, &Vyr::entityTypeOf<SlotStatus>,
                      &SlotStatus::_fwkType_SlotState, &Vyr::entityTypeOf<Status>, &Vyr::entityTypeOf<Vyr::Entity>},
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
      Vyr::bindTypes<SlotStatus::SlotState, SlotConfig, SlotStatus, Config, Status>();
      auto& c = cachedDescriptors;
      c.slotConfigSlotCoolingIndependent = Vyr::cachedDescriptor(SlotConfig::_fwkType(), "slotCoolingIndependent");
      c.slotStatusState = Vyr::cachedDescriptor(SlotStatus::_fwkType(), "state");
      c.slotStatusSerialNum = Vyr::cachedDescriptor(SlotStatus::_fwkType(), "serialNum");
      c.slotStatusIdentifierName = Vyr::cachedDescriptor(SlotStatus::_fwkType(), "identifierName");
      c.slotStatusAlternateBus = Vyr::cachedDescriptor(SlotStatus::_fwkType(), "alternateBus");
      c.configSlotConfig = Vyr::cachedDescriptor(Config::_fwkType(), "slotConfig");
      c.configPollInterval = Vyr::cachedDescriptor(Config::_fwkType(), "pollInterval");
      c.configUdexDesc = Vyr::cachedDescriptor(Config::_fwkType(), "udexDesc");
      c.statusSlotStatus = Vyr::cachedDescriptor(Status::_fwkType(), "slotStatus");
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
