// The attribute operations of EntityGenericIf, by row kind. Included at the
// end of Reflection.h; not on its own.
#pragma once

#include <Vyr/pattern/LogValues.h>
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

// The constructor arguments of an M from an argument list: its name first
// where `Named`, then M's constructor parameters in declaration order, each
// checked in that order (braces keep it); an argument left over after them
// is refused, naming `surplusName`.
template <class M, bool Named>
auto constructorArguments(std::vector<Ptr<GenericIf>> const& args, char const* surplusName) {
   constexpr auto& table = tableOf<M>();
   constexpr auto rows = paramRows<std::remove_cvref_t<decltype(table)>>();
   constexpr std::size_t first = Named ? 1 : 0;
   auto values = [&]<std::size_t... P>(std::index_sequence<P...>) {
      if constexpr (Named) {
         return std::tuple{unwrapValue<Name>(argumentAt(args, 0, "name"), "name", false),
                           memberArgument(args, std::get<rows[P]>(table.rows), P + first)...};
      } else {
         return std::tuple{memberArgument(args, std::get<rows[P]>(table.rows), P + first)...};
      }
   }
   (std::make_index_sequence<rows.size()>());
   if (args.size() > rows.size() + first) GenericIf::throwUnknownArgException(surplusName);
   return values;
}

// A member's constructor arguments for an insert into the collection of
// `row`: the name first for a member keyed by name.
template <class Row>
auto memberArguments(Row const& row, std::vector<Ptr<GenericIf>> const& args) {
   return constructorArguments<typename Row::Member, std::is_same_v<typename Row::Key, Name>>(args, row.name);
}

// The notifying insert, through the interface `Self` where it names its own
// for the row (a type whose members are made from more than the arguments),
// else through the owner's.
template <class Self, class Row, class... Args>
auto insert(Row const& row, typename Row::Entity& e, Args const&... args) {
   if constexpr (requires { Self::memberIs(row, e, args...); }) {
      return Self::memberIs(row, e, args...);
   } else {
      return memberIsThrough(row, e, args...);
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

template <class Self, class Row>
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
      write(row, e, unwrapValue<V>(value.get(), row.name, IsPtr<V>::value));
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
            auto made = std::apply([&](auto const&... a) { return insert<Self>(row, e, a...); }, args);
            return VyrType::genericIf(made.get(), isConst);
         }
         case Op::del:
            return VyrType::genericIf(memberDelThrough(row, e, keyOf(row, index)).get(), isConst);
         default:
            return collectionQuery(row, e, op, index, isConst);
      }
   } else {
      static_assert(Row::kind == RowKind::referenceCollection);
      switch (op.operationCode) {
         case Op::get:
            return VyrType::genericIf(reference(row, e, keyOf(row, index)).get(), isConst);
         case Op::set: {
            // The index first, then the value: the target itself.
            if constexpr (std::is_same_v<typename Row::Key, Name> &&
                          !std::is_constructible_v<typename Row::Member, Name, TargetPtr<Row>>) {
               // Keyed by the target's own name: no index.
               refuseIndex(index, row.name);
               referenceIs(row, e, unwrapValue<TargetPtr<Row>>(value.get(), row.name, true));
            } else {
               auto const key = keyOf(row, index);
               referenceIs(row, e, key, unwrapValue<TargetPtr<Row>>(value.get(), row.name, true));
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
bool EntityGenericIf<T>::rowOp(T& e, AttributeOp const& op, Ptr<GenericIf const> const& index,
                               Ptr<GenericIf> const& value, Ptr<GenericIf>& result) {
   // An element's described key reads as its key; nothing changes it.
   if constexpr (std::is_base_of_v<CollectionElementBase, T>) {
      if (op.attributeId == fwkKeyId) {
         detail::refuseIndex(index, "fwkKey");
         if (op.operationCode != AttributeOp::get) detail::refuseOp("fwkKey", op);
         result = wrapValue(vyrMapKey(e), isConst());
         return true;
      }
   }
   return T::Attributes::all.any([&](auto const& row) {
      if (row.id != op.attributeId) return false;
      result = detail::rowOperation<typename T::GenericIf_>(row, e, op, index, value, isConst());
      return true;
   });
}

template <class T>
Ptr<GenericIf> EntityGenericIf<T>::genericIfListConstructor(Ptr<GenericIf const> const& arguments) {
   if constexpr (constructibleFromRecord<T>) {
      auto const values = detail::constructorArguments<T, takesNameFirst<T>>(argumentsOf(arguments.get()),
                                                                             shortNameOf(T::Attributes::qualifiedName));
      return VyrType::genericIf(makeFromArgs<T>(values).get(), false);
   } else {
      // What its constructor takes is more than its values: the type refuses.
      return T::_fwkType()->VyrType::genericIf(arguments.get(), false);
   }
}

template <class T>
Ptr<GenericIf> EntityTypeObject<T>::genericIf(GenericIf const* arguments, bool isConst) const {
   if constexpr (ListConstructible<T>) {
      (void)isConst;
      return T::GenericIf_::genericIfListConstructor(Ptr<GenericIf const>(arguments));
   } else {
      return VyrType::genericIf(arguments, isConst);
   }
}

}  // namespace Vyr
