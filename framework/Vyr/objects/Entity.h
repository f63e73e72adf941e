// Entity: the base of every model entity. It has a name, a parent (the
// entity whose collection holds it, uncounted), and two counters that users
// may read: changeCount() rises with every stored change, accessCount() with
// every read through an accessor or keyed look-up.
//
// Entities are made by factories, by their parents' collections or by type
// objects, and are held through Ptr. Counters are plain adds: an entity
// belongs to one thread at a time, and its last pointer may go on another.
#pragma once

#include <Vyr/objects/Notifiee.h>
#include <Vyr/objects/PtrInterface.h>
#include <Vyr/objects/String.h>
#include <Vyr/objects/Text.h>
#include <Vyr/support/Export.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Vyr {

using EntityId = std::uint64_t;

// Where a record names an entity by the id its peer knows: among the values
// that make an entity (an element's or a whole entity's record, an owner
// announced before its member), or as the value of a reference or of a
// reference collection's entry. Callers say which; the look-up, and what it
// announces, are the same for both.
enum class EntityIdFor { makingRecord, valueRecord };
template <class T>
class ValidPtr;
class VyrAttr;
class StreamAdapter;
namespace NboAttrLog {
class Out;
}

class VYR_EXPORT Entity : public PtrInterface {
 public:
   class NotifieeConst;
   class Notifiee;
   class VyrNboAttrLogSa;

   // Set by every entity constructor; the framework's own bookkeeping.
   static constexpr std::uint32_t frameworkWordInitial = 136;

   virtual Name name() const;
   virtual Ptr<Entity const> parent() const;
   virtual Ptr<Entity> parent();
   virtual void parentIs(Ptr<Entity> const& parent);
   // The parent's attribute that holds the entity, as the parent's type
   // describes it; null for a root, or while the attribute is undescribed.
   virtual Ptr<VyrAttr const> parentAttr() const;
   virtual AttributeId parentAttrId() const;
   virtual void parentAttrIdIs(AttributeId id);
   // Where the entity stands: from the root down, each entity's name and,
   // before a child's, the name of the attribute that holds it, each after
   // a '/'.
   virtual String8 uriPath() const;
   // The names from the root down, joined by '/'; a member without a name
   // stands as its collection and key, "psu/powerSupply[1]/fan[2]".
   virtual String8 fullName() const;
   // A member's key in its parent's collection as text; empty for a root.
   virtual String8 memberKey() const;
   // The name of attribute `id`; the framework knows its own ids.
   virtual String8 attributeString(AttributeId id) const;
   // The framework's slot for a reactor adapter that speaks for the entity;
   // this framework's reactors find their entities themselves.
   virtual void vyrNotifieeAdapterIs(Ptr<Entity const> const& adapter);
   virtual void handleParent(Ptr<Entity> const& parent);

   // The entity's stream adapter on a log, or null.
   virtual Ptr<VyrNboAttrLogSa> vyrNboAttrLogSa(Ptr<NboAttrLog::Out const> const& out);
   Ptr<VyrNboAttrLogSa const> vyrNboAttrLogSa(Ptr<NboAttrLog::Out const> const& out) const;
   // The entity's stream adapter on a log, made when there is none.
   virtual ValidPtr<VyrNboAttrLogSa> vyrNboAttrLogSaIs(PtrInterface::NotifieeConst::Vyr_BitSet bits, unsigned flags,
                                                       Ptr<NboAttrLog::Out> const& out, PtrInterface* context);
   // Another adapter of this entity on the message channel of `given`.
   virtual Ptr<VyrNboAttrLogSa> vyrNboAttrLogSaForMsgChannel(Ptr<VyrNboAttrLogSa> const& given) const;
   // Takes the adapter on `out` out of its demultiplexer and returns it.
   virtual Ptr<VyrNboAttrLogSa> vyrNboAttrLogSaDel(Ptr<NboAttrLog::Out const> const& out);
   virtual bool vyrHasAttrLogInterface() const { return false; }
   // The id under which the peer of `out` knows this entity. An entity that
   // the peer lacks is announced first; a record that was being written is
   // cut by that and must be written again (AttrLogRecordException). One that
   // cannot be announced yet waits (EntityIdUnavailableException).
   EntityId entityId(Ptr<NboAttrLog::Out> const& out, EntityIdFor) const;

   // The type object of every entity's base.
   static VyrType const* _fwkType();
   VyrType const* fwkType() const override;
   Entity const* vyrEntity() const noexcept override { return this; }

