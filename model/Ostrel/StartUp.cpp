// The start-up of the Ostrel model file: when the library is loaded it
// describes the file's types to the introspection registry (if ready), binds
// every type object to its qualified name, and keeps the records the stream
// adapters need.
#include <Ostrel/Ostrel.h>
#include <Ostrel/StartUp.h>

#include <Vyr/pattern/Registration.h>
#include <Vyr/pattern/TypeSection.h>

#include <iostream>

namespace Hardware::PowerSupply {

namespace {

Vyr::ModelFile ostrelFile;

template <class T>
Vyr::VyrType const* entityType() {
   return T::_fwkType();
}

Vyr::VyrType const* fanType() { return _fwkType_FanType(); }

}  // namespace

void vyrFileRegistration(void const*) { vyrInitOstrel(); }

void vyrInitOstrel() {
   Vyr::registerFile(
       ostrelFile, {"Hardware", "PowerSupply"},
       {&entityType<CellConfig>, &entityType<CliConfig>, &entityType<Config>, &entityType<CurrentSensor>,
        &CurrentSensorId::_fwkType, &entityType<Device>, &entityType<Fan>, &FanId::_fwkType, &fanType,
        &OutputCurrentSensorId::_fwkType, &OutputVoltageSensorId::_fwkType, &entityType<PowerStatusPtrDir>,
        &entityType<Status>, &entityType<TempSensor>, &TempSensorId::_fwkType, &entityType<VoltageSensor>,
        &VoltageSensorId::_fwkType, &entityType<Vyr::Entity>},
       [](Vyr::IntrospectionReactor& r) {
          Vyr::describeIdentifier<FanId>(r);
          Vyr::describeIdentifier<TempSensorId>(r);
          Vyr::describeIdentifier<OutputCurrentSensorId>(r);
          Vyr::describeIdentifier<OutputVoltageSensorId>(r);
          Vyr::describeEntity<TempSensor>(r);
          Vyr::describeEnum<FanType>(r);
          Vyr::describeEntity<Fan>(r);
          Vyr::describeIdentifier<VoltageSensorId>(r);
          Vyr::describeEntity<VoltageSensor>(r);
          Vyr::describeIdentifier<CurrentSensorId>(r);
          Vyr::describeEntity<CurrentSensor>(r);
          Vyr::describeEntity<Device>(r);
          Vyr::describeEntity<CellConfig>(r);
          Vyr::describeEntity<CliConfig>(r);
          Vyr::describeEntity<Config>(r);
          Vyr::describeEntity<Status>(r);
          Vyr::describeEntity<PowerStatusPtrDir>(r);
       });
}

namespace {

struct StartUp {
   std::ios_base::Init streams;

   // The first type object asked for runs the file's registration.
   StartUp() {
      // Each type with the records its stream adapter hands on, right after it is bound.
      Vyr::bindTypes<FanId, TempSensorId, OutputCurrentSensorId, OutputVoltageSensorId, TempSensor, FanType, Fan>();
      Vyr::keepDescriptors(&Fan::_fwkType, {"maxRpm"});
      Vyr::bindTypes<VoltageSensorId, VoltageSensor, CurrentSensorId, CurrentSensor, Device>();
      Vyr::keepDescriptors(&Device::_fwkType, {"tempSensor", "fan", "powerSupplyEnvStatus", "ready"});
      Vyr::bindTypes<CellConfig>();
      Vyr::keepDescriptors(&CellConfig::_fwkType, {"psuPresentGpo", "psuPresentInterrupt"});
      Vyr::bindTypes<CliConfig>();
      Vyr::keepDescriptors(&CliConfig::_fwkType, {"pollInterval"});
      Vyr::bindTypes<Config>();
      Vyr::keepDescriptors(&Config::_fwkType, {"powerSupply", "udexDesc"});
      Vyr::bindTypes<Status, PowerStatusPtrDir>();
      Vyr::keepDescriptors(&PowerStatusPtrDir::_fwkType, {"status"});
      vyrInitOstrel();
   }
};

// The three model files start in the order OstrelSlot, Ostrel, OstrelFixed.
__attribute__((init_priority(1002))) StartUp startUp;

}  // namespace

// The file's type names, last declared first.
VYR_TYPE_SECTION(ostrelTypeNames, {{"Hardware::PowerSupply::PowerStatusPtrDir"},
                                   {"Hardware::PowerSupply::Status"},
                                   {"Hardware::PowerSupply::Config"},
                                   {"Hardware::PowerSupply::CliConfig"},
                                   {"Hardware::PowerSupply::CellConfig"},
                                   {"Hardware::PowerSupply::Device"},
                                   {"Hardware::PowerSupply::CurrentSensor"},
                                   {"Hardware::PowerSupply::CurrentSensorId"},
                                   {"Hardware::PowerSupply::VoltageSensor"},
                                   {"Hardware::PowerSupply::VoltageSensorId"},
                                   {"Hardware::PowerSupply::Fan"},
                                   {"Hardware::PowerSupply::FanType", true},
                                   {"Hardware::PowerSupply::TempSensor"},
                                   {"Hardware::PowerSupply::OutputVoltageSensorId"},
                                   {"Hardware::PowerSupply::OutputCurrentSensorId"},
                                   {"Hardware::PowerSupply::TempSensorId"},
                                   {"Hardware::PowerSupply::FanId"}});

}  // namespace Hardware::PowerSupply
