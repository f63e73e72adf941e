// Mirror a configuration root into a second end, in one process.
#include <Ostrel/Ostrel.h>
#include <Vyr/Vyr.h>

#include <cstdio>
#include <vector>

namespace PS = Hardware::PowerSupply;

int main() {
   auto config = PS::configFactory("psu");
   auto device = config->powerSupplyIs(1, 0x100, 0x200, nullptr, Fru::GenerationId(1));
   auto inlet = Vyr::make<Environment::Temperature::TempSensorStatus>("inlet");
   device->tempSensorIs(PS::TempSensorId(1), nullptr, inlet);
   inlet->temperatureIs(41.5);

   auto owner = Vyr::make<Vyr::Link>("reader");  // each end names its peer
   auto reader = Vyr::make<Vyr::Link>("owner");
   owner->mountIs(config);
   std::vector<std::byte> bytes(64 * 1024);
   while (std::size_t n = owner->take(bytes)) reader->give({bytes.data(), n});  // any transport will do

   auto copy = reader->mirror<PS::Config>("psu");
   double const seen = copy->powerSupply(1)->tempSensor(PS::TempSensorId(1))->tempSensorEnvStatus()->temperature();
   std::printf("the reader sees %.1f C\n", seen);
   return seen == 41.5 ? 0 : 1;
}
