// Counted objects. Every object of the model derives from PtrInterface: a
// virtual table and one count word (see CountWord). Objects refer to each
// other only through Ptr, and live while one holds them.
//
//    auto fan = Vyr::make<Fan>(FanId(1), config, status);   // references() == 1
//
// When the last reference goes, the object is told (zeroReferencesIs) and then
// destroyed exactly once, even when code run meanwhile takes and drops
// pointers to it; if that code keeps a pointer, the object lives on. Once its
// destructor runs nothing can keep it: what refers to it uncounted (a weak
// reactor, a member's parent) hands out no counted pointer to it then.
#pragma once

#include <Vyr/support/CountWord.h>
#include <Vyr/support/Export.h>
#include <Vyr/support/Ptr.h>

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

namespace Vyr {

class VyrType;
class Entity;
class StreamAdapter;

// A counted object without a virtual table; string bodies are of this kind.
class VYR_EXPORT VFPtrInterface : public CountWord {
 public:
   static void* operator new(std::size_t size);
   static void operator delete(void* p, std::size_t size) noexcept;

 protected:
   VFPtrInterface() noexcept = default;
   VFPtrInterface(VFPtrInterface const&) noexcept = default;
   VFPtrInterface& operator=(VFPtrInterface const&) noexcept = default;
   ~VFPtrInterface() = default;
};

class VYR_EXPORT PtrInterface : public VFPtrInterface {
 public:
   class NotifieeConst;  // the reactor base (Notifiee.h)
   class Notifiee;

   PtrInterface(PtrInterface const&) = delete;
   PtrInterface& operator=(PtrInterface const&) = delete;

   virtual void hasNotificationActiveIs(bool on);
   virtual unsigned vyrAuditErrors(unsigned level) const;
   // Negative levels (read as signed) ask for nothing.
   virtual unsigned auditErrors(unsigned level) const;
   // Told when the last reference has gone, before destruction.
   virtual void zeroReferencesIs(bool);
   virtual VyrType const* fwkType() const;
   // The entity, the reactor or the stream adapter that this object is; else
   // null. A virtual call where a dynamic_cast would walk the class hierarchy.
   virtual Entity const* vyrEntity() const noexcept;
   virtual NotifieeConst const* vyrNotifiee() const noexcept;
   virtual StreamAdapter const* vyrStreamAdapter() const noexcept;
   virtual ~PtrInterface();
   // The type object of every counted object's base.
   static VyrType const* _fwkType();

   bool notificationActive() const noexcept { return countBits(notificationActiveBit); }

   // Drops one reference; hands the object to handleZeroRef when the word,
   // masked for the zero test, reaches zero. Returns that masked word.
   std::uint32_t referencesDec() const noexcept {
      std::uint32_t const live = referencesDecWord();
      if (live == 0) handleZeroRef();
      return live;
   }
   // Adds a reference that is never given back: the object lives for the
   // rest of the process.
   void referencesLeak() const noexcept;
   void vyrMarkedForDeletionIs(bool on) const noexcept { countBitsIs(markedForDeletionBit, on); }
   bool vyrMarkedForDeletion() const noexcept { return countBits(markedForDeletionBit); }

   // Whether the object's destructor is running on this thread, where
   // whatever it notifies from there runs too.
   bool vyrInDestruction() const noexcept {
      for (Destruction const* d = destructions_; d; d = d->outer) {
         if (d->object == this) return true;
      }
      return false;
   }

 protected:
   PtrInterface();

 private:
   void handleZeroRef() const noexcept;

   // The destructions running on this thread, innermost first.
   struct Destruction {
      PtrInterface const* object;
      Destruction const* outer;
   };
   [[gnu::tls_model("initial-exec")]] static constinit thread_local Destruction const* destructions_;
};

// `p`, unless its destructor runs on this thread: then null. What code that
// refers to an object uncounted hands out as a counted pointer.
template <class T>
T* holdable(T* p) noexcept {
   return p && p->vyrInDestruction() ? nullptr : p;
}

// Makes a counted object; the result holds the reference it is born with.
// A type may refuse what it was made with through `vyrMadeCheck(T const&)`,
// found by argument-dependent lookup: the object then goes again unseen.
template <class T, class... Args>
Ptr<T> make(Args&&... args) {
   static_assert(std::is_base_of_v<VFPtrInterface, T>, "Vyr::make makes counted objects only");
   Ptr<T> made = Ptr<T>::adopt(new T(std::forward<Args>(args)...));
   if constexpr (requires(T const& t) { vyrMadeCheck(t); }) vyrMadeCheck(*made);
   return made;
}

// Takes the address of a pointer-access function of a model type, which
// makes the compiler emit that function out of line in the library that
// hands it over. A model file's registration hands over those of each of its
// entity types, so that tools can call them in the library.
VYR_EXPORT void forcePointerAccessH(void const* access) noexcept;

// While `ptrifTrackOn_` is set, every counted object made is tracked until it
// is destroyed or leaked on purpose, so a test can see what is still alive.
extern VYR_EXPORT bool ptrifTrackOn_;
namespace PtrTrack {
void ptrifAdd(PtrInterface const* object);
void ptrifDel(PtrInterface const* object) noexcept;
VYR_EXPORT bool tracked(PtrInterface const* object) noexcept;
VYR_EXPORT std::size_t trackedCount() noexcept;
}  // namespace PtrTrack

}  // namespace Vyr
