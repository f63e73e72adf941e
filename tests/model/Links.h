// Two ends of a replication connection in one process, and the bytes that
// move between them.
#pragma once

#include <Vyr/log/Link.h>

#include <cstddef>
#include <stdexcept>
#include <vector>

namespace EntityFixtures {

struct LinkPair {
   Vyr::Ptr<Vyr::Link> owner = Vyr::make<Vyr::Link>("mirror");
   Vyr::Ptr<Vyr::Link> mirror = Vyr::make<Vyr::Link>("owner");

   // Moves what each end takes to the other, `chunk` bytes at a time, until
   // both are idle; throws when that takes more than `rounds` rounds.
   void pump(std::size_t chunk = 64 * 1024, int rounds = 1000000) {
      std::vector<std::byte> buffer(chunk);
      for (int i = 0; i < rounds; ++i) {
         bool moved = false;
         if (std::size_t const n = owner->take(buffer)) {
            mirror->give({buffer.data(), n});
            moved = true;
         }
         if (std::size_t const n = mirror->take(buffer)) {
            owner->give({buffer.data(), n});
            moved = true;
         }
         if (!moved && owner->idle() && mirror->idle()) return;
      }
      throw std::runtime_error("the links did not go idle");
   }
};

// A root mounted on a link and mirrored at its other end.
template <class Root>
struct Mirrored {
   Vyr::Ptr<Root> root;
   LinkPair links;
   Vyr::Ptr<Root> copy;

   explicit Mirrored(Vyr::Ptr<Root> mounted, Vyr::Link::Access access = Vyr::Link::Access::readWrite)
       : root(std::move(mounted)) {
      links.owner->mountIs(root, access);
      links.pump();
      copy = links.mirror->template mirror<Root>(root->name());
   }
};

// A copy of `root`, mirrored whole over a link that has gone since: what the
// mirror's end holds when a new link reconnects it.
template <class Root>
Vyr::Ptr<Root> formerCopy(Vyr::Ptr<Root> const& root) {
   LinkPair links;
   links.owner->mountIs(root);
   links.pump();
   return links.mirror->template mirror<Root>(root->name());
}

}  // namespace EntityFixtures
