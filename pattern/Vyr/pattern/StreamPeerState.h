// What a peer still owes of an entity's whole state while it sends it, and
// what this end changed of it meanwhile; and the peer's whole transfers of
// the entity's collections.
//
// A peer sends an entity's whole state once on each link that learns of the
// entity: row by row in id order, a value as one record, a collection whole
// between its markers. What this end changes of a row still to come crosses
// the peer's record of that row in flight. The peer applies this end's
// change whenever it arrives, so the record that it sent before is not
// applied here:
// - a value's is passed over, and this end's value is sent again, which also
//   brings back here what the peer's reactors made of it;
// - a member's record in its collection's transfer is passed over, and the
//   member is not swept at the transfer's end.
// At the end that sends a collection whole, a member that the peer changed
// meanwhile is left out of the transfer: what this end's reactors make of
// the peer's change goes after the transfer's end, where the peer applies it.
//
//    PeerState<Device> state(PeerState<Device>::wholeState);
//    state.owes(266);            // true: ready has not come yet
//    state.passed(266);          // its record came
//
// Kept for one part of a stream adapter by its link's demultiplexer; used on
// the link's thread.
#pragma once

#include <Vyr/log/NboAttrLog.h>
#include <Vyr/pattern/Rows.h>
#include <Vyr/pattern/StreamKeys.h>
#include <Vyr/pattern/StreamRows.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

namespace Vyr {

namespace detail {

// One value per keyed row; with none it takes no room, and each reads 0.
template <class V, std::size_t N>
struct PerKeyedRow : std::array<V, N> {};
template <class V>
struct PerKeyedRow<V, 0> {
   V operator[](std::size_t) const noexcept { return V{}; }
};

}  // namespace detail

template <class T>
class PeerState : public NboAttrLog::HeldState {
   using Table = std::remove_cvref_t<decltype(fullTable<T>)>;
   static_assert(Table::size <= 64, "a value's change is noted by its row's bit in one 64-bit word");

 public:
   enum Owed { nothingOwed, wholeState };
   explicit PeerState(Owed owed) noexcept : from_(owed == wholeState ? firstAfter(0) : 0) {}

   // Whether the row's part of the whole state is still to come: a value
   // until its record, a collection until its transfer's end.
   bool owes(AttributeId id) const noexcept { return from_ != 0 && from_ <= id; }
   // A record of the row came; those before it have all come.
   void reached(AttributeId id) noexcept {
      if (from_ != 0 && from_ < id) from_ = id;
   }
   // The row's part came whole.
   void passed(AttributeId id) noexcept {
      if (owes(id)) from_ = firstAfter(id);
   }

   // This end changed a value whose record is still to come.
   void valueChanged(AttributeId id) noexcept { values_ |= bitOf(id); }
   // Whether it had; it is forgotten.
   bool valueChangedDel(AttributeId id) noexcept {
      bool const was = (values_ & bitOf(id)) != 0;
      values_ &= ~bitOf(id);
      return was;
   }

   // This end changed the member under `key` while the peer sends the
   // collection whole, or before it began to.
   template <class Row>
   void keyChanged(Row const& row, typename Row::Key const& key) {
      withKeys(row, [&](auto& keys) {
         if (!keys.find(key)) keys.newMember(make<DirtyEntry<typename Row::Key>>(key, true).get());
      });
   }
   template <class Row>
   bool keyChangedHere(Row const& row, typename Row::Key const& key) const noexcept {
      bool found = false;
      const_cast<PeerState*>(this)->withKeys(row, [&](auto& keys) { found = keys.find(key) != nullptr; });
      return found;
   }
   // The transfer has ended: nothing more of it comes.
   template <class Row>
   void keysDel(Row const& row) noexcept {
      withKeys(row, [](auto& keys) { clear(keys); });
   }

   // The peer changed the member under `key` while this end sends the
   // collection whole, or before it began to: the transfer leaves it out.
   template <class Row>
   void keyLeftOut(Row const& row, typename Row::Key const& key) {
      withKeys(row, [&](auto&, auto& left) {
         if (!left.find(key)) left.newMember(make<DirtyEntry<typename Row::Key>>(key, true).get());
      });
   }
   template <class Row>
   bool leftOut(Row const& row, typename Row::Key const& key) const noexcept {
      bool found = false;
      const_cast<PeerState*>(this)->withKeys(row, [&](auto&, auto& left) { found = left.find(key) != nullptr; });
      return found;
   }
   // This end's transfer has ended.
   template <class Row>
   void leftOutDel(Row const& row) noexcept {
      withKeys(row, [](auto&, auto& left) { clear(left); });
   }

