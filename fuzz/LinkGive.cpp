// Bytes from a peer, cut anywhere, given to an end that has some or every
// kind of root mounted, or to an end that mirrors them after real traffic.
// Nothing may crash, assert, hang or leak; bad bytes close the link with an
// error.
//
// The input: a mode byte (bit 7: to a mirror; bit 6: the slot status carries
// its long serial number; bits 0 to 5: the size of the pieces the bytes are
// cut into), a byte that picks the roots (bit i mounts root i; none mounts
// them all), then the bytes. An input that picks a few roots replays only
// their first state, so most runs are quick.
//
// The roots of each pick and what their mount writes are made once per
// process. Each input gets a fresh link, on which the kept roots must write
// those same bytes; an input that changed them has them made again before it
// returns, so no input leaves anything behind for the next, nor its coverage.
#include "Records.h"
#include "World.h"

#include <Vyr/log/StreamAdapter.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <unordered_map>
#include <vector>

namespace {

[[noreturn]] void broken(char const* promise) {
   std::fprintf(stderr, "LinkGive: %s\n", promise);
   std::abort();
}

// Which roots an input mounts, and whether the slot status's serial is the
// long one; picks that mount the same world are one.
struct Choice {
   std::uint8_t roots;
   bool longSerial;

   static Choice of(std::uint8_t mode, std::uint8_t roots) {
      static_assert(FuzzWorld::rootCount == 8, "a byte picks the roots");
      if (roots == 0) roots = 0xff;
      bool const hasStatus = (roots >> FuzzWorld::slotStatusRoot & 1) != 0;
      return {roots, hasStatus && (mode & 0x40) != 0};
   }
   unsigned key() const { return roots | unsigned{longSerial} << 8; }
};

// The owner's roots, and every entity their mount announces, watched through
// change counts and serial numbers: a pointer held would keep alive what the
// peer removes.
class World {
 public:
   explicit World(Choice choice) : choice_(choice) { make(); }

   // The roots the choice mounts, in their order.
   std::vector<Vyr::Ptr<Vyr::Entity>> const& mounted() const { return mounted_; }
   // What a fresh mount of fresh roots writes: equal bytes, equal state.
   std::vector<std::byte> const& first() const { return first_; }

   // Made again when an input has changed anything of them.
   void restore() {
      if (changes() != changes_) make();
   }

 private:
   struct Watched {
      Vyr::Entity const* entity;
      std::uint64_t serial;
   };

   void make() {
      watched_.clear();
      // Every root is kept, so that what a mounted one refers to lives.
      all_ = FuzzWorld::roots(choice_.longSerial);
      mounted_.clear();
      for (std::size_t i = 0; i < all_.size(); ++i) {
         if (choice_.roots >> i & 1) mounted_.push_back(all_[i]);
      }
      auto const link = Vyr::make<Vyr::Link>("mirror", 64 * 1024);
      for (auto const& root : mounted_) link->mountIs(root);
      std::vector<std::byte> const bytes = FuzzWorld::taken(*link);
      if (first_.empty()) first_ = bytes;
      if (bytes != first_) broken("fresh roots mounted to other bytes than the first");
      for (Records::Record const& r : Records::recordsOf(bytes)) {
         if (!Records::endsWithOwnId(r)) continue;
         auto const adapter = link->demuxer().reactor(Records::ownIdOf(r));
         Vyr::Ptr<Vyr::Entity> const e = adapter ? adapter->entityHeld() : nullptr;
         if (!e) broken("an entity that a mount announced is not on its link");
         watched_.push_back({e.get(), e->vyrSerial()});
      }
      changes_ = changes();
   }

   // The change counts summed; one gone counts as a change.
   std::uint64_t changes() const {
      std::uint64_t sum = 0;
      for (Watched const& w : watched_) {
         if (!Vyr::Entity::isLive(w.serial)) return ~std::uint64_t{0};
         sum += w.entity->changeCount();
      }
      return sum;
   }

   Choice choice_;
   std::vector<Vyr::Ptr<Vyr::Entity>> all_;
   std::vector<Vyr::Ptr<Vyr::Entity>> mounted_;
   std::vector<std::byte> first_;
   std::vector<Watched> watched_;
   std::uint64_t changes_ = 0;
};

// The world of each choice, made when an input first picks it.
World& world(Choice choice) {
   static std::unordered_map<unsigned, std::unique_ptr<World>> worlds;
   std::unique_ptr<World>& w = worlds[choice.key()];
   if (!w) w = std::make_unique<World>(choice);
   return *w;
}

void giveInPieces(Vyr::Link& link, std::span<std::byte const> bytes, std::uint8_t cut) {
   std::size_t const piece = 1 + cut % 64;
   while (!bytes.empty()) {
      std::size_t const n = std::min(piece, bytes.size());
      link.give(bytes.first(n));
      bytes = bytes.subspan(n);
   }
}

// An owner's link with the kept roots mounted and their first state sent.
Vyr::Ptr<Vyr::Link> mountedOwner(World const& world) {
   auto owner = Vyr::make<Vyr::Link>("mirror", 64 * 1024);
   for (auto const& root : world.mounted()) owner->mountIs(root);
   if (FuzzWorld::taken(*owner) != world.first()) {
      broken("the kept roots, whose change counts had not moved, mounted to other bytes than the first");
   }
   return owner;
}

void drain(Vyr::Link& link) {
   std::vector<std::byte> buffer(4096);
   while (link.take(buffer) != 0) {
   }
}

void run(Vyr::Link& link, std::span<std::byte const> first, std::span<std::byte const> input, std::uint8_t cut) {
   try {
      // Honest bytes in one piece: a run spends its time on the input's.
      if (!first.empty()) link.give(first);
      giveInPieces(link, input, cut);
      drain(link);
   } catch (Vyr::Exception const&) {
      // A closed link: the error is the answer to bad bytes.
   }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
   if (size < 2) return 0;
   std::span<std::byte const> const input(reinterpret_cast<std::byte const*>(data + 2), size - 2);
   World& w = world(Choice::of(data[0], data[1]));
   if ((data[0] & 0x80) != 0) {
      run(*Vyr::make<Vyr::Link>("owner", 64 * 1024), w.first(), input, data[0]);
      return 0;
   }
   run(*mountedOwner(w), {}, input, data[0]);
   w.restore();
   return 0;
}
