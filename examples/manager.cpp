// The manager: owns the power-supply configuration, mounts it on a link to
// the reader, and changes temperatures. Usage: manager <socket path>
#include <Ostrel/Ostrel.h>
#include <Vyr/Vyr.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace PS = Hardware::PowerSupply;

namespace {

// Gives back a connected descriptor, or -1 with errno still set by connect for main to print.
int connectTo(char const* path) {
   int const fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
   sockaddr_un address{};
   address.sun_family = AF_UNIX;
   // The address starts zeroed and its last byte is never copied over, so the path stays
   // terminated; a longer one is cut short.
   std::strncpy(address.sun_path, path, sizeof address.sun_path - 1);
   if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return -1;
   return fd;
}

// Moves bytes until the link has handed out everything it owes.
void drain(Vyr::Link& link, int fd) {
   while (!link.idle()) {
      // Waits up to a second for the socket to take bytes, so a full one does not make the loop
      // spin.
      pollfd p{fd, POLLOUT, 0};
      ::poll(&p, 1, 1000);
      link.transfer(fd);
   }
}

}  // namespace

int main(int argc, char** argv) {
   if (argc != 2) return 2;
   int const fd = connectTo(argv[1]);
   if (fd < 0) {
      std::perror("manager: connect");
      return 1;
   }
   auto config = PS::configFactory("psu");
   auto bus = config->udexDescIs(
       "bus0", Vyr::make<Hardware::SmbusDevice>("smbus0"), Hardware::KytalAccelId(1), Hardware::SmbusId(0),
       Hardware::SmbusDeviceId(0x58), Hardware::SmbusAddrSize::addrSize1, false, Hardware::SmbusDelay(0),
       Hardware::SmbusDelay(0), false, Hardware::SmbusTimeout(100), Hardware::KytalAgentId(0));
   // Kept so that the loop below can change the readings after the supplies have been given them;
   // slots and ids count from 1, so each indexes less one.
   Vyr::Ptr<Environment::Temperature::TempSensorStatus> sensors[2][2];
   for (unsigned slot : {1u, 2u}) {
      auto supply = config->powerSupplyIs(slot, 0x100 * slot, 0x200 * slot, bus, Fru::GenerationId(1));
      for (unsigned id : {1u, 2u}) {
         auto status = Vyr::make<Environment::Temperature::TempSensorStatus>("temp");
         status->temperatureIs(30);
         supply->tempSensorIs(PS::TempSensorId(id), nullptr, status);
         sensors[slot - 1][id - 1] = status;
      }
      supply->fanIs(PS::FanId(1), nullptr, nullptr)->maxRpmIs(12000);
   }

   auto link = Vyr::make<Vyr::Link>("reader");
   link->mountIs(config);
   drain(*link, fd);
   // Supply 2, sensor 1 warms up most.
   for (int step = 1; step <= 5; ++step) {
      // After step 5 the readings are 30 + 5 = 35, 30 + 10 = 40 and 30 + 15 = 45, with the fourth
      // still at 30; the reader compares its copy with these four numbers.
      sensors[0][0]->temperatureIs(30 + step);
      sensors[0][1]->temperatureIs(30 + 2 * step);
      sensors[1][0]->temperatureIs(30 + 3 * step);
      drain(*link, fd);
   }
   ::close(fd);
   return 0;
}
