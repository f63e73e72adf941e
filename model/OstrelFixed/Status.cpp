#include <OstrelFixed/Status.h>

namespace Hardware::PowerSupplyFixed {

Status::Status(Vyr::Name name) : ModelEntity(std::move(name)) {}
Status::~Status() = default;

Vyr::Ptr<Status> statusFactory(Vyr::Name const& name) { return Vyr::make<Status>(name); }

}  // namespace Hardware::PowerSupplyFixed
