#include <Vyr/pattern/Registration.h>

namespace Vyr {

void registerFile(ModelFile& file, std::initializer_list<char const*> namespaces, TypeMakers makers,
                  std::function<void(IntrospectionReactor&)> const& describeTypes) {
   if (file.registered) return;
   Ptr<IntrospectionReactor> const reactor = IntrospectionReactor::global();
   if (!reactor || !reactor->ready()) return;
   // Marked first: the type objects made below ask again, and must find it done.
   file.registered = true;
   for (auto make : makers) make();
   for (char const* n : namespaces) reactor->handleNameSpace(n);
   describeTypes(*reactor);
   for (std::size_t i = 0; i < namespaces.size(); ++i) reactor->handleScopeExit();
}

VyrAttr const* cachedDescriptor(VyrType const* type, char const* attribute) {
   return type->typeAttr()->attr(attribute).get();
}

}  // namespace Vyr
