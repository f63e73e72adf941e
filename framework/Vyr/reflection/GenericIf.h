// GenericIf: the reflective interface through which generic tools read and
// change values and entities by attribute id, walk collections and follow
// changes without knowing the model's classes.
//
//    auto gi = Vyr::VyrType::genericIf(fan.get(), false);
//    auto id = gi->attributeId("maxRpm");                               // 261
//    gi->attributeOp({id, Vyr::GenericIf::AttributeOp::set}, nullptr,
//                    Vyr::Builtin<unsigned>::_fwkType()->genericIf(&rpm, false));
//    gi->clientIs(watcher);                                             // hears onAttribute(261)
//
// An interface is a reactor: it watches the entity it reflects (through an
// adapter of its type) and turns each change into onAttribute. A const
// interface refuses every modifying operation. Used by one thread at a time.
#pragma once

#include <Vyr/objects/Exception.h>
#include <Vyr/objects/Notifiee.h>
#include <Vyr/objects/PtrInterface.h>
#include <Vyr/reflection/Type.h>
#include <Vyr/support/Export.h>
#include <Vyr/support/LinkedQueue.h>

#include <cstdint>
#include <vector>

namespace Vyr {

// The errors of reflective operations. Each carries the attribute's or
// parameter's name in its message.
class VYR_EXPORT GenericIfException : public Exception {
 public:
   GenericIfException(String8 message, String8 subject);
   // The attribute, parameter or type the error names.
   String8 const& subject() const noexcept { return subject_; }

 private:
   String8 subject_;
};
class VYR_EXPORT TypeException : public GenericIfException {
   using GenericIfException::GenericIfException;
};
class VYR_EXPORT ConstException : public GenericIfException {
   using GenericIfException::GenericIfException;
};
class VYR_EXPORT OpNotSupportedException : public GenericIfException {
   using GenericIfException::GenericIfException;
};
class VYR_EXPORT BadIndexException : public GenericIfException {
   using GenericIfException::GenericIfException;
};
class VYR_EXPORT UnknownArgException : public GenericIfException {
   using GenericIfException::GenericIfException;
};
class VYR_EXPORT UnknownAttrException : public GenericIfException {
   using GenericIfException::GenericIfException;
};

class ActivityConfig;

class VYR_EXPORT GenericIf : public PtrInterface::Notifiee {
 public:
   struct AttributeOp {
      enum OpId : std::int32_t { get = 0, count = 1, version = 2, exists = 3, set = 128, del = 129 };
      AttributeId attributeId;
      std::int32_t operationCode;
      bool modifies() const noexcept { return operationCode >= 128; }
   };

   // Who hears what an interface hears: every change of an attribute, with
   // the member's key for a collection.
   class Client : public PtrInterface {
    public:
      virtual void onAttribute(GenericIf const& source, AttributeId id, Ptr<GenericIf const> const& key) = 0;
   };

   class List;
   class List_;
   class AttributeIteratorConst;

   bool isConst() const noexcept { return const_; }

   virtual VyrType const* type() const = 0;
   // The held value or entity as the given type; another type is a type error.
   virtual void const* voidPtrIs(Ptr<VyrType const> const& type) const = 0;
   virtual String8 attributeString(AttributeId id) const;
   virtual AttributeId attributeId(String8 const& name) const;
   virtual Ptr<GenericIf> attributeOp(AttributeOp const& op, Ptr<GenericIf const> const& index,
                                      Ptr<GenericIf> const& value);
   virtual String8 strRep() const = 0;
   virtual void vyrDoZombieReactors(bool zombie);

   virtual AttributeIteratorConst attributeIteratorConst(AttributeId id) const;
   virtual AttributeIteratorConst attributeIteratorKeyConst(AttributeId id, Ptr<GenericIf const> const& key) const;
   virtual Ptr<GenericIf> attributeIterator_iterObj(AttributeIteratorConst const& it);
   virtual Ptr<GenericIf const> attributeIterator_iterObj(AttributeIteratorConst const& it) const;
   virtual void attributeIterator_iterInc(AttributeIteratorConst& it) const;
   virtual Ptr<GenericIf const> attributeIterator_iterKey(AttributeIteratorConst const& it) const;
   virtual void* attributeIterator_iterClone(AttributeIteratorConst const& it) const;
   virtual bool attributeIterator_nonNull(AttributeIteratorConst const& it) const;
   virtual void attributeIterator_iterDel(AttributeIteratorConst& it) const;
   // The same walks for a caller that changes what it walks through the
   // members it is handed: refused on a const interface.
   virtual AttributeIteratorConst attributeIterator(AttributeId id);
   virtual AttributeIteratorConst attributeIteratorKey(AttributeId id, Ptr<GenericIf const> const& key);

   virtual Ptr<GenericIf> clone() = 0;
   Ptr<GenericIf const> clone() const;
   virtual PtrInterface* obj();
   virtual PtrInterface const* obj() const;

   // Notification: what the interface's client hears.
   void clientIs(Ptr<Client> const& client) noexcept { client_ = client; }
   Ptr<Client> const& client() const noexcept { return client_; }
   virtual void onAttribute(AttributeId id);
   void onAttribute(AttributeId id, Ptr<GenericIf const> const& key);

