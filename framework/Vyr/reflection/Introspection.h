// The introspection registry: what the model files describe of their types
// at load. A registration goes ahead only while the reactor is ready: it has
// a target and the target's enable flag is set. The global reactor is ready
// from the start, so linking the library describes every type.
//
//    auto registry = Vyr::IntrospectionReactor::global()->target();
//    registry->lines();          // every call received, in order, as text
//    registry->type("Hardware::PowerSupply::Fan");   // the type as described
//
// A test that wants a registration not to go ahead clears the enable flag
// before the library is loaded.
#pragma once

#include <Vyr/objects/PtrInterface.h>
#include <Vyr/objects/String.h>
#include <Vyr/reflection/Type.h>
#include <Vyr/support/Export.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Vyr {

class VYR_EXPORT IntrospectionReactor : public PtrInterface {
 public:
   // Keeps what it is told: a line per call, and each described type by its
   // qualified name.
   class Target : public PtrInterface {
    public:
      bool enabled() const noexcept { return enabled_; }
      void enabledIs(bool on) noexcept { enabled_ = on; }
      std::vector<std::string> const& lines() const noexcept { return lines_; }
      VyrType const* type(std::string const& qualifiedName) const;
      void lineIs(std::string line) { lines_.push_back(std::move(line)); }
      void typeIs(std::string qualifiedName, VyrType const* type) { types_[std::move(qualifiedName)] = type; }

    private:
      bool enabled_ = true;
      std::vector<std::string> lines_;
      std::map<std::string, VyrType const*> types_;
   };

   static Ptr<IntrospectionReactor> global();

   Ptr<Target> const& target() const noexcept { return target_; }
   void targetIs(Ptr<Target> target) noexcept { target_ = std::move(target); }
   bool ready() const noexcept { return target_ && target_->enabled(); }

   virtual void handleNameSpace(char const* name);
   virtual void handleType(Ptr<VyrType const> const& type, Ptr<VyrType const> const& base);
   // Makes the record of an attribute that is not a collection, enters it in
   // the type's attribute queue and returns it.
   virtual Ptr<VyrAttr> defNoninstantiatingAttr(Ptr<VyrType> const& type, Name name, Ptr<VyrType> const& attrType,
                                                Ptr<VyrType> const& secondType, VyrAttr::AttrFlags const& flags,
                                                VyrAttr::VyrAttrIntrospectionFlags introspection, AttributeId id);
   virtual void handleAttr(Ptr<VyrAttr> const& attr);
   virtual void handleAttrContextExit();
   virtual void handleScopeExit();

   // The qualified name of the scope being described.
   std::string scope() const;

 private:
   void line(std::string text);

   Ptr<Target> target_ = make<Target>();
   std::vector<std::string> scopes_;
};

}  // namespace Vyr
