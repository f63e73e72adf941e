// The identifiers of the sensors and fans inside one power supply. Each is
// one unsigned byte from 1 to its maximum.
//
//    Hardware::PowerSupply::FanId fan(2);
//    auto t = Vyr::strepToValue<Hardware::PowerSupply::TempSensorId>(Vyr::String8("4"));
#pragma once

#include <Vyr/pattern/Identifier.h>
#include <Vyr/support/Export.h>

#include <cstdint>

namespace Hardware::PowerSupply {

// An identifier's text, also as Hardware::PowerSupply::valueToStrep(id).
using Vyr::valueToStrep;

class VYR_EXPORT FanId : public Vyr::Identifier<FanId, std::uint8_t, 1, 4> {
 public:
   static constexpr char shortName[] = "FanId";
   static constexpr char qualifiedName[] = "Hardware::PowerSupply::FanId";
   using Identifier::Identifier;
   static Vyr::VyrType const* _fwkType();
};

class VYR_EXPORT TempSensorId : public Vyr::Identifier<TempSensorId, std::uint8_t, 1, 4> {
 public:
   static constexpr char shortName[] = "TempSensorId";
   static constexpr char qualifiedName[] = "Hardware::PowerSupply::TempSensorId";
   using Identifier::Identifier;
   static Vyr::VyrType const* _fwkType();
};

class VYR_EXPORT VoltageSensorId : public Vyr::Identifier<VoltageSensorId, std::uint8_t, 1, 10> {
 public:
   static constexpr char shortName[] = "VoltageSensorId";
   static constexpr char qualifiedName[] = "Hardware::PowerSupply::VoltageSensorId";
   using Identifier::Identifier;
   static Vyr::VyrType const* _fwkType();
};

class VYR_EXPORT CurrentSensorId : public Vyr::Identifier<CurrentSensorId, std::uint8_t, 1, 10> {
 public:
   static constexpr char shortName[] = "CurrentSensorId";
   static constexpr char qualifiedName[] = "Hardware::PowerSupply::CurrentSensorId";
   using Identifier::Identifier;
   static Vyr::VyrType const* _fwkType();
};

class VYR_EXPORT OutputVoltageSensorId : public Vyr::Identifier<OutputVoltageSensorId, std::uint8_t, 1, 10> {
 public:
   static constexpr char shortName[] = "OutputVoltageSensorId";
   static constexpr char qualifiedName[] = "Hardware::PowerSupply::OutputVoltageSensorId";
   using Identifier::Identifier;
   static Vyr::VyrType const* _fwkType();
};

class VYR_EXPORT OutputCurrentSensorId : public Vyr::Identifier<OutputCurrentSensorId, std::uint8_t, 1, 10> {
 public:
   static constexpr char shortName[] = "OutputCurrentSensorId";
   static constexpr char qualifiedName[] = "Hardware::PowerSupply::OutputCurrentSensorId";
   using Identifier::Identifier;
   static Vyr::VyrType const* _fwkType();
};

}  // namespace Hardware::PowerSupply
