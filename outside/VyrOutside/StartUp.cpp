// The start-up of the neighbouring models: when the library is loaded it
// describes their types to the introspection registry (if ready) and binds
// every type object to its qualified name, so that the types deriving from
// them re-announce what they inherit.
#include <VyrOutside/Environment.h>
#include <VyrOutside/Fru.h>
#include <VyrOutside/Hxm.h>
#include <VyrOutside/Smbus.h>

#include <Vyr/pattern/Registration.h>

#include <iostream>

namespace {

Vyr::ModelFile hardwareFile;
Vyr::ModelFile fruFile;
Vyr::ModelFile powerFile;
Vyr::ModelFile temperatureFile;
Vyr::ModelFile coolingFile;
Vyr::ModelFile smbusUdexFile;

using namespace Hardware;

void describeAll() {
   Vyr::registerFile(hardwareFile, {"Hardware"},
                     {&HxmConfig::_fwkType, &HxmStatus::_fwkType, &hxmErrorType, &KytalAccelId::_fwkType,
                      &KytalAgentId::_fwkType, &_fwkType_SmbusAddrSize, &_fwkType_SmbusDelay, &SmbusDevice::_fwkType,
                      &SmbusDeviceId::_fwkType, &SmbusId::_fwkType, &_fwkType_SmbusTimeout},
                     [](Vyr::IntrospectionReactor& r) {
                        Vyr::describeIdentifier<KytalAccelId>(r);
                        Vyr::describeIdentifier<KytalAgentId>(r);
                        Vyr::describeIdentifier<SmbusId>(r);
                        Vyr::describeIdentifier<SmbusDeviceId>(r);
                        Vyr::describeIdentifier<SmbusDelay>(r);
                        Vyr::describeIdentifier<SmbusTimeout>(r);
                        Vyr::describeEnum<SmbusAddrSize>(r);
                        Vyr::describeEntity<SmbusDevice>(r);
                        Vyr::describeEntity<HxmConfig>(r);
                        Vyr::describeEntity<HxmStatus>(
                            r, [](Vyr::IntrospectionReactor& n) { Vyr::describeEnum<HxmStatus::HxmError>(n); });
                     });
   Vyr::registerFile(
       fruFile, {"Fru"},
       {&Fru::GenerationId::_fwkType, &Fru::Gpo::_fwkType, &Fru::IntCtrl::_fwkType, &Fru::SlotId::_fwkType},
       [](Vyr::IntrospectionReactor& r) {
          Vyr::describeIdentifier<Fru::SlotId>(r);
          Vyr::describeIdentifier<Fru::GenerationId>(r);
          Vyr::describeEntity<Fru::Gpo>(r);
          Vyr::describeEntity<Fru::IntCtrl>(r);
       });
   Vyr::registerFile(powerFile, {"Environment", "Power"}, {&Environment::Power::SupplyStatus::_fwkType},
                     [](Vyr::IntrospectionReactor& r) { Vyr::describeEntity<Environment::Power::SupplyStatus>(r); });
   Vyr::registerFile(
       temperatureFile, {"Environment", "Temperature"},
       {&Environment::Temperature::TempSensorConfig::_fwkType, &Environment::Temperature::TempSensorStatus::_fwkType},
       [](Vyr::IntrospectionReactor& r) {
          Vyr::describeEntity<Environment::Temperature::TempSensorConfig>(r);
          Vyr::describeEntity<Environment::Temperature::TempSensorStatus>(r);
       });
   Vyr::registerFile(coolingFile, {"Environment", "Cooling"},
                     {&Environment::Cooling::FanConfig::_fwkType, &Environment::Cooling::FanStatus::_fwkType},
                     [](Vyr::IntrospectionReactor& r) {
                        Vyr::describeEntity<Environment::Cooling::FanConfig>(r);
                        Vyr::describeEntity<Environment::Cooling::FanStatus>(r);
                     });
   Vyr::registerFile(smbusUdexFile, {"SmbusUdex"}, {&SmbusUdex::UdexDesc::_fwkType},
                     [](Vyr::IntrospectionReactor& r) { Vyr::describeEntity<SmbusUdex::UdexDesc>(r); });
}

struct StartUp {
   std::ios_base::Init streams;

   StartUp() {
      describeAll();
      Vyr::bindTypes<KytalAccelId, KytalAgentId, SmbusId, SmbusDeviceId, SmbusDelay, SmbusTimeout, SmbusAddrSize,
                     SmbusDevice, HxmConfig, HxmStatus, HxmStatus::HxmError, Fru::SlotId, Fru::GenerationId, Fru::Gpo,
                     Fru::IntCtrl, Environment::Power::SupplyStatus, Environment::Temperature::TempSensorConfig,
                     Environment::Temperature::TempSensorStatus, Environment::Cooling::FanConfig,
                     Environment::Cooling::FanStatus, SmbusUdex::UdexDesc>();
   }
};

StartUp startUp;

}  // namespace
