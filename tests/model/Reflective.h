// What a generic client of the model has at hand: values made by the
// built-in type objects, argument lists, attribute operations by id, a
// client that writes down what it hears, and the name of each refusal.
#pragma once

#include <Vyr/objects/Exception.h>
#include <Vyr/reflection/GenericIf.h>
#include <Vyr/reflection/Type.h>
#include <Vyr/reflection/Value.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace Reflective {

using Vyr::GenericIf;
using Vyr::Ptr;
using Op = GenericIf::AttributeOp;

inline constexpr std::int32_t get = Op::get;
inline constexpr std::int32_t count = Op::count;
inline constexpr std::int32_t version = Op::version;
inline constexpr std::int32_t exists = Op::exists;
inline constexpr std::int32_t set = Op::set;
inline constexpr std::int32_t del = Op::del;

// The interface of an entity, read-only when isConst.
template <class E>
Ptr<GenericIf> reflect(Ptr<E> const& e, bool isConst = false) {
   return Vyr::VyrType::genericIf(e.get(), isConst);
}

template <class V>
Ptr<GenericIf> builtin(V const& v) {
   return Vyr::Builtin<V>::_fwkType()->genericIf(&v, false);
}
inline Ptr<GenericIf> u8(unsigned char v) { return builtin(v); }
inline Ptr<GenericIf> u32(unsigned int v) { return builtin(v); }
inline Ptr<GenericIf> u64(unsigned long long v) { return builtin(v); }
inline Ptr<GenericIf> boolean(bool v) { return builtin(v); }
inline Ptr<GenericIf> real(double v) { return builtin(v); }
inline Ptr<GenericIf> text(char const* v) { return builtin(Vyr::String8(v)); }
inline Ptr<GenericIf> name(char const* v) {
   Vyr::Name const n(v);
   return Vyr::Name::_fwkType()->genericIf(&n, false);
}
// A value of any type, from its text.
inline Ptr<GenericIf> parsed(Vyr::VyrType const* type, char const* text) {
   return type->genericIf(Vyr::String8(text), false);
}

inline Ptr<GenericIf> list(std::initializer_list<Ptr<GenericIf>> elements) {
   GenericIf::List l;
   for (auto const& e : elements) l.append(e);
   return GenericIf::List_::make(std::move(l));
}

// Operation `code` on attribute `id`.
inline Ptr<GenericIf> op(Ptr<GenericIf> const& gi, Vyr::AttributeId id, std::int32_t code,
                         Ptr<GenericIf const> const& index = nullptr, Ptr<GenericIf> const& value = nullptr) {
   return gi->attributeOp(Op{id, code}, index, value);
}

// Operation `code` on the attribute of that name.
inline Ptr<GenericIf> op(Ptr<GenericIf> const& gi, char const* attribute, std::int32_t code,
                         Ptr<GenericIf const> const& index = nullptr, Ptr<GenericIf> const& value = nullptr) {
   return op(gi, gi->attributeId(attribute), code, index, value);
}

template <class V>
V as(Ptr<GenericIf const> const& gi) {
   return Vyr::valueOf<V>(*gi, Vyr::Builtin<V>::_fwkType());
}
inline std::string strRep(Ptr<GenericIf const> const& gi) { return gi ? std::string(gi->strRep().view()) : "none"; }

// Hears every notification as "id" or "id key".
class Hearing : public GenericIf::Client {
 public:
   void onAttribute(GenericIf const&, Vyr::AttributeId id, Ptr<GenericIf const> const& key) override {
      heard.push_back(std::to_string(id) + (key ? " " + strRep(key) : ""));
   }
   std::vector<std::string> taken() { return std::exchange(heard, {}); }
   std::vector<std::string> heard;
};

inline Ptr<Hearing> hearing(Ptr<GenericIf> const& gi) {
   auto h = Vyr::make<Hearing>();
   gi->clientIs(h);
   return h;
}

// How `f` was refused, as the kind of error and what it names; "done"
// when it was not.
inline std::string refusal(std::function<void()> const& f) {
   auto subject = [](Vyr::GenericIfException const& e) { return std::string(e.subject().view()); };
   try {
      f();
   } catch (Vyr::ConstException const& e) {
      return "const: " + subject(e);
   } catch (Vyr::TypeException const& e) {
      return "type: " + subject(e);
   } catch (Vyr::BadIndexException const& e) {
      return "bad index: " + subject(e);
   } catch (Vyr::OpNotSupportedException const& e) {
      return std::string("not supported: ") + e.what();
   } catch (Vyr::UnknownArgException const& e) {
      return "unknown argument: " + subject(e);
   } catch (Vyr::UnknownAttrException const& e) {
      return "unknown attribute: " + subject(e);
   } catch (Vyr::RangeException const& e) {
      return std::string("range: ") + e.what();
   } catch (Vyr::NameInUseException const&) {
      return "name in use";
   }
   return "done";
}

}  // namespace Reflective
