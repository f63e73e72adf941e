// HashMapGeneric: the keyed-collection engine under every typed HashMap.
//
// Members are counted objects that carry their own chain link; the engine
// reaches keys and links only through the map's key table. A bucket holds its
// chain's head and the head's hash. Each chain is kept in (hash, key) order
// and a member's bucket is the top bits of its hash, so map order is
// (hash, key) order whatever the number of buckets: growing splits every
// chain in two in place, and a walk resumed after any number of insertions,
// removals and growths visits each surviving member once.
//
// A chain that grows past a few members, as keys alike in their low bits
// make it whatever the number of buckets, is also kept in an ordered index,
// so that no look-up, insert or removal walks more than a few links or costs
// more than logarithmic time.
//
// Owned by the entity or flow that holds the map; used by one thread at a
// time. The engine holds one reference on each chain head; every other member
// is held by its predecessor's link.
#pragma once

#include <Vyr/objects/PtrInterface.h>
#include <Vyr/support/Export.h>

#include <cstdint>
#include <memory>

namespace Vyr {

template <class V, class K>
class HashMapVTable;

// What the engine needs of a member type, one stateless object per map
// instantiation. Hashes are already bit-reversed.
class VYR_EXPORT HashMapVTableGeneric {
 public:
   using Member = PtrInterface;

   // Whether equal hashes mean equal keys; a final key table may say so.
   static constexpr bool hashIsKey = false;

   virtual std::uint32_t hash(PtrInterface const* member) const noexcept = 0;
   virtual bool keyEquals(void const* key, PtrInterface const* member) const noexcept = 0;
   // Whether the probe orders before the member's key; the probe is `other`'s
   // key when `other` is given, else `*key`; with neither, true.
   virtual bool keyLessThan(void const* key, PtrInterface const* member, PtrInterface const* other) const noexcept = 0;
   virtual void setNext(PtrInterface* member, PtrInterface* next) const noexcept = 0;
   virtual PtrInterface* next(PtrInterface const* member) const noexcept = 0;

 protected:
   ~HashMapVTableGeneric() = default;
};

class VYR_EXPORT HashMapGeneric {
 public:
   using VTable = HashMapVTableGeneric;
   using Member = PtrInterface;
   template <class V, class K>
   using KeyTable = HashMapVTable<V, K>;

   // `initialBits`: log2 of the bucket count allocated at the first insert.
   explicit HashMapGeneric(unsigned initialBits, HashMapVTableGeneric const* table) noexcept;
   HashMapGeneric(HashMapGeneric const&) = delete;
   HashMapGeneric& operator=(HashMapGeneric const&) = delete;
   ~HashMapGeneric();

   std::uint32_t stamp() const noexcept { return stamp_; }
   std::uint32_t size() const noexcept { return size_; }
   std::uint8_t bucketBits() const noexcept { return bits_; }
   // A closed map belongs to an owner on its way out: the owner's inserts
   // refuse to add to it, so nothing joins what is being emptied for good.
   bool closed() const noexcept { return closed_; }
   void closedIs(bool closed) noexcept { closed_ = closed; }
   std::uint32_t bucketCount() const noexcept { return buckets_ ? std::uint32_t(1) << bits_ : 0; }
   HashMapVTableGeneric const* table() const noexcept { return table_; }

   static std::uint32_t bucketOf(std::uint32_t hash, unsigned bits) noexcept {
      return bits == 0 ? 0 : hash >> (32 - bits);
   }

   // Links `member` under `key`, taking a reference of the engine's. A member
   // already present under that key raises NameInUseException; nothing changes.
   void newMemberG(PtrInterface* member, void const* key);
   // Unlinks `member` and drops the map's reference; false when it is no member.
   bool deleteMember(PtrInterface* member) noexcept;
   // Unlinks every member, in a loop: a long chain is not released recursively.
   void emptyAllBuckets() noexcept;

   // The member under `key`, or null. `keys` is the map's key table: given as
   // its own final class, as a typed map does, the look-up makes no virtual call.
   template <class Keys>
   PtrInterface* find(void const* key, std::uint32_t hash, Keys const& keys) const noexcept {
      if (!buckets_) return nullptr;
      // The head's hash, kept in its bucket, settles most look-ups before a
      // member is read; equal keys have equal hashes.
      Bucket const& b = buckets_[bucketOf(hash, bits_)];
      PtrInterface* m = b.head;
      if (!m || b.headHash > hash) return nullptr;
      if (b.headHash == hash && (Keys::hashIsKey || keys.keyEquals(key, m))) return m;
      if (index_) return findIndexed(key, hash);
      while ((m = keys.next(m))) {
         if (keys.keyEquals(key, m)) return m;
         if (keys.hash(m) > hash) break;
      }
      return nullptr;
   }
   PtrInterface* find(void const* key, std::uint32_t hash) const noexcept { return find(key, hash, *table_); }
   // The member with `key`, else the first that follows it in map order, or
   // null; `*bucket` is its bucket, or bucketCount() when there is none.
   PtrInterface* startAtHash(void const* key, std::uint32_t hash, std::int32_t* bucket) const noexcept;
   // The first member in map order after `after` (which may have left the
   // map), or the first member of all when `after` is null.
   PtrInterface* findNextG(PtrInterface const* after, std::int32_t* bucket) const noexcept;
   // The head of the next non-empty bucket after `*bucket`, updating it.
   PtrInterface* findNextBucket(std::int32_t* bucket) const noexcept;
   // The most links a look-up follows before it reaches an indexed chain.
   static constexpr std::uint32_t longestWalk = 16;
   // The most links any look-up of the map follows now.
   std::uint32_t longestWalkNow() const noexcept;

 private:
   // A chain's head and its hash.
   struct Bucket {
      PtrInterface* head = nullptr;
      std::uint32_t headHash = 0;
   };

   PtrInterface* head(std::uint32_t b) const noexcept { return buckets_[b].head; }
   void headIs(std::uint32_t b, PtrInterface* m) noexcept { buckets_[b] = {m, m ? table_->hash(m) : 0}; }
   // The first member of bucket `b` not ordered before the probe, or the
   // next bucket's head.
   PtrInterface* firstAtOrAfter(void const* key, PtrInterface const* other, std::uint32_t hash, bool inclusive,
                                std::int32_t* bucket) const noexcept;
   void grow() noexcept;

   class ChainIndex;
   PtrInterface* findIndexed(void const* key, std::uint32_t hash) const noexcept;
   // The chain's neighbours of a probe in map order, for an insertion or a
   // removal: the last member before it and the first at or after it.
   struct Place {
      PtrInterface* prev = nullptr;
      PtrInterface* cur = nullptr;
   };
   // Indexes bucket `b` once its chain is longer than a walk may be; without
   // memory for it the chain is only walked, which is slower but correct.
   void indexIfLong(std::uint32_t b, std::uint32_t length) noexcept;

   HashMapVTableGeneric const* table_;
   std::unique_ptr<Bucket[]> buckets_;
   std::unique_ptr<ChainIndex> index_;  // null while no chain has been long
   std::uint32_t size_ = 0;
   std::uint32_t stamp_ = 0;
   std::uint8_t bits_;
   bool closed_ = false;
};

}  // namespace Vyr
