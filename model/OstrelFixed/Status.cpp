#include <OstrelFixed/Status.h>

namespace Hardware::PowerSupplyFixed {

Vyr::Ptr<Status> statusFactory(Vyr::Name const& name) { return Vyr::make<Status>(name); }

}  // namespace Hardware::PowerSupplyFixed
