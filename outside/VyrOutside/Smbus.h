// Stand-ins for the SMBus and accelerator-bus models: the identifiers and
// settings of a bus access, the SMBus device, and the access descriptor that
// names how a supply is reached.
//
//    auto desc = config->udexDescIs("psu-bus", device, Hardware::KytalAccelId(2), Hardware::SmbusId(1), ...);
//    desc->busTimeoutIs(Hardware::SmbusTimeout(50));
#pragma once

#include <Vyr/pattern/Enumeration.h>
#include <Vyr/pattern/Identifier.h>
#include <Vyr/pattern/ModelEntity.h>
#include <Vyr/pattern/Rows.h>
#include <Vyr/reflection/Type.h>
#include <Vyr/support/Export.h>

#include <cstdint>
#include <limits>

namespace Hardware {

class VYR_EXPORT KytalAccelId : public Vyr::Identifier<KytalAccelId, std::uint8_t, 0, 0x7f> {
 public:
   static constexpr char shortName[] = "KytalAccelId";
   static constexpr char qualifiedName[] = "Hardware::KytalAccelId";
   static constexpr char const* rangeText_ = "KytalAccelId::value > 0x7f not allowed";
   using Identifier::Identifier;
   static Vyr::VyrType const* _fwkType();
};

class VYR_EXPORT KytalAgentId : public Vyr::Identifier<KytalAgentId, std::uint8_t, 0, 0xff> {
 public:
   static constexpr char shortName[] = "KytalAgentId";
   static constexpr char qualifiedName[] = "Hardware::KytalAgentId";
   using Identifier::Identifier;
   static Vyr::VyrType const* _fwkType();
};

// A bus number; the log carries it in one byte and refuses the top bit.
class VYR_EXPORT SmbusId : public Vyr::Identifier<SmbusId, std::uint8_t, 0, 0x7f> {
 public:
   static constexpr char shortName[] = "SmbusId";
   static constexpr char qualifiedName[] = "Hardware::SmbusId";
   static constexpr char const* rangeText_ = "SmbusId::value > 0x7f not allowed";
   using Identifier::Identifier;
   static Vyr::VyrType const* _fwkType();
};

// A device address on the bus, taken as the byte it is.
class VYR_EXPORT SmbusDeviceId : public Vyr::Identifier<SmbusDeviceId, std::uint8_t, 0, 0xff> {
 public:
   static constexpr char shortName[] = "SmbusDeviceId";
   static constexpr char qualifiedName[] = "Hardware::SmbusDeviceId";
   using Identifier::Identifier;
   static Vyr::VyrType const* _fwkType();
};

// Microseconds to wait around a transfer.
class VYR_EXPORT SmbusDelay : public Vyr::Identifier<SmbusDelay, std::uint32_t, 0, 1000000> {
 public:
   static constexpr char shortName[] = "SmbusDelay";
   static constexpr char qualifiedName[] = "Hardware::SmbusDelay";
   using Identifier::Identifier;
   static Vyr::VyrType const* _fwkType();
};

// Milliseconds before a transfer is given up.
class VYR_EXPORT SmbusTimeout : public Vyr::Identifier<SmbusTimeout, std::uint32_t, 0, 60000> {
 public:
   static constexpr char shortName[] = "SmbusTimeout";
   static constexpr char qualifiedName[] = "Hardware::SmbusTimeout";
   using Identifier::Identifier;
   static Vyr::VyrType const* _fwkType();
};

// The width of the register address sent before a read or write.
enum class SmbusAddrSize : std::uint32_t { addrSize0 = 0, addrSize1 = 1, addrSize2 = 2, addrSize4 = 3 };

constexpr Vyr::EnumDesc vyrEnumDesc(SmbusAddrSize*) {
   return {{"addrSize0", "addrSize1", "addrSize2", "addrSize4"},
           "SmbusAddrSize(%d)",
           "SmbusAddrSize",
           "SmbusAddrSize",
           "Hardware::SmbusAddrSize"};
}
inline Vyr::String8 valueToStrep(SmbusAddrSize const& v) { return Vyr::enumStrep(v); }
// The type objects of the access values that the bus's own model names.
VYR_EXPORT Vyr::VyrType const* _fwkType_SmbusAddrSize();
VYR_EXPORT Vyr::VyrType const* _fwkType_SmbusDelay();
VYR_EXPORT Vyr::VyrType const* _fwkType_SmbusTimeout();
inline Vyr::VyrType const* vyrTypeObject(SmbusAddrSize*) { return _fwkType_SmbusAddrSize(); }
inline Vyr::VyrType const* vyrTypeObject(SmbusDelay*) { return _fwkType_SmbusDelay(); }
inline Vyr::VyrType const* vyrTypeObject(SmbusTimeout*) { return _fwkType_SmbusTimeout(); }
inline SmbusAddrSize sequenceToValue(Vyr::StrepIterator& it, Vyr::StrepIterator const& end, SmbusAddrSize*) {
   return Vyr::enumRead<SmbusAddrSize>(it, end);
}

// The range-enforcing conversions of logged numbers.
VYR_EXPORT SmbusAddrSize SmbusAddrSizeInstance(std::uint32_t number);
VYR_EXPORT SmbusDelay SmbusDelayInstance(std::uint32_t number);
VYR_EXPORT SmbusTimeout SmbusTimeoutInstance(std::uint32_t number);

class VYR_EXPORT SmbusDevice : public Vyr::PlainEntity<SmbusDevice> {
 public:
   using PlainEntity::PlainEntity;
   struct Attributes {
      static constexpr char const* qualifiedName = "Hardware::SmbusDevice";
      static constexpr auto all = Vyr::table();
   };
};

}  // namespace Hardware

