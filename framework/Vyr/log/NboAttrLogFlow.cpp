#include <Vyr/log/NboAttrLogFlow.h>

namespace Vyr::NboAttrLog {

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
