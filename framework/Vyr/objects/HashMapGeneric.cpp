#include <Vyr/objects/HashMapGeneric.h>

#include <Vyr/objects/Exception.h>

namespace Vyr {

namespace {
constexpr unsigned mostBucketBits = 30;
}

HashMapGeneric::HashMapGeneric(unsigned initialBits, HashMapVTableGeneric const* table) noexcept
    : table_(table), bits_(static_cast<std::uint8_t>(initialBits < mostBucketBits ? initialBits : mostBucketBits)) {}

HashMapGeneric::~HashMapGeneric() { emptyAllBuckets(); }

void HashMapGeneric::newMemberG(PtrInterface* member, void const* key) {
   std::uint32_t const h = table_->hash(member);
   if (!buckets_) buckets_ = std::make_unique<Bucket[]>(std::size_t(1) << bits_);

   std::uint32_t const b = bucketOf(h, bits_);
   PtrInterface* prev = nullptr;
   PtrInterface* cur = head(b);
   for (; cur; prev = cur, cur = table_->next(cur)) {
      std::uint32_t const hc = table_->hash(cur);
      if (hc > h) break;
      if (hc == h) {
         if (table_->keyEquals(key, cur)) throwNameInUseException("a member with this key is already present");
         if (table_->keyLessThan(key, cur, nullptr)) break;
      }
   }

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
   if (size_ > bucketCount() && bits_ < mostBucketBits) grow();
}

bool HashMapGeneric::deleteMember(PtrInterface* member) noexcept {
   if (!buckets_ || !member) return false;
   std::uint32_t const b = bucketOf(table_->hash(member), bits_);
   PtrInterface* prev = nullptr;
   PtrInterface* cur = head(b);
   while (cur && cur != member) {
      prev = cur;
      cur = table_->next(cur);
   }
   if (!cur) return false;

   Ptr<PtrInterface> const hold(member);  // until the links around it are mended
   PtrInterface* const following = table_->next(member);
   if (prev) {
      table_->setNext(prev, following);
   } else {
      if (following) following->referencesInc();
      headIs(b, following);
      member->referencesDec();
   }
   table_->setNext(member, nullptr);
   --size_;
   ++stamp_;
   return true;
}

void HashMapGeneric::emptyAllBuckets() noexcept {
   if (!buckets_ || size_ == 0) return;
   std::uint32_t const n = bucketCount();
   for (std::uint32_t b = 0; b < n; ++b) {
      auto current = Ptr<PtrInterface>::adopt(std::exchange(buckets_[b].head, nullptr));
      while (current) {
         Ptr<PtrInterface> following(table_->next(current.get()));
         table_->setNext(current.get(), nullptr);
         current = std::move(following);
      }
   }
   size_ = 0;
   ++stamp_;
}

PtrInterface* HashMapGeneric::firstAtOrAfter(void const* key, PtrInterface const* other, std::uint32_t hash,
                                             bool inclusive, std::int32_t* bucket) const noexcept {
   if (!buckets_) {
      *bucket = 0;
      return nullptr;
   }
   std::uint32_t const b = bucketOf(hash, bits_);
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
      if (cur) grown[std::size_t{2} * i + 1] = {cur, curHash};
   }
   buckets_ = std::move(grown);
   bits_ = static_cast<std::uint8_t>(newBits);
   ++stamp_;
}

}  // namespace Vyr