namespace SmbusUdex {

// How a supply is reached: the SMBus device, and ten access settings that a
// configuration root may set again. Made by a configuration root's `udexDesc`
// collection, keyed by its name.
class VYR_EXPORT UdexDesc : public Vyr::ModelEntity<UdexDesc>, public Vyr::CollectionElement<UdexDesc, Vyr::Name> {
 public:
   class NotifieeConst : public Vyr::EntityReactor<UdexDesc> {
    public:
      virtual void onKytalAccelId() {}
      virtual void onBusId() {}
      virtual void onDeviceId() {}
      virtual void onAddrSize() {}
      virtual void onWriteNoStopReadCurrent() {}
      virtual void onWriteDelay() {}
      virtual void onReadDelay() {}
      virtual void onBug30005ExtraDelays() {}
      virtual void onBusTimeout() {}
      virtual void onSmbusAgentId() {}
   };
   using Notifiee = Vyr::Writable<NotifieeConst, UdexDesc>;
   struct Attributes;
   class GenericIf_;
   class _Type;
   class VyrNboAttrLogSa;
   static Vyr::VyrType const* _fwkType();

   UdexDesc(Vyr::Name name, Vyr::Ptr<Hardware::SmbusDevice> const& device, Hardware::KytalAccelId kytalAccelId,
            Hardware::SmbusId busId, Hardware::SmbusDeviceId deviceId, Hardware::SmbusAddrSize addrSize,
            bool writeNoStopReadCurrent, Hardware::SmbusDelay writeDelay, Hardware::SmbusDelay readDelay,
            bool bug30005ExtraDelays, Hardware::SmbusTimeout busTimeout, Hardware::KytalAgentId smbusAgentId);
   ~UdexDesc() override;

   Vyr::Ptr<Hardware::SmbusDevice> device() const noexcept { return accessed(device_); }
   Hardware::KytalAccelId kytalAccelId() const noexcept { return accessed(kytalAccelId_); }
   Hardware::SmbusId busId() const noexcept { return accessed(busId_); }
   Hardware::SmbusDeviceId deviceId() const noexcept { return accessed(deviceId_); }
   Hardware::SmbusAddrSize addrSize() const noexcept { return accessed(addrSize_); }
   bool writeNoStopReadCurrent() const noexcept { return accessed(writeNoStopReadCurrent_); }
   Hardware::SmbusDelay writeDelay() const noexcept { return accessed(writeDelay_); }
   Hardware::SmbusDelay readDelay() const noexcept { return accessed(readDelay_); }
   bool bug30005ExtraDelays() const noexcept { return accessed(bug30005ExtraDelays_); }
   Hardware::SmbusTimeout busTimeout() const noexcept { return accessed(busTimeout_); }
   Hardware::KytalAgentId smbusAgentId() const noexcept { return accessed(smbusAgentId_); }

