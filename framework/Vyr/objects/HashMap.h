// Vyr::HashMap<V, K, T>: the keyed collection of the model, the typed layer
// over the framework's engine.
#pragma once

#include <Vyr/objects/HashMapGeneric.h>
#include <Vyr/support/HashMap.h>

namespace Vyr {

// The key table of the maps of V keyed by K: stateless, one per process,
// never destroyed.
template <class V, class K>
class HashMapVTable final : public KeyTableOver<V, K, HashMapVTableGeneric> {};

template <class V, class K, class T = V>
using HashMap = HashMapOver<V, K, T, HashMapGeneric>;

}  // namespace Vyr
