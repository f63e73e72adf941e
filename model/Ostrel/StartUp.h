// What the Ostrel model file's start-up leaves for the rest of the library:
// its registration function. The attribute records that the stream adapters
// hand on when a write to a read-only log is refused are kept, once, in the
// type objects while the library loads, and read afterwards from any thread.
#pragma once

#include <Vyr/reflection/Type.h>

namespace Hardware::PowerSupply {

// Describes the file's types to the introspection registry, once, when it
// is ready.
__attribute__((visibility("hidden"))) void vyrInitOstrel();

// The file's registration, as the type objects of its types find it: each
// asks for it before it makes its own.
__attribute__((visibility("hidden"))) void vyrFileRegistration(void const*);

}  // namespace Hardware::PowerSupply
