// The start-up of the OstrelFixed model file: when the library is loaded it
// describes the file's types to the introspection registry (if ready), binds
// every type object to its qualified name, and keeps the records the stream
// adapters need.
#include <OstrelFixed/OstrelFixed.h>
#include <OstrelFixed/StartUp.h>

#include <Vyr/pattern/Registration.h>
#include <Vyr/pattern/TypeSection.h>

#include <iostream>

namespace Hardware::PowerSupplyFixed {

namespace {
Vyr::ModelFile fixedFile;
}

void vyrFileRegistration(void const*) { vyrInitOstrelFixed(); }

void vyrInitOstrelFixed() {
   Vyr::registerFile(fixedFile, {"Hardware", "PowerSupplyFixed"},
                     {&Config::_fwkType, &PowerSupplyFixedConfig::_fwkType, &Status::_fwkType, &Vyr::Entity::_fwkType},
                     [](Vyr::IntrospectionReactor& r) {
                        Vyr::describeEntity<PowerSupplyFixedConfig>(r);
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
      Vyr::bindTypes<PowerSupplyFixedConfig>();
      Vyr::keepDescriptors(&PowerSupplyFixedConfig::_fwkType,
                           {"vyrNboAttrLogSaForMsgChannel", "vyrHasAttrLogInterface", "slotId", "psName", "powerOk",
                            "powerSupplyEnvStatus", "fwkKey"});
      Vyr::bindTypes<Config>();
      Vyr::keepDescriptors(&Config::_fwkType, {"vyrNboAttrLogSaForMsgChannel", "vyrHasAttrLogInterface", "fixedConfig",
                                               "defaultPollInterval", "pollInterval"});
      Vyr::bindTypes<Status>();
      Vyr::keepDescriptors(&Status::_fwkType, {"vyrNboAttrLogSaForMsgChannel", "vyrHasAttrLogInterface"});
      vyrInitOstrelFixed();
   }
};

// The three model files start in the order OstrelSlot, Ostrel, OstrelFixed.
__attribute__((init_priority(1003))) StartUp startUp;

}  // namespace

// The file's type names, last declared first; its group is the section's last.
VYR_TYPE_SECTION(fixedTypeNames, {{"Hardware::PowerSupplyFixed::Status"},
                                  {"Hardware::PowerSupplyFixed::Config"},
                                  {"Hardware::PowerSupplyFixed::PowerSupplyFixedConfig"}});

}  // namespace Hardware::PowerSupplyFixed
