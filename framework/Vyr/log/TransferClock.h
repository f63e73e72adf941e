// The clock that tells what a peer sent again during a whole transfer of a
// collection from what it left out. A transfer notes the time it began; a
// member heard since, or made since, has a later time, and the end of the
// transfer removes the rest. Beginning a transfer then costs nothing, however
// large the collection, and one abandoned leaves nothing to undo.
#pragma once

#include <Vyr/support/Export.h>

#include <cstdint>

namespace Vyr {

// Now. Any thread may read it.
VYR_EXPORT std::uint64_t transferClockNow() noexcept;
// Moves the clock on and returns the new time: a transfer begins.
VYR_EXPORT std::uint64_t transferClockTick() noexcept;

}  // namespace Vyr
