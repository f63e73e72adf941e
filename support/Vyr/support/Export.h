// What a library shows to its callers. The libraries are built with every
// symbol hidden, so only what is marked here can be named from outside:
//
//    class VYR_EXPORT Fan : public ...          // its vtable, typeinfo and out-of-line members
//    VYR_EXPORT Ptr<Config> configFactory(Name const&);
//
// A class whose typeinfo crosses a library boundary (an exception caught, an
// entity cast) is marked, and so is a class template whose instantiations do,
// so that an instantiation made in one library is the same one in the next.
// Inline member functions stay hidden: each caller has its own copy.
#pragma once

#include <Vyr/support/Cxx20.h>

#define VYR_EXPORT __attribute__((visibility("default")))
