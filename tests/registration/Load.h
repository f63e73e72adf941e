// Loading the library in a child process: a library starts only once per
// process, so each case that looks at what loading did loads it afresh.
//
//    EXPECT_EXIT(OstrelLoad::loadAndCheck(true, [](OstrelLoad::Lines const& lines) {
//                   return OstrelLoad::expect(!lines.empty(), "something described");
//                }),
//                testing::ExitedWithCode(0), "");
#pragma once

#include <Vyr/reflection/Introspection.h>

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace OstrelLoad {

using Lines = std::vector<std::string>;

// Sets the registry's enable flag, runs `prepare`, loads the library and ends
// the child with what `check` returns, the number of failed checks.
template <class Prepare, class Check>
[[noreturn]] void loadAndCheck(bool registryReady, Prepare prepare, Check check) {
   auto const registry = Vyr::IntrospectionReactor::global()->target();
   registry->enabledIs(registryReady);
   prepare();
   if (!dlopen(OSTREL_LIBRARY_FILE, RTLD_NOW | RTLD_GLOBAL)) {
      std::fprintf(stderr, "cannot load: %s\n", dlerror());
      std::_Exit(100);
   }
   std::_Exit(check(registry->lines()));
}

template <class Check>
[[noreturn]] void loadAndCheck(bool registryReady, Check check) {
   loadAndCheck(
       registryReady, [] {}, check);
}

inline int expect(bool ok, std::string const& what) {
   if (!ok) std::fprintf(stderr, "failed: %s\n", what.c_str());
   return ok ? 0 : 1;
}

}  // namespace OstrelLoad
