#include <OstrelSlot/Companions.h>
#include <OstrelSlot/SlotConfig.h>
#include <OstrelSlot/StartUp.h>

#include <Vyr/pattern/Algorithms.h>

namespace Hardware::PowerSupplySlot {

SlotConfig::SlotConfig(Vyr::Name name, Fru::SlotId slotId, Vyr::Ptr<Fru::Gpo> const& powerOk,
                       Vyr::Ptr<SmbusUdex::UdexDesc> const& powerSupplyBaseUdexDesc,
                       Vyr::Ptr<SmbusUdex::UdexDesc> const& powerSupplyAlternateBaseUdexDesc,
                       bool slotCoolingIndependent)
    : DerivedModelEntity(std::move(name), 0ull, 0ull),
      slotId_(slotId),
      powerOk_(powerOk),
      powerSupplyBaseUdexDesc_(powerSupplyBaseUdexDesc),
      powerSupplyAlternateBaseUdexDesc_(powerSupplyAlternateBaseUdexDesc),
      slotCoolingIndependent_(slotCoolingIndependent) {}

SlotConfig::~SlotConfig() = default;

void SlotConfig::slotCoolingIndependentIs(bool independent) {
   Vyr::assign(Attributes::slotCoolingIndependent, *this, independent);
}

VYR_ENTITY_TYPE(SlotConfig)

}  // namespace Hardware::PowerSupplySlot
