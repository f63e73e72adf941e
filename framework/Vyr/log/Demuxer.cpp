#include <Vyr/log/Demuxer.h>

namespace Vyr::NboAttrLog {

Ptr<FlowIn> Demuxer::flowInIs(EntityId const& id) {
   if (auto present = flowIn(id)) return present;
   auto fresh = make<FlowIn>(id);
   flowIns_.newMember(fresh.get());
   return fresh;
}

void Demuxer::flowInDel(EntityId const& id) noexcept {
   if (FlowIn* const present = flowIns_.find({id})) flowIns_.deleteMember(present);
}

}  // namespace Vyr::NboAttrLog
