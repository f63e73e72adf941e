// LinkedQueue<Node, Elem, ElemPtr>: a singly linked queue of counted nodes,
// each holding one counted element. Copies share the elements, never the
// nodes. Emptying walks the nodes in a loop, so a long queue is released
// without recursion.
//
// Node is a counted object with the members `ElemPtr element` and
// `Ptr<Node> next`, constructible from an ElemPtr.
#pragma once

#include <Vyr/support/Collection.h>
#include <Vyr/support/Ptr.h>

#include <cstdint>
#include <utility>

namespace Vyr {

template <class Node, class Elem, class ElemPtr = Ptr<Elem>>
class LinkedQueue : public BaseRefCollection<Node> {
 public:
   LinkedQueue() noexcept = default;
   LinkedQueue(LinkedQueue const& source) : BaseRefCollection<Node>() {
      try {
         appendAll(source);
      } catch (...) {
         deleteAll();
         throw;
      }
      version_ = 0;
   }
   LinkedQueue& operator=(LinkedQueue const& source) {
      if (&source == this) return *this;
      std::uint32_t const before = version_;
      deleteAll();
      appendAll(source);
      version_ = before + 1;
      return *this;
   }
   ~LinkedQueue() override { deleteAll(); }

   std::uint32_t version() const noexcept { return version_; }
   std::uint32_t count() const noexcept { return count_; }
   bool empty() const noexcept { return count_ == 0; }
   Node* head() const noexcept { return head_.get(); }
   Node* tail() const noexcept { return tail_; }

   void append(ElemPtr element) {
      auto node = Ptr<Node>::adopt(new Node(std::move(element)));
      Node* raw = node.get();
      if (tail_) {
         tail_->next = std::move(node);
      } else {
         head_ = std::move(node);
      }
      tail_ = raw;
      ++version_;
      ++count_;
   }

   // Drops every node from head to tail, each after the queue's own links to
   // it are gone.
   void deleteAll() noexcept {
      Ptr<Node> current = std::move(head_);
      while (current) {
         Ptr<Node> following = std::move(current->next);
         current = std::move(following);
      }
      tail_ = nullptr;
      ++version_;
      count_ = 0;
   }

   // Told of a node to remove that the queue does not hold; nothing to do.
   virtual void onDeleteMemberNotFound(Node const* node) { (void)node; }

   // Walks the nodes, holding the one it stands on.
   class IteratorConst : public BaseIteratorConst<Node> {
    public:
      explicit IteratorConst(LinkedQueue const& q) noexcept : BaseIteratorConst<Node>(&q, q.head_.get()) {}
      Node* node() const noexcept { return this->current(); }
      ElemPtr const& operator*() const noexcept { return this->current()->element; }
      IteratorConst& operator++() noexcept {
         this->positionIs(this->current()->next.get());
         return *this;
      }
   };
   IteratorConst iterator() const noexcept { return IteratorConst(*this); }

 private:
   void appendAll(LinkedQueue const& source) {
      for (IteratorConst it(source); it; ++it) append(*it);
   }

   std::uint32_t version_ = 0;
   std::uint32_t count_ = 0;
   Ptr<Node> head_;
   Node* tail_ = nullptr;
};

}  // namespace Vyr
