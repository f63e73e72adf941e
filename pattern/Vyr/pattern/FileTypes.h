// The types of one model file, in its declaration order: the one list from
// which its start-up binds them to their names, keeps their records,
// describes them and names them in the library's `.vyr.type` section. It
// stands beside the file's registration, in the file's StartUp.h:
//
//    using OstrelTypes = Vyr::ModelFileTypes<FanId, TempSensor, FanType, Fan, Device>;
//    OstrelTypes vyrFileTypes(void const*);
//
// An enumeration declared inside a class is listed in its place as
// `Vyr::DescribedInside<SlotStatus::SlotState, SlotStatus>`: bound there,
// described inside its class's scope. A type of a file with a registration
// that the file's list lacks fails to compile, naming the type.
#pragma once

#include <Vyr/support/Cxx20.h>

#include <cstddef>
#include <type_traits>

namespace Vyr {

template <class Inner, class Outer>
struct DescribedInside {};

namespace detail {
template <class Listed>
struct Unlisted {
   using Type = Listed;
   using Outer = void;
};
template <class Inner, class O>
struct Unlisted<DescribedInside<Inner, O>> {
   using Type = Inner;
   using Outer = O;
};
}  // namespace detail

// The type a line of the list names, and the class it is described inside
// (void for a type described on its own).
template <class Listed>
using ListedType = typename detail::Unlisted<Listed>::Type;
template <class Listed>
using DescribedInsideOf = typename detail::Unlisted<Listed>::Outer;

namespace detail {
template <class T, class... Listed>
inline constexpr std::size_t timesListed = (std::size_t{std::is_same_v<T, ListedType<Listed>>} + ... + 0);
}  // namespace detail

template <class... Listed>
struct ModelFileTypes {
   static_assert(((detail::timesListed<ListedType<Listed>, Listed...> == 1) && ...), "a type is listed twice");
};

template <class T, class Types>
inline constexpr bool listedIn = false;
template <class T, class... Listed>
inline constexpr bool listedIn<T, ModelFileTypes<Listed...>> = (std::is_same_v<T, ListedType<Listed>> || ...);

// Made for every type whose file has a registration, where its type object
// is made: the error names T when its file's list lacks it.
template <class T, bool listed>
struct ListedInItsFile {
   static_assert(listed, "a model type is missing from its file's list of types (vyrFileTypes, in its StartUp.h)");
};

}  // namespace Vyr
