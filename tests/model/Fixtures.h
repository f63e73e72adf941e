// Shared pieces of the entity tests: the outside entities a device and a
// descriptor refer to, the access values of a descriptor, and reactors that
// write down, in order, every hook they hear.
#pragma once

#include <Ostrel/Config.h>
#include <Ostrel/Device.h>
#include <Ostrel/Fan.h>
#include <OstrelSlot/SlotConfig.h>
#include <OstrelSlot/SlotStatus.h>
#include <VyrOutside/Environment.h>
#include <VyrOutside/Hxm.h>
#include <VyrOutside/Smbus.h>

#include <Vyr/objects/Exception.h>
#include <Vyr/objects/Text.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace EntityFixtures {

namespace PS = Hardware::PowerSupply;

inline Vyr::Ptr<Environment::Temperature::TempSensorConfig> tempConfig(char const* name = "t-config") {
   return Vyr::make<Environment::Temperature::TempSensorConfig>(name);
}

// A sensor status reading `celsius`.
inline Vyr::Ptr<Environment::Temperature::TempSensorStatus> tempStatusAt(double celsius) {
   auto status = Vyr::make<Environment::Temperature::TempSensorStatus>("t-status");
   status->temperatureIs(celsius);
   return status;
}

inline Vyr::Ptr<Environment::Cooling::FanConfig> fanConfig() {
   return Vyr::make<Environment::Cooling::FanConfig>("f-config");
}
inline Vyr::Ptr<Environment::Cooling::FanStatus> fanStatus() {
   return Vyr::make<Environment::Cooling::FanStatus>("f-status");
}

inline Vyr::Ptr<Hardware::SmbusDevice> smbusDevice(char const* name = "smbus0") {
   return Vyr::make<Hardware::SmbusDevice>(name);
}

// The text form of a reference, as error messages print it.
template <class E>
std::string refText(std::string const& qualifiedType, Vyr::Ptr<E> const& e) {
   return e ? qualifiedType + "#" + std::to_string(e->vyrSerial()) : "null";
}

inline std::string str(Vyr::String8 const& s) { return std::string(s.view()); }

// The message of the NameInUseException that `f` raises; "accepted" when
// it raises none.
template <class F>
std::string refusalOf(F&& f) {
   try {
      std::forward<F>(f)();
   } catch (Vyr::NameInUseException const& e) {
      return e.what();
   }
   return "accepted";
}

// The message of the RangeException that `f` raises; "accepted" when it
// raises none.
template <class F>
std::string rangeErrorOf(F&& f) {
   try {
      std::forward<F>(f)();
   } catch (Vyr::RangeException const& e) {
      return e.what();
   }
   return "accepted";
}

inline std::string refusal(std::string const& name, std::string const& attribute, std::string const& given,
                           std::string const& current) {
   return "Reinstantiating the entity with name \"" + name + "\" where constructor parameter attribute _" + attribute +
          " has a different value of " + given + " than the current value of " + current + " not allowed";
}

// The ten values of a descriptor that a root may set again.
struct AccessValues {
   Hardware::KytalAccelId kytalAccelId{1};
   Hardware::SmbusId busId{2};
   Hardware::SmbusDeviceId deviceId{0x50};
   Hardware::SmbusAddrSize addrSize = Hardware::SmbusAddrSize::addrSize1;
   bool writeNoStopReadCurrent = false;
   Hardware::SmbusDelay writeDelay{100};
   Hardware::SmbusDelay readDelay{200};
   bool bug30005ExtraDelays = false;
   Hardware::SmbusTimeout busTimeout{35};
   Hardware::KytalAgentId smbusAgentId{4};
};

inline Vyr::Ptr<SmbusUdex::UdexDesc> udexDescIs(PS::Config& config, Vyr::Name const& name,
                                                Vyr::Ptr<Hardware::SmbusDevice> const& device,
                                                AccessValues const& v = {}) {
   return config.udexDescIs(name, device, v.kytalAccelId, v.busId, v.deviceId, v.addrSize, v.writeNoStopReadCurrent,
                            v.writeDelay, v.readDelay, v.bug30005ExtraDelays, v.busTimeout, v.smbusAgentId);
}

// Mixed into a reactor interface: writes every hook down as one line, in
// the order heard. `during` runs inside each hook; the hook named in
// `throwOn` throws after writing its line.
template <class Base>
class Recording : public Base {
 public:
   std::vector<std::string> heard;
   std::string throwOn;
   std::function<void(std::string const&)> during;

   // The lines so far; the record starts again empty.
   std::vector<std::string> taken() { return std::exchange(heard, {}); }

   using Base::onNotificationException;
   void onNotificationException(Vyr::AttributeId id) override { heard.push_back("failed " + std::to_string(id)); }
   void onZeroReferences() override { hear("zero references"); }

