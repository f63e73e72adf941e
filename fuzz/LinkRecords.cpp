// Well-framed records with the ids of real entities, written by a peer that
// lies: to the owner as if from its mirror, or to the mirror as if from its
// owner, over a mount that is read-write or read-only. Whatever arrives:
//  - a read-only owner is unchanged;
//  - the owner's later changes reach a mirror that heard all it sent, unless
//    its link closed with an error;
//  - a new link brings the mirror back in step with the owner.
// A broken promise aborts with the reason.
//
// The input: a flags byte (bit 0: the mount is read-only; bits 1 to 4: the
// parts of the world beside its first device, so that a run that needs
// fewer is quicker), then
// operations, each a byte (bit 7: to the mirror; the rest picks the kind) and
// its operands.
#include "Records.h"
#include "World.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <span>
#include <vector>

namespace {

namespace PS = FuzzWorld::PS;
namespace Log = Vyr::NboAttrLog;

[[noreturn]] void broken(char const* promise) {
   std::fprintf(stderr, "LinkRecords: %s\n", promise);
   std::abort();
}

bool closed(Vyr::Link const& link) { return link.demuxer().error() != nullptr; }

// Operands from the fuzzer; zeros once they run out.
class Operands {
 public:
   explicit Operands(std::span<std::uint8_t const> bytes) : bytes_(bytes) {}
   bool empty() const noexcept { return bytes_.empty(); }
   std::uint8_t u8() {
      if (bytes_.empty()) return 0;
      std::uint8_t const b = bytes_.front();
      bytes_ = bytes_.subspan(1);
      return b;
   }
   std::uint32_t u32() {
      std::uint32_t v = 0;
      for (int i = 0; i < 4; ++i) v = v << 8 | u8();
      return v;
   }

 private:
   std::span<std::uint8_t const> bytes_;
};

using Records::endsWithOwnId;
using Records::ownIdOf;
using Records::put;
using Records::Record;
using Records::recordsOf;

// What the owner's link said at its mount: its records, the entity ids in
// them as the owner writes them, and the attributes they carry.
struct Traffic {
   std::vector<Record> records;
   std::vector<std::uint64_t> ids;
   std::vector<Vyr::AttributeId> attributes;

   explicit Traffic(std::span<std::byte const> bytes) : records(recordsOf(bytes)) {
      std::set<std::uint64_t> idSet{0};
      std::set<Vyr::AttributeId> attributeSet;
      for (Record const& r : records) {
         if (r.header.entityId != Log::wholeEntityRecordId) idSet.insert(r.header.entityId);
         if (endsWithOwnId(r)) idSet.insert(ownIdOf(r));
         if (r.header.attributeId > Log::FrameworkId::lastFramework) attributeSet.insert(r.header.attributeId);
      }
      ids.assign(idSet.begin(), idSet.end());
      attributes.assign(attributeSet.begin(), attributeSet.end());
   }
};

// Two ends of a link: the owner's roots mounted on one, copies mirrored at the other.
struct Ends {
   Vyr::Ptr<Vyr::Link> owner = Vyr::make<Vyr::Link>("mirror", 64 * 1024);
   Vyr::Ptr<Vyr::Link> mirror = Vyr::make<Vyr::Link>("owner", 64 * 1024);
   // Every byte the owner's link handed out, for a mirror that hears only it.
   std::vector<std::byte> sent;

   Ends(std::span<Vyr::Ptr<Vyr::Entity> const> roots, std::span<Vyr::Ptr<Vyr::Entity> const> copies,
        Vyr::Link::Access access) {
      for (auto const& copy : copies) mirror->mirrorIs(copy);
      for (auto const& root : roots) owner->mountIs(root, access);
   }

