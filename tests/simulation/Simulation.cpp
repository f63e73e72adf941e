// A seeded simulation of two ends that own roots, mirror each other's, and
// talk over links whose outputs are kept near full, whose bytes are cut
// anywhere, and which stall, drop and come back. Reactors throw, leave, and
// on the end that writes a root change it from inside a hook. Whenever the
// links are idle each mirror must equal its owner, and every reference name
// the same entity at both ends: its collection's member under that key, or
// one that has left its collection, with the same values. At the end nothing
// may be left alive.
//
// While a mount or a reconnect sends a's whole state, a reactor on b's copy
// of a's supplies changes it from its hooks: the supply it hears come, its
// fans, other supplies, or all of them; one on a's makes again what b's took
// out. b's copy of a's FRU data overrides
// setters so that one value sets another. Descriptors that supplies name are
// taken out and made again while the outputs are full.
//
// With --hostile, reactors on both ends also remove what they hear about,
// make it again with other values, add members while their owner is
// destroyed, drop the last pointer to what they watch, change other
// entities and release the links, all from inside their hooks. Where such
// an act leaves a mirror's state undefined (a write from the mirror's side,
// a released or failed link), the ends connect afresh before they compare.
//
// With --peer, a peer lies (records quoted from a link with real ids, sent
// again from the wrong side, destroyed records, markers and sync modes),
// roots are mounted read-only, a's first two roots go to a third end over a
// second link, the writing of a's devices changes hands at each drain, slot
// configurations, fans, descriptors and presence entries are taken out, and
// slot states, FRU data and poll intervals change. At every idle point the
// tables of each link are bounded by the live entities.
//
//    simulation 17                 one seed, exactly as it ran before
//    simulation 1 10000            ten thousand seeds from 1
//    simulation --hostile 1 200    the same with hostile reactors
//    simulation --peer 1 200       the same with a lying peer and the rest
#include <Ostrel/Ostrel.h>
#include <OstrelFixed/OstrelFixed.h>
#include <OstrelSlot/OstrelSlot.h>
#include <Vyr/Vyr.h>
#include <Vyr/log/StreamAdapter.h>
#include <Vyr/reflection/GenericIf.h>
#include <Vyr/reflection/Value.h>

#include "Records.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <functional>
#include <latch>
#include <map>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <sys/socket.h>
#include <unistd.h>

namespace PS = Hardware::PowerSupply;
namespace Slot = Hardware::PowerSupplySlot;
namespace Fixed = Hardware::PowerSupplyFixed;

namespace {

using Random = std::mt19937;

// How one pair of ends runs.
struct Options {
   bool hostile = false;
   bool peer = false;
};

// Whether seeds run at once, each pair of ends on a thread of its own; a
// world is then released on another thread than the one that ran it.
bool threaded = false;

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

// Which entity each reference names at an owner and at its copy: the same
// one every time, a member of its root at both ends or at neither, and one
// outside its root with the same values.
class SameEntities {
 public:
   void check(Vyr::Entity const* owned, bool ownedInRoot, Vyr::Entity const* copied, bool copiedInRoot,
              std::string const& what) {
      if (!owned != !copied) fail(what + " names an entity at one end only");
      if (!owned) return;
      if (ownedInRoot != copiedInRoot) {
         fail(what + " names a member of its root at " + (ownedInRoot ? "the owner" : "the copy") + " only");
      }
      auto const [at, made] = there_.try_emplace(owned, copied);
      auto const [back, madeBack] = back_.try_emplace(copied, owned);
      if (at->second != copied || back->second != owned) fail(what + " names another entity than it did before");
      if (made && !ownedInRoot) {
         Vyr::Ptr<Vyr::Entity> const o(const_cast<Vyr::Entity*>(owned));
         Vyr::Ptr<Vyr::Entity> const c(const_cast<Vyr::Entity*>(copied));
         if (snapshot({o}) != snapshot({c})) fail(what + " names an entity outside its root whose values differ");
      }
   }

