// LinkQueue<Entry, Key, Value>: a singly linked queue of counted entries, each
// with a key and a counted value, and an iterator that keeps its place by key
// when the queue changes under it.
//
//    for (auto it = q.iterator(); it; it.advance()) use(it.ptr());
//
// Keys rise from the head; they may drop once and rise again up to the tail
// (a queue numbered by a counter that wrapped). Callers keep that order; the
// iterator relies on it to find its place again. Key 0 marks an entry that
// carries no bookmark.
//
// Entry is a counted object with `Key fwkQkey() const`, a member
// `Ptr<Entry> next` and a member `Ptr<Value> value`. The queue holds the head
// and each entry holds its successor, so emptying walks the entries in a loop
// and a long queue is released without recursion.
#pragma once

#include <Vyr/support/Collection.h>
#include <Vyr/support/Ptr.h>

#include <concepts>
#include <cstdint>
#include <utility>

namespace Vyr {

template <class E, class Key, class Value>
concept LinkQueueEntry = std::totally_ordered<Key> && requires(E& e, E const& c) {
   { c.fwkQkey() } -> std::convertible_to<Key>;
   { e.next } -> std::same_as<Ptr<E>&>;
   { c.value.get() } -> std::convertible_to<Value*>;
};

template <class Entry, class Key, class Value>
class LinkQueue : public BaseRefCollection<Entry> {
 public:
   LinkQueue() noexcept = default;
   LinkQueue(LinkQueue const&) = delete;
   LinkQueue& operator=(LinkQueue const&) = delete;
   ~LinkQueue() override { deleteAll(); }

   // Moves on with every change, so an iterator can tell that it must find
   // its place again.
   std::uint32_t version() const noexcept { return version_; }
   std::uint32_t size() const noexcept { return size_; }
   bool empty() const noexcept { return size_ == 0; }
   Entry* head() const noexcept { return head_.get(); }
   Entry* tail() const noexcept { return tail_; }

   void append(Ptr<Entry> entry) noexcept { insertAfter(tail_, std::move(entry)); }

   // Links `entry` right after `after`, or at the head when `after` is null.
   void insertAfter(Entry* after, Ptr<Entry> entry) noexcept {
      static_assert(LinkQueueEntry<Entry, Key, Value>);
      Entry* const raw = entry.get();
      Ptr<Entry>& link = after ? after->next : head_;
      raw->next = std::move(link);
      link = std::move(entry);
      if (after == tail_) tail_ = raw;
      ++version_;
      ++size_;
   }

   // Unlinks `entry` and returns it; null, changing nothing, when it is not
   // queued. The entry gives up its successor, so an iterator that still
   // holds it finds its place by key.
   Ptr<Entry> remove(Entry const* entry) noexcept {
      Entry* before = nullptr;
      Ptr<Entry>* link = &head_;
      while (*link && link->get() != entry) {
         before = link->get();
         link = &before->next;
      }
      if (!*link) return nullptr;
      Ptr<Entry> removed = std::move(*link);
      *link = std::move(removed->next);
      if (tail_ == removed.get()) tail_ = before;
      ++version_;
      --size_;
      return removed;
   }

   // Drops every entry from head to tail, each after the queue's own links to
   // it are gone.
   void deleteAll() noexcept {
      Ptr<Entry> current = std::move(head_);
      while (current) {
         Ptr<Entry> following = std::move(current->next);
         current = std::move(following);
      }
      tail_ = nullptr;
      ++version_;
      size_ = 0;
   }

   // Walks the queue holding the entry it stands on. While the queue is
   // unchanged it follows the links; after a change it goes on with the first
   // entry that follows the current key, so entries added after the current
   // one are visited, entries added before it are not, and removing the
   // current entry does not end the walk while a later key remains.
   // The position and the queue's version when the walk last moved.
   class IteratorConstBase : public BaseIteratorConst<Entry> {
    public:
      Entry* entry() const noexcept { return this->current(); }
      std::uint32_t version() const noexcept { return version_; }

    protected:
      IteratorConstBase(LinkQueue const* queue, Entry* start) noexcept
          : BaseIteratorConst<Entry>(queue, start), version_(queue ? queue->version() : 0) {}
      LinkQueue const* queue() const noexcept { return static_cast<LinkQueue const*>(this->collection); }

      std::uint32_t version_;
   };

   class IteratorConst : public IteratorConstBase {
    public:
      // Starts at `start`, or at the head of `queue` when `start` is null.
      explicit IteratorConst(LinkQueue const* queue, Entry* start = nullptr) noexcept
          : IteratorConstBase(queue, start   ? start
                                     : queue ? queue->head()
                                             : nullptr) {}

      // The current entry's value; null at the end.
      Value* ptr() const noexcept { return this->current() ? this->current()->value.get() : nullptr; }
      // Whether the current entry carries a key to find it again by.
      virtual bool hasBookmark() const noexcept { return this->current() && this->current()->fwkQkey() != Key(); }

      // Moves to the next entry; at the end it stays there.
      void advance() noexcept {
         Entry* const at = this->current();
         if (!at) return;
         LinkQueue const* const q = this->queue();
         Entry* next;
         if (!q || q->version() == this->version_) {
            next = at->next.get();
         } else {
            Key const key = at->fwkQkey();
            Entry* const found = q->refind(key);
            next = found && found->fwkQkey() == key ? found->next.get() : found;
         }
         this->positionIs(next);
         if (q) this->version_ = q->version();
      }
   };

   IteratorConst iterator() const noexcept { return IteratorConst(this); }

 private:
   static Key keyOf(Entry const* e) { return e->fwkQkey(); }

   // The entry holding `key`, or else the first one after where `key` would
   // stand in the queue's key order; null when no key follows it.
   Entry* refind(Key const& key) const noexcept {
      Entry* const head = head_.get();
      if (!head) return nullptr;
      Key const headKey = keyOf(head);
      if (headKey == key) return head;
      Key const tailKey = keyOf(tail_);
      if (tailKey == key) return tail_;

      if (!(tailKey < headKey)) {
         if (tailKey < key) return nullptr;
         for (Entry* e = head; e; e = e->next.get()) {
            if (!(keyOf(e) < key) || keyOf(e) < headKey) return e;
         }
         return nullptr;
      }
      // Wrapped: a rising run from the head, a drop, a rising run to the tail.
      if (!(key < headKey)) {
         for (Entry *e = head, *before = nullptr; e; before = e, e = e->next.get()) {
            if (!(keyOf(e) < key) || (before && keyOf(e) < keyOf(before))) return e;
         }
         return nullptr;
      }
      if (tailKey < key) return nullptr;
      Entry* before = head;
      Entry* e = head->next.get();
      while (e && !(keyOf(e) < keyOf(before))) {
         before = e;
         e = e->next.get();
      }
      for (; e; e = e->next.get()) {
         if (!(keyOf(e) < key)) return e;
      }
      return nullptr;
   }

   std::uint32_t version_ = 0;
   std::uint32_t size_ = 0;
   Ptr<Entry> head_;
   Entry* tail_ = nullptr;
};

}  // namespace Vyr
