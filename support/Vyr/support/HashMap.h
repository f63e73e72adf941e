// HashMapOver<V, K, T, Engine>: the typed face of a keyed collection. V is
// the member (an entity, a reference entry or a dirty entry), K its key, T
// what the collection associates with a key. The engine does the linking;
// this layer supplies typed iterators and the key table, which is the
// engine's `KeyTable<V, K>` (KeyTableOver below, made final) made once.
//
//    for (Fan* fan : device->fan()) ...            // map order
//    Fan* f = device->fan().find(FanId(2));        // no counter changes
//
// A member type tells the map about itself through three functions found by
// argument-dependent lookup, and its key type through one:
//    K   vyrMapKey(V const&);          V* vyrMapNext(V const&);
//    void vyrMapNextIs(V&, V*);        std::uint32_t vyrKeyHash(K const&);
// A key type whose hash is the whole key may also say so, and its look-ups
// then read no member on a hit:   bool vyrKeyHashIsKey(K const*);
// The hash of a key is the bit reversal of vyrKeyHash, so the bucket, which
// is the hash's top bits, is decided by the key's low bits.
#pragma once

#include <Vyr/support/Export.h>
#include <Vyr/support/Ptr.h>

#include <atomic>
#include <concepts>
#include <cstdint>
#include <iterator>
#include <type_traits>

namespace Vyr {

constexpr std::uint32_t bitReverse(std::uint32_t v) noexcept {
   v = ((v >> 1) & 0x55555555u) | ((v & 0x55555555u) << 1);
   v = ((v >> 2) & 0x33333333u) | ((v & 0x33333333u) << 2);
   v = ((v >> 4) & 0x0f0f0f0fu) | ((v & 0x0f0f0f0fu) << 4);
   v = ((v >> 8) & 0x00ff00ffu) | ((v & 0x00ff00ffu) << 8);
   return (v >> 16) | (v << 16);
}

template <std::integral I>
constexpr std::uint32_t vyrKeyHash(I v) noexcept {
   return static_cast<std::uint32_t>(static_cast<std::make_unsigned_t<I>>(v));
}

template <std::integral I>
constexpr bool vyrKeyHashIsKey(I const*) noexcept {
   return sizeof(I) <= sizeof(std::uint32_t);
}

template <class K>
constexpr bool keyHashIsKey() noexcept {
   if constexpr (requires(K const* k) { vyrKeyHashIsKey(k); }) {
      return vyrKeyHashIsKey(static_cast<K const*>(nullptr));
   } else {
      return false;
   }
}

// What an engine asks of a member type, over the engine's table base `Base`:
// keys and chain links reached through the functions above. A key table is
// stateless.
template <class V, class K, class Base>
class KeyTableOver : public Base {
   using Member = typename Base::Member;

 public:
   static constexpr bool hashIsKey = keyHashIsKey<K>();
   static std::uint32_t hashOf(K const& key) noexcept { return bitReverse(vyrKeyHash(key)); }

   std::uint32_t hash(Member const* m) const noexcept override { return hashOf(vyrMapKey(member(m))); }
   bool keyEquals(void const* key, Member const* m) const noexcept override {
      return *static_cast<K const*>(key) == vyrMapKey(member(m));
   }
   bool keyLessThan(void const* key, Member const* m, Member const* other) const noexcept override {
      if (other) return vyrMapKey(member(other)) < vyrMapKey(member(m));
      if (key) return *static_cast<K const*>(key) < vyrMapKey(member(m));
      return true;
   }
   void setNext(Member* m, Member* next) const noexcept override {
      vyrMapNextIs(*static_cast<V*>(m), static_cast<V*>(next));
   }
   Member* next(Member const* m) const noexcept override { return vyrMapNext(member(m)); }

 protected:
   KeyTableOver() noexcept = default;
   ~KeyTableOver() = default;

 private:
   static V const& member(Member const* m) noexcept { return *static_cast<V const*>(m); }
};

template <class V, class K, class T, class Engine>
class VYR_EXPORT HashMapOver {
   using Member = typename Engine::Member;
   static_assert(std::is_base_of_v<Member, V>, "HashMap members must be counted objects");

 public:
   using key_type = K;
   using mapped_type = T;
   using member_type = V;

   // The key table of this instantiation, the engine's to name.
   using KeyTable = typename Engine::template KeyTable<V, K>;

   // Stateless, one per process and never freed: maps may outlive every
   // static. The first map made fills it; should two threads race to make
   // the first, one table is kept and the other given back.
   VYR_EXPORT KeyTable const& vyrVTable() const {
      static std::atomic<KeyTable const*> vyrVTable_{nullptr};
      if (KeyTable const* const table = vyrVTable_.load(std::memory_order_acquire)) return *table;
      auto* const made = new KeyTable;
      KeyTable const* expected = nullptr;
      if (vyrVTable_.compare_exchange_strong(expected, made, std::memory_order_acq_rel)) return *made;
      delete made;
      return *expected;
   }
   static std::uint32_t hashOf(K const& key) noexcept { return KeyTable::hashOf(key); }

