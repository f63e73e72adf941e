/*
 * Makes the fixed status roots and instantiates their entity base, which the header declares
 * extern for other users.
 */
#include <OstrelFixed/StartUp.h>
#include <OstrelFixed/Status.h>

#include <Vyr/pattern/Reflection.h>
#include <Vyr/pattern/StreamAdapter.h>

namespace Hardware::PowerSupplyFixed {

Vyr::Ptr<Status> statusFactory(Vyr::Name name) { return Vyr::make<Status>(name); }

}  // namespace Hardware::PowerSupplyFixed

template class Vyr::PlainEntity<Hardware::PowerSupplyFixed::Status>;
