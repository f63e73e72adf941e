/*
 * Builds exceptions with their id sets and decides, as each is made, whether an Expect guard live
 * on this thread makes it expected.
 */
#include <Vyr/objects/Exception.h>
#include <Vyr/objects/ValidPtr.h>

namespace Vyr {

ExceptionIdSet& ExceptionIdSet::add(unsigned id) noexcept {
   // Id 70 is bit 6 of word 1; an id above 127 has no bit and is ignored.
   if (id <= ExceptionIds::maxId) words_[id / 64] |= std::uint64_t(1) << (id % 64);
   return *this;
}

bool ExceptionIdSet::has(unsigned id) const noexcept {
   return id <= ExceptionIds::maxId && (words_[id / 64] >> (id % 64) & 1u) != 0;
}

// Settled now, since the guard may be gone when the exception is caught. Under a notification
// guard every exception is expected, whatever its ids.
Exception::Exception(String8 message, IdBitArray ids, bool)
    : message_(std::move(message)),
      ids_(ids),
      expected_(Expect::active() &&
                (Expect::innermost() == ExceptionIds::notification || ids.has(Expect::innermost()))) {}

Exception::~Exception() = default;

void throwRangeException(String8 message) { throw RangeException(std::move(message)); }
void throwInternalException(String8 message) { throw InternalException(std::move(message)); }
void throwNameInUseException(String8 message) { throw NameInUseException(std::move(message)); }
void throwNullValidPtr() { throwRangeException("null ValidPtr"); }
void throwNullNotAllowed(char const* what, char const* owner, char const* attribute) {
   throwRangeException(String8("null ") + what + " for " + owner + "::" + attribute + " not allowed");
}

// The initial-exec model keeps each guard's thread-local a plain load.
[[gnu::tls_model("initial-exec")]] constinit thread_local Expect* Expect::innermostGuard = nullptr;

bool Expect::active() noexcept { return innermostGuard != nullptr; }
// Without a guard this gives 0, which is also the notification id, so active() must be asked as
// well.
unsigned Expect::innermost() noexcept { return innermostGuard ? innermostGuard->id_ : 0; }

}  // namespace Vyr
