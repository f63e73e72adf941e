#include <VyrOutside/Fru.h>

namespace Fru {
Gpo::Gpo(Vyr::Name name) : ModelEntity(std::move(name)) {}
Gpo::~Gpo() = default;
IntCtrl::IntCtrl(Vyr::Name name) : ModelEntity(std::move(name)) {}
IntCtrl::~IntCtrl() = default;
}  // namespace Fru