   // Deferred delivery: while the interface's activity defers, a change is
   // recorded instead of delivered (true), and handleNotification delivers it
   // later. `pending` counts a collection's changes and saturates.
   void activityIs(ActivityConfig* activity) noexcept { activity_ = activity; }
   // The activity that the interface's deliveries go through; its hooks ask
   // for it before each delivery.
   virtual ActivityConfig* actsm() { return activity_; }
   ActivityConfig* activityPtr() const override { return activity_; }
   ActivityConfig* vyrFwkActivity() override { return activity_; }
   ActivityConfig const* vyrFwkActivity() const override { return activity_; }
   bool vyrOnAttribute(AttributeId id, std::uint8_t* pending);
   virtual bool handleNotification(ActivityConfig* activity);
   // The pending ids that stand for "every attribute" and "every attribute,
   // collections as a whole".
   static constexpr AttributeId allAttributes = -1;
   static constexpr AttributeId allAttributesWhole = -2;

   [[noreturn]] static void throwTypeException(String8 const& text);
   [[noreturn]] static void throwConstException(String8 const& text);
   [[noreturn]] static void throwOpNotSupportedException(String8 const& attribute, std::int32_t code, bool);
   [[noreturn]] static void throwBadIndexAttrException(String8 const& attribute);
   [[noreturn]] static void throwUnknownArgException(String8 const& name);
   [[noreturn]] static void throwUnknownAttrException(String8 const& name);
   static constexpr char const* constText = "attempting to modify a const instance";

 protected:
   explicit GenericIf(bool isConst) noexcept;
   ~GenericIf() override;

 private:
   bool const_;
   Ptr<Client> client_;
   ActivityConfig* activity_ = nullptr;
};

// The state of a walk over one collection of a reflected entity; owned by
// its interface's iterator operations.
class GenericIf::AttributeIteratorConst {
 public:
   AttributeIteratorConst() noexcept = default;
   AttributeIteratorConst(Ptr<GenericIf const> owner, AttributeId id, void* state) noexcept;
   AttributeIteratorConst(AttributeIteratorConst const& other);
   AttributeIteratorConst& operator=(AttributeIteratorConst const& other);
   ~AttributeIteratorConst();

   AttributeId attributeId() const noexcept { return id_; }
   void* state() const noexcept { return state_; }
   void stateIs(void* state) noexcept { state_ = state; }
   GenericIf const* owner() const noexcept { return owner_.get(); }

   bool nonNull() const;
   void advance();
   Ptr<GenericIf const> key() const;
   Ptr<GenericIf const> obj() const;
   // A state of the walk's own for a copy of it, through its interface.
   void* iterClone() const;
   // Gives the state back to its interface; the walk is then at its end.
   void iterDel();

 private:
   Ptr<GenericIf const> owner_;
   AttributeId id_ = 0;
   void* state_ = nullptr;
};

// A list of reflective values: the constructor arguments of a reflective
// insert or list constructor.
class GenericIf::List {
 public:
   struct VyrGenericIf : PtrInterface {
      explicit VyrGenericIf(Ptr<GenericIf> e) noexcept : element(std::move(e)) {}
      Ptr<GenericIf> element;
      Ptr<VyrGenericIf> next;
   };
   using Queue = LinkedQueue<VyrGenericIf, GenericIf>;

   void append(Ptr<GenericIf> element) { queue_.append(std::move(element)); }
   std::uint32_t size() const noexcept { return queue_.count(); }
   Queue const& queue() const noexcept { return queue_; }
   // The elements in order.
   std::vector<Ptr<GenericIf>> elements() const;

   static VyrType const* _fwkType();

 private:
   Queue queue_;
};

// The reflective interface holding a List.
class GenericIf::List_ : public GenericIf {
 public:
   static Ptr<List_> make(List list);
   List const& list() const noexcept { return list_; }
   VyrType const* type() const override;
   void const* voidPtrIs(Ptr<VyrType const> const& type) const override;
   String8 strRep() const override;
   Ptr<GenericIf> clone() override;

   explicit List_(List list) noexcept;

 private:
   List list_;
};

// Base of the reflective interfaces of entities: the framework's own
// attributes, and the text of the entity.
class VYR_EXPORT GenericIfEntity : public GenericIf {
 public:
   static constexpr AttributeId fwkKeyId = 0;
   static constexpr AttributeId vyrHasAttrLogInterfaceId = 154;

   String8 attributeString(AttributeId id) const override;
   AttributeId attributeId(String8 const& name) const override;
   Ptr<GenericIf> attributeOp(AttributeOp const& op, Ptr<GenericIf const> const& index,
                              Ptr<GenericIf> const& value) override;
   String8 strRep() const override;

 protected:
   using GenericIf::GenericIf;
};

// Base of the reflective interfaces of entities whose type extends another
// model type: what the interface's own type does not answer, the interface
// of the same entity as its base type does.
class VYR_EXPORT GenericIfPtrInterface : public GenericIfEntity {
 public:
   // A new interface on the same entity, of the base type and with the same
   // const flag; null when the base type is the framework's entity.
   Ptr<GenericIf> baseGenericIf() const;

 protected:
   using GenericIfEntity::GenericIfEntity;
};

// A queue of interfaces whose notifications wait: while it defers, changes
// are recorded; deliver() hands each waiting interface its notifications.
class VYR_EXPORT ActivityConfig {
 public:
   bool defers() const noexcept { return defers_; }
   void defersIs(bool on) noexcept { defers_ = on; }
   void waitingIs(GenericIf* gi);
   std::size_t waiting() const noexcept { return waiting_.size(); }
   // Delivers every recorded notification, in the order first recorded. A
   // client that throws stops none of the rest; the first error is rethrown
   // once all are delivered.
   void deliver();
   // Called again for each attribute when a whole-entity notification is
   // delivered, so an interface can yield between them.
   void redispatch() noexcept { ++redispatches_; }
   std::uint64_t redispatches() const noexcept { return redispatches_; }

 private:
   bool defers_ = false;
   std::vector<Ptr<GenericIf>> waiting_;
   std::uint64_t redispatches_ = 0;
};

}  // namespace Vyr
