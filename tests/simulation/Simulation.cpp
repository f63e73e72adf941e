// A seeded simulation of two ends that own roots, mirror each other's, and
// talk over links whose outputs are kept near full, whose bytes are cut
// anywhere, and which stall, drop and come back. Reactors throw, leave, and
// on the end that writes a root change it from inside a hook. Whenever the
// links are idle each mirror must equal its owner; at the end nothing may be
// left alive.
//
//    simulation 17          one seed, exactly as it ran before
//    simulation 1 10000     ten thousand seeds from 1
#include <Ostrel/Ostrel.h>
#include <OstrelFixed/OstrelFixed.h>
#include <OstrelSlot/OstrelSlot.h>
#include <Vyr/Vyr.h>
#include <Vyr/reflection/GenericIf.h>
#include <Vyr/reflection/Value.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace PS = Hardware::PowerSupply;
namespace Slot = Hardware::PowerSupplySlot;
namespace Fixed = Hardware::PowerSupplyFixed;

namespace {

using Random = std::mt19937;

unsigned below(Random& r, unsigned n) { return static_cast<unsigned>(r() % n); }
Vyr::Name nameAt(char const* prefix, unsigned i) { return Vyr::Name(prefix + std::to_string(i)); }

// The bytes a fresh mount of these roots writes: equal bytes, equal state.
std::vector<std::byte> snapshot(std::vector<Vyr::Ptr<Vyr::Entity>> const& roots) {
   auto link = Vyr::make<Vyr::Link>("snapshot");
   for (auto const& root : roots) link->mountIs(root);
   std::vector<std::byte> all;
   std::vector<std::byte> buffer(64 * 1024);
   while (std::size_t const n = link->take(buffer)) all.insert(all.end(), buffer.begin(), buffer.begin() + n);
   return all;
}

// A reactor on a mirrored entity that sometimes throws and sometimes leaves.
struct Restless : PS::Fan::Notifiee {
   Random* random = nullptr;
   void onMaxRpm() override {
      unsigned const roll = below(*random, 10);
      if (roll == 0) throw std::runtime_error("a reactor's own trouble");
      if (roll == 1) isRegisteredNotifieeIs(false);
   }
};

// On the owning end: a reactor that clamps what it hears, from the hook.
struct Clamp : PS::Fan::Notifiee {
   void onMaxRpm() override {
      if (auto fan = notifier(); fan && fan->maxRpm() > 20000) fan->maxRpmIs(20000);
   }
};

struct End {
   char const* name;
   std::vector<Vyr::Ptr<Vyr::Entity>> own;
   // Copies of the peer's roots, kept across reconnects; in the peer's order.
   std::vector<Vyr::Ptr<Vyr::Entity>> copies;
   std::vector<Vyr::Ptr<Vyr::PtrInterface>> reactors;
};

class World {
 public:
   explicit World(unsigned seed) : random_(seed) {
      a_.name = "a";
      b_.name = "b";
      psu_ = PS::configFactory("psu");
      cells_ = Vyr::make<PS::CellConfig>("cells");
      cli_ = PS::cliConfigFactory("cli");
      slots_ = Slot::configFactory("slots");
      a_.own = {psu_, cells_, cli_, slots_};
      statuses_ = Slot::statusFactory("statuses");
      fixed_ = Fixed::configFactory("fixed");
      dir_ = PS::powerStatusPtrDirFactory("dir");
      b_.own = {statuses_, fixed_, dir_};
      a_.copies = {Vyr::make<Slot::Status>("statuses"), Vyr::make<Fixed::Config>("fixed"),
                   Vyr::make<PS::PowerStatusPtrDir>("dir")};
      b_.copies = {Vyr::make<PS::Config>("psu"), Vyr::make<PS::CellConfig>("cells"), Vyr::make<PS::CliConfig>("cli"),
                   Vyr::make<Slot::Config>("slots")};
      // Enough to send that a mount fills the outputs many times over.
      for (unsigned slot = 100; slot < 600; ++slot) {
         auto d = psu_->powerSupplyIs(slot, slot, slot, nullptr, Fru::GenerationId(slot));
         d->fanIs(PS::FanId(1), nullptr, nullptr)->maxRpmIs(slot);
      }
      connect();
   }

   // One step of the world; the number of idle comparisons made so far.
   void step() {
      // Changes come faster than small reads drain them, so the outputs stay
      // near full between the rare drains.
      unsigned const roll = below(random_, 100);
      if (roll < 50) {
         // Now and then a burst, to fill the outputs.
         int const changes = below(random_, 20) == 0 ? 150 : 1;
         for (int i = 0; i < changes; ++i) {
            try {
               change();
            } catch (Vyr::NameInUseException const&) {
               // A refused re-creation changes nothing.
            }
         }
      } else if (roll < 95) {
         move(below(random_, 2) == 0);
      } else if (roll < 99) {
         drain();
      } else {
         connect();
      }
   }

   void drain() {
      for (int i = 0; i < 100000; ++i) {
         if (links_[0]->idle() && links_[1]->idle()) {
            compare();
            return;
         }
         move(true);
         move(false);
      }
      fail("the links do not go idle");
   }

