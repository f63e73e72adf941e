// Bytes from a peer, cut anywhere, given to an end that has every kind of
// root mounted, or to an end that mirrors them after real traffic. Nothing
// may crash, assert, hang or leak; bad bytes close the link with an error.
//
// The roots and what their mount writes are made once per process. Each input
// gets a fresh link; the kept roots must mount to those same bytes first, and
// are made again when an input has changed them, so no input leaves anything
// behind for the next.
#include "World.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

struct World {
   std::vector<Vyr::Ptr<Vyr::Entity>> roots = FuzzWorld::roots();
   // What a fresh mount of fresh roots writes: equal bytes, equal state.
   std::vector<std::byte> const first = FuzzWorld::snapshot(roots);
};

World& world() {
   static World w;
   return w;
}

[[noreturn]] void broken(char const* promise) {
   std::fprintf(stderr, "LinkGive: %s\n", promise);
   std::abort();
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
Vyr::Ptr<Vyr::Link> mountedOwner() {
   World& w = world();
   for (int attempt = 0; attempt < 2; ++attempt) {
      auto owner = Vyr::make<Vyr::Link>("mirror", 64 * 1024);
      for (auto const& root : w.roots) owner->mountIs(root);
      if (FuzzWorld::taken(*owner) == w.first) return owner;
      // The input before changed them through its link.
      owner = nullptr;
      w.roots = FuzzWorld::roots();
   }
   broken("fresh roots mounted to other bytes than the first");
}

void drain(Vyr::Link& link) {
   std::vector<std::byte> buffer(4096);
   while (link.take(buffer) != 0) {
   }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
   if (size < 1) return 0;
   std::span<std::byte const> const input(reinterpret_cast<std::byte const*>(data + 1), size - 1);
   bool const toMirror = (data[0] & 0x80) != 0;
   Vyr::Ptr<Vyr::Link> const link = toMirror ? Vyr::make<Vyr::Link>("owner", 64 * 1024) : mountedOwner();
   try {
      // Honest bytes in one piece: a run spends its time on the input's.
      if (toMirror) link->give(world().first);
      giveInPieces(*link, input, data[0]);
      drain(*link);
   } catch (Vyr::Exception const&) {
      // A closed link: the error is the answer to bad bytes.
   }
   return 0;
}
