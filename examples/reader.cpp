// The reader: mirrors the manager's configuration and prints what its
// reactors hear. Exits 0 only if the copy is right. Usage: reader <socket path>
#include <Ostrel/Ostrel.h>
#include <Vyr/Vyr.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace PS = Hardware::PowerSupply;
using Environment::Temperature::TempSensorStatus;

namespace {

// Prints every reading of one sensor.
struct Reading : TempSensorStatus::Notifiee {
   unsigned slot;
   unsigned id;
   Reading(unsigned s, unsigned i) : slot(s), id(i) {}
   void onTemperature() override { std::printf("supply %u sensor %u: %.1f C\n", slot, id, notifier()->temperature()); }
};

// Watches each supply that arrives, and each of its sensors.
struct Supplies : PS::Config::Notifiee {
   // Keeps the reactors alive, since the local pointers that made them end with their callbacks.
   // The common base lets one vector hold both kinds.
   std::vector<Vyr::Ptr<Vyr::PtrInterface>> watching;

   template <class R, class E>
   void watch(Vyr::Ptr<R> const& reactor, E const& entity) {
      reactor->isRegisteredNotifieeIs(true);
      reactor->notifierIs(entity);
      watching.push_back(reactor);
   }
   struct Sensors : PS::Device::Notifiee {
      // Not counted: the Supplies object already holds this reactor through watching, and a
      // counted pointer back would keep both alive for good.
      Supplies* supplies;
      void onTempSensor(PS::TempSensorId id) override {
         auto sensor = notifier()->tempSensor(id);
         // The callback brings only an id, so the sensor is looked up, and a null result leaves
         // nothing to watch.
         if (!sensor) return;
         std::printf("supply %u has sensor %u\n", notifier()->slot(), id.value());
         supplies->watch(Vyr::make<Reading>(notifier()->slot(), id.value()), sensor->tempSensorEnvStatus());
      }
   };
   void onPowerSupply(unsigned slot) override {
      auto supply = notifier()->powerSupply(slot);
      if (!supply) return;
      std::printf("supply %u arrived\n", slot);
      auto sensors = Vyr::make<Sensors>();
      // Set before watch gives the reactor its notifier, since onTempSensor reaches through this
      // pointer.
      sensors->supplies = this;
      watch(sensors, supply);
   }
};

// Serves one peer: waits in accept for it, then closes the listener and keeps only the connection.
// The old socket file is unlinked first because bind fails on a path that exists. Gives -1 if a
// call fails.
int acceptOn(char const* path) {
   int const listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
   sockaddr_un address{};
   address.sun_family = AF_UNIX;
   std::strncpy(address.sun_path, path, sizeof address.sun_path - 1);
   ::unlink(path);
   if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener, 1) != 0) {
      return -1;
   }
   int const fd = ::accept(listener, nullptr, nullptr);
   ::close(listener);
   return fd;
}

}  // namespace

int main(int argc, char** argv) {
   if (argc != 2) return 2;
   // The copy that the manager's root updates.
   auto copy = PS::configFactory("psu");
   // The reactor is attached while the copy is still empty, before the link can fill it, so that
   // it hears supplies as they arrive.
   auto supplies = Vyr::make<Supplies>();
   supplies->isRegisteredNotifieeIs(true);
   supplies->notifierIs(copy);
   auto link = Vyr::make<Vyr::Link>("manager");
   link->mirrorIs(copy);

   int const fd = acceptOn(argv[1]);
   if (fd < 0) {
      std::perror("reader: accept");
      return 1;
   }
   for (bool open = true; open;) {
      pollfd p{fd, POLLIN, 0};
      ::poll(&p, 1, 1000);
      open = link->transfer(fd);
   }
   ::close(fd);

   // What the manager set last.
   double const expected[2][2] = {{35, 40}, {45, 30}};
   bool right = copy->powerSupply().size() == 2;
   for (unsigned slot : {1u, 2u}) {
      auto supply = copy->powerSupply(slot);
      if (!supply) continue;
      std::printf("supply %u: hottest sensor %u\n", slot, supply->hottestTempSensorId().value());
      for (unsigned id : {1u, 2u}) {
         auto sensor = supply->tempSensor(PS::TempSensorId(id));
         // The tests run left to right, so a null sensor is never read. For supply 2, sensor 1 the
         // entry is expected[1][0], 45, which is 30 + 3 * 5 from the manager's last step.
         right = right && sensor && sensor->tempSensorEnvStatus()->temperature() == expected[slot - 1][id - 1];
      }
      right = right && supply->fan(PS::FanId(1)) && supply->fan(PS::FanId(1))->maxRpm() == 12000;
   }
   right = right && copy->powerSupply(2) && copy->powerSupply(2)->hottestTempSensorId() == PS::TempSensorId(1);
   std::printf("%s\n", right ? "the copy is right" : "the copy is WRONG");
   return right ? 0 : 1;
}