   void finish() {
      drain();
      links_[0] = links_[1] = nullptr;
   }

   int comparisons() const noexcept { return comparisons_; }

 private:
   [[noreturn]] void fail(std::string const& why) { throw std::runtime_error(why); }

   void connect() {
      links_[0] = Vyr::make<Vyr::Link>("b", 64 * 1024);
      links_[1] = Vyr::make<Vyr::Link>("a", 64 * 1024);
      for (auto const& copy : a_.copies) links_[0]->mirrorIs(copy);
      for (auto const& copy : b_.copies) links_[1]->mirrorIs(copy);
      // What the slot statuses name: the copy of the configuration root and its elements.
      for (auto const& root : a_.own) links_[0]->mountIs(root);
      for (auto const& root : b_.own) links_[1]->mountIs(root);
   }

   // Bytes from one end to the other, cut anywhere.
   void move(bool aToB) {
      auto& from = links_[aToB ? 0 : 1];
      auto& to = links_[aToB ? 1 : 0];
      std::vector<std::byte> buffer(1 + below(random_, 700));
      std::size_t const n = from->take(buffer);
      to->give({buffer.data(), n});
   }

   void compare() {
      ++comparisons_;
      std::vector<Vyr::Ptr<Vyr::Entity>> atA = a_.own;
      atA.insert(atA.end(), a_.copies.begin(), a_.copies.end());
      std::vector<Vyr::Ptr<Vyr::Entity>> atB = b_.copies;
      atB.insert(atB.end(), b_.own.begin(), b_.own.end());
      if (snapshot(atA) != snapshot(atB)) fail("a mirror differs from its owner");
   }

   void change() {
      unsigned const r = static_cast<unsigned>(random_());
      switch (below(random_, 9)) {
         case 0: {
            unsigned const slot = r % 40;
            if (r % 4 == 0) {
               psu_->powerSupplyDel(slot);
            } else {
               auto desc = psu_->udexDesc(nameAt("bus", r % 3));
               psu_->powerSupplyIs(slot, slot, slot, desc, Fru::GenerationId(slot));
            }
            break;
         }
         case 1:
            if (auto d = psu_->powerSupply(r % 40)) {
               auto fan = d->fanIs(PS::FanId(1 + r % 4), nullptr, nullptr);
               fan->maxRpmIs(r % 30000);
               if (r % 5 == 0) {
                  auto clamp = Vyr::make<Clamp>();
                  clamp->isRegisteredNotifieeIs(true);
                  clamp->notifierIs(fan);
                  a_.reactors.push_back(clamp);
               }
            }
            break;
         case 2:
            if (auto d = psu_->powerSupply(r % 40)) {
               auto status = Vyr::make<Environment::Temperature::TempSensorStatus>(nameAt("t", r % 50));
               status->temperatureIs(r % 90);
               if (r % 3) {
                  d->tempSensorIs(PS::TempSensorId(1 + r % 4), nullptr, status);
               } else {
                  d->tempSensorDel(PS::TempSensorId(1 + r % 4));
               }
            }
            break;
         case 3:
            if (r % 2) {
               psu_->udexDescIs(nameAt("bus", r % 3), nullptr, Hardware::KytalAccelId(r % 100), Hardware::SmbusId(1),
                                Hardware::SmbusDeviceId(2), Hardware::SmbusAddrSize::addrSize1, false,
                                Hardware::SmbusDelay(r % 1000), Hardware::SmbusDelay(1), false,
                                Hardware::SmbusTimeout(5), Hardware::KytalAgentId(0));
            } else {
               cells_->psuPresentGpoIs(Fru::SlotId(r % 9), Vyr::make<Fru::Gpo>(nameAt("g", r % 4)));
            }
            break;
         case 4: {
            // Through reflection, as a generic client would.
            auto gi = Vyr::VyrType::genericIf(cli_.get(), false);
            double const seconds = r % 60 / 2.0;
            gi->attributeOp({259, Vyr::GenericIf::AttributeOp::set}, nullptr,
                            Vyr::Builtin<double>::_fwkType()->genericIf(&seconds, false));
            break;
         }
         case 5: {
            // Never removed: the other end's statuses name them, and a reference
            // that crosses its target's destruction in flight is an error.
            Vyr::Name const name = nameAt("s", r % 8);
            if (auto s = slots_->slotConfig(name)) {
               s->seepromOffsetIs(r);
            } else {
               slots_->slotConfigIs(name, Fru::SlotId(r % 8), nullptr, nullptr, nullptr, r % 2 != 0);
            }
            break;
         }
         case 6: {
            // The statuses name configurations of the other end's root.
            auto const& slotsCopy = static_cast<Slot::Config&>(*b_.copies[3]);
            Vyr::Name const name = nameAt("s", r % 8);
            if (r % 4 == 0) {
               statuses_->slotStatusDel(name);
            } else if (auto s = statuses_->slotStatus(name)) {
               s->serialNumIs(Vyr::String8(std::string(r % 50000, 'a' + r % 26)));
            } else if (auto config = slotsCopy.slotConfig(name)) {
               statuses_->slotStatusIs(name, config);
            }
            break;
         }
         case 7:
            if (r % 2) {
               fixed_->fixedConfigIs(Fru::SlotId(r % 6), "PS", nullptr, nullptr);
            } else {
               fixed_->fixedConfigDel(Fru::SlotId(r % 6));
            }
            break;
         default: {
            // Reactors on the other end's copy that throw and leave.
            auto const& psuCopy = static_cast<PS::Config&>(*b_.copies[0]);
            if (auto d = psuCopy.powerSupply(r % 12)) {
               if (auto fan = d->fan(PS::FanId(1 + r % 4))) {
                  auto restless = Vyr::make<Restless>();
                  restless->random = &random_;
                  restless->isRegisteredNotifieeIs(true);
                  restless->notifierIs(fan);
                  b_.reactors.push_back(restless);
               }
            }
            if (r % 2) {
               dir_->statusIs(Vyr::make<PS::Status>(nameAt("st", r % 5)));
            } else {
               dir_->statusDel(nameAt("st", r % 5));
            }
         }
      }
   }