   // The peer's whole transfer of the keyed row at `index` among T's keyed
   // rows began at `time` on the transfer clock, whose times start at 1.
   void transferBegun(std::size_t index, std::uint64_t time) noexcept {
      transfersOpen_ |= bitAt(index);
      transfersBegan_[index] = time;
   }
   // Whether it has begun and neither ended nor been aborted.
   bool transferOpen(std::size_t index) const noexcept { return (transfersOpen_ & bitAt(index)) != 0; }
   // It was aborted. The time stays: it marks the members heard before it.
   void transferAborted(std::size_t index) noexcept { transfersOpen_ &= ~bitAt(index); }
   // It ended: when it last began, 0 when none has since the last end.
   std::uint64_t transferEnded(std::size_t index) noexcept {
      transfersOpen_ &= ~bitAt(index);
      return std::exchange(transfersBegan_[index], 0);
   }

   // Takes over the transfers of `other`, the state this one replaces.
   void transfersOf(PeerState const& other) noexcept {
      transfersOpen_ = other.transfersOpen_;
      transfersBegan_ = other.transfersBegan_;
   }

   // Whether nothing is owed nor noted: the state can go.
   bool empty() const noexcept {
      bool none = from_ == 0 && values_ == 0 && transfersOpen_ == 0;
      if constexpr (keyedRows != 0) {
         for (std::uint64_t const began : transfersBegan_) none = none && began == 0;
      }
      detail::eachRowIndexed(fullTable<T>, [&](auto const& row, auto index) {
         if constexpr (detail::isKeyedRow<std::remove_cvref_t<decltype(row)>>) {
            none = none && std::get<decltype(index)::value>(keys_).empty() &&
                   std::get<decltype(index)::value>(left_).empty();
         }
      });
      return none;
   }

 private:
   // The first row after `id` that a whole state carries: a collection, or a
   // value that travels and is not given at construction. 0 when none is.
   static AttributeId firstAfter(AttributeId id) noexcept {
      AttributeId next = 0;
      // A type that T extends is owed by its own part of the adapter.
      detail::eachOwnRow<T>([&](auto const& row, auto index) {
         using Row = std::remove_cvref_t<decltype(row)>;
         constexpr bool carried = detail::isKeyedRow<Row> || (detail::isScalarRow<Row> && !ConstructorParamRow<Row> &&
                                                              detail::travels<T, decltype(index)::value>);
         if constexpr (carried) {
            if (next == 0 && row.id > id) next = row.id;
         }
      });
      return next;
   }
   static constexpr std::size_t keyedRows = detail::keyedRowCount(fullTable<T>);
   static_assert(keyedRows <= 32, "a transfer under way is one bit of a 32-bit word");
   static std::uint32_t bitAt(std::size_t index) noexcept { return std::uint32_t{1} << index; }
   static std::uint64_t bitOf(AttributeId id) noexcept {
      std::size_t const index = detail::rowIndexOf<T>(id);
      return index < Table::size ? std::uint64_t{1} << index : 0;
   }
   // Calls f(keys) or f(keys, left) with the row's two maps.
   template <class Row, class F>
   void withKeys(Row const& row, F&& f) {
      detail::eachRowIndexed(fullTable<T>, [&](auto const& r, auto index) {
         using R = std::remove_cvref_t<decltype(r)>;
         if constexpr (detail::isKeyedRow<R> && std::is_same_v<R, Row>) {
            if (r.id != row.id) return;
            auto& keys = std::get<decltype(index)::value>(keys_);
            if constexpr (std::is_invocable_v<F&, decltype(keys)&>) {
               f(keys);
            } else {
               f(keys, std::get<decltype(index)::value>(left_));
            }
         }
      });
   }
   template <class Map>
   static void clear(Map& map) noexcept {
      for (typename Map::Iterator it(&map); it; it.advance()) map.deleteMember(it.get());
   }

   AttributeId from_;
   // The keyed rows, by their place, whose transfer from the peer is open.
   std::uint32_t transfersOpen_ = 0;
   std::uint64_t values_ = 0;
   // When each keyed row's whole transfer from the peer last began; 0 when
   // none has since its end.
   [[no_unique_address]] detail::PerKeyedRow<std::uint64_t, keyedRows> transfersBegan_{};
   // Per keyed row: what this end changed while the peer sends it whole, and
   // what the peer changed while this end does.
   typename detail::DirtyMapsOf<Table>::type keys_;
   typename detail::DirtyMapsOf<Table>::type left_;
};

}  // namespace Vyr
