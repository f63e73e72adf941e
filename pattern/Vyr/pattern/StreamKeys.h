// The keys of a collection that a stream adapter notes: one map per keyed
// row of a type, each entry a key and a flag. A flow-out notes the keys whose
// records are owed; the state of a peer's whole transfer, the keys this end
// changed while it arrives.
#pragma once

#include <Vyr/objects/HashMap.h>
#include <Vyr/objects/PtrInterface.h>
#include <Vyr/pattern/StreamRows.h>

#include <tuple>
#include <utility>

namespace Vyr {

// One key of a collection whose record is owed, and whether the peer may
// hold a member under it: one made and deleted before it was sent owes nothing.
template <class K>
class DirtyEntry : public PtrInterface {
 public:
   DirtyEntry(K key, bool flag) : key_(std::move(key)), flag_(flag) {}
   K const& key() const noexcept { return key_; }
   bool flag() const noexcept { return flag_; }
   void flagIs(bool flag) noexcept { flag_ = flag; }

   friend K vyrMapKey(DirtyEntry const& e) noexcept { return e.key_; }
   friend DirtyEntry* vyrMapNext(DirtyEntry const& e) noexcept { return e.next_.get(); }
   friend void vyrMapNextIs(DirtyEntry& e, DirtyEntry* next) noexcept { e.next_.ptrAssign(next); }

 private:
   K key_;
   bool flag_;
   Ptr<DirtyEntry> next_;
};

template <class K>
class DirtyMap : public HashMap<DirtyEntry<K>, K, bool> {
 public:
   ~DirtyMap() {
      for (typename DirtyMap::Iterator it(this); it; it.advance()) this->deleteMember(it.get());
   }
   bool dirtyDel(K const& key) noexcept {
      DirtyEntry<K>* const present = this->find(key);
      if (!present) return false;
      Ptr<DirtyEntry<K>> const hold(present);
      this->deleteMember(present);
      return hold->flag();
   }
};
namespace detail {

template <class Row>
auto dirtyMapOf() {
   if constexpr (isKeyedRow<Row>) {
      return DirtyMap<typename Row::Key>();
   } else {
      return NoDirtyMap();
   }
}
template <class Table>
struct DirtyMapsOf;
template <class... Rows>
struct DirtyMapsOf<Table<Rows...>> {
   using type = std::tuple<decltype(dirtyMapOf<Rows>())...>;
};

}  // namespace detail

}  // namespace Vyr
