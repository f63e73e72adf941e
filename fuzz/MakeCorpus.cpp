// Writes the fuzz corpus: real traffic between two ends that have every kind
// of root, and the lies of a peer. Usage: make-corpus <folder>; it writes
// <folder>/give/*, <folder>/records/* and <folder>/text/*.
#include "World.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using FuzzWorld::taken;

// A give input: its mode byte, the roots it picks, and the bytes.
void write(std::filesystem::path const& file, std::uint8_t mode, std::uint8_t pick,
           std::vector<std::byte> const& bytes) {
   std::ofstream out(file, std::ios::binary);
   out.put(static_cast<char>(mode));
   out.put(static_cast<char>(pick));
   out.write(reinterpret_cast<char const*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A change to every root that has something to change.
void change(std::vector<Vyr::Ptr<Vyr::Entity>> const& roots) {
   namespace PS = FuzzWorld::PS;
   auto psu = Vyr::dynamicPtrCast<PS::Config>(roots[0]);
   psu->powerSupply(1)->fan(PS::FanId(2))->maxRpmIs(8000);
   psu->powerSupplyIs(5, 6, 7, nullptr, Fru::GenerationId(8));
   psu->powerSupplyDel(1);
   Vyr::dynamicPtrCast<PS::CellConfig>(roots[1])->psuPresentGpoIs(Fru::SlotId(2), Vyr::make<Fru::Gpo>("g2"));
   Vyr::dynamicPtrCast<PS::CliConfig>(roots[2])->pollIntervalIs(2.5);
   Vyr::dynamicPtrCast<PS::PowerStatusPtrDir>(roots[3])->statusIs(Vyr::make<PS::Status>("s2"));
   auto slot = Vyr::dynamicPtrCast<FuzzWorld::Slot::Config>(roots[4])->slotConfigIs("s2", Fru::SlotId(2), nullptr,
                                                                                    nullptr, nullptr, false);
   Vyr::dynamicPtrCast<FuzzWorld::Slot::Status>(roots[5])->slotStatusIs("s2", slot);
   auto fixed = Vyr::dynamicPtrCast<FuzzWorld::Fixed::Config>(roots[6]);
   fixed->fixedConfigIs(Fru::SlotId(5), "PS5", nullptr, nullptr);
   fixed->pollIntervalIs(1.0);
}

}  // namespace

int main(int argc, char** argv) {
   if (argc != 2) return 2;
   std::filesystem::path const folder(argv[1]);
   std::filesystem::create_directories(folder / "give");
   std::filesystem::create_directories(folder / "records");
   std::filesystem::create_directories(folder / "text");
   namespace PS = FuzzWorld::PS;

   // Real traffic for each pick of roots (bit i: root i; 0x00: all), made
   // over a link that mounts just those: what the owner sends after its
   // mount, for a mirror; what a mirror sends back, for an owner.
   std::vector<std::pair<std::string, std::uint8_t>> picks{{"all", 0}, {"slot-status", 0x30}};
   for (unsigned i = 0; i < FuzzWorld::rootCount; ++i) {
      picks.emplace_back("root" + std::to_string(i), static_cast<std::uint8_t>(1u << i));
   }
   for (auto const& [name, pick] : picks) {
      auto roots = FuzzWorld::roots(false);
      auto owner = Vyr::make<Vyr::Link>("mirror");
      auto mirror = Vyr::make<Vyr::Link>("owner");
      for (unsigned r = 0; r < FuzzWorld::rootCount; ++r) {
         if (pick == 0 || (pick >> r & 1)) owner->mountIs(roots[r]);
      }
      mirror->give(taken(*owner));
      // The first state alone, given to either end.
      write(folder / "give" / (name + "-mirror"), 0x80 | 7, pick, {});
      write(folder / "give" / (name + "-owner"), 7, pick, {});
      change(roots);
      std::vector<std::byte> const changes = taken(*owner);
      if (!changes.empty()) write(folder / "give" / (name + "-owner-changes"), 0x80 | 7, pick, changes);
      mirror->give(changes);
      if (auto copy = mirror->mirror<PS::Config>("psu")) {
         copy->powerSupply(5)->readyIs(true);
         copy->powerSupply(5)->fanIs(PS::FanId(1), nullptr, nullptr);
         write(folder / "give" / (name + "-mirror-writes"), 3, pick, taken(*mirror));
      }
   }
   // The slot status with its long serial, alone with its configuration and among all.
   write(folder / "give" / "long-serial-mirror", 0xc0 | 7, 0x30, {});
   write(folder / "give" / "long-serial-owner", 0x40 | 7, 0x30, {});
   write(folder / "give" / "all-long-serial-mirror", 0xc0 | 7, 0, {});
   write(folder / "give" / "empty", 0, 0, {});

   // A flags byte (1: read-only; 2, 4, 8 and 16 add the descriptor, the
   // sensor, the fan and the second device), then operations: 0x70 lets the ends catch
   // up; 0 replays an owner's record, 1 writes a value, 2 a transaction
   // marker, 3 a destroyed record, 4 a sync mode; bit 7 sends to the mirror.
   // An id operand of 1 names the root, 2 the next entity.
   for (auto const& [name, ops] : std::vector<std::pair<std::string, std::string>>{
            {"honest", std::string("\x1e\x70", 2)},
            {"honest-read-only", std::string("\x1f\x70", 2)},
            {"begin-marker", std::string("\x1e\x02\x01\x00\x00\x00", 6)},
            {"sync-mode", std::string("\x1e\x04\x01\x02", 4)},
            {"element-with-another-id", std::string("\x1e\x00\x00\x03\x04\x02", 6)},
            {"to-mirror", std::string("\x1e\x83\x02\x81\x02\x01\x01\x70", 8)},
            {"honest-one-device", std::string("\x00\x70", 2)},
            {"honest-read-only-one-device", std::string("\x01\x70", 2)},
            {"honest-descriptor", std::string("\x02\x70", 2)},
            {"honest-sensor", std::string("\x04\x70", 2)},
            {"honest-fan", std::string("\x08\x70", 2)},
            {"honest-second-device", std::string("\x10\x70", 2)},
            {"one-device-lies", std::string("\x00\x00\x00\x03\x04\x02\x83\x02\x70", 9)},
        }) {
      std::ofstream(folder / "records" / name, std::ios::binary) << ops;
   }

   for (auto const& [name, text] : std::vector<std::pair<std::string, std::string>>{
            {"fan-id", std::string("\x00", 1) + "3"},
            {"temp-sensor-id", std::string("\x01", 1) + "4"},
            {"fan-type", std::string("\x02", 1) + "'rpm'"},
            {"slot-state", std::string("\x03", 1) + "'present'"},
            {"double", std::string("\x04", 1) + "-1.5e3"},
            {"unsigned", std::string("\x05", 1) + "18446744073709551615"},
            {"name", std::string("\x06", 1) + "\"psu\""},
            {"bool", std::string("\x07", 1) + "true"},
            {"reference", std::string("\x08", 1) + "null"},
        }) {
      std::ofstream(folder / "text" / name, std::ios::binary) << text;
   }
   std::printf("corpus written to %s\n", folder.c_str());
   return 0;
}
