// The attribute operations of EntityGenericIf, by row kind. Included at the
// end of Reflection.h; not on its own.
#pragma once

#include <Vyr/pattern/Reflection.h>

namespace Vyr {

namespace detail {

using Op = GenericIf::AttributeOp;

inline void refuseIndex(Ptr<GenericIf const> const& index, char const* name) {
   if (index) GenericIf::throwBadIndexAttrException(name);
}

[[noreturn]] inline void refuseOp(char const* name, Op const& op) {
   GenericIf::throwOpNotSupportedException(name, op.operationCode, false);
}

inline GenericIf const* argumentAt(std::vector<Ptr<GenericIf>> const& args, std::size_t i, char const* param) {
   if (i >= args.size()) GenericIf::throwTypeException(param);
   return args[i].get();
}

// One constructor argument: a null first value is refused, a null reference
// elsewhere stands for null.
template <class Param>
typename Param::Value memberArgument(std::vector<Ptr<GenericIf>> const& args, Param const& param, std::size_t i) {
   using V = typename Param::Value;
   return unwrapValue<V>(argumentAt(args, i, param.name), param.name, IsPtr<V>::value && i > 0);
}

template <class M, std::size_t Named, std::size_t... P>
auto memberParams(std::vector<Ptr<GenericIf>> const& args, std::index_sequence<P...>) {
   constexpr auto& table = tableOf<M>();
   constexpr auto rows = paramRows<std::remove_cvref_t<decltype(table)>>();
   return std::make_tuple(memberArgument(args, std::get<rows[P]>(table.rows), P + Named)...);
}

// A member's constructor arguments from an argument list, in order; the name
// first for a member keyed by name. More arguments than parameters are
// refused, naming the collection.
template <class Row>
auto memberArguments(Row const& row, std::vector<Ptr<GenericIf>> const& args) {
   using M = typename Row::Member;
   constexpr std::size_t params = paramRows<std::remove_cvref_t<decltype(tableOf<M>())>>().size();
   constexpr std::size_t named = std::is_same_v<typename Row::Key, Name> ? 1 : 0;
   if (args.size() > params + named) GenericIf::throwUnknownArgException(row.name);
   auto rest = memberParams<M, named>(args, std::make_index_sequence<params>());
   if constexpr (named) {
      return std::tuple_cat(std::make_tuple(unwrapValue<Name>(argumentAt(args, 0, "name"), "name", false)), rest);
   } else {
      return rest;
   }
}

template <class Row>
typename Row::Key keyOf(Row const&, Ptr<GenericIf const> const& index) {
   return unwrapValue<typename Row::Key>(index.get(), keyParamName<Row>(), false);
}

// Count, version and presence: what every collection answers alike.
template <class Row>
Ptr<GenericIf> collectionQuery(Row const& row, typename Row::Entity& e, Op const& op, Ptr<GenericIf const> const& index,
                               bool isConst) {
   auto const& map = e.*row.map;
   switch (op.operationCode) {
      case Op::count:
         return wrapValue(static_cast<unsigned int>(map.size()), isConst);
      case Op::version:
         return wrapValue(static_cast<unsigned int>(map.stamp()), isConst);
      case Op::exists:
         return wrapValue(map.find(keyOf(row, index)) != nullptr, isConst);
      default:
         refuseOp(row.name, op);
   }
}

template <class Row>
Ptr<GenericIf> rowOperation(Row const& row, typename Row::Entity& e, Op const& op, Ptr<GenericIf const> const& index,
                            Ptr<GenericIf> const& value, bool isConst) {
   if constexpr (Row::kind == RowKind::key || Row::kind == RowKind::constructorValue) {
      refuseIndex(index, row.name);
      if (op.operationCode != Op::get) refuseOp(row.name, op);
      return wrapValue(readAccessed(row, e), isConst);
   } else if constexpr (Row::kind == RowKind::mutableValue) {
      refuseIndex(index, row.name);
      using V = typename Row::Value;
      if (op.operationCode == Op::get) return wrapValue(readAccessed(row, e), isConst);
      if (op.operationCode != Op::set) refuseOp(row.name, op);
      assign(row, e, unwrapValue<V>(value.get(), row.name, IsPtr<V>::value));
      return nullptr;
   } else if constexpr (Row::kind == RowKind::constant) {
      refuseIndex(index, row.name);
      if (op.operationCode != Op::get) refuseOp(row.name, op);
      return wrapValue(row.value, isConst);
   } else if constexpr (Row::kind == RowKind::derived) {
      if (op.operationCode != Op::get) refuseOp(row.name, op);
      if (!argumentsOf(index.get()).empty()) GenericIf::throwUnknownArgException(row.name);
      return wrapValue((e.*row.compute)(), isConst);
   } else if constexpr (Row::kind == RowKind::collection) {
      switch (op.operationCode) {
         case Op::get:
            return VyrType::genericIf(member(row, e, keyOf(row, index)).get(), isConst);
         case Op::set: {
            refuseIndex(index, row.name);
            auto const args = memberArguments(row, argumentsOf(value.get()));
            auto made = std::apply([&](auto const&... a) { return memberIs(row, e, a...); }, args);
            return VyrType::genericIf(made.get(), isConst);
         }
         case Op::del:
            return VyrType::genericIf(memberDel(row, e, keyOf(row, index)).get(), isConst);
         default:
            return collectionQuery(row, e, op, index, isConst);
      }
   } else {
      static_assert(Row::kind == RowKind::referenceCollection);
      switch (op.operationCode) {
         case Op::get:
            return VyrType::genericIf(reference(row, e, keyOf(row, index)).get(), isConst);
         case Op::set: {
            refuseIndex(index, row.name);
            auto const args = argumentsOf(value.get());
            if constexpr (std::is_same_v<typename Row::Key, Name> &&
                          !std::is_constructible_v<typename Row::Member, Name, TargetPtr<Row>>) {
               // Keyed by the target's own name: the target alone.
               if (args.size() > 1) GenericIf::throwUnknownArgException(row.name);
               referenceIs(row, e, unwrapValue<TargetPtr<Row>>(argumentAt(args, 0, row.name), row.name, false));
            } else {
               if (args.size() > 2) GenericIf::throwUnknownArgException(row.name);
               auto const key =
                   unwrapValue<typename Row::Key>(argumentAt(args, 0, keyParamName<Row>()), keyParamName<Row>(), false);
               referenceIs(row, e, key, unwrapValue<TargetPtr<Row>>(argumentAt(args, 1, row.name), row.name, true));
            }
            return nullptr;
         }
         case Op::del:
            return VyrType::genericIf(referenceDel(row, e, keyOf(row, index)).get(), isConst);
         default:
            return collectionQuery(row, e, op, index, isConst);
      }
   }
}

}  // namespace detail

template <class T>
template <class E>
bool EntityGenericIf<T>::rowOp(E& e, AttributeOp const& op, Ptr<GenericIf const> const& index,
                               Ptr<GenericIf> const& value, Ptr<GenericIf>& result) {
   bool const found = E::Attributes::all.any([&](auto const& row) {
      if (row.id != op.attributeId) return false;
      result = detail::rowOperation(row, e, op, index, value, isConst());
      return true;
   });
   if (found) return true;
   // A type that extends another answers the base's attributes through the base's rows.
   if constexpr (requires { typename E::VyrModelBase; }) {
      return rowOp<typename E::VyrModelBase>(e, op, index, value, result);
   }
   return false;
}

}  // namespace Vyr
