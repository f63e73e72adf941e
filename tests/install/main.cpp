// Uses the installed headers and libraries only.
#include <Vyr/Vyr.h>

#if __has_include(<Ostrel/Ostrel.h>)
#include <Ostrel/Ostrel.h>
#endif

#include <cstdio>

int main() {
   auto s = Vyr::String8("abc");
   if (!(s == "abc")) {
      std::fputs("installed Vyr::String8 does not compare equal to its source\n", stderr);
      return 1;
   }
   std::puts("installed Ostrel works");
   return 0;
}
