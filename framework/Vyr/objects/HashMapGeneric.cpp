/*
 * Keeps counted members in buckets of linked chains ordered by hash and key, and doubles the
 * buckets once the members outnumber them. Insertions and ordered walks find their place by
 * following a chain or, in a bucket that the index covers, by searching the index. Chains, buckets
 * and index have to agree, so a change to one is matched in the others, and references are moved
 * so that a linked member keeps its one hold, from its bucket or its predecessor. The stamp moves
 * on with changes of membership and of bucket count.
 */
#include <Vyr/objects/HashMapGeneric.h>

#include <Vyr/objects/Exception.h>

#include <algorithm>
#include <iterator>
#include <new>
#include <set>
#include <vector>

namespace Vyr {

namespace {
// Keeps bucket numbers, and the count that stands for "no bucket", within the signed 32-bit
// numbers that walks use.
constexpr unsigned mostBucketBits = 30;
constexpr std::int32_t walkAhead = 2;
}  // namespace

// The members of long chains in map order, and which buckets it covers: a
// covered bucket has all its members here.
class HashMapGeneric::ChainIndex {
 public:
   // Holds no reference: the chain keeps the member alive. The stored hash lets entries with
   // different hashes be ordered without reading a member.
   struct Entry {
      std::uint32_t hash;
      PtrInterface const* member;
      void const* key;  // a probe's key, when `member` is null
   };
   struct Order {
      using is_transparent = void;
      HashMapVTableGeneric const* table;
      // Either side may be a probe without a member. The key table only tells whether a probe
      // comes before a member, so each case is turned into that question.
      bool operator()(Entry const& a, Entry const& b) const noexcept {
         if (a.hash != b.hash) return a.hash < b.hash;
         if (a.member) return b.member ? table->keyLessThan(nullptr, b.member, a.member) : lessThanKey(a, b.key);
         return b.member && table->keyLessThan(a.key, b.member, nullptr);
      }
      // When the keys differ and the probe is not before the member, the member is before the
      // probe.
      bool lessThanKey(Entry const& m, void const* key) const noexcept {
         return !table->keyEquals(key, m.member) && !table->keyLessThan(key, m.member, nullptr);
      }
   };
   using Members = std::set<Entry, Order>;

   explicit ChainIndex(HashMapVTableGeneric const* table) : members(Order{table}) {}

   // `covered` is still empty in an index just made, hence the size test.
   bool covers(std::uint32_t b) const noexcept { return b < covered.size() && covered[b]; }
   // The member of bucket `b` an iterator stands on, or null past its chain.
   static PtrInterface* inBucket(Members::const_iterator it, Members const& all, std::uint32_t b,
                                 unsigned bits) noexcept {
      if (it == all.end() || bucketOf(it->hash, bits) != b) return nullptr;
      return const_cast<PtrInterface*>(it->member);
   }

