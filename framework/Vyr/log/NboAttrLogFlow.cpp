#include <Vyr/log/NboAttrLogFlow.h>

namespace Vyr::NboAttrLog {

FlowOut::FlowOut(Ptr<Out> const&, StreamAdapter* adapter, ConnectDesc const&, bool, AttributeId start) noexcept
    : adapter_(adapter), start_(start) {}

void FlowOut::pendingAbortIs(AttributeId id) {
   for (AttributeId const present : pendingAborts_) {
      if (present == id) return;
   }
   pendingAborts_.push_back(id);
}

void FlowOut::pendingAbortDel(AttributeId id) noexcept { std::erase(pendingAborts_, id); }

FlowOut::~FlowOut() {
   if (bookmark_) destroyBookmark_(bookmark_);
   delete valueIter_;
}

void FlowOut::bookmarkIs(void* key, Destroy destroy) {
   VYR_CHECK(!key || destroy);
   bookmark_ = key;
   destroyBookmark_ = destroy;
}

void FlowOut::valueIterIs(String8::IteratorConst* position) { valueIter_ = position; }

FlowIn::~FlowIn() { delete iter_; }

}  // namespace Vyr::NboAttrLog