   virtual void kytalAccelIdIs(Hardware::KytalAccelId v);
   virtual void busIdIs(Hardware::SmbusId v);
   virtual void deviceIdIs(Hardware::SmbusDeviceId v);
   virtual void addrSizeIs(Hardware::SmbusAddrSize v);
   virtual void writeNoStopReadCurrentIs(bool v);
   virtual void writeDelayIs(Hardware::SmbusDelay v);
   virtual void readDelayIs(Hardware::SmbusDelay v);
   virtual void bug30005ExtraDelaysIs(bool v);
   virtual void busTimeoutIs(Hardware::SmbusTimeout v);
   virtual void smbusAgentIdIs(Hardware::KytalAgentId v);

 private:
   Vyr::Ptr<Hardware::SmbusDevice> device_;
   Hardware::KytalAccelId kytalAccelId_;
   Hardware::SmbusId busId_;
   Hardware::SmbusDeviceId deviceId_;
   Hardware::SmbusAddrSize addrSize_;
   bool writeNoStopReadCurrent_;
   Hardware::SmbusDelay writeDelay_;
   Hardware::SmbusDelay readDelay_;
   bool bug30005ExtraDelays_;
   Hardware::SmbusTimeout busTimeout_;
   Hardware::KytalAgentId smbusAgentId_;
};

struct UdexDesc::Attributes {
   using R = NotifieeConst;
   static constexpr char const* qualifiedName = "SmbusUdex::UdexDesc";
   static constexpr unsigned v = Vyr::virtualMutator;
   static constexpr auto device = Vyr::constructorValue(258, "device", &UdexDesc::device_);
   static constexpr auto kytalAccelId =
       Vyr::mutableConstructorValue(259, "kytalAccelId", &UdexDesc::kytalAccelId_, &R::onKytalAccelId, v)
           .through<&UdexDesc::kytalAccelIdIs>();
   static constexpr auto busId =
       Vyr::mutableConstructorValue(260, "busId", &UdexDesc::busId_, &R::onBusId, v).through<&UdexDesc::busIdIs>();
   static constexpr auto deviceId =
       Vyr::mutableConstructorValue(261, "deviceId", &UdexDesc::deviceId_, &R::onDeviceId, v)
           .through<&UdexDesc::deviceIdIs>();
   static constexpr auto addrSize =
       Vyr::mutableConstructorValue(262, "addrSize", &UdexDesc::addrSize_, &R::onAddrSize, v | Vyr::unknownKept)
           .through<&UdexDesc::addrSizeIs>();
   static constexpr auto writeNoStopReadCurrent =
       Vyr::mutableConstructorValue(263, "writeNoStopReadCurrent", &UdexDesc::writeNoStopReadCurrent_,
                                    &R::onWriteNoStopReadCurrent, v)
           .through<&UdexDesc::writeNoStopReadCurrentIs>();
   static constexpr auto writeDelay =
       Vyr::mutableConstructorValue(264, "writeDelay", &UdexDesc::writeDelay_, &R::onWriteDelay, v | Vyr::unknownKept)
           .through<&UdexDesc::writeDelayIs>();
   static constexpr auto readDelay =
       Vyr::mutableConstructorValue(265, "readDelay", &UdexDesc::readDelay_, &R::onReadDelay, v | Vyr::unknownKept)
           .through<&UdexDesc::readDelayIs>();
   static constexpr auto bug30005ExtraDelays =
       Vyr::mutableConstructorValue(266, "bug30005ExtraDelays", &UdexDesc::bug30005ExtraDelays_,
                                    &R::onBug30005ExtraDelays, v)
           .through<&UdexDesc::bug30005ExtraDelaysIs>();
   static constexpr auto busTimeout =
       Vyr::mutableConstructorValue(267, "busTimeout", &UdexDesc::busTimeout_, &R::onBusTimeout, v | Vyr::unknownKept)
           .through<&UdexDesc::busTimeoutIs>();
   static constexpr auto smbusAgentId =
       Vyr::mutableConstructorValue(268, "smbusAgentId", &UdexDesc::smbusAgentId_, &R::onSmbusAgentId, v)
           .through<&UdexDesc::smbusAgentIdIs>();
   static constexpr auto all = Vyr::table(device, kytalAccelId, busId, deviceId, addrSize, writeNoStopReadCurrent,
                                          writeDelay, readDelay, bug30005ExtraDelays, busTimeout, smbusAgentId);
};

}  // namespace SmbusUdex
