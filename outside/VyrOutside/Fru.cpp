#include <VyrOutside/Fru.h>

#include <Vyr/pattern/Reflection.h>
#include <Vyr/pattern/StreamAdapter.h>

namespace Fru {

Vyr::VyrType const* SlotId::_fwkType() { return Vyr::identifierType<SlotId>(); }
Vyr::VyrType const* GenerationId::_fwkType() { return Vyr::identifierType<GenerationId>(); }

}  // namespace Fru

template class Vyr::PlainEntity<Fru::Gpo>;
template class Vyr::PlainEntity<Fru::IntCtrl>;