   // A number no other entity of this process has had, for the text form of
   // references; given when first asked for.
   std::uint64_t vyrSerial() const;
   // That number, or 0 while none was asked for.
   std::uint64_t vyrSerialGiven() const noexcept { return serial_; }

   // How many entities this process holds now, type objects included.
   static std::size_t liveCount();
   // Whether the entity of that serial number still lives.
   static bool isLive(std::uint64_t serial);

   // The stream adapters that hold the entity weakly, each counted: those of
   // this end's own entity, one on each link that knows it.
   std::vector<Ptr<StreamAdapter>> vyrWeakStreamAdapters() const;

   std::uint32_t changeCount() const noexcept { return changeCount_; }
   std::uint32_t accessCount() const noexcept {
      return std::atomic_ref<std::uint32_t>(accessCount_).load(std::memory_order_relaxed);
   }
   std::uint32_t frameworkWord() const noexcept { return frameworkWord_; }
   void changeCountInc() noexcept { ++changeCount_; }
   void accessCountInc() const noexcept { ++accessCount_; }
   void accessCountAdd(std::uint32_t n) const noexcept { accessCount_ += n; }
   // The same for an entity that every thread reads, such as a type object.
   void sharedAccessCountInc() const noexcept {
      std::atomic_ref<std::uint32_t>(accessCount_).fetch_add(1, std::memory_order_relaxed);
   }

 protected:
   // What an accessor returns, its read counted: return accessed(value_);
   template <class V>
   V const& accessed(V const& value) const noexcept {
      accessCountInc();
      return value;
   }
   template <class V>
   V const& sharedAccessed(V const& value) const noexcept {
      sharedAccessCountInc();
      return value;
   }

   explicit Entity(Name name = {});
   // Unbinds the weak reactors that still point here: the derived part has
   // told them everything it had to say by now.
   ~Entity() override;

 private:
   friend class PtrInterface::NotifieeConst;

   // A member refers to its parent uncounted, so it hands out none while the
   // parent's destructor runs.
   Entity* heldParent() const noexcept { return holdable(parent_); }
   // The announcements of entityId: a member's record through its owner,
   // which the peer learns of first; a root's whole-entity record, through
   // the adapter made for it.
   void announceAsMemberOf(Entity& owner, Ptr<NboAttrLog::Out> const& out) const;
   Ptr<VyrNboAttrLogSa> announceAsRoot(Ptr<NboAttrLog::Out> const& out) const;

   Name name_;
   mutable std::uint64_t serial_ = 0;
   std::uint32_t changeCount_ = 0;
   mutable std::uint32_t accessCount_ = 0;
   std::uint32_t frameworkWord_ = frameworkWordInitial;
   Entity* parent_ = nullptr;
   AttributeId parentAttrId_ = 0;
   PtrInterface::NotifieeConst* weakReactors_ = nullptr;
};

class Entity::NotifieeConst : public PtrInterface::NotifieeConst {
 public:
   String8 name() const override;
   virtual void onParent() {}
   virtual void onVersion() {}
   // Heard after every typed hook, with the attribute's id and, for a
   // collection, the member's key (else null): what a reactor that serves
   // any attribute alike overrides, instead of each hook.
   virtual void vyrHeard(AttributeId id, void const* key) {
      (void)id;
      (void)key;
   }
   // Whether the reactor overrides vyrHeard: the walk calls it only then.
   bool vyrHearsAll() const noexcept { return hearsAll_; }

 protected:
   void vyrHearsAllIs(bool on) noexcept { hearsAll_ = on; }

 private:
   bool hearsAll_ = false;
};

class Entity::Notifiee : public Entity::NotifieeConst {};

// The text form of a reference to an entity of the declared type `typeName`:
// "null", or the type name, '#' and the entity's serial number.
VYR_EXPORT String8 valueToStrepOfRawPtr(Entity const* entity, char const* typeName);

// Reads that form back: the live entity of that serial number, or null for
// "null". Text that names no live entity is a range error; text is never
// taken as an address.
VYR_EXPORT Ptr<Entity> sequenceToValueOfPtr(StrepIterator& it, StrepIterator const& end, Entity*);

// A reference to an entity of class E; an entity of another class is the
// conversion error.
template <class E>
Ptr<E> sequenceToValue(StrepIterator& it, StrepIterator const& end, Ptr<E>*) {
   StrepIterator const start = it;
   Ptr<Entity> const any = sequenceToValueOfPtr(it, end, static_cast<Entity*>(nullptr));
   if (!any) return nullptr;
   if (auto* typed = dynamic_cast<E*>(any.get())) return Ptr<E>(typed);
   cannotConvert(start, end, "the entity's class");
}

}  // namespace Vyr