   Random random_;
   End a_;
   End b_;
   Vyr::Ptr<PS::Config> psu_;
   Vyr::Ptr<PS::CellConfig> cells_;
   Vyr::Ptr<PS::CliConfig> cli_;
   Vyr::Ptr<Slot::Config> slots_;
   Vyr::Ptr<Slot::Status> statuses_;
   Vyr::Ptr<Fixed::Config> fixed_;
   Vyr::Ptr<PS::PowerStatusPtrDir> dir_;
   Vyr::Ptr<Vyr::Link> links_[2];
   int comparisons_ = 0;
};

// Whether seeds run at once, each pair of ends on a thread of its own; a
// world is then released on another thread than the one that ran it.
bool threaded = false;

bool simulate(unsigned seed, int steps, long& comparisons) {
   std::size_t const before = Vyr::Entity::liveCount();
   try {
      auto world = std::make_unique<World>(seed);
      for (int i = 0; i < steps; ++i) world->step();
      world->finish();
      comparisons += world->comparisons();
      if (threaded) std::thread([last = std::move(world)]() mutable { last.reset(); }).join();
   } catch (std::exception const& e) {
      std::fprintf(stderr, "seed %u: %s\n", seed, e.what());
      return false;
   }
   // Other threads' entities come and go meanwhile: counted once, at the end.
   if (!threaded && Vyr::Entity::liveCount() != before) {
      std::fprintf(stderr, "seed %u: %zu entities left alive\n", seed, Vyr::Entity::liveCount() - before);
      return false;
   }
   return true;
}

}  // namespace

// Runs the seeds from `first` on `threads` threads at once, seed i on thread
// i modulo `threads`, with thread-safe pointers on.
int simulateThreaded(unsigned first, unsigned count, int steps, unsigned threads, long& comparisons) {
   threaded = true;
   Vyr::VFPtrInterface::enableThreadSafePointers = true;
   std::size_t const before = Vyr::Entity::liveCount();
   std::atomic<int> failed{0};
   std::atomic<long> compared{0};
   std::vector<std::thread> pairs;
   for (unsigned t = 0; t < threads; ++t) {
      pairs.emplace_back([&, t] {
         long mine = 0;
         for (unsigned seed = first + t; seed < first + count; seed += threads) {
            if (!simulate(seed, steps, mine)) failed.fetch_add(1);
         }
         compared.fetch_add(mine);
      });
   }
   for (auto& p : pairs) p.join();
   comparisons += compared.load();
   if (Vyr::Entity::liveCount() != before) {
      std::fprintf(stderr, "%zu entities left alive\n", Vyr::Entity::liveCount() - before);
      failed.fetch_add(1);
   }
   return failed.load();
}

int main(int argc, char** argv) {
   unsigned threads = 0;
   if (argc > 2 && std::strcmp(argv[1], "--threads") == 0) {
      threads = static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10));
      argc -= 2;
      argv += 2;
   }
   if (argc < 2 || argc > 4) {
      std::fprintf(stderr, "usage: simulation [--threads N] <first seed> [seeds] [steps]\n");
      return 2;
   }
   unsigned const first = static_cast<unsigned>(std::strtoul(argv[1], nullptr, 10));
   unsigned const count = argc > 2 ? static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10)) : 1;
   int const steps = argc > 3 ? std::atoi(argv[3]) : 400;
   int failed = 0;
   long comparisons = 0;
   if (threads > 0) {
      failed = simulateThreaded(first, count, steps, threads, comparisons);
   } else {
      for (unsigned seed = first; seed < first + count; ++seed) failed += simulate(seed, steps, comparisons) ? 0 : 1;
   }
   std::printf("%u seeds from %u, %d steps each: %ld idle comparisons, %d failed\n", count, first, steps, comparisons,
               failed);
   return failed == 0 ? 0 : 1;
}