 protected:
   void hear(std::string const& line) {
      heard.push_back(line);
      if (during) during(line);
      if (line == throwOn) throw std::runtime_error(line);
   }
};

class DeviceRecorder : public Recording<PS::Device::NotifieeConst> {
 public:
   using NotifieeConst::onFan;
   using NotifieeConst::onTempSensor;
   void onTempSensor(PS::TempSensorId id) override { hear("tempSensor " + str(valueToStrep(id))); }
   void onFan(PS::FanId id) override { hear("fan " + str(valueToStrep(id))); }
   void onPowerSupplyEnvStatus() override { hear("powerSupplyEnvStatus"); }
   void onReady() override { hear("ready"); }
};

class FanRecorder : public Recording<PS::Fan::NotifieeConst> {
 public:
   void onMaxRpm() override { hear("maxRpm"); }
};

class ConfigRecorder : public Recording<PS::Config::NotifieeConst> {
 public:
   using NotifieeConst::onPowerSupply;
   using NotifieeConst::onUdexDesc;
   void onPowerSupply(unsigned int slot) override { hear("powerSupply " + std::to_string(slot)); }
   void onUdexDesc(Vyr::Name name) override { hear("udexDesc " + str(name)); }
};

class UdexDescRecorder : public Recording<SmbusUdex::UdexDesc::NotifieeConst> {
 public:
   void onKytalAccelId() override { hear("kytalAccelId"); }
   void onBusId() override { hear("busId"); }
   void onDeviceId() override { hear("deviceId"); }
   void onAddrSize() override { hear("addrSize"); }
   void onWriteNoStopReadCurrent() override { hear("writeNoStopReadCurrent"); }
   void onWriteDelay() override { hear("writeDelay"); }
   void onReadDelay() override { hear("readDelay"); }
   void onBug30005ExtraDelays() override { hear("bug30005ExtraDelays"); }
   void onBusTimeout() override { hear("busTimeout"); }
   void onSmbusAgentId() override { hear("smbusAgentId"); }
};

class TemperatureRecorder : public Recording<Environment::Temperature::TempSensorStatus::NotifieeConst> {
 public:
   void onTemperature() override { hear("temperature"); }
};

// The FRU-data hooks, for a plain FRU-data reactor and for the slot ones.
template <class Base>
class HxmConfigHooks : public Recording<Base> {
 public:
   void onSeepromOffset() override { this->hear("seepromOffset"); }
   void onRedundantSeepromOffset() override { this->hear("redundantSeepromOffset"); }
   void onSeepromEightBitAddr() override { this->hear("seepromEightBitAddr"); }
   void onDiagsMode() override { this->hear("diagsMode"); }
};

template <class Base>
class HxmStatusHooks : public Recording<Base> {
 public:
   void onLastPresentTime() override { this->hear("lastPresentTime"); }
   void onCompressedHxm() override { this->hear("compressedHxm"); }
   void onCompressedHxmPart2() override { this->hear("compressedHxmPart2"); }
   void onPrehxm() override { this->hear("prehxm"); }
   void onHxmError() override { this->hear("hxmError"); }
   void onHxmErrorStr() override { this->hear("hxmErrorStr"); }
   void onConfirmFieldLen() override { this->hear("confirmFieldLen"); }
   void onConfirmFieldOffset() override { this->hear("confirmFieldOffset"); }
   void onConfirmStr() override { this->hear("confirmStr"); }
};

using HxmConfigRecorder = HxmConfigHooks<Hardware::HxmConfig::NotifieeConst>;
using HxmStatusRecorder = HxmStatusHooks<Hardware::HxmStatus::NotifieeConst>;

class SlotConfigRecorder : public HxmConfigHooks<Hardware::PowerSupplySlot::SlotConfig::NotifieeConst> {
 public:
   void onSlotCoolingIndependent() override { hear("slotCoolingIndependent"); }
};

class SlotStatusRecorder : public HxmStatusHooks<Hardware::PowerSupplySlot::SlotStatus::NotifieeConst> {
 public:
   void onState() override { hear("state"); }
   void onSerialNum() override { hear("serialNum"); }
   void onIdentifierName() override { hear("identifierName"); }
   void onAlternateBus() override { hear("alternateBus"); }
};

// A new reactor of type R, registered and bound to `notifier`. A weak one
// holds no reference, so the notifier can go while it listens.
template <class R, class E>
Vyr::Ptr<R> watching(Vyr::Ptr<E> const& notifier, bool weak = false) {
   auto r = Vyr::make<R>();
   r->isWeakReferenceIs(weak);
   r->isRegisteredNotifieeIs(true);
   r->notifierIs(notifier);
   return r;
}

using Lines = std::vector<std::string>;

}  // namespace EntityFixtures
