#include <Vyr/objects/PtrInterface.h>

#include <mutex>
#include <unordered_set>

namespace Vyr {

void* VFPtrInterface::operator new(std::size_t size) { return ::operator new(size); }

void VFPtrInterface::operator delete(void* p, std::size_t) noexcept { ::operator delete(p); }

PtrInterface::PtrInterface() {
   if (ptrifTrackOn_) PtrTrack::ptrifAdd(this);
}

PtrInterface::~PtrInterface() {
   if (ptrifTrackOn_) PtrTrack::ptrifDel(this);
}

void PtrInterface::hasNotificationActiveIs(bool on) { countBitsIs(notificationActiveBit, on); }

unsigned PtrInterface::vyrAuditErrors(unsigned) const { return 0; }

unsigned PtrInterface::auditErrors(unsigned level) const {
   if (static_cast<int>(level) < 0) return 0;
   return vyrAuditErrors(level);
}

void PtrInterface::zeroReferencesIs(bool) {}

VyrType const* PtrInterface::fwkType() const { return _fwkType(); }
Entity const* PtrInterface::vyrEntity() const noexcept { return nullptr; }
PtrInterface::NotifieeConst const* PtrInterface::vyrNotifiee() const noexcept { return nullptr; }
StreamAdapter const* PtrInterface::vyrStreamAdapter() const noexcept { return nullptr; }

void PtrInterface::referencesLeak() const noexcept {
   referencesInc();
   if (ptrifTrackOn_) PtrTrack::ptrifDel(this);
}

// The framework's hold bit keeps the object out of the zero test while it is
// told and destroyed, so pointers taken and dropped meanwhile (a reactor that
// looks at its notifier, a root that notifies removals from its destructor)
// cannot start a second destruction.
void PtrInterface::handleZeroRef() const noexcept {
   auto* self = const_cast<PtrInterface*>(this);
   countBitsIs(frameworkHoldBit, true);
   try {
      self->zeroReferencesIs(true);
   } catch (...) {
      // Reactors hear their own errors during the walk; nothing more can be
      // told here, and the object must still go.
   }
   if (references() != 0) {
      countBitsIs(frameworkHoldBit, false);  // kept alive by what it told
      return;
   }
   Destruction const running{this, destructions_};
   destructions_ = &running;
   delete self;
   destructions_ = running.outer;
}

[[gnu::tls_model("initial-exec")]] constinit thread_local PtrInterface::Destruction const* PtrInterface::destructions_ =
    nullptr;

bool ptrifTrackOn_ = false;

namespace {
struct Tracker {
   std::mutex mutex;
   std::unordered_set<PtrInterface const*> live;
};
Tracker& tracker() {
   static auto* t = new Tracker;  // outlives every static object that may still be released
   return *t;
}
}  // namespace

namespace PtrTrack {
void ptrifAdd(PtrInterface const* object) {
   std::lock_guard lock(tracker().mutex);
   tracker().live.insert(object);
}
void ptrifDel(PtrInterface const* object) noexcept {
   std::lock_guard lock(tracker().mutex);
   tracker().live.erase(object);
}
bool tracked(PtrInterface const* object) noexcept {
   std::lock_guard lock(tracker().mutex);
   return tracker().live.count(object) != 0;
}
std::size_t trackedCount() noexcept {
   std::lock_guard lock(tracker().mutex);
   return tracker().live.size();
}
}  // namespace PtrTrack

namespace {
// The last pointer accessor handed over: a volatile store lets the address
// escape, so no compiler can drop what it names.
void const* volatile handedAccess = nullptr;
}  // namespace

void forcePointerAccessH(void const* access) noexcept { handedAccess = access; }

}  // namespace Vyr