 private:
   [[noreturn]] static void fail(std::string const& why) { throw std::runtime_error(why); }
   std::map<Vyr::Entity const*, Vyr::Entity const*> there_;
   std::map<Vyr::Entity const*, Vyr::Entity const*> back_;
};

// The descriptors that a root's supplies name, at the owner and at a copy.
void sameDescriptors(PS::Config const& owner, PS::Config const& copy, std::string const& what) {
   SameEntities same;
   auto const inRoot = [](PS::Config const& root, SmbusUdex::UdexDesc const* d) {
      return d && root.udexDesc(d->name()).get() == d;
   };
   for (SmbusUdex::UdexDesc* d : owner.udexDesc()) {
      same.check(d, true, copy.udexDesc(d->name()).get(), true, what + " descriptor " + std::string(d->name().view()));
   }
   for (PS::Device* d : owner.powerSupply()) {
      auto const c = copy.powerSupply(d->slot());
      if (!c) throw std::runtime_error(what + " lacks supply " + std::to_string(d->slot()));
      auto const o = d->udexDesc();
      auto const m = c->udexDesc();
      same.check(o.get(), inRoot(owner, o.get()), m.get(), inRoot(copy, m.get()),
                 what + " supply " + std::to_string(d->slot()) + "'s descriptor");
   }
}

// The slot configurations that slot statuses name, at the owner of the
// statuses and at its copy; each names a member of its end's slots root.
void sameConfigs(Slot::Status const& owner, Slot::Config const& ownerSlots, Slot::Status const& copy,
                 Slot::Config const& copySlots, std::string const& what) {
   SameEntities same;
   auto const inRoot = [](Slot::Config const& root, Slot::SlotConfig const* s) {
      return s && root.slotConfig(s->name()).get() == s;
   };
   for (Slot::SlotStatus* s : owner.slotStatus()) {
      auto const c = copy.slotStatus(s->name());
      if (!c) throw std::runtime_error(what + " lacks status " + std::string(s->name().view()));
      auto const o = s->config();
      auto const m = c->config();
      same.check(o.get(), inRoot(ownerSlots, o.get()), m.get(), inRoot(copySlots, m.get()),
                 what + " status " + std::string(s->name().view()) + "'s configuration");
   }
}

class World;

// The hostile reactors. Each holds what it watches counted, so that when it
// lets go the entity may go with it, inside the hook.
struct DescriptorTaker : SmbusUdex::UdexDesc::Notifiee {
   World* world = nullptr;
   void onKytalAccelId() override;
   void onWriteDelay() override;
};

struct RootMeddler : PS::Config::Notifiee {
   World* world = nullptr;
   using PS::Config::Notifiee::onPowerSupply;
   using PS::Config::Notifiee::onUdexDesc;
   void onPowerSupply(unsigned int slot) override;
   void onUdexDesc(Vyr::Name name) override;
};

struct DeviceFiller : PS::Device::Notifiee {
   World* world = nullptr;
   bool mirrored = false;
   using PS::Device::Notifiee::onFan;
   using PS::Device::Notifiee::onTempSensor;
   void onFan(PS::FanId id) override;
   void onTempSensor(PS::TempSensorId id) override;
};

struct FanMeddler : PS::Fan::Notifiee {
   World* world = nullptr;
   bool mirrored = false;
   void onMaxRpm() override;
};

struct SlotTaker : Slot::SlotConfig::Notifiee {
   World* world = nullptr;
   void onSlotCoolingIndependent() override;
};

// On b's copy of a's supplies: while a's whole state arrives, changes the copy
// as it hears supplies come.
struct CopyMeddler : PS::Config::Notifiee {
   World* world = nullptr;
   using PS::Config::Notifiee::onPowerSupply;
   void onPowerSupply(unsigned int slot) override;
};

// On a's supplies: while the whole state goes to b, makes again a supply that
// b's copy took out.
struct Restorer : PS::Config::Notifiee {
   World* world = nullptr;
   using PS::Config::Notifiee::onPowerSupply;
   void onPowerSupply(unsigned int slot) override;
};

// b's copy of a's FRU data: a value it is given sets another with it, one
// that a never sets itself, so that only the copy writes it.
struct LinkedFru : Hardware::HxmStatus {
   using HxmStatus::HxmStatus;
   void lastPresentTimeIs(double const& seconds) override {
      HxmStatus::lastPresentTimeIs(seconds);
      confirmFieldLenIs(static_cast<unsigned>(seconds * 8));  // a later row
   }
   void confirmFieldOffsetIs(unsigned int offset) override {
      hxmErrorIs(static_cast<HxmError>(offset % 4));  // an earlier row
      HxmStatus::confirmFieldOffsetIs(offset);
   }
};

struct End {
   char const* name;
   std::vector<Vyr::Ptr<Vyr::Entity>> own;
   // Per root of its own, whether the peer may only read it.
   std::vector<bool> readOnly;
   // Copies of the peer's roots, kept across reconnects; in the peer's order.
   std::vector<Vyr::Ptr<Vyr::Entity>> copies;
   // Voltage and current sensors, mounted on their own: the newest of each kind.
   std::vector<Vyr::Ptr<Vyr::Entity>> sensors;
   std::vector<Vyr::Ptr<Vyr::PtrInterface>> reactors;
};

class World {
 public:
   World(unsigned seed, Options const& options)
       : random_(seed), options_(options), liveBefore_(Vyr::Entity::liveCount()) {
      a_.name = "a";
      b_.name = "b";
      psu_ = PS::configFactory("psu");
      cells_ = Vyr::make<PS::CellConfig>("cells");
      cli_ = PS::cliConfigFactory("cli");
      slots_ = Slot::configFactory("slots");
      fru_ = Vyr::make<Hardware::HxmStatus>("fru");
      a_.own = {psu_, cells_, cli_, slots_, fru_};
      statuses_ = Slot::statusFactory("statuses");
      fixed_ = Fixed::configFactory("fixed");
      dir_ = PS::powerStatusPtrDirFactory("dir");
      b_.own = {statuses_, fixed_, dir_};
      a_.copies = {Vyr::make<Slot::Status>("statuses"), Vyr::make<Fixed::Config>("fixed"),
                   Vyr::make<PS::PowerStatusPtrDir>("dir")};
      b_.copies = {Vyr::make<PS::Config>("psu"), Vyr::make<PS::CellConfig>("cells"), Vyr::make<PS::CliConfig>("cli"),
                   Vyr::make<Slot::Config>("slots"), Vyr::make<LinkedFru>("fru")};
      // A third end mirrors two of a's roots over a link of its own.
      c_.name = "c";
      if (options_.peer) c_.copies = {Vyr::make<PS::Config>("psu"), Vyr::make<PS::CellConfig>("cells")};
      // Enough to send that a mount fills the outputs many times over.
      for (unsigned slot = 100; slot < 600; ++slot) {
         auto d = psu_->powerSupplyIs(slot, slot, slot, nullptr, Fru::GenerationId(slot));
         d->fanIs(PS::FanId(1), nullptr, nullptr)->maxRpmIs(slot);
      }
      if (options_.hostile) hostile<RootMeddler>(a_, psu_);
      hostile<CopyMeddler>(b_, b_.copies[0]);
      if (!options_.hostile) hostile<Restorer>(a_, psu_);
      mount();
   }

