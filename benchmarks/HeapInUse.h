#pragma once

#include <malloc.h>

namespace Bench {

// The bytes the allocator has handed out and not had back, from its own
// count: what the heap holds, whoever allocated it. Every heap figure of the
// benchmarks, ours and the middleware's beside them, is read with this.
inline long heapInUse() {
   struct mallinfo2 const m = ::mallinfo2();
   return static_cast<long>(m.uordblks + m.hblkhd);
}

}  // namespace Bench