   Members members;
   std::vector<bool> covered;
};

// Allocates nothing: bucketCount() stays 0 until the first insertion, though bits_ already holds
// the size to come.
HashMapGeneric::HashMapGeneric(unsigned initialBits, HashMapVTableGeneric const* table) noexcept
    : table_(table), bits_(static_cast<std::uint8_t>(initialBits < mostBucketBits ? initialBits : mostBucketBits)) {}

HashMapGeneric::~HashMapGeneric() { emptyAllBuckets(); }

void HashMapGeneric::newMemberG(PtrInterface* member, void const* key) {
   std::uint32_t const h = table_->hash(member);
   if (!buckets_) buckets_ = std::make_unique<Bucket[]>(std::size_t(1) << bits_);

   // With 3 bits, hash 0xA0000000 falls in bucket 5, its top bits being 101.
   std::uint32_t const b = bucketOf(h, bits_);
   PtrInterface* prev = nullptr;
   PtrInterface* cur = head(b);
   std::uint32_t length = 0;
   if (index_ && index_->covers(b)) {
      auto& all = index_->members;
      // One search serves three ends: it finds a member with an equal key if there is one, else
      // the member to link before, and it gives the hint for the insertion.
      auto const at = all.lower_bound({h, nullptr, key});
      if (at != all.end() && at->hash == h && table_->keyEquals(key, at->member)) {
         throwNameInUseException("a member with this key is already present");
      }
      cur = ChainIndex::inBucket(at, all, b, bits_);
      // The index runs on across buckets, so the entry before may belong to another one; prev is
      // then null and the new member becomes the head.
      if (at != all.begin()) prev = ChainIndex::inBucket(std::prev(at), all, b, bits_);
      all.insert(at, {h, member, nullptr});  // before any change: only this may fail
   } else {
      // Stops at the first member that orders after the new one. Equal keys have equal hashes, so
      // a greater hash also rules out a duplicate further on.
      for (; cur; prev = cur, cur = table_->next(cur), ++length) {
         std::uint32_t const hc = table_->hash(cur);
         if (hc > h) break;
         if (hc == h) {
            if (table_->keyEquals(key, cur)) throwNameInUseException("a member with this key is already present");
            if (table_->keyLessThan(key, cur, nullptr)) break;
         }
      }
      // Counts on past the insertion point, but only until the chain is known to be too long: with
      // 16 members present, length ends at 16, the new one makes 17, and the bucket gets indexed.
      for (PtrInterface* rest = cur; rest && length <= longestWalk; rest = table_->next(rest)) ++length;
   }

   // Done first, so that `cur` has its new hold before prev or the bucket lets go of it.
   table_->setNext(member, cur);  // the new link holds `cur`
   if (prev) {
      table_->setNext(prev, member);  // moves prev's hold from `cur` to the member
   } else {
      member->referencesInc();  // the bucket's hold
      buckets_[b] = {member, h};
      if (cur) cur->referencesDec();  // the member's link holds it now
   }
   ++size_;
   ++stamp_;
   // Comes before grow(), while `b` still names this bucket. For a covered bucket length stayed 0,
   // so nothing happens here.
   if (length >= longestWalk) indexIfLong(b, length + 1);
   if (size_ > bucketCount() && bits_ < mostBucketBits) grow();
}

void HashMapGeneric::indexIfLong(std::uint32_t b, std::uint32_t length) noexcept {
   if (length <= longestWalk || (index_ && index_->covers(b))) return;
   try {
      if (!index_) index_ = std::make_unique<ChainIndex>(table_);
      if (index_->covered.size() < bucketCount()) index_->covered.resize(bucketCount());
      auto& all = index_->members;
      // The chain is already in index order. The end hint is exact when no later bucket is
      // indexed; otherwise the set searches for the place.
      for (PtrInterface* m = head(b); m; m = table_->next(m)) all.insert(all.end(), {table_->hash(m), m, nullptr});
      // Set last, so that a bucket entered only in part never counts as covered.
      index_->covered[b] = true;
   } catch (...) {
      // Walked, not indexed: what was entered goes again.
      if (!index_) return;
      auto& all = index_->members;
      // Members that were not yet entered are simply not found.
      for (PtrInterface* m = head(b); m; m = table_->next(m)) all.erase({table_->hash(m), m, nullptr});
      if (all.empty()) index_.reset();
   }
}

// Serves find(), which has already ruled out the bucket's head; the walk of an uncovered bucket
// therefore starts at the second member.
PtrInterface* HashMapGeneric::findIndexed(void const* key, std::uint32_t hash) const noexcept {
   std::uint32_t const b = bucketOf(hash, bits_);
   if (index_->covers(b)) {
      auto const it = index_->members.find(ChainIndex::Entry{hash, nullptr, key});
      return it == index_->members.end() ? nullptr : const_cast<PtrInterface*>(it->member);
   }
   for (PtrInterface* m = table_->next(head(b)); m; m = table_->next(m)) {
      if (table_->keyEquals(key, m)) return m;
      if (table_->hash(m) > hash) break;
   }
   return nullptr;
}

// Walks every chain that is not indexed, so its cost grows with the map.
std::uint32_t HashMapGeneric::longestWalkNow() const noexcept {
   std::uint32_t longest = 0;
   for (std::uint32_t b = 0; b < bucketCount(); ++b) {
      if (index_ && index_->covers(b)) continue;
      std::uint32_t length = 0;
      for (PtrInterface* m = head(b); m; m = table_->next(m)) ++length;
      longest = std::max(longest, length);
   }
   return longest;
}

bool HashMapGeneric::deleteMember(PtrInterface* member) noexcept {
   if (!buckets_ || !member) return false;
   // The bucket is worked out from the member as it is now: its hash and key must be what they
   // were at insertion.
   std::uint32_t const h = table_->hash(member);
   std::uint32_t const b = bucketOf(h, bits_);
   PtrInterface* prev = nullptr;
   PtrInterface* cur = head(b);
   if (index_ && index_->covers(b)) {
      auto& all = index_->members;
      auto const at = all.find({h, member, nullptr});
      // The entry found may be a different member with an equal key, which must stay.
      if (at == all.end() || at->member != member) return false;
      cur = member;
      // Read before the erase, which invalidates `at`.
      if (at != all.begin()) prev = ChainIndex::inBucket(std::prev(at), all, b, bits_);
      all.erase(at);
   } else {
      while (cur && cur != member) {
         prev = cur;
         cur = table_->next(cur);
      }
      if (!cur) return false;
   }

   Ptr<PtrInterface> const hold(member);  // until the links around it are mended
   PtrInterface* const following = table_->next(member);
   if (prev) {
      table_->setNext(prev, following);
   } else {
      // The member's link to `following` is cleared below, so the bucket takes its own reference
      // beforehand.
      if (following) following->referencesInc();
      headIs(b, following);
      member->referencesDec();
   }
   table_->setNext(member, nullptr);
   --size_;
   ++stamp_;
   // A covered bucket stays covered while its chain shrinks, even below longestWalk, and loses its
   // cover only when empty.
   if (index_ && !head(b) && index_->covers(b)) {
      index_->covered[b] = false;
      if (index_->members.empty()) index_.reset();
   }
   return true;
}

void HashMapGeneric::emptyAllBuckets() noexcept {
   if (!buckets_ || size_ == 0) return;
   std::uint32_t const n = bucketCount();
   for (std::uint32_t b = 0; b < n; ++b) {
      // Takes over the bucket's reference without counting it again.
      auto current = Ptr<PtrInterface>::adopt(std::exchange(buckets_[b].head, nullptr));
      while (current) {
         // Taken before the link is cut, which would otherwise drop the map's hold on the rest of
         // the chain.
         Ptr<PtrInterface> following(table_->next(current.get()));
         table_->setNext(current.get(), nullptr);
         current = std::move(following);
      }
   }
   size_ = 0;
   ++stamp_;
   index_.reset();
}

// With `other`, the result comes strictly after it, and `other` need not be in the map: its place
// follows from its hash and key, not its link. With `key`, `inclusive` also accepts the member
// that has that key.
PtrInterface* HashMapGeneric::firstAtOrAfter(void const* key, PtrInterface const* other, std::uint32_t hash,
                                             bool inclusive, std::int32_t* bucket) const noexcept {
   if (!buckets_) {
      *bucket = 0;
      return nullptr;
   }
   std::uint32_t const b = bucketOf(hash, bits_);
   if (index_ && index_->covers(b)) {
      auto const& all = index_->members;
      ChainIndex::Entry const probe{hash, other, other ? nullptr : key};
      PtrInterface* const m =
          ChainIndex::inBucket(inclusive ? all.lower_bound(probe) : all.upper_bound(probe), all, b, bits_);
      *bucket = static_cast<std::int32_t>(b);
      // Later buckets hold only greater hashes, so once this one has nothing left, the next head
      // is the answer.
      return m ? m : findNextBucket(bucket);
   }
   for (PtrInterface* m = head(b); m; m = table_->next(m)) {
      std::uint32_t const hm = table_->hash(m);
      bool const follows =
          hm > hash ||
          (hm == hash && (other ? table_->keyLessThan(nullptr, m, other)
                                : (inclusive && table_->keyEquals(key, m)) || table_->keyLessThan(key, m, nullptr)));
      if (follows) {
         *bucket = static_cast<std::int32_t>(b);
         return m;
      }
   }
   *bucket = static_cast<std::int32_t>(b);
   return findNextBucket(bucket);
}

PtrInterface* HashMapGeneric::startAtHash(void const* key, std::uint32_t hash, std::int32_t* bucket) const noexcept {
   PtrInterface* m = firstAtOrAfter(key, nullptr, hash, true, bucket);
   if (!m) *bucket = static_cast<std::int32_t>(bucketCount());
   return m;
}

PtrInterface* HashMapGeneric::findNextG(PtrInterface const* after, std::int32_t* bucket) const noexcept {
   if (!after) {
      // One before the first bucket, so that the search starts at bucket 0.
      std::int32_t b = -1;
      PtrInterface* m = findNextBucket(&b);
      if (bucket) *bucket = b;
      return m;
   }
   std::int32_t b = 0;
   PtrInterface* m = firstAtOrAfter(nullptr, after, table_->hash(after), false, &b);
   if (bucket) *bucket = b;
   return m;
}

PtrInterface* HashMapGeneric::findNextBucket(std::int32_t* bucket) const noexcept {
   auto const n = static_cast<std::int32_t>(bucketCount());
   for (std::int32_t b = *bucket + 1; b < n; ++b) {
      if (PtrInterface* m = head(static_cast<std::uint32_t>(b))) {
         // A walk reads each member it reaches, and a large map's members lie
         // far apart: the head a few buckets on is fetched meanwhile.
         if (b + walkAhead < n) {
            if (PtrInterface const* const ahead = head(static_cast<std::uint32_t>(b + walkAhead))) {
               __builtin_prefetch(ahead);
            }
         }
         *bucket = b;
         return m;
      }
   }
   *bucket = n;
   return nullptr;
}

// Bucket i becomes 2i and 2i+1. Its chain is in hash order, so the members
// whose next hash bit is clear come first: the chain is cut once, where the
// first member with that bit set begins.
void HashMapGeneric::grow() noexcept {
   std::uint32_t const oldCount = bucketCount();
   unsigned const newBits = bits_ + 1u;
   std::unique_ptr<Bucket[]> grown(new (std::nothrow) Bucket[std::size_t(oldCount) * 2]());
   if (!grown) return;  // a fuller map is still a correct one
   std::vector<bool> covered;
   if (index_) {
      try {
         // Sized before any chain is cut, so that a failure leaves the map as it was.
         covered.resize(std::size_t(oldCount) * 2);
      } catch (...) {
         return;
      }
      // Both halves of an indexed chain stay indexed.
      for (std::uint32_t i = 0; i < oldCount; ++i) {
         if (index_->covers(i)) covered[std::size_t{2} * i] = covered[std::size_t{2} * i + 1] = true;
      }
   }
   // Going from 3 to 4 bits this is bit 28: bucket 5 (101) sends members with the bit clear to
   // bucket 10 (1010) and the others to 11 (1011).
   std::uint32_t const splitBit = std::uint32_t(1) << (32 - newBits);
   for (std::uint32_t i = 0; i < oldCount; ++i) {
      PtrInterface* prev = nullptr;
      PtrInterface* cur = buckets_[i].head;
      std::uint32_t curHash = buckets_[i].headHash;
      while (cur && (curHash & splitBit) == 0) {
         prev = cur;
         cur = table_->next(cur);
         if (cur) curHash = table_->hash(cur);
      }
      if (prev) {
         grown[std::size_t{2} * i] = buckets_[i];
         if (cur) {
            cur->referencesInc();  // the new bucket's hold replaces prev's link
            table_->setNext(prev, nullptr);
         }
      }
      // If no member had the bit clear, the whole chain moves here along with the old bucket's
      // reference, and no count changes.
      if (cur) grown[std::size_t{2} * i + 1] = {cur, curHash};
   }
   buckets_ = std::move(grown);
   if (index_) index_->covered = std::move(covered);
   // bucketOf() depends on bits_, so it has to change together with the buckets and the cover.
   bits_ = static_cast<std::uint8_t>(newBits);
   ++stamp_;
}

}  // namespace Vyr