   // One step of the world; the number of idle comparisons made so far.
   void step() {
      if (options_.peer && below(random_, 40) == 0) {
         lie();
         return;
      }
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
            } catch (std::runtime_error const&) {
               // A reactor's own trouble, heard by the end that writes.
               if (!bWrites_) throw;
            }
         }
      } else if (roll < 95) {
         move(below(random_, 2) == 0);
      } else if (roll < 99) {
         drain();
      } else {
         mount();
      }
   }

   // Connects afresh and lets the whole state arrive, with nothing changed
   // meanwhile but what reactors do from their hooks; then the ends must agree.
   void mount() {
      connect();
      mounting_ = true;
      settle();
      mounting_ = false;
   }

   // Runs the links until idle and compares. Ends left unsettled, by an act
   // of this drain or of any step since they last connected, connect afresh;
   // after a few rounds the reactors calm down, so the last round settles.
   void drain() {
      if (options_.peer && below(random_, 3) == 0) {
         // A slot configuration goes once nothing names it, at either end.
         Vyr::Name const name = nameAt("s", below(random_, 8));
         statuses_->slotStatusDel(name);
         settle();
         slots_->slotConfigDel(name);
      }
      settle();
      // Both directions have drained: the writing of a's devices may change hands.
      if (options_.peer && !options_.hostile && !a_.readOnly[0] && below(random_, 3) == 0) bWrites_ = !bWrites_;
   }

   void settle() {
      // What left the ends unsettled since the last drain, a lie among it,
      // counts as much as what the drain itself does.
      for (int round = 0;; ++round) {
         calm_ = round >= 3;
         idle();
         if (options_.hostile) dropOrphanStatuses();
         if (!unsettled_) break;
         connect();
      }
      calm_ = false;
      compare();
   }

   void finish() {
      drain();
      for (auto& link : links_) link = nullptr;
      a_.reactors.clear();
      b_.reactors.clear();
   }

   // Threaded: the steps run in stretches, each on a thread of its own, so
   // the links move. A new thread's first call on each link is one public
   // member, the next in turn at each move, while the thread it took over
   // from lets go of devices that only it still held: their ends reach the
   // links as those calls are made.
   void runMoving(int steps, int done = 0, unsigned move = 0) {
      int const stretch = std::min(25, steps - done);
      for (int i = 0; i < stretch; ++i) step();
      if (done + stretch >= steps) return;
      std::vector<Vyr::Ptr<PS::Device>> held;
      for (unsigned slot = 700; slot < 704; ++slot) {
         auto const d = writer().powerSupplyIs(slot, slot, slot, nullptr, Fru::GenerationId(slot));
         d->fanIs(PS::FanId(1), nullptr, nullptr)->maxRpmIs(slot);
         held.push_back(d);
         writer().powerSupplyDel(slot);
      }
      std::latch handed(1);
      std::exception_ptr error;
      std::thread next([&] {
         handed.wait();
         try {
            firstCalls(move % 11);
            runMoving(steps, done + stretch, move + 1);
         } catch (...) {
            error = std::current_exception();
         }
      });
      handed.count_down();
      held.clear();
      next.join();
      if (error) std::rethrow_exception(error);
   }

   // Public member `member` as each link's first call on this thread. What
   // a take or a transfer hands out reaches the peer once every link has
   // had its first call: applied, it changes what the others carry. The
   // ends of the second link, which take no mount of a sensor, are asked
   // whether they are idle instead. A failure is handled as in pass.
   void firstCalls(unsigned member) {
      Vyr::Ptr<Vyr::Link> const called[4] = {links_[0], links_[1], links_[2], links_[3]};
      std::vector<std::byte> handedOut[4];
      try {
         for (int i = 0; i < 4; ++i) {
            if (called[i]) handedOut[i] = firstCall(*called[i], i, member);
         }
         for (int i = 0; i < 4; ++i) {
            if (options_.peer && i < 2 && sent_[i].size() < tapBytes) {
               sent_[i].insert(sent_[i].end(), handedOut[i].begin(), handedOut[i].end());
            }
            if (!handedOut[i].empty() && links_[i ^ 1] && links_[i ^ 1] == called[i ^ 1]) {
               links_[i ^ 1]->give(handedOut[i]);
            }
         }
      } catch (Vyr::Exception const& e) {
         if (!options_.hostile && !forged_) throw;
         ++linkFailures_;
         if (std::getenv("SIMULATION_VERBOSE")) std::fprintf(stderr, "link failed: %s\n", e.what());
         connect();
      }
   }

   // The bytes for the peer that the call handed out.
   std::vector<std::byte> firstCall(Vyr::Link& link, int i, unsigned member) {
      std::vector<std::byte> out;
      switch (member) {
         case 0:
            (void)link.idle();
            break;
         case 1:
            (void)link.sizes();
            break;
         case 2:
            (void)link.peerName();
            break;
         case 3:
            (void)link.demuxer().reactors();
            break;
         case 4:
            (void)link.out().queued();
            break;
         case 5:
            (void)link.mirror<PS::Config>("psu");
            break;
         case 6:
            link.mirrorIs(Vyr::make<PS::Status>("unmirrored"));
            break;
         case 7:
            if (i < 2) {
               link.mountIs((i == 0 ? a_ : b_).sensors[0]);
            } else {
               (void)link.idle();
            }
            break;
         case 8:
            link.give({});
            break;
         case 9:
            out.resize(700);
            out.resize(link.take(out));
            break;
         default: {
            // Through a socket whose other end is read here.
            int ends[2];
            if (::socketpair(AF_UNIX, SOCK_STREAM, 0, ends) != 0) fail("no socket pair");
            bool const open = link.transfer(ends[0]);
            std::array<std::byte, 4096> chunk;
            for (ssize_t got; (got = ::recv(ends[1], chunk.data(), chunk.size(), MSG_DONTWAIT)) > 0;) {
               out.insert(out.end(), chunk.begin(), chunk.begin() + got);
            }
            ::close(ends[0]);
            ::close(ends[1]);
            if (!open) fail("a link's transfer saw its peer close");
         }
      }
      return out;
   }

   int comparisons() const noexcept { return comparisons_; }
   int linkFailures() const noexcept { return linkFailures_; }
   int hostileActs() const noexcept { return hostileActs_; }
   int linkReleases() const noexcept { return linkReleases_; }
   int lies() const noexcept { return lies_; }
   int liesRefused() const noexcept { return liesRefused_; }

   // ---- what hostile reactors reach from their hooks

   // Whether a hostile reactor acts now: one act at a time, one in `n` hooks.
   bool acts(unsigned n) {
      if (calm_ || acting_ > 0) return false;
      return below(random_, n) == 0;
   }
   struct Acting {
      explicit Acting(World& w) : world(w) {
         ++world.acting_;
         ++world.hostileActs_;
      }
      ~Acting() { --world.acting_; }
      Acting(Acting const&) = delete;
      Acting& operator=(Acting const&) = delete;
      World& world;
   };
   Random& random() noexcept { return random_; }
   // Whether a device names the descriptor: one taken out would hold the
   // device back from the peer for good.
   bool inUse(SmbusUdex::UdexDesc const& desc) const { return inUse(*psu_, desc); }
   static bool inUse(PS::Config const& psu, SmbusUdex::UdexDesc const& desc) {
      for (PS::Device* d : psu.powerSupply()) {
         if (d->udexDesc().get() == &desc) return true;
      }
      return false;
   }
   PS::Config& psu() noexcept { return *psu_; }
   // The copy of a's devices that is written now: a's own, or b's once handed over.
   PS::Config& writer() noexcept { return bWrites_ ? static_cast<PS::Config&>(*b_.copies[0]) : *psu_; }
   Slot::Config& slots() noexcept { return *slots_; }
   // A change made on a mirror's side: the mirror's state is undefined until
   // the ends connect afresh.
   void unsettle() noexcept { unsettled_ = true; }
   // The last pointer to a link goes, whatever it is doing.
   void releaseLink() {
      unsettled_ = true;
      ++linkReleases_;
      links_[below(random_, 2)] = nullptr;
   }
   void descriptorIs(unsigned r) {
      writer().udexDescIs(nameAt("bus", r % 3), nullptr, Hardware::KytalAccelId(r % 100), Hardware::SmbusId(1),
                          Hardware::SmbusDeviceId(2), Hardware::SmbusAddrSize::addrSize1, false,
                          Hardware::SmbusDelay(r % 1000), Hardware::SmbusDelay(1), false, Hardware::SmbusTimeout(5),
                          Hardware::KytalAgentId(0));
   }
   // Whether b's copy of a's supplies may be changed from a reactor now: a's
   // whole state arrives, and the copy is b's to write.
   bool copyMeddles() const noexcept { return mounting_ && !a_.readOnly[0]; }
   // b's copy changes as one of its supplies arrives: the supply, its fans,
   // another supply, or all of them.
   void meddleWithCopy(unsigned slot) {
      // With a's hostile reactors acting meanwhile, two ends write a's root.
      if (options_.hostile) unsettled_ = true;
      auto& copy = static_cast<PS::Config&>(*b_.copies[0]);
      unsigned const r = static_cast<unsigned>(random_());
      auto const device = copy.powerSupply(r % 4 == 0 ? r / 4 % 40 : slot);
      switch (r % 16) {
         case 0:
         case 1:
            copy.powerSupplyDel(r / 16 % 40);
            break;
         case 2:
            if (r / 16 % 32 == 0) copy.powerSupplyDelAll();
            break;
         case 3:
         case 4:
         case 5:
            if (device) device->fanIs(PS::FanId(1 + r / 16 % 4), nullptr, nullptr)->maxRpmIs(r / 64 % 30000);
            break;
         default:
            if (device) device->readyIs(r / 16 % 2 != 0);
      }
   }
   // Something the end of the reactor owns changes.
   void changeOwn(bool mirrored, unsigned r) {
      if (!mirrored) {
         descriptorIs(r);
      } else if (r % 2) {
         dir_->statusIs(Vyr::make<PS::Status>(nameAt("st", r % 5)));
      } else {
         fixed_->fixedConfigIs(Fru::SlotId(r % 6), "PS", nullptr, nullptr);
      }
   }

 private:
   [[noreturn]] void fail(std::string const& why) { throw std::runtime_error(why); }

   bool allIdle() const {
      for (int i = 0; i < (options_.peer ? 4 : 2); ++i) {
         if (!links_[i] || !links_[i]->idle()) return false;
      }
      return true;
   }

   void idle() {
      for (int i = 0; i < 100000; ++i) {
         if (allIdle()) return;
         move(true);
         move(false);
      }
      fail("the links do not go idle");
   }

   // A slot status whose configuration left the peer's root names what the
   // peer can never mount again: its owner removes it.
   void dropOrphanStatuses() {
      std::vector<Vyr::Name> orphans;
      for (Slot::SlotStatus* s : statuses_->slotStatus()) {
         if (auto const config = s->config(); config && !config->parent()) orphans.push_back(s->name());
      }
      for (auto const& name : orphans) statuses_->slotStatusDel(name);
      if (!orphans.empty()) unsettled_ = true;
   }

   template <class R, class E>
   void hostile(End& end, Vyr::Ptr<E> const& entity, bool mirrored = false) {
      auto r = Vyr::make<R>();
      r->world = this;
      if constexpr (requires { r->mirrored; }) r->mirrored = mirrored;
      r->isRegisteredNotifieeIs(true);
      r->notifierIs(entity);
      end.reactors.push_back(r);
   }

   // Fresh links bring every copy back in step: what unsettled the ends is past.
   void connect() {
      unsettled_ = false;
      links_[0] = Vyr::make<Vyr::Link>("b", 64 * 1024);
      links_[1] = Vyr::make<Vyr::Link>("a", 64 * 1024);
      for (auto const& copy : a_.copies) links_[0]->mirrorIs(copy);
      for (auto const& copy : b_.copies) links_[1]->mirrorIs(copy);
      accessesPick(a_);
      accessesPick(b_);
      // What the slot statuses name: the copy of the configuration root and its elements.
      for (std::size_t i = 0; i < a_.own.size(); ++i) links_[0]->mountIs(a_.own[i], access(a_, i));
      for (std::size_t i = 0; i < b_.own.size(); ++i) links_[1]->mountIs(b_.own[i], access(b_, i));
      sensorsRenew(a_, *links_[0]);
      sensorsRenew(b_, *links_[1]);
      if (!options_.peer) return;
      // A fresh mount is the owner's writing.
      bWrites_ = false;
      forged_ = false;
      for (auto& bytes : sent_) bytes.clear();
      // The same roots of a on a second link, to an end that owns nothing.
      links_[2] = Vyr::make<Vyr::Link>("c", 64 * 1024);
      links_[3] = Vyr::make<Vyr::Link>("a", 64 * 1024);
      for (auto const& copy : c_.copies) links_[3]->mirrorIs(copy);
      bool const readOnly = below(random_, 2) == 0;
      for (std::size_t i = 0; i < c_.copies.size(); ++i) {
         links_[2]->mountIs(a_.own[i], readOnly ? Vyr::Link::Access::readOnly : Vyr::Link::Access::readWrite);
      }
   }

   // Some roots only to be read; an end whose peer owns roots on the same
   // link keeps one it may write, or the peer could send it nothing.
   void accessesPick(End& end) {
      end.readOnly.assign(end.own.size(), false);
      if (!options_.peer) return;
      for (std::size_t i = 0; i < end.own.size(); ++i) end.readOnly[i] = below(random_, 3) == 0;
      // The copy of a's FRU data writes what its setters set with a's values.
      if (&end == &a_) end.readOnly[4] = false;
      if (std::find(end.readOnly.begin(), end.readOnly.end(), false) == end.readOnly.end()) end.readOnly.back() = false;
   }
   static Vyr::Link::Access access(End const& end, std::size_t i) {
      return end.readOnly[i] ? Vyr::Link::Access::readOnly : Vyr::Link::Access::readWrite;
   }

   // A peer that lies: a record one end's link wrote, with the ids of real
   // entities, given again to the other end, or to the writer as if from the
   // other end; or a destroyed record, a transaction marker or a sync mode
   // naming the record's entity. The receiver closes the link with an error
   // or is left as it was; heard by the owner of what it names, a root the
   // peer may only read never changes, and an owner left as it was still
   // reaches its mirror, unless the lie began a whole transfer that the peer
   // never ends: the owner then rightly takes what the peer sends of a member
   // it changed since as crossed by its own change, and the two stay apart
   // until a new link.
   void lie() {
      unsigned const from = below(random_, 2);
      std::vector<Records::Record> const records = Records::recordsOf(sent_[from]);
      if (records.empty() || !links_[0] || !links_[1]) return;
      Records::Record r = records[below(random_, static_cast<unsigned>(records.size()))];
      bool const toOwner = below(random_, 2) == 0;
      Vyr::EntityId const id = r.header.entityId == Records::Log::wholeEntityRecordId && Records::endsWithOwnId(r)
                                   ? Records::ownIdOf(r)
                                   : r.header.entityId;
      // A begin marker, or the sync mode that begins a resync of collections.
      bool opensTransfer = false;
      switch (below(random_, 5)) {
         case 0:
            break;
         case 1:
            r = {{id, Records::Log::FrameworkId::destroyed, 0, 0, 0, 0}, {}};
            break;
         case 2:
         case 3: {
            auto const type = static_cast<std::uint8_t>(below(random_, 3));
            opensTransfer = type == 0;
            r = {{id, Records::Log::FrameworkId::transaction, 0, 9, 0, 0},
                 Records::transactionPayload(r.header.attributeId < 0 ? -r.header.attributeId : r.header.attributeId,
                                             type, 0)};
            break;
         }
         default: {
            auto const mode = static_cast<std::uint8_t>(below(random_, 3));
            opensTransfer = mode == 2;
            r = {{id, Records::Log::FrameworkId::syncMode, 0, 4, 0, 0}, {0, 0, 0, mode}};
         }
      }
      if (toOwner) r = Records::fromOtherSide(r);
      std::vector<std::byte> const bytes = Records::written(*liar_, r.header, r.payload);
      unsigned const to = toOwner ? from : 1 - from;
      if (!recordFinish(to)) return;
      // A link writes its own entities' ids odd: an end that writes a root of
      // the peer's, once handed over, names the peer's entities even.
      bool const toItsOwner = (to == from) == ((id & 1u) != 0);
      End const& owner = to == 0 ? a_ : b_;
      // Each beside the copies of the peer's roots: an element that names one
      // is held back from a snapshot without it, and a change to it unseen.
      std::vector<Vyr::Ptr<Vyr::Entity>> readOnly = owner.copies;
      std::vector<Vyr::Ptr<Vyr::Entity>> writable = owner.copies;
      for (std::size_t i = 0; i < owner.own.size(); ++i)
         (owner.readOnly[i] ? readOnly : writable).push_back(owner.own[i]);
      std::vector<std::byte> const readOnlyBefore = snapshot(readOnly);
      std::vector<std::byte> const writableBefore = snapshot(writable);
      std::vector<std::byte> const copiesBefore = snapshot(owner.copies);
      ++lies_;
      forged_ = true;
      try {
         links_[to]->give(bytes);
      } catch (Vyr::Exception const& e) {
         ++liesRefused_;
         if (std::getenv("SIMULATION_VERBOSE")) std::fprintf(stderr, "lie refused: %s\n", e.what());
         unsettled_ = true;
         connect();
         return;
      }
      // An element this end made in the peer's root has its id: a change to
      // the copy is the peer's own writing, with nothing read-only in it.
      if (toItsOwner && snapshot(owner.copies) == copiesBefore && snapshot(readOnly) != readOnlyBefore) {
         fail("a root the peer may only read changed");
      }
      // What an owner seems to tell its mirror is undone only by a new link,
      // the mirror's links to what it names among it; a mirror's write
      // changes the owner, which tells nobody back.
      if (!toItsOwner || opensTransfer || snapshot(writable) != writableBefore) unsettled_ = true;
   }

   // Bytes from one end to the other, cut anywhere. The links are reached
   // through their slots alone, so a reactor that releases one from a hook
   // drops its last pointer. With hostile reactors a link may fail; the
   // ends then connect afresh.
   void move(bool aToB) {
      if (!links_[0] || !links_[1] || (options_.peer && (!links_[2] || !links_[3]))) connect();
      pass(aToB ? 0 : 1, aToB ? 1 : 0);
      if (options_.peer && links_[2] && links_[3]) pass(aToB ? 2 : 3, aToB ? 3 : 2);
   }

   // A lie is a record of the peer's own: told in the middle of one that
   // the receiver holds part of, it would break the stream instead. The rest
   // of that record goes first; false if it does not come whole.
   bool recordFinish(unsigned to) {
      Vyr::Ptr<Vyr::Link> const link = links_[to];
      for (;;) {
         Vyr::Ptr<Vyr::NboAttrLog::In> const in = link->demuxer().in();
         std::uint32_t const held = in ? in->unread() : 0;
         if (held == 0) return true;
         std::size_t need = Records::Log::frameLengthBytes - std::min(held, Records::Log::frameLengthBytes);
         if (need == 0) {
            std::array<std::byte, Records::Log::frameLengthBytes> length;
            in->peek(length);
            need = Records::Log::frameLengthBytes + Records::bigEndian(length) - held;
         }
         int const from = 1 - static_cast<int>(to);
         if (pass(from, static_cast<int>(to), need) == 0 || links_[to] != link) return false;
      }
   }

   void pass(int from, int to) { pass(from, to, 1 + below(random_, 700)); }

   // The bytes handed over; none once the link failed.
   std::size_t pass(int from, int to, std::size_t bytes) {
      std::vector<std::byte> buffer(bytes);
      try {
         std::size_t const n = links_[from]->take(buffer);
         if (options_.peer && from < 2 && sent_[from].size() < tapBytes) {
            sent_[from].insert(sent_[from].end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(n));
         }
         if (links_[to]) links_[to]->give({buffer.data(), n});
         return n;
      } catch (Vyr::Exception const& e) {
         // What a lie or a hostile reactor brought about closes a link with an error.
         if (!options_.hostile && !forged_) throw;
         ++linkFailures_;
         if (std::getenv("SIMULATION_VERBOSE")) std::fprintf(stderr, "link failed: %s\n", e.what());
         connect();
         return 0;
      }
   }

   // The entities of this world; with other worlds on other threads, of all.
   std::size_t live() const noexcept {
      std::size_t const now = Vyr::Entity::liveCount();
      return threaded || now < liveBefore_ ? now : now - liveBefore_;
   }

   // What an idle link holds is what the live entities need: an adapter and
   // at most one flow state each, a held state for each part of an adapter,
   // a queue swept once half of it is gone, and no key still owed.
   void checkSizes(Vyr::Link const& link) {
      Vyr::Link::Sizes const s = link.sizes();
      std::size_t const n = live();
      auto const over = [&](char const* what, std::size_t size, std::size_t bound) {
         if (size > bound) {
            fail(std::string("an idle link to ") + link.peerName().charPtr() + " holds " + std::to_string(size) + " " +
                 what + " for " + std::to_string(n) + " live entities");
         }
      };
      over("adapters", s.adapters, n);
      over("peer entities", s.peerEntities, s.adapters);
      over("queue entries", s.scheduled, 2 * s.adapters + 1);
      over("flow states", s.flowIns, s.adapters);
      over("keys owed", s.keysOwed, 0);
      over("named entities", s.named, n);
      over("held states", s.heldStates, Vyr::StreamAdapter::maxModelParts * s.adapters);
   }

   // Sensors belong to no collection and have no name: each end mounts one
   // of each kind as a root, made afresh with another id at every connect,
   // and its peer rebuilds it from its record alone. The ids take no draw, so
   // a seed makes the same choices as before.
   void sensorsRenew(End& end, Vyr::Link& link) {
      ++sensorsMade_;
      end.sensors = {Vyr::make<PS::VoltageSensor>(PS::VoltageSensorId(1 + sensorsMade_ % 10)),
                     Vyr::make<PS::CurrentSensor>(PS::CurrentSensorId(1 + sensorsMade_ * 3 % 10))};
      for (auto const& sensor : end.sensors) link.mountIs(sensor);
   }

   // Found at the peer by the id that the link gave it.
   void sensorsCompare(End const& end, Vyr::Link const& link, Vyr::Link const& peer) {
      for (auto const& sensor : end.sensors) {
         auto const adapter = sensor->vyrNboAttrLogSa(Vyr::Ptr<Vyr::NboAttrLog::Out const>(&link.out()));
         Vyr::Ptr<Vyr::StreamAdapter> const there =
             adapter ? peer.demuxer().reactor(Vyr::NboAttrLog::In::localId(adapter->entityId())) : nullptr;
         Vyr::Ptr<Vyr::Entity> const copy = there ? there->entityHeld() : nullptr;
         if (!copy || snapshot({sensor}) != snapshot({copy})) {
            fail(std::string("a sensor of ") + end.name + " differs at its peer");
         }
      }
   }

   void compare() {
      ++comparisons_;
      for (auto const& link : links_) {
         if (link) checkSizes(*link);
      }
      if (links_[0] && links_[1]) {
         sensorsCompare(a_, *links_[0], *links_[1]);
         sensorsCompare(b_, *links_[1], *links_[0]);
      }
      // Which entity each reference names first, then the values.
      sameDescriptors(*psu_, static_cast<PS::Config const&>(*b_.copies[0]), "b's copy of psu");
      if (options_.peer) sameDescriptors(*psu_, static_cast<PS::Config const&>(*c_.copies[0]), "c's copy of psu");
      sameConfigs(*statuses_, static_cast<Slot::Config const&>(*b_.copies[3]),
                  static_cast<Slot::Status const&>(*a_.copies[0]), *slots_, "a's copy of statuses");
      std::vector<Vyr::Ptr<Vyr::Entity>> atA = a_.own;
      atA.insert(atA.end(), a_.copies.begin(), a_.copies.end());
      std::vector<Vyr::Ptr<Vyr::Entity>> atB = b_.copies;
      atB.insert(atB.end(), b_.own.begin(), b_.own.end());
      if (snapshot(atA) != snapshot(atB)) {
         for (std::size_t i = 0; i < atA.size(); ++i) {
            if (snapshot({atA[i]}) != snapshot({atB[i]})) {
               fail(std::string("a mirror of ") + atA[i]->name().charPtr() + " differs from its owner");
            }
         }
         fail("a mirror differs from its owner");
      }
      if (options_.peer && snapshot({a_.own.begin(), a_.own.begin() + 2}) != snapshot(c_.copies)) {
         fail("a mirror on a second link differs from its owner");
      }
   }

   void change() {
      unsigned const r = static_cast<unsigned>(random_());
      PS::Config& psu = writer();
      switch (below(random_, options_.peer ? 12 : 9)) {
         case 0: {
            unsigned const slot = r % 40;
            if (r % 4 == 0) {
               psu.powerSupplyDel(slot);
            } else {
               auto desc = psu.udexDesc(nameAt("bus", r % 3));
               auto d = psu.powerSupplyIs(slot, slot, slot, desc, Fru::GenerationId(slot));
               if (options_.hostile && r % 7 == 0) hostile<DeviceFiller>(a_, d);
            }
            break;
         }
         case 1:
            if (auto d = psu.powerSupply(r % 40)) {
               auto fan = d->fanIs(PS::FanId(1 + r % 4), nullptr, nullptr);
               // Under the clamp of a's reactors while b writes, or both would.
               fan->maxRpmIs(r % (bWrites_ ? 20000 : 30000));
               if (r % 5 == 0 && !bWrites_) {
                  auto clamp = Vyr::make<Clamp>();
                  clamp->isRegisteredNotifieeIs(true);
                  clamp->notifierIs(fan);
                  a_.reactors.push_back(clamp);
               }
               if (options_.hostile && r % 5 == 1) hostile<FanMeddler>(a_, fan);
            }
            break;
         case 2:
            if (r % 7 == 0) {
               // Never the values that b's copy sets with these.
               fru_->lastPresentTimeIs(r % 100 / 4.0);
               fru_->confirmFieldOffsetIs(r % 50);
               if (r % 3 == 0) fru_->prehxmIs(Vyr::String8(std::string(r % 3000, 'p')));
            } else if (auto d = psu.powerSupply(r % 40)) {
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
               descriptorIs(r);
               auto const desc = psu.udexDesc(nameAt("bus", r % 3));
               // A supply that names it at once: its record may announce the
               // descriptor before the descriptor's own goes.
               if (desc && r % 8 == 3) {
                  psu.powerSupplyIs(40 + r / 8 % 8, 1, 1, desc, Fru::GenerationId(1));
                  // Taken out once part of what is owed has gone: after the
                  // supply's record announced it, maybe before its own record.
                  if (r / 64 % 4 == 0 && !bWrites_) {
                     if (links_[0] && links_[1]) pass(0, 1, 1 + r / 256 % 400);
                     psu.udexDescDel(desc->name());
                  }
               }
               if (options_.hostile && desc) hostile<DescriptorTaker>(a_, desc);
            } else if (r % 8 == 2 && !bWrites_) {
               // Out of the root while supplies name it; made again later. Only
               // the end that owns the root does it: where the other writes,
               // the owner's descriptor may lose its last holder before the
               // record that names it again arrives, which closes the link.
               if (auto desc = psu.udexDesc(nameAt("bus", r / 8 % 3))) psu.udexDescDel(desc->name());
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
            if (auto s = slots_->slotConfig(name); s && !(options_.hostile && r % 3 == 0)) {
               s->seepromOffsetIs(r);
            } else {
               // Hostile: made again, with another cooling, under a reactor that may take it out.
               auto made = slots_->slotConfigIs(name, Fru::SlotId(r % 8), nullptr, nullptr, nullptr, r % 2 != 0);
               if (options_.hostile && r % 5 == 0) hostile<SlotTaker>(a_, made);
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
         case 9:
            // Presence: the interrupts and outputs of a's cells, and the poll intervals.
            switch (r % 4) {
               case 0:
                  cells_->psuPresentInterruptIs(Fru::SlotId(r % 9), Vyr::make<Fru::IntCtrl>(nameAt("i", r % 4)));
                  break;
               case 1:
                  cells_->psuPresentInterruptDel(Fru::SlotId(r % 9));
                  break;
               case 2:
                  cells_->psuPresentGpoDel(Fru::SlotId(r % 9));
                  break;
               default:
                  slots_->pollIntervalIs(r % 40 / 4.0);
                  fixed_->pollIntervalIs(r % 30 / 2.0);
            }
            break;
         case 10: {
            // A slot's state and FRU data at b, its configuration's at a.
            if (auto s = statuses_->slotStatus(nameAt("s", r % 8))) {
               s->stateIs(Slot::SlotStatus::SlotStateInstance(r % 6));
               if (r % 3 == 0) s->identifierNameIs(Vyr::String8(std::string(r % 40, 'i')));
               if (r % 3 == 1) s->compressedHxmIs(Vyr::String8(std::string(r % 3000, 'h')));
               if (r % 5 == 0) s->hxmErrorIs(Hardware::HxmStatus::HxmError(r % 4));
               s->alternateBusIs(r % 2 != 0);
               s->lastPresentTimeIs(r % 1000 / 8.0);
               s->confirmFieldLenIs(r % 64);
            }
            if (auto s = slots_->slotConfig(nameAt("s", r % 7))) {
               s->redundantSeepromOffsetIs(r);
               s->diagsModeIs(r % 2 != 0);
               s->seepromEightBitAddrIs(r % 4 == 0);
               if (!options_.hostile) s->slotCoolingIndependentIs(r % 3 == 0);
            }
            break;
         }
         case 11:
            // Devices ready or not, fans and unused descriptors taken out.
            if (auto d = psu.powerSupply(r % 40)) {
               d->readyIs(r % 2 != 0);
               if (r % 3 == 0) d->fanDel(PS::FanId(1 + r % 4));
               if (r % 5 == 0) {
                  d->powerSupplyEnvStatusIs(Vyr::make<Environment::Power::SupplyStatus>(nameAt("e", r % 3)));
               }
            }
            // Now and then one that supplies name: they go on naming it, out of the root.
            if (auto desc = psu.udexDesc(nameAt("bus", r % 3));
                desc && r % 4 == 0 && ((r % 8 == 4 && !bWrites_) || !inUse(psu, *desc))) {
               psu.udexDescDel(desc->name());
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
                  if (options_.hostile && r % 3 == 0) hostile<FanMeddler>(b_, fan, true);
               }
               if (options_.hostile && r % 5 == 0) hostile<DeviceFiller>(b_, d, true);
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
   Options options_;
   bool calm_ = false;
   // While a mount's whole state arrives, with nothing changed but by reactors.
   bool mounting_ = false;
   bool unsettled_ = false;
   int acting_ = 0;
   int linkFailures_ = 0;
   int hostileActs_ = 0;
   int linkReleases_ = 0;
   bool bWrites_ = false;
   bool forged_ = false;
   int lies_ = 0;
   int liesRefused_ = 0;
   static constexpr std::size_t tapBytes = 256 * 1024;
   // What links 0 and 1 handed out since they were made, for a lie to quote.
   std::vector<std::byte> sent_[2];
   Vyr::Ptr<Vyr::NboAttrLog::Out> liar_ = Vyr::make<Vyr::NboAttrLog::Out>("liar", 64 * 1024);
   End a_;
   End b_;
   End c_;
   Vyr::Ptr<PS::Config> psu_;
   Vyr::Ptr<PS::CellConfig> cells_;
   Vyr::Ptr<PS::CliConfig> cli_;
   Vyr::Ptr<Slot::Config> slots_;
   Vyr::Ptr<Hardware::HxmStatus> fru_;
   Vyr::Ptr<Slot::Status> statuses_;
   Vyr::Ptr<Fixed::Config> fixed_;
   Vyr::Ptr<PS::PowerStatusPtrDir> dir_;
   // a to b, b to a; with a second link, a to c and c to a.
   Vyr::Ptr<Vyr::Link> links_[4];
   std::size_t liveBefore_;
   unsigned sensorsMade_ = 0;
   int comparisons_ = 0;
};

// Takes its descriptor out of the root as one of its values is set again,
// and lets go of it there.
void takeOut(DescriptorTaker& r) {
   World& w = *r.world;
   if (!w.acts(2)) return;
   World::Acting const acting(w);
   auto const desc = r.notifier();
   if (!desc || w.inUse(*desc)) return;
   w.psu().udexDescDel(desc->name());
   r.notifierIs(nullptr);
}
void DescriptorTaker::onKytalAccelId() { takeOut(*this); }
void DescriptorTaker::onWriteDelay() { takeOut(*this); }

// Removes what it hears of, or makes it again with other values.
void RootMeddler::onPowerSupply(unsigned int slot) {
   if (!world->acts(3)) return;
   World::Acting const acting(*world);
   if (world->psu().powerSupply(slot)) {
      world->psu().powerSupplyDel(slot);
   } else {
      world->psu().powerSupplyIs(slot, slot, slot, nullptr, Fru::GenerationId(slot));
   }
}
void RootMeddler::onUdexDesc(Vyr::Name name) {
   if (!world->acts(3)) return;
   World::Acting const acting(*world);
   unsigned const r = static_cast<unsigned>(world->random()());
   if (auto const desc = world->psu().udexDesc(name)) {
      if (!world->inUse(*desc)) world->psu().udexDescDel(name);
   } else {
      world->descriptorIs(r - r % 3 + static_cast<unsigned>(name.view().back() - '0'));
   }
}

// A member that left is replaced, also while the device is destroyed.
void DeviceFiller::onFan(PS::FanId id) {
   if (!world->acts(2)) return;
   World::Acting const acting(*world);
   auto const device = notifier();
   if (!device || device->fan(id)) return;
   if (mirrored) world->unsettle();
   device->tempSensorIs(PS::TempSensorId(id.value()), nullptr, nullptr);
}
void DeviceFiller::onTempSensor(PS::TempSensorId id) {
   if (!world->acts(2)) return;
   World::Acting const acting(*world);
   auto const device = notifier();
   if (!device || device->tempSensor(id)) return;
   if (mirrored) world->unsettle();
   device->fanIs(PS::FanId(id.value()), nullptr, nullptr);
}

// Changes another entity of its end, releases a link, or lets go of its fan.
void FanMeddler::onMaxRpm() {
   if (!world->acts(4)) return;
   World::Acting const acting(*world);
   unsigned const r = static_cast<unsigned>(world->random()());
   switch (r % 3) {
      case 0:
         world->changeOwn(mirrored, r);
         break;
      case 1:
         world->releaseLink();
         break;
      default:
         notifierIs(nullptr);
   }
}

// Takes its slot configuration out as its cooling is set again.
void SlotTaker::onSlotCoolingIndependent() {
   if (!world->acts(2)) return;
   World::Acting const acting(*world);
   auto const slot = notifier();
   if (!slot) return;
   world->slots().slotConfigDel(slot->name());
   notifierIs(nullptr);
}

void Restorer::onPowerSupply(unsigned int slot) {
   if (!world->copyMeddles() || world->psu().powerSupply(slot) || !world->acts(2)) return;
   World::Acting const acting(*world);
   world->psu().powerSupplyIs(slot, slot, slot, nullptr, Fru::GenerationId(slot));
}

void CopyMeddler::onPowerSupply(unsigned int slot) {
   if (!world->copyMeddles() || !world->acts(3)) return;
   World::Acting const acting(*world);
   world->meddleWithCopy(slot);
}

// What the runs did, summed over seeds.
struct Tally {
   long comparisons = 0;
   long hostileActs = 0;
   long linkReleases = 0;
   long linkFailures = 0;
   long lies = 0;
   long liesRefused = 0;
};

// One run of a pair of ends.
bool simulate(unsigned seed, int steps, Options const& options, Tally& tally) {
   std::size_t const before = Vyr::Entity::liveCount();
   try {
      auto world = std::make_unique<World>(seed, options);
      if (threaded) {
         world->runMoving(steps);
      } else {
         for (int i = 0; i < steps; ++i) world->step();
      }
      world->finish();
      tally.comparisons += world->comparisons();
      tally.hostileActs += world->hostileActs();
      tally.linkReleases += world->linkReleases();
      tally.linkFailures += world->linkFailures();
      tally.lies += world->lies();
      tally.liesRefused += world->liesRefused();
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

// Runs the seeds from `first` on `threads` threads at once, seed i on thread
// i modulo `threads`, with thread-safe pointers on.
int simulateThreaded(unsigned first, unsigned count, int steps, unsigned threads, Options const& options,
                     Tally& tally) {
   threaded = true;
   Vyr::VFPtrInterface::enableThreadSafePointers = true;
   std::size_t const before = Vyr::Entity::liveCount();
   std::atomic<int> failed{0};
   std::vector<Tally> tallies(threads);
   std::vector<std::thread> pairs;
   for (unsigned t = 0; t < threads; ++t) {
      pairs.emplace_back([&, t] {
         for (unsigned seed = first + t; seed < first + count; seed += threads) {
            if (!simulate(seed, steps, options, tallies[t])) failed.fetch_add(1);
         }
      });
   }
   for (auto& p : pairs) p.join();
   for (Tally const& t : tallies) {
      tally.comparisons += t.comparisons;
      tally.hostileActs += t.hostileActs;
      tally.linkReleases += t.linkReleases;
      tally.linkFailures += t.linkFailures;
      tally.lies += t.lies;
      tally.liesRefused += t.liesRefused;
   }
   if (Vyr::Entity::liveCount() != before) {
      std::fprintf(stderr, "%zu entities left alive\n", Vyr::Entity::liveCount() - before);
      failed.fetch_add(1);
   }
   return failed.load();
}
}  // namespace

int main(int argc, char** argv) {
   Options options;
   unsigned threads = 0;
   for (bool more = true; more && argc > 1;) {
      if (std::strcmp(argv[1], "--hostile") == 0 || std::strcmp(argv[1], "--peer") == 0) {
         (argv[1][2] == 'h' ? options.hostile : options.peer) = true;
         --argc;
         ++argv;
      } else if (argc > 2 && std::strcmp(argv[1], "--threads") == 0) {
         threads = static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10));
         argc -= 2;
         argv += 2;
      } else {
         more = false;
      }
   }
   if (argc < 2 || argc > 4) {
      std::fprintf(stderr, "usage: simulation [--hostile] [--peer] [--threads N] <first seed> [seeds] [steps]\n");
      return 2;
   }
   unsigned const first = static_cast<unsigned>(std::strtoul(argv[1], nullptr, 10));
   unsigned const count = argc > 2 ? static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10)) : 1;
   int const steps = argc > 3 ? std::atoi(argv[3]) : 400;
   int failed = 0;
   Tally tally;
   if (threads > 0) {
      failed = simulateThreaded(first, count, steps, threads, options, tally);
   } else {
      for (unsigned seed = first; seed < first + count; ++seed) failed += simulate(seed, steps, options, tally) ? 0 : 1;
   }
   std::printf("%u seeds from %u, %d steps each: %ld idle comparisons, %d failed\n", count, first, steps,
               tally.comparisons, failed);
   if (options.hostile) {
      std::printf("hostile: %ld acts from hooks, %ld links released, %ld links failed\n", tally.hostileActs,
                  tally.linkReleases, tally.linkFailures);
   }
   if (options.peer) std::printf("peer: %ld lies told, %ld refused with an error\n", tally.lies, tally.liesRefused);
   return failed == 0 ? 0 : 1;
}
