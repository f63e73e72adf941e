// The inbound side of one attribute log: the flow state of every entity that
// the log carries, found by entity id.
#pragma once

#include <Vyr/log/NboAttrLogFlow.h>
#include <Vyr/objects/HashMap.h>

namespace Vyr::NboAttrLog {

class Demuxer : public PtrInterface {
 public:
   // The flow state of the entity with this id, or null.
   Ptr<FlowIn> flowIn(EntityId const& id) const noexcept { return Ptr<FlowIn>(flowIns_.find({id})); }
   // The flow state of this id, made when there is none.
   Ptr<FlowIn> flowInIs(EntityId const& id);
   void flowInDel(EntityId const& id) noexcept;
   std::uint32_t flowIns() const noexcept { return flowIns_.size(); }

 private:
   HashMap<FlowIn, StreamKey> flowIns_;
};

}  // namespace Vyr::NboAttrLog
