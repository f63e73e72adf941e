#include <Ostrel/Status.h>

namespace Hardware::PowerSupply {

Status::Status(Vyr::Name name) : ModelEntity(std::move(name)) {}
Status::~Status() = default;

}  // namespace Hardware::PowerSupply