   // What the owner's link says before the mirror answers, given to the
   // mirror: over a read-write mount, a snapshot of the roots.
   std::vector<std::byte> opening() {
      std::vector<std::byte> bytes;
      try {
         bytes = FuzzWorld::taken(*owner);
         sent.insert(sent.end(), bytes.begin(), bytes.end());
         mirror->give(bytes);
      } catch (Vyr::Exception const&) {
         broken("a new link between owner and mirror closed");
      }
      return bytes;
   }

   // Moves bytes both ways until both ends are idle or one has closed.
   void pump() {
      for (int round = 0; round < 10000; ++round) {
         try {
            std::size_t const out = owner->take(buffer);
            sent.insert(sent.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(out));
            mirror->give({buffer.data(), out});
            std::size_t const back = mirror->take(buffer);
            owner->give({buffer.data(), back});
            if (out == 0 && back == 0) return;
         } catch (Vyr::Exception const&) {
            return;
         }
      }
      broken("two links did not go idle");
   }

 private:
   std::vector<std::byte> buffer = std::vector<std::byte>(16 * 1024);
};

class Writer {
 public:
   Writer(Traffic const& traffic, Operands& in) : traffic_(traffic), in_(in) {}

   // One record, to the owner as if from the mirror or the other way round.
   std::vector<std::byte> record(std::uint8_t kind, bool toMirror) {
      toMirror_ = toMirror;
      switch (kind % 5) {
         case 0: {  // a record the owner wrote, about another entity or attribute, or with another own id
            if (traffic_.records.empty()) return {};
            Record r = traffic_.records[(std::size_t{in_.u8()} << 8 | in_.u8()) % traffic_.records.size()];
            std::uint8_t const change = in_.u8();
            if ((change & 1) && r.header.entityId != Log::wholeEntityRecordId) r.header.entityId = id();
            if (change & 2) r.header.attributeId = attribute();
            if ((change & 4) && endsWithOwnId(r)) {
               r.payload.resize(r.payload.size() - 8);
               put(r.payload, id(), 8);
            }
            if (!toMirror && !(change & 1) && r.header.entityId != Log::wholeEntityRecordId) {
               r.header.entityId ^= 1u;  // as the mirror names it
            }
            return write(r.header, r.payload);
         }
         case 1: {  // a value
            std::uint8_t const width = std::array<std::uint8_t, 4>{1, 4, 8, 0}[in_.u8() % 4];
            std::vector<std::uint8_t> value;
            for (int i = 0; i < width; ++i) put(value, in_.u8(), 1);
            return write({id(), attribute(), 0, width, 0, 0}, value);
         }
         case 2: {  // a transaction marker
            Vyr::AttributeId const collection = attribute();
            std::uint8_t const type = in_.u8() % 4;
            std::uint32_t const n = in_.u8() < 0xf0 ? 0 : in_.u32();
            return write({id(), Log::FrameworkId::transaction, 0, 9, 0, 0},
                         Records::transactionPayload(collection, type, n));
         }
         case 3:  // destroyed
            return write({id(), Log::FrameworkId::destroyed, 0, 0, 0, 0}, {});
         default: {  // sync mode
            std::vector<std::uint8_t> mode;
            put(mode, in_.u8() % 4, 4);
            return write({id(), Log::FrameworkId::syncMode, 0, 4, 0, 0}, mode);
         }
      }
   }

 private:
   // An id of the owner's entities as the sender writes it, or now and then
   // one in the sender's own range or the receiver's.
   std::uint64_t id() {
      std::uint8_t const pick = in_.u8();
      if (pick >= 0xf0) {
         std::uint64_t const fresh = 0x1000 + 2 * (pick & 7);
         return (pick & 8) ? fresh : fresh | 1u;
      }
      std::uint64_t const owners = traffic_.ids[pick % traffic_.ids.size()];
      return owners == 0 || toMirror_ ? owners : owners ^ 1u;
   }

   Vyr::AttributeId attribute() {
      std::uint8_t const pick = in_.u8();
      if (traffic_.attributes.empty() || pick >= 0xf8) return static_cast<Vyr::AttributeId>(pick & 7) + 135;
      Vyr::AttributeId const a = traffic_.attributes[(pick & 0x7f) % traffic_.attributes.size()];
      return (pick & 0x80) ? -a : a;
   }

