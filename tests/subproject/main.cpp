// Built in the same tree as Ostrel: a device, a reactor that hears it, and
// the version its headers give.
#include <Ostrel/Ostrel.h>
#include <Vyr/Vyr.h>

#include <cstdio>

namespace PS = Hardware::PowerSupply;

struct ReadyWatch : PS::Device::NotifieeConst {
   int heard = 0;
   void onReady() override { ++heard; }
};

int main() {
   auto config = PS::configFactory("psu");
   auto device = config->powerSupplyIs(1, 0x100, 0x200, nullptr, Fru::GenerationId(1));
   auto watch = Vyr::make<ReadyWatch>();
   watch->isRegisteredNotifieeIs(true);
   watch->notifierIs(device);
   device->readyIs(true);
   if (watch->heard != 1) return 1;
   std::printf("Ostrel %s works as a subproject\n", OSTREL_VERSION_STRING);
   return 0;
}
