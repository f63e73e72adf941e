/*
 * Shortens qualified names and unpacks argument lists for the reflection templates.
 */
#include <Vyr/pattern/Reflection.h>

#include <cstring>

namespace Vyr {

char const* shortNameOf(char const* qualifiedName) noexcept {
   char const* shortName = qualifiedName;
   for (char const* p = qualifiedName; *p; ++p) {
      // The last match wins: "A::B::C" gives "C".
      if (p[0] == ':' && p[1] == ':') shortName = p + 2;
   }
   return shortName;
}

std::vector<Ptr<GenericIf>> argumentsOf(GenericIf const* list) {
   // A null list fails this cast too, and is refused before its use below.
   if (!dynamic_cast<GenericIf::List_ const*>(list)) GenericIf::throwTypeException("Vyr::GenericIf::List_");
   auto const* l =
       static_cast<GenericIf::List const*>(list->voidPtrIs(Ptr<VyrType const>(GenericIf::List::_fwkType())));
   return l->elements();
}

}  // namespace Vyr
