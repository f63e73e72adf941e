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

void keepDescriptors(VyrType const* (*type)(), std::span<char const* const> names) {
   for (char const* name : names) {
      Name const attribute(name);
      VyrType const* const t = type();
      // The type object keeps the record alive: the slot holds no reference.
      Ptr<VyrAttr const> const record = t->typeAttr()->attr(attribute);
      t->keptDescriptorIs(name, record.get());
   }
}

}  // namespace Vyr
