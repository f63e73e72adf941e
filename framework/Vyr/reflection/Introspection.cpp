/*
 * Records the calls that describe a model as lines of text, and builds attribute records that are
 * queued on their types. Namespaces and types push a name on a scope stack and a scope exit pops
 * one, so calls must nest as the described scopes do. Lines and types reach the target only if one
 * is set; the scope stack and attribute records are kept up without it.
 */
#include <Vyr/reflection/Introspection.h>

#include <Vyr/objects/Text.h>

#include <cstdio>

namespace Vyr {

namespace {

std::string hex(std::uint32_t v) {
   char buf[16];
   std::snprintf(buf, sizeof buf, "0x%08x", v);
   return buf;
}

std::string nameOf(VyrType const* type) { return type ? std::string(type->name().view()) : "null"; }

}  // namespace

VyrType const* IntrospectionReactor::Target::type(std::string const& qualifiedName) const {
   auto const found = types_.find(qualifiedName);
   return found == types_.end() ? nullptr : found->second;
}

Ptr<IntrospectionReactor> IntrospectionReactor::global() {
   // The initializer runs once even if several threads arrive together, and a static plain pointer
   // has no destructor to run at exit.
   static IntrospectionReactor* const reactor = [] {
      auto* r = new IntrospectionReactor;
      r->referencesLeak();  // lives as long as the process
      return r;
   }();
   return Ptr<IntrospectionReactor>(reactor);
}

std::string IntrospectionReactor::scope() const {
   std::string out;
   // The scopes Hardware and Fan give "Hardware::Fan"; no separator is added while the text is
   // still empty.
   for (auto const& s : scopes_) out += (out.empty() ? "" : "::") + s;
   return out;
}

void IntrospectionReactor::line(std::string text) {
   if (target_) target_->lineIs(std::move(text));
}

void IntrospectionReactor::handleNameSpace(char const* name) {
   scopes_.emplace_back(name);
   line("namespace " + scope());
}

void IntrospectionReactor::handleType(Ptr<VyrType const> const& type, Ptr<VyrType const> const& base) {
   // Pushed before scope() is read, so the qualified name includes the type itself.
   scopes_.push_back(nameOf(type.get()));
   std::string const qualified = scope();
   if (target_) target_->typeIs(qualified, type.get());
   line("type " + qualified + " base " + nameOf(base.get()));
}

Ptr<VyrAttr> IntrospectionReactor::defNoninstantiatingAttr(Ptr<VyrType> const& type, Name name,
                                                           Ptr<VyrType> const& attrType, Ptr<VyrType> const& secondType,
                                                           VyrAttr::AttrFlags const& flags,
                                                           VyrAttr::VyrAttrIntrospectionFlags introspection,
                                                           AttributeId id) {
   // Written before the record is made, since the name is moved into it. The second type appears
   // only in this line; the record does not get it.
   line("attr " + std::string(name.view()) + " " + nameOf(attrType.get()) +
        (secondType ? " " + nameOf(secondType.get()) : std::string()) + " " + hex(flags.word0) + " " +
        hex(flags.word1) + " " + std::to_string(introspection) + " " + std::to_string(id));
   auto attr = make<VyrAttr>(std::move(name), type.get(), attrType.get(), flags, introspection, id);
   type->attributeQEnq(attr);
   return attr;
}

void IntrospectionReactor::handleAttr(Ptr<VyrAttr> const& attr) {
   line("handleAttr " + std::string(attr->name().view()) + " " + std::to_string(attr->attributeId()));
}

void IntrospectionReactor::handleAttrContextExit() { line("attrContextExit"); }

void IntrospectionReactor::handleScopeExit() {
   // Written before the pop, so the line names the scope being left. A surplus exit still writes
   // its line but pops nothing.
   line("scopeExit " + scope());
   if (!scopes_.empty()) scopes_.pop_back();
}

}  // namespace Vyr
