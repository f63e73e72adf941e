#include <Vyr/objects/Entity.h>

#include <Vyr/log/Demuxer.h>
#include <Vyr/log/NboAttrLog.h>
#include <Vyr/log/StreamAdapter.h>
#include <Vyr/objects/Exception.h>
#include <Vyr/objects/ValidPtr.h>
#include <Vyr/reflection/Type.h>

#include <Vyr/support/IdTable.h>
#include <Vyr/support/Scan.h>

#include <atomic>
#include <cctype>
#include <mutex>
#include <string>
#include <utility>

namespace Vyr {

namespace {

std::atomic<std::uint64_t> lastSerial{0};
std::atomic<std::size_t> liveEntities{0};

// The entities that have a serial number, by that number, so the text of a
// reference can be read back without ever turning text into an address. An
// entity enters when its number is first asked for, so making and dropping
// one takes no lock.
struct Registry {
   std::mutex mutex;
   IdTable<Entity*> numbered;
};
Registry& registry() {
   static auto* r = new Registry;  // outlives every entity released at exit
   return *r;
}

// Whether the record that `out` is writing is of an entity that the peer may
// only read.
bool namedByReadOnly(NboAttrLog::Out& out) {
   NboAttrLog::Demuxer* const demuxer = out.demuxer();
   Ptr<StreamAdapter> const naming = out.recordOpen() && demuxer ? demuxer->reactor(out.recordEntityId()) : nullptr;
   return naming && naming->flag(StreamFlag::readOnlyProxy);
}

}  // namespace

Entity::Entity(Name name) : name_(std::move(name)) { liveEntities.fetch_add(1, std::memory_order_relaxed); }

Entity::~Entity() {
   liveEntities.fetch_sub(1, std::memory_order_relaxed);
   if (serial_ != 0) {
      auto& r = registry();
      std::lock_guard lock(r.mutex);
      r.numbered.erase(serial_);
   }
   // The other weak reactors (an adapter's companion among them) let go
   // first; then each stream adapter, under its guard, so that its link's
   // thread sees this entity whole or gone. An adapter released on another
   // thread than its link's goes to the link once nothing here touches it or
   // its companion: they wait, chained, to the end.
   PtrInterface::NotifieeConst* adapters = nullptr;
   while (auto* r = weakReactors_) {
      weakReactors_ = r->weakNext_;
      r->weakNext_ = nullptr;
      if (r->isStreamAdapter()) {
         r->weakNext_ = adapters;
         adapters = r;
      } else {
         r->notifier_ = nullptr;
      }
   }
   PtrInterface::NotifieeConst* due = nullptr;
   while (auto* r = adapters) {
      adapters = std::exchange(r->weakNext_, nullptr);
      auto const guard = static_cast<StreamAdapter*>(r)->entityGuard();
      r->notifier_ = nullptr;
      if (static_cast<StreamAdapter*>(r)->handOverDue()) {
         r->weakNext_ = due;
         due = r;
      }
   }
   while (auto* r = due) {
      due = std::exchange(r->weakNext_, nullptr);
      static_cast<StreamAdapter*>(r)->handOverIfDue(serial_);
   }
}

std::uint64_t Entity::vyrSerial() const {
   if (serial_ != 0) return serial_;
   std::uint64_t const serial = lastSerial.fetch_add(1, std::memory_order_relaxed) + 1;
   auto& r = registry();
   std::lock_guard lock(r.mutex);
   r.numbered.tryEmplace(serial, const_cast<Entity*>(this));
   serial_ = serial;
   return serial_;
}

std::vector<Ptr<StreamAdapter>> Entity::vyrWeakStreamAdapters() const {
   std::vector<Ptr<StreamAdapter>> found;
   for (PtrInterface::NotifieeConst* r = weakReactors_; r; r = r->weakNext_) {
      if (r->isStreamAdapter() && r->referencesIncIfLive())
         found.push_back(Ptr<StreamAdapter>::adopt(static_cast<StreamAdapter*>(r)));
   }
   return found;
}

std::size_t Entity::liveCount() { return liveEntities.load(std::memory_order_relaxed); }

bool Entity::isLive(std::uint64_t serial) {
   auto& r = registry();
   std::lock_guard lock(r.mutex);
   return r.numbered.find(serial) != nullptr;
}

Name Entity::name() const { return name_; }
Ptr<Entity const> Entity::parent() const { return Ptr<Entity const>(heldParent()); }
Ptr<Entity> Entity::parent() { return Ptr<Entity>(heldParent()); }
void Entity::parentIs(Ptr<Entity> const& parent) { parent_ = parent.get(); }
AttributeId Entity::parentAttrId() const { return parentAttrId_; }
void Entity::parentAttrIdIs(AttributeId id) { parentAttrId_ = id; }
void Entity::vyrNotifieeAdapterIs(Ptr<Entity const> const&) {}
void Entity::handleParent(Ptr<Entity> const&) {}

Ptr<Entity::VyrNboAttrLogSa> Entity::vyrNboAttrLogSa(Ptr<NboAttrLog::Out const> const&) { return nullptr; }

Ptr<Entity::VyrNboAttrLogSa const> Entity::vyrNboAttrLogSa(Ptr<NboAttrLog::Out const> const& out) const {
   return const_cast<Entity*>(this)->vyrNboAttrLogSa(out);
}

ValidPtr<Entity::VyrNboAttrLogSa> Entity::vyrNboAttrLogSaIs(PtrInterface::NotifieeConst::Vyr_BitSet, unsigned,
                                                            Ptr<NboAttrLog::Out> const&, PtrInterface*) {
   throwRangeException(String8("attribute log: ") + fullName() + " has no stream adapter");
}

Ptr<Entity::VyrNboAttrLogSa> Entity::vyrNboAttrLogSaForMsgChannel(Ptr<VyrNboAttrLogSa> const&) const { return nullptr; }

Ptr<Entity::VyrNboAttrLogSa> Entity::vyrNboAttrLogSaDel(Ptr<NboAttrLog::Out const> const&) { return nullptr; }

EntityId Entity::entityId(Ptr<NboAttrLog::Out> const& out, EntityIdFor) const {
   if (!out) throwInternalException("attribute log: an entity id asked for without a log");
   auto* const self = const_cast<Entity*>(this);
   if (Ptr<VyrNboAttrLogSa> const known = self->vyrNboAttrLogSa(out); known && known->entityIdInitialized()) {
      // An entity of this end without an owner is read-only to the peer once
      // a read-only root names it, whichever root named it first.
      if (!parent_ && NboAttrLog::Demuxer::isOwnId(known->entityId()) && !known->flag(StreamFlag::readOnlyProxy) &&
          namedByReadOnly(*out)) {
         known->flagIs(StreamFlag::readOnlyProxy, true);
      }
      return known->entityId();
   }
   // An announcement ends the record being written; with none begun, it cuts nothing.
   bool const cuts = out->recordOpen();
   // The owner as it stands, on its way out too: this end may still write of it.
   Ptr<VyrNboAttrLogSa> made;  // a root's new adapter, held until its id is read
   if (Ptr<Entity> const owner(parent_); owner) {
      announceAsMemberOf(*owner, out);
   } else {
      made = announceAsRoot(out);
   }
   Ptr<VyrNboAttrLogSa> const announced = self->vyrNboAttrLogSa(out);
   if (announced) announced->doThis();
   if (!cuts && announced && announced->entityIdInitialized()) return announced->entityId();
   throw AttrLogRecordException(String8("attribute log: ") + fullName() + " was announced; the record goes again");
}

void Entity::announceAsMemberOf(Entity& owner, Ptr<NboAttrLog::Out> const& out) const {
   Ptr<VyrNboAttrLogSa> const ownerAdapter = owner.vyrNboAttrLogSa(out);
   if (!ownerAdapter || !ownerAdapter->entityIdInitialized()) {
      // The owner is announced first, through its own owner; a root that is
      // not mounted holds the reference back.
      if (!owner.parent_) {
         throw EntityIdUnavailableException(String8("attribute log: ") + owner.fullName() +
                                            " is not mounted on the link to " + String8(out->peerName()));
      }
      (void)owner.entityId(out, EntityIdFor::makingRecord);
   }
   Ptr<VyrNboAttrLogSa> const known = owner.vyrNboAttrLogSa(out);
   // Never announced back to the end that owns the root, unless this end
   // made it there while it writes the root.
   if (!known || (!NboAttrLog::Demuxer::isOwnId(known->entityId()) && !known->owesElement(parentAttrId(), *this))) {
      throw EntityIdUnavailableException(String8("attribute log: ") + fullName() + " is not known to " +
                                         String8(out->peerName()) + " yet");
   }
   // The owner's type announces it, through the collection that holds it.
   owner.fwkType()->childAttrLogIs(parentAttr(), Ptr<PtrInterface>(const_cast<Entity*>(this)), out);
}

Ptr<Entity::VyrNboAttrLogSa> Entity::announceAsRoot(Ptr<NboAttrLog::Out> const& out) const {
   // What the peer may do with it is what it may do with the entity that names it.
   PtrInterface::NotifieeConst::Vyr_BitSet bits(StreamFlag::writing | StreamFlag::weak);
   bits.bitsIs(StreamFlag::readOnlyProxy, namedByReadOnly(*out));
   Ptr<VyrNboAttrLogSa> made = const_cast<Entity*>(this)->vyrNboAttrLogSaIs(bits, 0, out, nullptr);
   made->doSerializeOrphan();
   return made;
}

Ptr<VyrAttr const> Entity::parentAttr() const {
   if (!parent_ || !parent_->fwkType()) return nullptr;
   Name const attribute(parent_->attributeString(parentAttrId_));
   for (VyrType const* t = parent_->fwkType(); t; t = t->base()) {
      if (Ptr<VyrAttr const> record = t->typeAttr()->attr(attribute)) return record;
   }
   return nullptr;
}

String8 Entity::uriPath() const {
   if (!parent_) return "/" + String8(name_);
   return parent_->uriPath() + "/" + parent_->attributeString(parentAttrId_) + "/" + String8(name_);
}

String8 Entity::fullName() const {
   if (!parent_) return name_;
   String8 const key = name_.empty() ? memberKey() : String8();
   if (key.empty()) return parent_->fullName() + "/" + name_;
   return parent_->fullName() + "/" + parent_->attributeString(parentAttrId_) + "[" + key + "]";
}

String8 Entity::memberKey() const { return {}; }

String8 Entity::attributeString(AttributeId id) const { return String8("attribute " + std::to_string(id)); }

String8 valueToStrepOfRawPtr(Entity const* entity, char const* typeName) {
   if (!entity) return "null";
   return String8(std::string(typeName) + "#" + std::to_string(entity->vyrSerial()));
}

Ptr<Entity> sequenceToValueOfPtr(StrepIterator& it, StrepIterator const& end, Entity*) {
   auto const limit = static_cast<std::size_t>(end.index() > it.index() ? end.index() - it.index() : 0);
   std::string_view const text = it.rest().substr(0, limit);
   if (text.substr(0, 4) == "null") {
      it += 4;
      return nullptr;
   }
   std::size_t const hash = text.find('#');
   std::size_t nameEnd = 0;
   while (nameEnd < text.size() &&
          (std::isalnum(static_cast<unsigned char>(text[nameEnd])) || text[nameEnd] == ':' || text[nameEnd] == '_'))
      ++nameEnd;
   if (hash == std::string_view::npos || hash != nameEnd || nameEnd == 0) cannotConvert(it, end, "an entity reference");
   auto const serial = Scan::integer<unsigned long long>(text.substr(hash + 1));
   if (!serial) cannotConvert(it, end, "an entity reference");
   Ptr<Entity> found;
   {
      auto& r = registry();
      std::lock_guard lock(r.mutex);
      Entity* const* const entry = r.numbered.find(serial.value);
      // An entity whose count has reached zero is on its way out.
      if (entry && (*entry)->referencesIncIfLive()) found = Ptr<Entity>::adopt(*entry);
   }
   if (!found) {
      throwRangeException(format("%.*s names no live entity", static_cast<int>(hash + 1 + serial.used), text.data()));
   }
   it += static_cast<std::int32_t>(hash + 1 + serial.used);
   return found;
}

}  // namespace Vyr