   HashMapOver() : engine_(4, &vyrVTable()) {}
   HashMapOver(HashMapOver const&) = delete;
   HashMapOver& operator=(HashMapOver const&) = delete;

   std::uint32_t size() const noexcept { return engine_.size(); }
   bool empty() const noexcept { return engine_.size() == 0; }
   std::uint32_t stamp() const noexcept { return engine_.stamp(); }
   Engine const& engine() const noexcept { return engine_; }

   // The member under `key`, or null. Changes no counter.
   V* find(K const& key) const noexcept { return cast(engine_.find(&key, hashOf(key), keyTable())); }
   V* operator[](K const& key) const noexcept { return find(key); }

   // Links a member under its key; a present key raises NameInUseException.
   void newMember(V* m) {
      K const key = vyrMapKey(*m);
      engine_.newMemberG(m, &key);
   }
   bool deleteMember(V* m) noexcept { return engine_.deleteMember(m); }
   // Whether the owner takes no more members into it (see the engine).
   bool closed() const noexcept { return engine_.closed(); }
   void closedIs(bool closed) noexcept { engine_.closedIs(closed); }
   void emptyAllBuckets() noexcept { engine_.emptyAllBuckets(); }

   // Stands on one member, which it holds, so the member outlives its removal
   // until the iterator moves on. A walk that sees the map change re-finds
   // its place and goes on with the member that follows in map order.
   class IteratorConst {
    public:
      IteratorConst() noexcept = default;
      explicit IteratorConst(HashMapOver const* map) noexcept : map_(map) {
         if (!map_) return;
         stamp_ = map_->stamp();
         current_ = Ptr<V>(cast(map_->engine_.findNextG(nullptr, &bucket_)));
         if (!current_) bucket_ = -1;
      }
      // Where a walk resumes at `key`: its member, or the one that follows.
      IteratorConst(HashMapOver const* map, K const& key) noexcept : map_(map) {
         if (!map_) return;
         current_ = Ptr<V>(cast(map_->engine_.startAtHash(&key, hashOf(key), &bucket_)));
         stamp_ = bucket_ < static_cast<std::int32_t>(map_->engine_.bucketCount()) ? map_->stamp() : 0;
      }

      explicit operator bool() const noexcept { return static_cast<bool>(current_); }
      V* get() const noexcept { return current_.get(); }
      V* operator->() const noexcept { return current_.get(); }
      V& operator*() const noexcept { return *current_; }
      std::int32_t bucket() const noexcept { return bucket_; }
      std::uint32_t stamp() const noexcept { return stamp_; }

      // A walk at its end stays there.
      void advance() noexcept {
         if (!current_) return;
         Engine const& e = map_->engine_;
         if (stamp_ == e.stamp()) {
            V* next = cast(e.table()->next(current_.get()));
            if (!next) next = cast(e.findNextBucket(&bucket_));
            current_ = Ptr<V>(next);
         } else {
            current_ = Ptr<V>(cast(e.findNextG(current_.get(), &bucket_)));
            stamp_ = e.stamp();
         }
      }
      IteratorConst& operator++() noexcept {
         advance();
         return *this;
      }

    private:
      std::uint32_t stamp_ = 0;
      std::int32_t bucket_ = -1;
      HashMapOver const* map_ = nullptr;
      Ptr<V> current_;
   };
   using Iterator = IteratorConst;

   // Range-for over the members, in map order.
   class RangeIterator {
    public:
      using value_type = V*;
      using difference_type = std::ptrdiff_t;
      RangeIterator() noexcept = default;
      explicit RangeIterator(HashMapOver const* map) noexcept : it_(map) {}
      V* operator*() const noexcept { return it_.get(); }
      RangeIterator& operator++() noexcept {
         it_.advance();
         return *this;
      }
      void operator++(int) noexcept { it_.advance(); }
      bool operator==(std::default_sentinel_t) const noexcept { return !it_; }

    private:
      IteratorConst it_;
   };
   RangeIterator begin() const noexcept { return RangeIterator(this); }
   std::default_sentinel_t end() const noexcept { return {}; }

 private:
   static V* cast(Member* m) noexcept { return static_cast<V*>(m); }
   // The table the map was made with, as its own final class.
   KeyTable const& keyTable() const noexcept { return *static_cast<KeyTable const*>(engine_.table()); }

   Engine engine_;
};

}  // namespace Vyr
