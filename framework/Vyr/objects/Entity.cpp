#include <Vyr/objects/Entity.h>

#include <atomic>
#include <string>

namespace Vyr {

namespace {
std::atomic<std::uint64_t> lastSerial{0};
}

Entity::Entity(Name name) noexcept
    : name_(std::move(name)), serial_(lastSerial.fetch_add(1, std::memory_order_relaxed) + 1) {}

Entity::~Entity() {
   while (auto* r = weakReactors_) {
      weakReactors_ = r->weakNext_;
      r->weakPrev_ = r->weakNext_ = nullptr;
      r->notifier_ = nullptr;
   }
}

Name Entity::name() const { return name_; }
Ptr<Entity const> Entity::parent() const { return Ptr<Entity const>(parent_); }
Ptr<Entity> Entity::parent() { return Ptr<Entity>(parent_); }
void Entity::parentIs(Ptr<Entity> const& parent) { parent_ = parent.get(); }
AttributeId Entity::parentAttrId() const { return parentAttrId_; }
void Entity::parentAttrIdIs(AttributeId id) { parentAttrId_ = id; }
void Entity::handleParent(Ptr<Entity> const&) {}

String8 Entity::fullName() const {
   if (!parent_) return name_;
   return parent_->fullName() + "/" + name_;
}

String8 Entity::attributeString(AttributeId id) const { return String8("attribute " + std::to_string(id)); }

String8 valueToStrepOfRawPtr(Entity const* entity, char const* typeName) {
   if (!entity) return "null";
   return String8(std::string(typeName) + "#" + std::to_string(entity->vyrSerial()));
}

}  // namespace Vyr
