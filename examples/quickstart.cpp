// Mirror a configuration root into a second end, in one process, and hear a
// change arrive at the copy.
#include <Ostrel/Ostrel.h>
#include <Vyr/Vyr.h>

#include <cstdio>
#include <vector>

namespace PS = Hardware::PowerSupply;
using Environment::Temperature::TempSensorStatus;

// Hears every change of one sensor's temperature.
struct Reading : TempSensorStatus::NotifieeConst {
   int heard = 0;
   void onTemperature() override { ++heard; }
};

int main() {
   auto config = PS::configFactory("psu");
   auto device = config->powerSupplyIs(1, 0x100, 0x200, nullptr, Fru::GenerationId(1));
   auto inlet = Vyr::make<TempSensorStatus>("inlet");
   device->tempSensorIs(PS::TempSensorId(1), nullptr, inlet);
   inlet->temperatureIs(41.5);

   auto owner = Vyr::make<Vyr::Link>("reader");  // each end names its peer
   auto reader = Vyr::make<Vyr::Link>("owner");
   owner->mountIs(config);
   std::vector<std::byte> bytes(64 * 1024);
   auto send = [&] {
      while (std::size_t n = owner->take(bytes)) reader->give({bytes.data(), n});  // any transport will do
   };
   send();

   auto copy = reader->mirror<PS::Config>("psu");  // null until the owner's mount has arrived
   if (!copy) return 1;
   auto seen = copy->powerSupply(1)->tempSensor(PS::TempSensorId(1))->tempSensorEnvStatus();
   std::printf("the reader sees %.1f C\n", seen->temperature());

   auto reading = Vyr::make<Reading>();
   reading->isRegisteredNotifieeIs(true);  // both, or it hears nothing
   reading->notifierIs(seen);
   inlet->temperatureIs(43.0);
   send();
   std::printf("the reader heard %d change, to %.1f C\n", reading->heard, seen->temperature());
   return reading->heard == 1 && seen->temperature() == 43.0 ? 0 : 1;
}
