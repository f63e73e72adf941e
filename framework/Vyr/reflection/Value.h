// Reflective interfaces and type objects of value types: a copy of the
// value, its type object and a const flag.
//
//    Vyr::Builtin<unsigned>::_fwkType()->genericIf(&rpm, false);    // wraps 9000
//    Vyr::Builtin<double>::_fwkType()->genericIf(Vyr::String8("2.5"), true);
//
// A value type T needs `valueToStrep(T)` and `strepToValue<T>`; its type
// object supplies the value a null pointer stands for.
#pragma once

#include <Vyr/objects/Text.h>
#include <Vyr/reflection/GenericIf.h>
#include <Vyr/reflection/Type.h>
#include <Vyr/support/Export.h>

namespace Vyr {

template <class T>
class VYR_EXPORT ValueGenericIf : public GenericIf {
 public:
   ValueGenericIf(VyrType const* type, T value, bool isConst) noexcept
       : GenericIf(isConst), type_(type), value_(std::move(value)) {}

   T const& value() const noexcept { return value_; }
   void valIs(T value) noexcept { value_ = std::move(value); }

   VyrType const* type() const override { return type_; }
   void const* voidPtrIs(Ptr<VyrType const> const& type) const override {
      if (type.get() != type_) throwTypeException(type_->name());
      return &value_;
   }
   String8 strRep() const override {
      using Vyr::valueToStrep;
      return valueToStrep(value_);
   }
   // Made by the type object, so a clone is of the same kind as the original.
   Ptr<GenericIf> clone() override { return type_->genericIf(&value_, isConst()); }

 private:
   VyrType const* type_;
   T value_;
};

// The type object of a value type whose interfaces are ValueGenericIf<T>,
// or `Wrapper`, a type derived from it that adds attributes.
template <class T, class Wrapper = ValueGenericIf<T>>
class VYR_EXPORT ValueType : public VyrType {
 public:
   ValueType(Name shortName, T nullValue) : VyrType(std::move(shortName), nullptr, nullptr, {}), null_(nullValue) {}

   using VyrType::genericIf;  // the list and entity overloads stay found

   Ptr<GenericIf> wrap(T value, bool isConst) const {
      auto gi = make<Wrapper>(this, std::move(value), isConst);
      gi->hasNotificationActiveIs(true);
      return gi;
   }
   Ptr<GenericIf> genericIf(void const* value, bool isConst) const override {
      return wrap(value ? *static_cast<T const*>(value) : null_, isConst);
   }
   Ptr<GenericIf> genericIf(String8 const& text, bool isConst) const override {
      return wrap(strepToValue<T>(text), isConst);
   }

 private:
   T null_;
};

// The value held by a reflective interface as T, through its type object.
template <class T>
T const& valueOf(GenericIf const& gi, VyrType const* type) {
   return *static_cast<T const*>(gi.voidPtrIs(Ptr<VyrType const>(type)));
}

}  // namespace Vyr
