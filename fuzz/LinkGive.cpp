// Bytes from a peer, cut anywhere, given to an end that has every kind of
// root mounted, or to an end that mirrors them after real traffic. Nothing
// may crash, assert, hang or leak; bad bytes close the link with an error.
#include "World.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

std::vector<std::byte> const& mountTraffic() {
   static std::vector<std::byte> const bytes = FuzzWorld::snapshot(FuzzWorld::roots());
   return bytes;
}

void giveInPieces(Vyr::Link& link, std::span<std::byte const> bytes, std::uint8_t cut) {
   std::size_t const piece = 1 + cut % 64;
   while (!bytes.empty()) {
      std::size_t const n = std::min(piece, bytes.size());
      link.give(bytes.first(n));
      bytes = bytes.subspan(n);
   }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
   if (size < 1) return 0;
   std::span<std::byte const> const input(reinterpret_cast<std::byte const*>(data + 1), size - 1);
   bool const toMirror = (data[0] & 0x80) != 0;
   std::vector<std::byte> buffer(4096);
   try {
      if (toMirror) {
         auto mirror = Vyr::make<Vyr::Link>("owner", 64 * 1024);
         // Honest bytes in one piece: a run spends its time on the input's.
         mirror->give(mountTraffic());
         giveInPieces(*mirror, input, data[0]);
         while (mirror->take(buffer) != 0) {
         }
      } else {
         auto roots = FuzzWorld::roots();
         auto owner = Vyr::make<Vyr::Link>("mirror", 64 * 1024);
         for (auto const& root : roots) owner->mountIs(root);
         while (owner->take(buffer) != 0) {
         }
         giveInPieces(*owner, input, data[0]);
         while (owner->take(buffer) != 0) {
         }
      }
   } catch (Vyr::Exception const&) {
      // A closed link: the error is the answer to bad bytes.
   }
   return 0;
}