   // Through the log's own writer, so the frame is the one a peer writes.
   std::vector<std::byte> write(Log::MsgHeader const& header, std::span<std::uint8_t const> payload) {
      return Records::written(*out_, header, payload);
   }

   Traffic const& traffic_;
   Operands& in_;
   bool toMirror_ = false;
   Vyr::Ptr<Log::Out> out_ = Vyr::make<Log::Out>("peer", 64 * 1024);
};

// The owner's change after the input: its devices flip their ready bit and it gains one.
void change(Vyr::Ptr<Vyr::Entity> const& root) {
   auto const psu = Vyr::dynamicPtrCast<PS::Config>(root);
   for (PS::Device* d : psu->powerSupply()) d->readyIs(!d->ready());
   psu->powerSupplyIs(1000, 1, 2, nullptr, Fru::GenerationId(3));
}

// Which world an input has and how it is mounted.
struct Choice {
   unsigned with;  // the parts of the world beside its first device
   bool readOnly;

   Vyr::Link::Access access() const { return readOnly ? Vyr::Link::Access::readOnly : Vyr::Link::Access::readWrite; }
   Vyr::Ptr<Vyr::Entity> world() const { return FuzzWorld::psu(with); }
};

// What an honest mount of a fresh world shows, the same for every input of
// a choice, so made once for each.
struct Honest {
   std::vector<std::byte> sent;     // what the owner's link sent until idle
   std::vector<std::byte> changed;  // a snapshot of the world after the change
   std::vector<std::byte> opening;  // what a new link's mount of it says first
   Traffic traffic;

   explicit Honest(Choice choice) : traffic(mount(choice)) {
      std::vector<Vyr::Ptr<Vyr::Entity>> const roots{choice.world()};
      std::vector<Vyr::Ptr<Vyr::Entity>> const copies{Vyr::make<PS::Config>("psu")};
      change(roots[0]);
      changed = FuzzWorld::snapshot(roots);
      opening = Ends(roots, copies, choice.access()).opening();
   }

