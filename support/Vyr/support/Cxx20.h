// The language these headers are written in, said once where a program first
// meets them, before anything deeper fails to compile.
#pragma once

#if __cplusplus < 202002L
#error "Ostrel's headers need C++20: compile with -std=c++20 or later"
#endif
