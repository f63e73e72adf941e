// Ptr<T>: an intrusive counted pointer. T supplies referencesInc() and
// referencesDec() (both const); holding a non-null Ptr means holding one
// reference.
//
//    Ptr<Fan> fan = Vyr::make<Fan>(FanId(1), config, status);   // count 1
//    Ptr<Entity> e = fan;                                         // count 2
//    if (auto f = dynamicPtrCast<Fan>(e)) f->maxRpmIs(9000);
//
// Assignment takes the new reference before it drops the old one, so assigning
// a pointer to what it already holds, or to an object that only the old one
// keeps alive, never drives a count through zero.
#pragma once

#include <Vyr/support/Cxx20.h>

#include <compare>
#include <cstddef>
#include <functional>
#include <type_traits>
#include <typeinfo>
#include <utility>

namespace Vyr {

// A pointer to U converts to a pointer to T.
template <class U, class T>
concept PointsInto = std::is_convertible_v<U*, T*>;

template <class T>
class Ptr {
 public:
   using element_type = T;

   constexpr Ptr() noexcept = default;
   constexpr Ptr(std::nullptr_t) noexcept {}  // NOLINT(google-explicit-constructor)
   explicit Ptr(T* p) noexcept : p_(p) { retain(p_); }
   Ptr(Ptr const& o) noexcept : p_(o.p_) { retain(p_); }
   Ptr(Ptr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
   template <PointsInto<T> U>
   Ptr(Ptr<U> const& o) noexcept : p_(o.get()) {  // NOLINT(google-explicit-constructor)
      retain(p_);
   }
   template <PointsInto<T> U>
   Ptr(Ptr<U>&& o) noexcept : p_(o.release()) {}  // NOLINT(google-explicit-constructor)
   ~Ptr() { drop(p_); }

   // Takes over a reference the caller already owns, such as the one a new
   // object is born with.
   static Ptr adopt(T* p) noexcept {
      Ptr r;
      r.p_ = p;
      return r;
   }

   Ptr& operator=(Ptr const& o) noexcept {
      if (this != &o) ptrAssign(o.p_);
      return *this;
   }
   Ptr& operator=(Ptr&& o) noexcept {
      if (this != &o) {
         T* old = std::exchange(p_, std::exchange(o.p_, nullptr));
         drop(old);
      }
      return *this;
   }
   Ptr& operator=(std::nullptr_t) noexcept {
      drop(std::exchange(p_, nullptr));
      return *this;
   }

   void ptrAssign(T* p) noexcept {
      if (p == p_) return;
      retain(p);
      T* old = std::exchange(p_, p);
      drop(old);
   }

   // Gives up the reference without dropping it.
   [[nodiscard]] T* release() noexcept { return std::exchange(p_, nullptr); }

   T* get() const noexcept { return p_; }
   T* operator->() const noexcept { return p_; }
   T& operator*() const noexcept { return *p_; }
   explicit operator bool() const noexcept { return p_ != nullptr; }

   template <class U>
   friend bool operator==(Ptr const& a, Ptr<U> const& b) noexcept {
      return a.get() == b.get();
   }
   friend bool operator==(Ptr const& a, std::nullptr_t) noexcept { return a.p_ == nullptr; }
   template <class U>
   friend std::strong_ordering operator<=>(Ptr const& a, Ptr<U> const& b) noexcept {
      return std::compare_three_way()(a.get(), b.get());
   }

 private:
   static void retain(T* p) noexcept {
      if (p) p->referencesInc();
   }
   static void drop(T* p) noexcept {
      if (p) p->referencesDec();
   }

   T* p_ = nullptr;
};

// dynamic_cast with the object's own class tried first: the general test
// walks the class hierarchy comparing the classes' names, hundreds of
// instructions, where the checks that use this nearly always meet an object
// of exactly the class they ask for.
template <class T, class U>
T* downcast(U* p) noexcept {
   if (!p) return nullptr;
   if (typeid(*p) == typeid(T)) return static_cast<T*>(p);
   return dynamic_cast<T*>(p);
}

// The downward conversion by run-time type test; null when `p` is not a T.
template <class T, class U>
Ptr<T> dynamicPtrCast(Ptr<U> const& p) noexcept {
   return Ptr<T>(downcast<T>(p.get()));
}

template <class T, class U>
Ptr<T> staticPtrCast(Ptr<U> const& p) noexcept {
   return Ptr<T>(static_cast<T*>(p.get()));
}

template <class T, class U>
Ptr<T> constPtrCast(Ptr<U> const& p) noexcept {
   return Ptr<T>(const_cast<T*>(p.get()));
}

}  // namespace Vyr

template <class T>
struct std::hash<Vyr::Ptr<T>> {
   std::size_t operator()(Vyr::Ptr<T> const& p) const noexcept { return std::hash<T*>()(p.get()); }
};