 private:
   std::span<std::byte const> mount(Choice choice) {
      std::vector<Vyr::Ptr<Vyr::Entity>> const roots{choice.world()};
      std::vector<Vyr::Ptr<Vyr::Entity>> const copies{Vyr::make<PS::Config>("psu")};
      Ends ends(roots, copies, choice.access());
      ends.pump();
      sent = std::move(ends.sent);
      return sent;
   }
};

Honest const& honest(Choice choice) {
   static std::array<std::unique_ptr<Honest const>, 32> kept;
   std::unique_ptr<Honest const>& h = kept[choice.with << 1 | unsigned{choice.readOnly}];
   if (!h) h = std::make_unique<Honest const>(choice);
   return *h;
}

// After the change, a mirror that heard everything the owner's link sent
// must see it, or the link has closed. `now` is a snapshot of the owner
// after the change.
void checkStillReplicates(std::span<Vyr::Ptr<Vyr::Entity> const> roots, Ends& ends, bool readOnly,
                          std::set<std::uint64_t> const& ownDevices, std::vector<std::byte> const& now) {
   auto const psu = Vyr::dynamicPtrCast<PS::Config>(roots[0]);
   try {
      std::vector<std::byte> const more = FuzzWorld::taken(*ends.owner);
      ends.sent.insert(ends.sent.end(), more.begin(), more.end());
   } catch (Vyr::Exception const&) {
      return;  // closed with an error: the peer is told
   }
   if (closed(*ends.owner)) return;
   auto const fresh = Vyr::make<Vyr::Link>("owner");
   try {
      fresh->give(ends.sent);
   } catch (Vyr::Exception const&) {
      // Over a read-write mount the owner may name what the peer made.
      if (readOnly) broken("a mirror that heard all a read-only owner sent closed");
      return;
   }
   auto const copy = fresh->mirror<PS::Config>("psu");
   if (!copy || !copy->powerSupply(1000)) broken("a device made after the input did not reach a mirror");
   if (readOnly) {
      std::vector<Vyr::Ptr<Vyr::Entity>> heard;
      for (auto const& root : roots) {
         Vyr::Ptr<Vyr::Entity> const c =
             fresh->demuxer().mirror(root->fwkType()->qualifiedName().charPtr(), root->name());
         if (!c) broken("a root of a read-only owner did not reach a mirror");
         heard.push_back(c);
      }
      if (FuzzWorld::snapshot(heard) != now) {
         broken("a mirror that heard all a read-only owner sent differs from it");
      }
      return;
   }
   for (PS::Device* d : psu->powerSupply()) {
      if (!ownDevices.contains(d->vyrSerial())) continue;
      auto const c = copy->powerSupply(d->slot());
      if (!c || c->ready() != d->ready()) broken("a change of the owner's own device did not reach a mirror");
   }
}

// A new link and mirrorIs bring the mirror's copies back in step.
void checkMirrorMended(Ends& again, std::span<Vyr::Ptr<Vyr::Entity> const> copies, std::vector<std::byte> const& now) {
   again.pump();
   if (closed(*again.owner) || closed(*again.mirror)) broken("a new link between owner and mirror closed");
   if (FuzzWorld::snapshot(copies) != now) broken("a new link did not bring the mirror back in step");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
   Operands in({data, size});
   std::uint8_t const flags = in.u8();
   Choice const choice{flags >> 1 & 0xfu, (flags & 1) != 0};
   bool const readOnly = choice.readOnly;
   auto const access = choice.access();
   // One small root, so that a run is quick.
   std::vector<Vyr::Ptr<Vyr::Entity>> const roots{choice.world()};
   std::vector<Vyr::Ptr<Vyr::Entity>> const copies{Vyr::make<PS::Config>("psu")};
   Honest const& mount = honest(choice);
   Ends ends(roots, copies, access);
   ends.pump();
   if (closed(*ends.owner) || closed(*ends.mirror)) broken("an honest mount closed its link");
   if (ends.sent != mount.sent) broken("an honest mount of a fresh world sent other bytes than the first");
   std::set<std::uint64_t> ownDevices;
   for (PS::Device* d : Vyr::dynamicPtrCast<PS::Config>(roots[0])->powerSupply()) {
      ownDevices.insert(d->vyrSerial());
   }

   Writer writer(mount.traffic, in);
   for (int op = 0; op < 64 && !in.empty(); ++op) {
      std::uint8_t const kind = in.u8();
      bool const toMirror = (kind & 0x80) != 0;
      if ((kind & 0x7f) >= 0x70) {
         ends.pump();  // the two ends catch up, as they would between lies
         continue;
      }
      std::vector<std::byte> const bytes = writer.record(kind & 0x7f, toMirror);
      try {
         (toMirror ? ends.mirror : ends.owner)->give(bytes);
      } catch (Vyr::Exception const&) {
         // A closed link: the error is the answer.
      }
   }

   auto const psu = Vyr::dynamicPtrCast<PS::Config>(roots[0]);
   // The change flips what it finds and adds what was not there, so a
   // read-only owner is as made if and only if it is then as the first one.
   if (readOnly && psu->powerSupply(1000)) broken("a read-only owner changed");
   change(psu);
   // The new link is made before the old one sends the change: what it says
   // first is the owner as it is.
   Ends again(roots, copies, access);
   std::vector<std::byte> const opening = again.opening();
   if (readOnly && opening != mount.opening) broken("a read-only owner changed");
   std::vector<std::byte> const& now = readOnly ? mount.changed : opening;
   checkStillReplicates(roots, ends, readOnly, ownDevices, now);
   checkMirrorMended(again, copies, now);
   return 0;
}
