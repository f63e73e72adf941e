// Consistency checks that stay on in every build: a broken invariant of the
// framework's own templates ends the process instead of corrupting state.
#pragma once

#include <Vyr/support/Cxx20.h>

#include <cstdio>
#include <cstdlib>

namespace Vyr {

[[noreturn]] inline void checkFailed(char const* expression, char const* file, int line) noexcept {
   std::fprintf(stderr, "%s:%d: Assertion `%s' failed.\n", file, line, expression);
   std::fflush(stderr);
   std::abort();
}

}  // namespace Vyr

// Like assert(), but never compiled out. The second form reports a fixed text,
// which formatting cannot change.
#define VYR_CHECK(expression) \
   ((expression) ? static_cast<void>(0) : ::Vyr::checkFailed(#expression, __FILE__, __LINE__))
#define VYR_CHECK_AS(expression, text) \
   ((expression) ? static_cast<void>(0) : ::Vyr::checkFailed(text, __FILE__, __LINE__))
