#include <VyrOutside/Companions.h>
#include <VyrOutside/Smbus.h>

#include <Vyr/pattern/Algorithms.h>

namespace Hardware {

Vyr::VyrType const* KytalAccelId::_fwkType() { return Vyr::identifierType<KytalAccelId>(); }
Vyr::VyrType const* KytalAgentId::_fwkType() { return Vyr::identifierType<KytalAgentId>(); }
Vyr::VyrType const* SmbusId::_fwkType() { return Vyr::identifierType<SmbusId>(); }
Vyr::VyrType const* SmbusDeviceId::_fwkType() { return Vyr::identifierType<SmbusDeviceId>(); }
Vyr::VyrType const* _fwkType_SmbusDelay() { return Vyr::identifierType<SmbusDelay>(); }
Vyr::VyrType const* SmbusDelay::_fwkType() { return _fwkType_SmbusDelay(); }
Vyr::VyrType const* _fwkType_SmbusTimeout() { return Vyr::identifierType<SmbusTimeout>(); }
Vyr::VyrType const* SmbusTimeout::_fwkType() { return _fwkType_SmbusTimeout(); }
Vyr::VyrType const* _fwkType_SmbusAddrSize() { return Vyr::enumType<SmbusAddrSize>(); }

SmbusAddrSize SmbusAddrSizeInstance(std::uint32_t number) { return Vyr::enumFromNumber<SmbusAddrSize>(number); }
SmbusDelay SmbusDelayInstance(std::uint32_t number) { return SmbusDelay::checked(number); }
SmbusTimeout SmbusTimeoutInstance(std::uint32_t number) { return SmbusTimeout::checked(number); }

}  // namespace Hardware

namespace SmbusUdex {

using A = UdexDesc::Attributes;

UdexDesc::UdexDesc(Vyr::Name name, Vyr::Ptr<Hardware::SmbusDevice> const& device, Hardware::KytalAccelId kytalAccelId,
                   Hardware::SmbusId busId, Hardware::SmbusDeviceId deviceId, Hardware::SmbusAddrSize addrSize,
                   bool writeNoStopReadCurrent, Hardware::SmbusDelay writeDelay, Hardware::SmbusDelay readDelay,
                   bool bug30005ExtraDelays, Hardware::SmbusTimeout busTimeout, Hardware::KytalAgentId smbusAgentId)
    : ModelEntity(std::move(name)),
      device_(device),
      kytalAccelId_(kytalAccelId),
      busId_(busId),
      deviceId_(deviceId),
      addrSize_(addrSize),
      writeNoStopReadCurrent_(writeNoStopReadCurrent),
      writeDelay_(writeDelay),
      readDelay_(readDelay),
      bug30005ExtraDelays_(bug30005ExtraDelays),
      busTimeout_(busTimeout),
      smbusAgentId_(smbusAgentId) {}

UdexDesc::~UdexDesc() = default;

void UdexDesc::kytalAccelIdIs(Hardware::KytalAccelId v) { Vyr::assign(A::kytalAccelId, *this, v); }
void UdexDesc::busIdIs(Hardware::SmbusId v) { Vyr::assign(A::busId, *this, v); }
void UdexDesc::deviceIdIs(Hardware::SmbusDeviceId v) { Vyr::assign(A::deviceId, *this, v); }
void UdexDesc::addrSizeIs(Hardware::SmbusAddrSize v) { Vyr::assign(A::addrSize, *this, v); }
void UdexDesc::writeNoStopReadCurrentIs(bool v) { Vyr::assign(A::writeNoStopReadCurrent, *this, v); }
void UdexDesc::writeDelayIs(Hardware::SmbusDelay v) { Vyr::assign(A::writeDelay, *this, v); }
void UdexDesc::readDelayIs(Hardware::SmbusDelay v) { Vyr::assign(A::readDelay, *this, v); }
void UdexDesc::bug30005ExtraDelaysIs(bool v) { Vyr::assign(A::bug30005ExtraDelays, *this, v); }
void UdexDesc::busTimeoutIs(Hardware::SmbusTimeout v) { Vyr::assign(A::busTimeout, *this, v); }
void UdexDesc::smbusAgentIdIs(Hardware::KytalAgentId v) { Vyr::assign(A::smbusAgentId, *this, v); }

VYR_ENTITY_TYPE(UdexDesc)

}  // namespace SmbusUdex

template class Vyr::PlainEntity<Hardware::SmbusDevice>;
