/*
 * One atomic counter serves both functions.
 */
#include <Vyr/pattern/RefEntry.h>

#include <atomic>

namespace Vyr {

namespace {
std::atomic<std::uint64_t> entriesMade{0};
}

// Gives the count before the increment: the first entry is number 0.
std::uint64_t refEntryMade() noexcept { return entriesMade.fetch_add(1, std::memory_order_relaxed); }

std::uint64_t refEntriesMade() noexcept { return entriesMade.load(std::memory_order_relaxed); }

}  // namespace Vyr
