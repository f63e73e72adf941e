// A program that reflects on and replicates the model's types by their
// companions: it includes the three Companions.h headers, names each
// type's reflective interface, type object, stream adapter and flow-out,
// and uses one of each.
#include "Check.h"

#include <Ostrel/Companions.h>
#include <OstrelFixed/Companions.h>
#include <OstrelSlot/Companions.h>
#include <Vyr/Vyr.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <type_traits>
#include <vector>

namespace PS = Hardware::PowerSupply;
namespace Slot = Hardware::PowerSupplySlot;
namespace Fixed = Hardware::PowerSupplyFixed;

namespace {

// T's companions are complete, and each is what the pattern makes of T.
template <class T>
constexpr bool complete = std::is_base_of_v<Vyr::EntityGenericIf<T>, typename T::GenericIf_>&&
    std::is_base_of_v<Vyr::EntityTypeObject<T>, typename T::_Type>&&
        std::is_base_of_v<Vyr::EntityStreamAdapter<T>, typename T::VyrNboAttrLogSa>&&
            std::is_base_of_v<Vyr::NboAttrLog::FlowOut, typename T::VyrNboAttrLogSa::FlowOut>;

// A companion of the wrong base makes the fold false and fires the assertion; a type that lacks
// one of the named members does not compile at all.
template <class... T>
constexpr bool allComplete = (complete<T> && ...);

// Checked while compiling, so a broken type is found without running the program.
static_assert(allComplete<PS::CurrentSensor, PS::VoltageSensor, PS::TempSensor, PS::Fan, PS::Device, PS::CellConfig,
                          PS::CliConfig, PS::Config, PS::PowerStatusPtrDir, PS::Status>,
              "every power-supply type has its companions");
static_assert(allComplete<Slot::SlotConfig, Slot::SlotStatus, Slot::Config, Slot::Status>,
              "every slot type has its companions");
static_assert(allComplete<Fixed::PowerSupplyFixedConfig, Fixed::Config, Fixed::Status>,
              "every fixed-supply type has its companions");
// A slot entity's adapter and flow-out stand on those of the FRU-data type it extends.
static_assert(
    std::is_base_of_v<Hardware::HxmConfig::VyrNboAttrLogSa, Slot::SlotConfig::VyrNboAttrLogSa> &&
        std::is_base_of_v<Hardware::HxmConfig::VyrNboAttrLogSa::FlowOut, Slot::SlotConfig::VyrNboAttrLogSa::FlowOut> &&
        std::is_base_of_v<Hardware::HxmStatus::VyrNboAttrLogSa, Slot::SlotStatus::VyrNboAttrLogSa> &&
        std::is_base_of_v<Hardware::HxmStatus::VyrNboAttrLogSa::FlowOut, Slot::SlotStatus::VyrNboAttrLogSa::FlowOut>,
    "an extended type's adapter and flow-out derive from its base's");
// Types of other namespaces that the models build on; HxmConfig and HxmStatus are the bases named
// in the assertion above.
static_assert(allComplete<Environment::Temperature::TempSensorStatus, SmbusUdex::UdexDesc, Hardware::HxmConfig,
                          Hardware::HxmStatus, Fru::Gpo, Fru::IntCtrl, Hardware::SmbusDevice>,
              "every neighbouring type has its companions");

// The type object of a made entity is the one T::_fwkType() gives, and it is a T::_Type.
template <class T>
bool typed(Vyr::Ptr<T> const& entity) {
   // The address shows that the entity reports the one object of T, and the cast that this object
   // is of T's own class and not a general one. The entity must not be null.
   return entity->fwkType() == T::_fwkType() && dynamic_cast<typename T::_Type const*>(T::_fwkType()) != nullptr;
}

// Builds an argument list of one Name. The list is moved into a counted List_, the form that
// genericIfListConstructor takes.
Vyr::Ptr<Vyr::GenericIf> nameList(char const* text) {
   Vyr::Name const name(text);
   Vyr::GenericIf::List list;
   list.append(Vyr::Name::_fwkType()->genericIf(&name, false));
   return Vyr::GenericIf::List_::make(std::move(list));
}

// A root made by its interface's list constructor, by name alone.
template <class T>
bool madeFromList(char const* name) {
   // gi may be null, so its object is asked for only when it is there. A null gi leaves root null,
   // and testing root first below keeps gi->type() from being reached.
   auto const gi = T::GenericIf_::genericIfListConstructor(nameList(name));
   auto const* root = dynamic_cast<T const*>(gi ? gi->obj() : nullptr);
   return root && root->name() == name && gi->type() == T::_fwkType() && !gi->isConst();
}

using Bits = Vyr::PtrInterface::NotifieeConst::Vyr_BitSet;
using Out = Vyr::NboAttrLog::Out;
using AnyAdapter = Vyr::Ptr<Vyr::Entity::VyrNboAttrLogSa>;

// The per-row members of the adapters and flow-outs, taken with their
// signatures: a hook, the element and collection writers and the element
// adapters of each kind of row, and the setters of both dirty bit sets.
using DeviceSa = PS::Device::VyrNboAttrLogSa;
using DeviceFo = DeviceSa::FlowOut;
// The declared type spells out the whole signature, so a changed parameter, return type or const
// stops the compile here. Nothing is called through the pointer, hence maybe_unused.
[[maybe_unused]] void (PS::Fan::VyrNboAttrLogSa::*const onMaxRpm)() = &PS::Fan::VyrNboAttrLogSa::onMaxRpm;
// A member's hook gets the key of the element that changed; a plain value's, such as onReady
// below, gets nothing.
[[maybe_unused]] void (DeviceSa::*const onTempSensor)(PS::TempSensorId) = &DeviceSa::onTempSensor;
[[maybe_unused]] void (DeviceSa::*const onReady)() = &DeviceSa::onReady;
// The element writer takes the key and the element and returns nothing, while the collection
// writer after it takes nothing and returns a bool.
[[maybe_unused]] void (DeviceSa::*const tempSensorSing)(PS::TempSensorId, Vyr::Ptr<PS::TempSensor> const&) =
    &DeviceSa::vyrHandleTempSensorSerializeSing;
[[maybe_unused]] bool (DeviceSa::*const fanColl)() = &DeviceSa::vyrHandleFanSerializeColl;
// Gives the adapter in the element's own type, so a caller needs no cast to reach that type's
// hooks.
[[maybe_unused]] Vyr::Ptr<PS::TempSensor::VyrNboAttrLogSa> (DeviceSa::*const tempSensorAdapterIs)(
    Bits, Vyr::Ptr<PS::TempSensor> const&, unsigned, Vyr::Ptr<Out> const&,
    Vyr::PtrInterface*) = &DeviceSa::tempSensorNboAttrLogAdapterIs;
// The look-up is const and takes a pointer to a const element. companions() shows that it gives
// null for a fan that does have an adapter.
[[maybe_unused]] Vyr::Ptr<PS::TempSensor::VyrNboAttrLogSa> (DeviceSa::*const tempSensorAdapter)(
    Vyr::Ptr<PS::TempSensor const> const&) const = &DeviceSa::tempSensorNboAttrLogAdapter;
// Takes the element itself and not its key, and gives back an adapter pointer.
[[maybe_unused]] Vyr::Ptr<PS::Fan::VyrNboAttrLogSa> (DeviceSa::*const fanAdapterDel)(Vyr::Ptr<PS::Fan> const&) =
    &DeviceSa::fanNboAttrLogAdapterDel;
// A collection has a has-synced bit in the set; dirtyBits() shows which way it goes for tempSensor
// and fan.
[[maybe_unused]] void (DeviceFo::VyrDirtyBitSet0::*const tempSensorSynced)(bool) =
    &DeviceFo::VyrDirtyBitSet0::vyrTempSensorHasSyncedIs;
// A plain value has a dirty bit instead, set by a function of the same shape.
[[maybe_unused]] void (PS::Fan::VyrNboAttrLogSa::FlowOut::VyrDirtyBitSet0::*const maxRpmDirty)(bool) =
    &PS::Fan::VyrNboAttrLogSa::FlowOut::VyrDirtyBitSet0::vyrIsMaxRpmDirtyIs;
// Returns the entry, so the caller can watch it; dirtyBits() sets the flag afterwards and reads it
// from this same entry.
[[maybe_unused]] Vyr::Ptr<DeviceFo::VyrVyrIsTempSensorDirty> (DeviceFo::*const newTempSensorDirty)(
    PS::TempSensorId, bool) = &DeviceFo::newVyrIsTempSensorDirty;
[[maybe_unused]] void (DeviceFo::*const fanDirtyIs)(PS::FanId, bool) = &DeviceFo::vyrIsFanDirtyIs;
// This and the next pointer name one overloaded function. The declared type picks the overload: by
// key here, by the map's iterator there.
[[maybe_unused]] bool (DeviceFo::*const fanDirtyDel)(PS::FanId) = &DeviceFo::vyrIsFanDirtyDel;
[[maybe_unused]] bool (DeviceFo::*const fanDirtyDelAt)(
    Vyr::HashMap<DeviceFo::VyrVyrIsFanDirty, PS::FanId, bool>::Iterator&) = &DeviceFo::vyrIsFanDirtyDel;

using ConfigSa = PS::Config::VyrNboAttrLogSa;
// The two collections of this root have different keys: a Name for the descriptors and an unsigned
// int for the power supplies.
[[maybe_unused]] void (ConfigSa::*const onUdexDesc)(Vyr::Name) = &ConfigSa::onUdexDesc;
[[maybe_unused]] void (ConfigSa::*const powerSupplySing)(unsigned int, Vyr::Ptr<PS::Device> const&) =
    &ConfigSa::vyrHandlePowerSupplySerializeSing;
// The element's type belongs to another namespace, and its adapter still comes back in its own
// type.
[[maybe_unused]] Vyr::Ptr<SmbusUdex::UdexDesc::VyrNboAttrLogSa> (ConfigSa::*const udexDescAdapterIs)(
    Bits, Vyr::Ptr<SmbusUdex::UdexDesc> const&, unsigned, Vyr::Ptr<Out> const&,
    Vyr::PtrInterface*) = &ConfigSa::udexDescNboAttrLogAdapterIs;
[[maybe_unused]] bool (ConfigSa::FlowOut::*const udexDescDirtyDel)(Vyr::Name) =
    &ConfigSa::FlowOut::vyrIsUdexDescDirtyDel;
using CellSa = PS::CellConfig::VyrNboAttrLogSa;
// Both collections of the cell are keyed by slot, and the writers carry the row's name, so two
// rows with the same key type stay apart.
[[maybe_unused]] void (CellSa::*const gpoSing)(Fru::SlotId, Vyr::Ptr<Fru::Gpo> const&) =
    &CellSa::vyrHandlePsuPresentGpoSerializeSing;
[[maybe_unused]] bool (CellSa::*const interruptColl)() = &CellSa::vyrHandlePsuPresentInterruptSerializeColl;
[[maybe_unused]] void (CellSa::FlowOut::VyrDirtyBitSet0::*const gpoSynced)(bool) =
    &CellSa::FlowOut::VyrDirtyBitSet0::vyrPsuPresentGpoHasSyncedIs;
// Status is a collection of this directory, so it has a has-synced setter, while the poll interval
// after it is a value and has a dirty setter.
[[maybe_unused]] void (PS::PowerStatusPtrDir::VyrNboAttrLogSa::FlowOut::VyrDirtyBitSet0::*const statusSynced)(bool) =
    &PS::PowerStatusPtrDir::VyrNboAttrLogSa::FlowOut::VyrDirtyBitSet0::vyrStatusHasSyncedIs;
[[maybe_unused]] void (PS::CliConfig::VyrNboAttrLogSa::FlowOut::VyrDirtyBitSet0::*const pollDirty)(bool) =
    &PS::CliConfig::VyrNboAttrLogSa::FlowOut::VyrDirtyBitSet0::vyrIsPollIntervalDirtyIs;

using SlotStatusSa = Slot::SlotStatus::VyrNboAttrLogSa;
// The writer of a single value returns a bool and takes nothing, like the writer of a whole
// collection.
[[maybe_unused]] bool (SlotStatusSa::*const serialNumWriter)() = &SlotStatusSa::vyrHandleSerialNumSerialize;
[[maybe_unused]] bool (SlotStatusSa::*const identifierNameWriter)() = &SlotStatusSa::vyrHandleIdentifierNameSerialize;
[[maybe_unused]] void (SlotStatusSa::*const onState)() = &SlotStatusSa::onState;
// A pointer to a base's member converts to one of the derived class, so this line holds whether
// the hook is declared in the slot status's adapter or in the one it extends.
[[maybe_unused]] void (SlotStatusSa::*const onDiagsOfTheBase)() = &SlotStatusSa::onHxmError;
using SlotRootSa = Slot::Config::VyrNboAttrLogSa;
// Slot entities are keyed by Name, here and in the status root's dirty setter below.
[[maybe_unused]] void (SlotRootSa::*const slotConfigSing)(Vyr::Name, Vyr::Ptr<Slot::SlotConfig> const&) =
    &SlotRootSa::vyrHandleSlotConfigSerializeSing;
[[maybe_unused]] Vyr::Ptr<Slot::SlotConfig::VyrNboAttrLogSa> (SlotRootSa::*const slotConfigAdapterDel)(
    Vyr::Ptr<Slot::SlotConfig> const&) = &SlotRootSa::slotConfigNboAttrLogAdapterDel;
[[maybe_unused]] void (Slot::Status::VyrNboAttrLogSa::FlowOut::*const slotStatusDirtyIs)(Vyr::Name, bool) =
    &Slot::Status::VyrNboAttrLogSa::FlowOut::vyrIsSlotStatusDirtyIs;

using FixedSa = Fixed::Config::VyrNboAttrLogSa;
// The fixed-supply root has the same kinds of members as the power-supply root, so generic code
// can treat both alike.
[[maybe_unused]] bool (FixedSa::*const fixedConfigColl)() = &FixedSa::vyrHandleFixedConfigSerializeColl;
[[maybe_unused]] Vyr::Ptr<Fixed::PowerSupplyFixedConfig::VyrNboAttrLogSa> (FixedSa::*const fixedConfigAdapterIs)(
    Bits, Vyr::Ptr<Fixed::PowerSupplyFixedConfig> const&, unsigned, Vyr::Ptr<Out> const&,
    Vyr::PtrInterface*) = &FixedSa::fixedConfigNboAttrLogAdapterIs;
// Named through FixedSa's own flow-out and its first bit set, so the poll interval must keep its
// place there.
[[maybe_unused]] void (FixedSa::FlowOut::VyrDirtyBitSet0::*const fixedPollDirty)(bool) =
    &FixedSa::FlowOut::VyrDirtyBitSet0::vyrIsPollIntervalDirtyIs;

// The reflective interfaces' hooks, one per row: a member's with its key, a
// collection's as a whole, a value's; and the same hooks of the reactors
// through which the interfaces and the stream adapters hear their entities.
using DeviceIf = PS::Device::GenericIf_;
// onTempSensor is overloaded: with a key for one member and without one for the collection as a
// whole. The declared type picks the form, so both must exist.
[[maybe_unused]] void (DeviceIf::*const ifOnTempSensor)(PS::TempSensorId) = &DeviceIf::onTempSensor;
[[maybe_unused]] void (DeviceIf::*const ifOnTempSensors)() = &DeviceIf::onTempSensor;
[[maybe_unused]] void (DeviceIf::*const ifOnFan)(PS::FanId) = &DeviceIf::onFan;
[[maybe_unused]] void (DeviceIf::*const ifOnFans)() = &DeviceIf::onFan;
// Rows that are single values have just the form without a key.
[[maybe_unused]] void (DeviceIf::*const ifOnPowerSupplyEnvStatus)() = &DeviceIf::onPowerSupplyEnvStatus;
[[maybe_unused]] void (DeviceIf::*const ifOnReady)() = &DeviceIf::onReady;
[[maybe_unused]] void (PS::Fan::GenericIf_::*const ifOnMaxRpm)() = &PS::Fan::GenericIf_::onMaxRpm;
using ConfigIf = PS::Config::GenericIf_;
// The key type is the collection's own: an unsigned int here, a Name for the descriptors below.
[[maybe_unused]] void (ConfigIf::*const ifOnPowerSupply)(unsigned int) = &ConfigIf::onPowerSupply;
[[maybe_unused]] void (ConfigIf::*const ifOnPowerSupplies)() = &ConfigIf::onPowerSupply;
[[maybe_unused]] void (ConfigIf::*const ifOnUdexDesc)(Vyr::Name) = &ConfigIf::onUdexDesc;
[[maybe_unused]] void (ConfigIf::*const ifOnUdexDescs)() = &ConfigIf::onUdexDesc;
using CellIf = PS::CellConfig::GenericIf_;
// Cell collections are keyed by Fru::SlotId, so the keyed form takes one.
[[maybe_unused]] void (CellIf::*const ifOnPsuPresentGpo)(Fru::SlotId) = &CellIf::onPsuPresentGpo;
[[maybe_unused]] void (CellIf::*const ifOnPsuPresentGpos)() = &CellIf::onPsuPresentGpo;
[[maybe_unused]] void (CellIf::*const ifOnPsuPresentInterrupt)(Fru::SlotId) = &CellIf::onPsuPresentInterrupt;
[[maybe_unused]] void (CellIf::*const ifOnPsuPresentInterrupts)() = &CellIf::onPsuPresentInterrupt;
[[maybe_unused]] void (PS::CliConfig::GenericIf_::*const ifOnPollInterval)() =
    &PS::CliConfig::GenericIf_::onPollInterval;
using DirIf = PS::PowerStatusPtrDir::GenericIf_;
// The directory's one collection again needs both forms of the hook.
[[maybe_unused]] void (DirIf::*const ifOnStatus)(Vyr::Name) = &DirIf::onStatus;
[[maybe_unused]] void (DirIf::*const ifOnStatuses)() = &DirIf::onStatus;
using SlotRootIf = Slot::Config::GenericIf_;
[[maybe_unused]] void (SlotRootIf::*const ifOnSlotConfig)(Vyr::Name) = &SlotRootIf::onSlotConfig;
[[maybe_unused]] void (SlotRootIf::*const ifOnSlotConfigs)() = &SlotRootIf::onSlotConfig;
// The slot root has its poll interval and descriptors besides its slot configurations, and their
// hooks are reached through the same interface class.
[[maybe_unused]] void (SlotRootIf::*const ifOnSlotPollInterval)() = &SlotRootIf::onPollInterval;
[[maybe_unused]] void (SlotRootIf::*const ifOnSlotUdexDesc)(Vyr::Name) = &SlotRootIf::onUdexDesc;
[[maybe_unused]] void (SlotRootIf::*const ifOnSlotUdexDescs)() = &SlotRootIf::onUdexDesc;
[[maybe_unused]] void (Slot::Status::GenericIf_::*const ifOnSlotStatus)(Vyr::Name) =
    &Slot::Status::GenericIf_::onSlotStatus;
[[maybe_unused]] void (Slot::Status::GenericIf_::*const ifOnSlotStatuses)() = &Slot::Status::GenericIf_::onSlotStatus;
using SlotConfigIf = Slot::SlotConfig::GenericIf_;
[[maybe_unused]] void (SlotConfigIf::*const ifOnSeepromOffset)() = &SlotConfigIf::onSeepromOffset;
[[maybe_unused]] void (SlotConfigIf::*const ifOnSlotCoolingIndependent)() = &SlotConfigIf::onSlotCoolingIndependent;
using SlotStatusIf = Slot::SlotStatus::GenericIf_;
// lastPresentTime is a row of the extended type, reached here through the slot status's interface;
// the state after it is the slot status's own row.
[[maybe_unused]] void (SlotStatusIf::*const ifOnLastPresentTime)() = &SlotStatusIf::onLastPresentTime;
[[maybe_unused]] void (SlotStatusIf::*const ifOnState)() = &SlotStatusIf::onState;
[[maybe_unused]] void (SlotStatusIf::*const ifOnIdentifierName)() = &SlotStatusIf::onIdentifierName;
using FixedIf = Fixed::Config::GenericIf_;
// Keyed by slot and not by name, unlike the slot root's configurations.
[[maybe_unused]] void (FixedIf::*const ifOnFixedConfig)(Fru::SlotId) = &FixedIf::onFixedConfig;
[[maybe_unused]] void (FixedIf::*const ifOnFixedConfigs)() = &FixedIf::onFixedConfig;
[[maybe_unused]] void (FixedIf::*const ifOnFixedPollInterval)() = &FixedIf::onPollInterval;
// Taken from the framework's base interface, so it holds for the interfaces of every entity that
// derive from it.
[[maybe_unused]] Vyr::ActivityConfig* (Vyr::GenericIf::*const activityOf)() = &Vyr::GenericIf::actsm;

using DeviceIfReactor = DeviceIf::GenericIf_Adapter_;
// The reactor has the same pair of forms as the interface it serves. companions() calls onMaxRpm
// on such a reactor and sees the interface's client told.
[[maybe_unused]] void (DeviceIfReactor::*const reactorOnTempSensor)(PS::TempSensorId) = &DeviceIfReactor::onTempSensor;
[[maybe_unused]] void (DeviceIfReactor::*const reactorOnTempSensors)() = &DeviceIfReactor::onTempSensor;
[[maybe_unused]] void (DeviceIfReactor::*const reactorOnReady)() = &DeviceIfReactor::onReady;
[[maybe_unused]] void (PS::Fan::GenericIf_::GenericIf_Adapter_::*const reactorOnMaxRpm)() =
    &PS::Fan::GenericIf_::GenericIf_Adapter_::onMaxRpm;
// The keyed hook keeps the Name as its parameter on the reactor's side too.
[[maybe_unused]] void (ConfigIf::GenericIf_Adapter_::*const reactorOnUdexDesc)(Vyr::Name) =
    &ConfigIf::GenericIf_Adapter_::onUdexDesc;
using DeviceSaReactor = DeviceSa::VyrNboAttrLogSaAdapter_;
// The stream adapter's reactor is a class apart from the interface's, so its hooks are taken
// separately.
[[maybe_unused]] void (DeviceSaReactor::*const saReactorOnFan)(PS::FanId) = &DeviceSaReactor::onFan;
[[maybe_unused]] void (DeviceSaReactor::*const saReactorOnPowerSupplyEnvStatus)() =
    &DeviceSaReactor::onPowerSupplyEnvStatus;
[[maybe_unused]] void (PS::Fan::VyrNboAttrLogSa::VyrNboAttrLogSaAdapter_::*const saReactorOnMaxRpm)() =
    &PS::Fan::VyrNboAttrLogSa::VyrNboAttrLogSaAdapter_::onMaxRpm;
// A string value of the slot status is heard like any other single value, without a key.
[[maybe_unused]] void (Slot::SlotStatus::VyrNboAttrLogSa::VyrNboAttrLogSaAdapter_::*const saReactorOnSerialNum)() =
    &Slot::SlotStatus::VyrNboAttrLogSa::VyrNboAttrLogSaAdapter_::onSerialNum;

// A dirty-bit word against the one wanted; a failure says the word got, in
// the form to paste.
void checkWord(std::uint32_t got, std::uint32_t want, char const* what) {
   // snprintf cuts a long description to fit and still ends the text, so what can have any length.
   char text[256];
   // The casts match the %x conversions, which want an unsigned int whatever type std::uint32_t
   // is.
   std::snprintf(text, sizeof text, "%s: the word is 0x%x, not 0x%x", what, static_cast<unsigned>(got),
                 static_cast<unsigned>(want));
   // The text is built on each call, but check prints it only when the words differ.
   check(got == want, text);
}

// The framework bases' slots, with the signatures that the generated
// classes override.
using Reactor = Vyr::PtrInterface::NotifieeConst;
// A derived class overrides a slot only with the same signature, so a change here would part the
// two; taking the address stops the compile first.
[[maybe_unused]] void (Reactor::*const handleDefault)(Vyr::ActivityConfig*, Vyr::AttributeId,
                                                      bool) = &Reactor::handleDefault;
[[maybe_unused]] void (Reactor::*const onNotification)() = &Reactor::onNotification;
// Takes the key as text, so one slot serves collections of any key type.
[[maybe_unused]] void (Reactor::*const onCollectionNotification)(Vyr::String8) = &Reactor::onCollectionNotification;
[[maybe_unused]] Vyr::ActivityConfig* (Reactor::*const activityPtr)() const = &Reactor::activityPtr;
// This name has a const and a plain overload. Each pointer's type picks one, and the const one
// must hand out a pointer to const.
[[maybe_unused]] Vyr::ActivityConfig* (Reactor::*const fwkActivity)() = &Reactor::vyrFwkActivity;
[[maybe_unused]] Vyr::ActivityConfig const* (Reactor::*const fwkActivityConst)() const = &Reactor::vyrFwkActivity;
[[maybe_unused]] Vyr::String8 (Reactor::*const reactorName)() const = &Reactor::name;
// The fan's reactor must answer name() with the same signature as the base slot above.
[[maybe_unused]] Vyr::String8 (PS::Fan::NotifieeConst::*const fanReactorName)() const = &PS::Fan::NotifieeConst::name;
[[maybe_unused]] void (Vyr::Entity::*const notifieeAdapterIs)(Vyr::Ptr<Vyr::Entity const> const&) =
    &Vyr::Entity::vyrNotifieeAdapterIs;
using Adapter = Vyr::Entity::VyrNboAttrLogSa;
// Takes a raw pointer, so the parameter itself holds no count on the demultiplexer.
[[maybe_unused]] void (Adapter::*const streamDemuxerIs)(Vyr::NboAttrLog::Demuxer*) = &Adapter::streamDemuxerIs;
[[maybe_unused]] void (Adapter::*const filterDel)() = &Adapter::filterDel;
// filterIs and setFilter have the same signature, so only their names tell them apart here.
[[maybe_unused]] void (Adapter::*const filterIs)(Vyr::Ptr<Vyr::PtrInterface> const&) = &Adapter::filterIs;
[[maybe_unused]] void (Adapter::*const setFilter)(Vyr::Ptr<Vyr::PtrInterface> const&) = &Adapter::setFilter;
// Again a pair of overloads: from a const adapter, only a const entity can be reached.
[[maybe_unused]] Vyr::Entity* (DeviceSa::*const notifierEntity)() = &DeviceSa::vyrNotifierEntity;
[[maybe_unused]] Vyr::Entity const* (DeviceSa::*const notifierEntityConst)() const = &DeviceSa::vyrNotifierEntity;
// The attribute is given by its id and the rest as an untyped pointer, so one function serves rows
// of any type.
[[maybe_unused]] void (DeviceSa::*const doNotification)(Vyr::AttributeId, void*) = &DeviceSa::doNotification;
using ArgumentQueue = Vyr::GenericIf::List::Queue;
// The queue is nested in the interface list, and its hook takes the list's own element class.
[[maybe_unused]] void (ArgumentQueue::*const memberNotFound)(Vyr::GenericIf::List::VyrGenericIf const*) =
    &ArgumentQueue::onDeleteMemberNotFound;

// The type objects through which the framework gives a member its adapter.
template <class T>
using AttachMember = void (T::_Type::*)(Vyr::Ptr<Vyr::VyrAttr const>, Vyr::Ptr<Vyr::PtrInterface>, Vyr::Ptr<Out>) const;
// A const member, because type objects are handed out as pointers to const. companions() calls the
// root's version to give a quietly made device its adapter.
[[maybe_unused]] AttachMember<PS::Device> const deviceAttach = &PS::Device::_Type::childAttrLogIs;
[[maybe_unused]] AttachMember<PS::Config> const configAttach = &PS::Config::_Type::childAttrLogIs;
[[maybe_unused]] AttachMember<Slot::Config> const slotRootAttach = &Slot::Config::_Type::childAttrLogIs;
[[maybe_unused]] AttachMember<Slot::Status> const statusRootAttach = &Slot::Status::_Type::childAttrLogIs;
[[maybe_unused]] AttachMember<Fixed::Config> const fixedRootAttach = &Fixed::Config::_Type::childAttrLogIs;

// Every flow-out is made from its log, its adapter, a connection, a flag and
// where it starts.
template <class F>
constexpr bool flowOutMade = std::is_constructible_v<F, Vyr::Ptr<Out> const&, AnyAdapter const&,
                                                     Vyr::ConnectDesc const&, bool, Vyr::AttributeId>;
// is_constructible also needs the constructor and the destructor to be public, so this proves that
// a caller outside can make one.
static_assert(flowOutMade<DeviceFo> && flowOutMade<PS::Fan::VyrNboAttrLogSa::FlowOut> &&
                  flowOutMade<PS::Status::VyrNboAttrLogSa::FlowOut> && flowOutMade<SlotStatusSa::FlowOut> &&
                  flowOutMade<Fixed::Config::VyrNboAttrLogSa::FlowOut>,
              "a flow-out is made from its log, adapter, connection, flag and start");

// The value types' interfaces, each made from its value and a const flag,
// and the identifiers' text, a function of their namespace.
template <class X>
constexpr bool valueInterface = std::is_constructible_v<typename X::GenericIf_, X, bool>;
// FanType has no nested GenericIf_, so its interface is checked under its own name and not through
// valueInterface.
static_assert(valueInterface<PS::FanId> && valueInterface<PS::TempSensorId> && valueInterface<PS::VoltageSensorId> &&
                  valueInterface<PS::CurrentSensorId> && valueInterface<PS::OutputVoltageSensorId> &&
                  valueInterface<PS::OutputCurrentSensorId> &&
                  std::is_constructible_v<PS::FanType_GenericIf_, PS::FanType, bool>,
              "every identifier's interface and the fan type's are made from a value and a const flag");
// valueToStrep is overloaded for the identifiers, and the parameter in each pointer's type picks
// the overload. A missing one would not compile.
[[maybe_unused]] Vyr::String8 (*const fanIdText)(PS::FanId const&) = &PS::valueToStrep;
[[maybe_unused]] Vyr::String8 (*const tempSensorIdText)(PS::TempSensorId const&) = &PS::valueToStrep;
[[maybe_unused]] Vyr::String8 (*const voltageSensorIdText)(PS::VoltageSensorId const&) = &PS::valueToStrep;
[[maybe_unused]] Vyr::String8 (*const currentSensorIdText)(PS::CurrentSensorId const&) = &PS::valueToStrep;
[[maybe_unused]] Vyr::String8 (*const outputVoltageSensorIdText)(PS::OutputVoltageSensorId const&) = &PS::valueToStrep;
[[maybe_unused]] Vyr::String8 (*const outputCurrentSensorIdText)(PS::OutputCurrentSensorId const&) = &PS::valueToStrep;

// What the slot, status and descriptor members, the slot state and the
// factories take by value.
using SlotRoot = Slot::Config;
using Descriptor = Vyr::Ptr<SmbusUdex::UdexDesc>;
// The arguments after the name are the slot, the presence signal, two descriptors and a flag.
// slotConfigIs and newSlotConfig must take the same ones in the same order.
[[maybe_unused]] Vyr::Ptr<Slot::SlotConfig> (SlotRoot::*const slotConfigIs)(Vyr::Name, Fru::SlotId,
                                                                            Vyr::Ptr<Fru::Gpo> const&,
                                                                            Descriptor const&, Descriptor const&,
                                                                            bool) = &SlotRoot::slotConfigIs;
[[maybe_unused]] Vyr::Ptr<Slot::SlotConfig> (SlotRoot::*const newSlotConfig)(Vyr::Name, Fru::SlotId,
                                                                             Vyr::Ptr<Fru::Gpo> const&,
                                                                             Descriptor const&, Descriptor const&,
                                                                             bool) = &SlotRoot::newSlotConfig;
// Looking up is const yet gives a plain pointer, so a reader of the root can still change the
// element it finds.
[[maybe_unused]] Vyr::Ptr<Slot::SlotConfig> (SlotRoot::*const slotConfigAt)(Vyr::Name) const = &SlotRoot::slotConfig;
// Removal goes by name and gives back a counted pointer, so a caller can go on holding the entity.
[[maybe_unused]] Vyr::Ptr<Slot::SlotConfig> (SlotRoot::*const slotConfigDel)(Vyr::Name) = &SlotRoot::slotConfigDel;
[[maybe_unused]] void (SlotRoot::*const slotConfigNotify)(Vyr::Name) = &SlotRoot::slotConfigNotify;
[[maybe_unused]] Descriptor (SlotRoot::*const udexDescAt)(Vyr::Name) const = &SlotRoot::udexDesc;
[[maybe_unused]] Descriptor (SlotRoot::*const udexDescDel)(Vyr::Name) = &SlotRoot::udexDescDel;
[[maybe_unused]] void (SlotRoot::*const udexDescNotify)(Vyr::Name) = &SlotRoot::udexDescNotify;
// The types hold most of the order. The two SmbusDelay parameters stand side by side with one
// type, so this pointer cannot tell one from the other.
[[maybe_unused]] Descriptor (SlotRoot::*const udexDescIs)(Vyr::Name, Vyr::Ptr<Hardware::SmbusDevice> const&,
                                                          Hardware::KytalAccelId, Hardware::SmbusId,
                                                          Hardware::SmbusDeviceId, Hardware::SmbusAddrSize, bool,
                                                          Hardware::SmbusDelay, Hardware::SmbusDelay, bool,
                                                          Hardware::SmbusTimeout,
                                                          Hardware::KytalAgentId) = &SlotRoot::udexDescIs;
using StatusRoot = Slot::Status;
// A status refers to its configuration through a pointer to const; a plain Ptr to the
// configuration converts, as the call in companions() shows.
[[maybe_unused]] Vyr::Ptr<Slot::SlotStatus> (StatusRoot::*const slotStatusIs)(
    Vyr::Name, Vyr::Ptr<Slot::SlotConfig const> const&) = &StatusRoot::slotStatusIs;
[[maybe_unused]] Vyr::Ptr<Slot::SlotStatus> (StatusRoot::*const newSlotStatus)(
    Vyr::Name, Vyr::Ptr<Slot::SlotConfig const> const&) = &StatusRoot::newSlotStatus;
[[maybe_unused]] Vyr::Ptr<Slot::SlotStatus> (StatusRoot::*const slotStatusAt)(Vyr::Name) const =
    &StatusRoot::slotStatus;
[[maybe_unused]] Vyr::Ptr<Slot::SlotStatus> (StatusRoot::*const slotStatusDel)(Vyr::Name) = &StatusRoot::slotStatusDel;
[[maybe_unused]] void (StatusRoot::*const slotStatusNotify)(Vyr::Name) = &StatusRoot::slotStatusNotify;
// The directory gives a power supply's whole Status by name, and like the other look-ups it is
// const.
[[maybe_unused]] Vyr::Ptr<PS::Status> (PS::PowerStatusPtrDir::*const statusAt)(Vyr::Name) const =
    &PS::PowerStatusPtrDir::status;
// These turn a text into an enumeration value, and the text is taken by value.
[[maybe_unused]] Slot::SlotStatus::SlotState (*const slotStateOf)(Vyr::String8) = &Slot::SlotStatus::SlotStateInstance;
[[maybe_unused]] PS::FanType (*const fanTypeOf)(Vyr::String8) = &PS::FanTypeInstance;
// A root is made from its name alone, so the root factories share one shape and differ in what
// they return.
[[maybe_unused]] Vyr::Ptr<PS::Config> (*const psuFactory)(Vyr::Name) = &PS::configFactory;
[[maybe_unused]] Vyr::Ptr<PS::CliConfig> (*const cliFactory)(Vyr::Name) = &PS::cliConfigFactory;
[[maybe_unused]] Vyr::Ptr<PS::PowerStatusPtrDir> (*const directoryFactory)(Vyr::Name) = &PS::powerStatusPtrDirFactory;
[[maybe_unused]] Vyr::Ptr<Slot::Config> (*const slotFactory)(Vyr::Name) = &Slot::configFactory;
[[maybe_unused]] Vyr::Ptr<Slot::Status> (*const slotStatusFactory)(Vyr::Name) = &Slot::statusFactory;
[[maybe_unused]] Vyr::Ptr<Fixed::Config> (*const fixedFactory)(Vyr::Name) = &Fixed::configFactory;
[[maybe_unused]] Vyr::Ptr<Fixed::Status> (*const fixedStatusFactory)(Vyr::Name) = &Fixed::statusFactory;
// This factory takes a name first and then exactly the arguments of fixedConfigIs below, which has
// no name parameter.
[[maybe_unused]] Vyr::Ptr<Fixed::PowerSupplyFixedConfig> (*const fixedSupplyFactory)(
    Vyr::Name, Fru::SlotId, Vyr::String8, Vyr::Ptr<Fru::Gpo> const&,
    Vyr::Ptr<Environment::Power::SupplyStatus> const&) = &Fixed::powerSupplyFixedConfigFactory;
[[maybe_unused]] Vyr::Ptr<Fixed::PowerSupplyFixedConfig> (Fixed::Config::*const fixedConfigIs)(
    Fru::SlotId, Vyr::String8, Vyr::Ptr<Fru::Gpo> const&,
    Vyr::Ptr<Environment::Power::SupplyStatus> const&) = &Fixed::Config::fixedConfigIs;
// Shows that the type's constructor is open to a caller with the factory's arguments.
static_assert(std::is_constructible_v<Fixed::PowerSupplyFixedConfig, Vyr::Name, Fru::SlotId, Vyr::String8,
                                      Vyr::Ptr<Fru::Gpo> const&, Vyr::Ptr<Environment::Power::SupplyStatus> const&>,
              "a fixed supply is made from its name, slot, supply name, signal and status");

// A flow-out made for the adapter, starting where `start` says.
template <class A>
auto flowOutOf(Vyr::Ptr<A> const& adapter, Vyr::AttributeId start) {
   // The adapter must have a demultiplexer, so its entity has to be mounted. The new flow-out is
   // fetched from the adapter, which gives it in the adapter's own flow-out type.
   adapter->streamDemuxer()->createFlowOut(adapter, Vyr::ConnectDesc(), false, start);
   return adapter->flowOut();
}

// The dirty bits a type's setters set, by set, and the keys its per-key members own.
void dirtyBits(Vyr::Ptr<DeviceSa> const& device, Vyr::Ptr<Slot::SlotStatus::VyrNboAttrLogSa> const& status,
               Vyr::Ptr<Slot::SlotConfig::VyrNboAttrLogSa> const& config) {
   // The start lies past the attributes, so no row is owed. 0x6 is the two has-synced bits, 0x2
   // and 0x4, both set.
   auto const fo = flowOutOf(device, 0x7fffffff);
   checkWord(fo->vyrDirtyBitSet0().word(), 0x6, "a flow-out from the end owes neither collection whole");
   // From 0x6, clearing 0x2 leaves 0x4, and setting 0x10 makes 0x14. One word thus shows both
   // bits.
   fo->vyrDirtyBitSet0().vyrTempSensorHasSyncedIs(false);
   fo->vyrDirtyBitSet0().vyrIsReadyDirtyIs(true);
   checkWord(fo->vyrDirtyBitSet0().word(), 0x14, "tempSensor's has-synced bit is 0x2 and ready's dirty bit 0x10");
   // From 0x14, setting 0x8 makes 0x1c, and clearing 0x4 leaves 0x18.
   fo->vyrDirtyBitSet0().vyrIsPowerSupplyEnvStatusDirtyIs(true);
   fo->vyrDirtyBitSet0().vyrFanHasSyncedIs(false);
   checkWord(fo->vyrDirtyBitSet0().word(), 0x18, "fan's has-synced bit is 0x4, powerSupplyEnvStatus's 0x8");
   // The entry is made with its flag clear. The setter after it must find that entry and not make
   // a second, so the held pointer sees the flag change and one key is owed.
   auto const entry = fo->newVyrIsTempSensorDirty(PS::TempSensorId(1), false);
   fo->vyrIsTempSensorDirtyIs(PS::TempSensorId(1), true);
   check(entry->key() == PS::TempSensorId(1) && entry->flag() && fo->keysOwed() == 1,
         "a key's entry is made once and its flag set in place");
   // The operands run from left to right: the first call removes the entry and gives its flag,
   // true, and the second finds nothing and gives false.
   check(fo->vyrIsTempSensorDirtyDel(PS::TempSensorId(1)) && !fo->vyrIsTempSensorDirtyDel(PS::TempSensorId(1)),
         "removing a key's entry gives its flag, and false once it is gone");

   // A slot entity's own rows are in the second set, from 0x1; its base's keep the first.
   auto const statusFo = flowOutOf(status, 389);
   // 0xc is 0x4 for identifierName and 0x8 for alternateBus; state and serialNum come before the
   // start and are clear.
   checkWord(statusFo->vyrDirtyBitSet1().word(), 0xc,
             "a slot status's flow-out from 389 owes identifierName and alternateBus");
   // 0xc with 0x1 and 0x2 set is 0xf, and clearing 0x4 leaves 0xb.
   statusFo->vyrDirtyBitSet1().vyrIsStateDirtyIs(true);
   statusFo->vyrDirtyBitSet1().vyrIsSerialNumDirtyIs(true);
   statusFo->vyrDirtyBitSet1().vyrIsIdentifierNameDirtyIs(false);
   checkWord(statusFo->vyrDirtyBitSet1().word(), 0xb, "state 0x1, serialNum 0x2, identifierName 0x4, alternateBus 0x8");
   checkWord(statusFo->vyrDirtyBitSet0().word(), 0, "the base's rows start clean from 389");
   // Only the first set changes, so a row of the base is not mixed with the slot status's own rows
   // of the same bit value.
   statusFo->vyrDirtyBitSet0().vyrIsLastPresentTimeDirtyIs(true);
   checkWord(statusFo->vyrDirtyBitSet0().word(), 0x2, "the base's first row keeps bit 0x2");
   auto const configFo = flowOutOf(config, 0);
   // A start of 0 is used here, and after the setter the second set must hold this one bit and no
   // other.
   configFo->vyrDirtyBitSet1().vyrIsSlotCoolingIndependentDirtyIs(true);
   checkWord(configFo->vyrDirtyBitSet1().word(), 0x1, "slotCoolingIndependent's bit is 0x1 of the second set");
}

// The framework's collection, reflection and log names, and the value
// types' companions, as a caller outside reaches them.
void objectNames() {
   // An empty map is enough: what is compared is the table it points to, not its contents.
   Vyr::HashMap<SmbusUdex::UdexDesc, Vyr::Name> const descriptors;
   auto const config = PS::configFactory("names");
   Vyr::HashMapVTable<SmbusUdex::UdexDesc, Vyr::Name> const& table = descriptors.vyrVTable();
   // The addresses are compared, so equal but separate tables would fail. The other map is the one
   // inside a power-supply root.
   check(&table == config->udexDesc().engine().table(), "one key table for a kind of map in the whole process");
   // An empty string must point at the shared body itself, and an iterator over no string must
   // already be at its end.
   check(&Vyr::String8().data() == Vyr::String8::nullStringData_ && Vyr::String8::Iterator().eot(),
         "the empty string's body is the shared one");

   // An enumeration's text form is its name in single quotes. The cast shows that the type object
   // is of the enumeration's own class.
   auto const fanType = PS::FanType_GenericIf_::FanType_GenericIf_Is(PS::FanType::clock, true);
   check(fanType->strRep() == "'clock'" && dynamic_cast<PS::FanType__Type const*>(PS::_fwkType_FanType()),
         "the fan type's interface and type object");
   auto const state =
       Slot::SlotStatus::SlotState_GenericIf_::SlotState_GenericIf_Is(Slot::SlotStatus::SlotState::present, false);
   check(state->strRep() == "'present'" &&
             dynamic_cast<Slot::SlotStatus_SlotState__Type const*>(Slot::SlotStatus::_fwkType_SlotState()),
         "the slot state's interface and type object");
   // SmbusAddrSize is only asked for a type object; for the other two, the namespace's function
   // and the class's own must give the same one.
   check(Hardware::_fwkType_SmbusAddrSize() && Hardware::_fwkType_SmbusDelay() == Hardware::SmbusDelay::_fwkType() &&
             Hardware::_fwkType_SmbusTimeout() == Hardware::SmbusTimeout::_fwkType(),
         "the SMBus values' type objects");
   check(PS::CliConfig::defaultPollInterval() == 5.0, "the default poll interval");

   auto const out = Vyr::make<Vyr::NboAttrLog::Out>("peer", 64 * 1024);
   // The header is set before the begin token, so it is there when the transaction opens.
   out->nextHeaderIs({5, 258, 0, 0, 0, 0});
   *out << Vyr::NboAttrLog::TransactToken::begin;
   // Written through the Ptr, while the tokens go through the log itself, so both forms of the
   // operator are used.
   out << PS::FanId(3) << Vyr::TypeId("Hardware::PowerSupply::Fan");
   *out << Vyr::NboAttrLog::TransactToken::end;
   // An input log with no more than one byte in it, which is all that a fan id reads.
   auto const in = Vyr::make<Vyr::NboAttrLog::In>(64, nullptr);
   std::byte const given[] = {std::byte{200}};
   in->given(given);
   // The StreamBogon tag picks the constructor that reads the id from a log. The byte 200 must
   // come back as the value 200, not as a negative number.
   check(out->queued() > 0 && PS::FanId(in.get(), Vyr::StreamBogon()).value() == 200, "identifiers on the log");

   auto const slots = Slot::configFactory("slots");
   auto const slot = slots->slotConfigIs("s1", Fru::SlotId(1), nullptr, nullptr, nullptr, false);
   // The path is built from the root's name, the attribute and the key: slots, slotConfig and s1.
   check(slot->uriPath() == "/slots/slotConfig/s1" && slot->parentAttr(), "an element's path and holding attribute");
   auto const slotIf = Vyr::dynamicPtrCast<Vyr::GenericIfPtrInterface>(Vyr::VyrType::genericIf(slot.get(), false));
   // The slot configuration's interface holds a second one for the type it extends. Each pointer
   // is tested before it is followed.
   check(slotIf && slotIf->baseGenericIf() && slotIf->baseGenericIf()->type() == Hardware::HxmConfig::_fwkType(),
         "an extended type's interface reaches its base's");

   auto const device = Vyr::make<PS::Device>(4, 0x100, 0x200, nullptr, Fru::GenerationId(1));
   device->fanIs(PS::FanId(1), nullptr, nullptr);
   auto const deviceIf = Vyr::VyrType::genericIf(device.get(), false);
   // The walk is over one attribute, found by name, and the device has one fan in it.
   auto walk = deviceIf->attributeIterator(deviceIf->attributeId("fan"));
   // Copied before iterDel, so the check shows that giving back the walk's state leaves the copy's
   // alone.
   auto const copy = walk;
   walk.iterDel();
   check(copy.nonNull() && !walk.nonNull(), "a reflective walk copied and given back");

   // A collection walked by generic code through its base, and a fan made from a list.
   Vyr::GenericIf::List list;
   list.append(Vyr::VyrType::genericIf(device.get(), false));
   Vyr::BaseCollection const& queue = list.queue();
   // An iterator of generic code is a pair: the queue and a position that only this queue can
   // interpret.
   Vyr::BaseCollection::StrepIterator const head{&queue, list.queue().head()};
   // A copied position is obtained from the queue and has to be given back to the same queue
   // through iteratorDelete.
   Vyr::BaseCollection::StrepIterator copied{&queue, queue.iteratorSpaceCopy(head)};
   queue.iteratorDelete(copied);
   Vyr::GenericIf::List fanArgs;
   PS::FanId const two(2);
   // Arguments go by position: the id first and then two nulls, in the same order as the fanIs
   // call above.
   fanArgs.append(PS::FanId::_fwkType()->genericIf(&two, false));
   fanArgs.append(nullptr);
   fanArgs.append(nullptr);
   auto const fanIf = PS::Fan::GenericIf_::genericIfListConstructor(Vyr::GenericIf::List_::make(std::move(fanArgs)));
   // Neither a null interface nor an object that is not a fan crashes here; both end as a null
   // fan, which the check reports.
   auto const* fan = dynamic_cast<PS::Fan const*>(fanIf ? fanIf->obj() : nullptr);
   check(copied.position == head.position && fan && fan->id() == two, "generic walks and entities from lists");
}

}  // namespace

// Goes from unmounted entities and their interfaces to mounted ones, because a stream adapter is
// there only once a link has a root to send. The later steps use the adapters and the link set up
// before them.
void companions() {
   objectNames();
   // This device stays unmounted and serves the reflective checks; its first argument, 3, is the
   // slot read back by name below.
   auto const device = Vyr::make<PS::Device>(3, 0x100, 0x200, nullptr, Fru::GenerationId(1));
   auto const fan = device->fanIs(PS::FanId(1), nullptr, nullptr);
   fan->maxRpmIs(8000);

   // A program's fan reactor starts with a clear flag word, and a fan id's
   // interface is made from the id and a const flag.
   struct Watch : PS::Fan::NotifieeConst {};
   // Watch overrides nothing, so the word seen is what the base's constructor leaves.
   check(Vyr::make<Watch>()->vyr_bitSet().word() == 0, "a fan's reactor starts with a clear flag word");
   auto const idIf = Vyr::make<PS::FanId::GenericIf_>(PS::FanId(2), true);
   check(idIf->strRep() == "2" && idIf->isConst() && PS::valueToStrep(PS::FanId(3)) == "3",
         "an identifier's interface made from its value, and its text");

   // A fan's interface hears a direct call of its reactor's hook as the fan's change.
   struct Count : Vyr::GenericIf::Client {
      // Keeps the id alone; a later call replaces an earlier one.
      void onAttribute(Vyr::GenericIf const&, Vyr::AttributeId id, Vyr::Ptr<Vyr::GenericIf const> const&) override {
         heard = id;
      }
      // Stays 0 until the client is told, so a hook that reaches nobody fails the check.
      Vyr::AttributeId heard = 0;
   };
   auto const fanIf = Vyr::make<PS::Fan::GenericIf_>(fan, true);
   auto const count = Vyr::make<Count>();
   // The client is attached before the hook is called, since it could not hear a call made
   // earlier.
   fanIf->clientIs(count);
   // The fan itself is not changed. adapter() is the interface's reactor, so this tests the step
   // from reactor to interface to client alone.
   fanIf->adapter()->onMaxRpm();
   check(count->heard == 261, "a fan interface's reactor hands onMaxRpm to the interface");

   // A device's own interface, read by attribute name.
   auto const gi = Vyr::make<PS::Device::GenericIf_>(device, true);
   // The name is resolved to an id first, and the operation asks to get that attribute.
   Vyr::GenericIf::AttributeOp const slot{gi->attributeId("slot"), Vyr::GenericIf::AttributeOp::get};
   auto const value = gi->attributeOp(slot, nullptr, nullptr);
   // A null answer ends the expression before it is followed, so a failed read is a failed check
   // and not a crash.
   check(value && Vyr::valueOf<unsigned int>(*value, Vyr::Builtin<unsigned int>::_fwkType()) == 3,
         "a device's interface reads its slot by name");
   check(gi->entity() == device.get() && gi->type() == PS::Device::_fwkType(), "the interface is of its device");

   check(typed(device) && typed(fan) && typed(PS::configFactory("psu")) && typed(Slot::statusFactory("slots")) &&
             typed(Fixed::configFactory("fixed")) && typed(Vyr::make<Hardware::HxmStatus>("hxm")),
         "a made entity's type object is its type's");

   // The four calls can use the same name, as each makes a root of its own.
   check(madeFromList<PS::Config>("made") && madeFromList<Slot::Config>("made") &&
             madeFromList<Fixed::Config>("made") && madeFromList<PS::CliConfig>("made"),
         "roots made by their interfaces' list constructors");

   // The fan's stream adapter once its device's root is mounted and sent, and its flow-out.
   auto const config = PS::configFactory("mounted");
   auto const mounted = config->powerSupplyIs(1, 0x100, 0x200, nullptr, Fru::GenerationId(1));
   auto const mountedFan = mounted->fanIs(PS::FanId(2), nullptr, nullptr);
   auto const link = Vyr::make<Vyr::Link>("peer");
   // The root already holds its device and fan when it is mounted, so they belong to the first
   // sending.
   link->mountIs(config);
   std::vector<std::byte> bytes(64 * 1024);
   // take returns how many bytes it put into the buffer, and 0 means nothing is left. Draining
   // here matters, since leftovers would be mistaken below for the hook's record.
   while (link->take(bytes) != 0) {
   }
   Vyr::Ptr<Vyr::NboAttrLog::Out const> const out(&link->out());
   // The adapter is looked up by the log it writes to, so the link's own output log is the key.
   // The cast gives null if there is none or it is of another type.
   auto const adapter = Vyr::dynamicPtrCast<PS::Fan::VyrNboAttrLogSa>(mountedFan->vyrNboAttrLogSa(out));
   check(adapter && adapter->notifier() == mountedFan, "a mounted fan's stream adapter");
   // check only counts a failure and returns, so the function has to leave here before the adapter
   // is used.
   if (!adapter) return;
   auto const deviceAdapter = Vyr::dynamicPtrCast<PS::Device::VyrNboAttrLogSa>(mounted->vyrNboAttrLogSa(out));
   // The fan does have an adapter, found above through the fan itself, so a null answer here is
   // the rule and not a miss.
   check(deviceAdapter && !deviceAdapter->fanNboAttrLogAdapter(mountedFan),
         "a device's adapter keeps no table of its elements' adapters");

   // A hook called by hand writes its row's record at once.
   check(link->take(bytes) == 0, "nothing owed before the hook");
   // The fan's value stays as it was, so any bytes that follow come from the hook and not from a
   // change.
   adapter->onMaxRpm();
   check(link->take(bytes) > 0, "the hook's record goes out");

   // A device made without a word to anyone gets its adapter through its root's type.
   auto const quiet = config->newPowerSupply(2, 0x100, 0x200, nullptr, Fru::GenerationId(1));
   Vyr::VyrType const* const rootType = PS::Config::_fwkType();
   // The record named powerSupply tells the root's type which of its collections the member
   // belongs to, and the log says where the adapter is to write.
   rootType->childAttrLogIs(rootType->typeAttr()->attr("powerSupply"), quiet, Vyr::Ptr<Out>(&link->out()));
   // The adapter must be there and must also have written something for the link to send.
   check(quiet->vyrNboAttrLogSa(out) && link->take(bytes) > 0, "a member's adapter made through its owner's type");

   // A slot status and a slot configuration mounted under their roots.
   auto const slots = Slot::statusFactory("slots");
   auto const slotConfigs = Slot::configFactory("slotConfigs");
   auto const slotConfig = slotConfigs->slotConfigIs("a", Fru::SlotId(1), nullptr, nullptr, nullptr, false);
   // The status is given the configuration made just before, so that one has to exist first.
   auto const slotStatus = slots->slotStatusIs("a", slotConfig);
   link->mountIs(slotConfigs);
   link->mountIs(slots);
   // Sends both roots completely before their elements' adapters are looked up.
   while (link->take(bytes) != 0) {
   }
   auto const statusAdapter = Vyr::dynamicPtrCast<Slot::SlotStatus::VyrNboAttrLogSa>(slotStatus->vyrNboAttrLogSa(out));
   auto const configAdapter = Vyr::dynamicPtrCast<Slot::SlotConfig::VyrNboAttrLogSa>(slotConfig->vyrNboAttrLogSa(out));
   check(statusAdapter && configAdapter && deviceAdapter, "the slot entities' adapters");
   // Leaves before dirtyBits, which follows all three pointers without testing them.
   if (!statusAdapter || !configAdapter || !deviceAdapter) return;
   dirtyBits(deviceAdapter, statusAdapter, configAdapter);

   // Made with a start past the attributes, so maxRpm is not owed and the bit set next is the only
   // one.
   auto const fanFlowOut = flowOutOf(adapter, 0x7fffffff);
   check(fanFlowOut && !fanFlowOut->hasDirtyAttributes(), "the adapter's flow-out, with nothing dirty");
   fanFlowOut->vyrDirtyBitSet0().vyrIsMaxRpmDirtyIs(true);
   checkWord(fanFlowOut->vyrDirtyBitSet0().word(), 0x2, "maxRpm's dirty bit is 0x2");
   check(fanFlowOut->hasDirtyAttributes(), "a dirty bit set makes the flow-out owe");

   // The log's typed reads, and the process's table of demultiplexers.
   auto const in = Vyr::make<Vyr::NboAttrLog::In>(64, nullptr);
   // Nine bytes: the first is read as a bool and the other eight as seconds.
   std::byte const record[] = {std::byte{1}, std::byte{0x3f}, std::byte{0xf8}, std::byte{0}, std::byte{0},
                               std::byte{0}, std::byte{0},    std::byte{0},    std::byte{0}};
   in->given(record);
   // The bool is read through the base connection and the seconds through the log itself. Both
   // take from the same record, so the order of the operands below is the order of the bytes.
   Vyr::ByteConnection::In& bytesIn = *in;
   check(bytesIn.nextbool() && in->nextSeconds() == 1.5, "a log reads a bool and seconds");
   bool listed = false;
   for (auto it = Vyr::NboAttrLog::globalNboAttrLogDemuxerManager().nboDemuxerIterator(); it; ++it) {
      // Converted to the base type first, so that both sides of the comparison are pointers to the
      // same class.
      Vyr::BaseDemuxer const* const base = it.get();
      // Once true it stays true, as the walk goes on to the end of the table.
      listed = listed || base == &link->demuxer();
   }
   check(listed, "a link's demultiplexer is in the process's table");

   // How an adapter gets its id and takes a sync mode, and what its peer knows.
   // (Taken by their signatures: a member's address is never null.)
   [[maybe_unused]] void (Vyr::StreamAdapter::*const assign)(Vyr::EntityId, Vyr::NboAttrLog::Demuxer*, bool) =
       &Vyr::StreamAdapter::doAssignEntityId;
   (void)assign;
   // Each type picks one function, should the name have other overloads, and the calls below go
   // through these pointers.
   void (Vyr::StreamAdapter::*const idIs)(Vyr::EntityId) = &Vyr::StreamAdapter::entityIdIs;
   void (Vyr::StreamAdapter::*const initializedIs)(bool) = &Vyr::StreamAdapter::entityIdInitializedIs;
   void (Vyr::StreamAdapter::*const syncMode)(Vyr::StreamAdapter::SyncMode) = &Vyr::StreamAdapter::handleSyncMode;
   // Read before the calls, so that entityIdIs gives the adapter the id it already has and the
   // mounted fan keeps its identity on the link.
   Vyr::EntityId const id = adapter->entityId();
   (adapter.get()->*idIs)(id);
   (adapter.get()->*initializedIs)(true);
   (adapter.get()->*syncMode)(2);
   // The sync mode read back must be the 2 given just before, while the id must not have moved.
   check(adapter->entityId() == id && adapter->entityIdInitialized() && adapter->syncMode() == 2 &&
             fanFlowOut->pendingAbort().empty(),
         "a sent fan's adapter keeps its id and takes a sync mode, with nothing to abort");

   // Deferred notification, and the records under a type's own record.
   bool (Vyr::GenericIf::*const deliver)(Vyr::ActivityConfig*) = &Vyr::GenericIf::handleNotification;
   Vyr::ActivityConfig activity;
   // Held as a constraint: a record converts to that type because it is a kind of constraint.
   Vyr::Ptr<Vyr::VyrConstraint const> const maxRpm = PS::Fan::_fwkType()->typeAttr()->attr("maxRpm");
   // With nothing deferred, delivery must still answer true. The second operand shows that the
   // record was found.
   check((gi.get()->*deliver)(&activity) && maxRpm, "an interface with nothing deferred; a record of maxRpm");

   // What a writer left owing on a flow-out it made.
   void (Vyr::NboAttrLog::FlowOut::*const owing)(std::uint32_t) noexcept = &Vyr::NboAttrLog::FlowOut::outstandingKeysIs;
   (fanFlowOut.get()->*owing)(1);
   // The count must be exactly the 1 given, so the setter replaces and does not scale or drop it.
   check(fanFlowOut->outstandingKeys() == 1, "a flow-out's outstanding values");

   // A transfer's closing marker marks its flow-in as handled.
   void (Vyr::NboAttrLog::FlowIn::*const handling)(bool) noexcept = &Vyr::NboAttrLog::FlowIn::handlingTransactionIs;
   (void)handling;
   Vyr::NboAttrLog::Demuxer& demuxer = *adapter->streamDemuxer();
   // The begin marker opens a flow-in, kept by the demultiplexer under the adapter's entity id.
   adapter->handleAttrTransaction(261, Vyr::StreamAdapter::transactionBegin, 0);
   auto const flowIn = demuxer.flowIn(id);
   // Worked out before the end marker is handled, because that marker changes the flag on this
   // same flow-in.
   bool const opened = flowIn && flowIn->aid() == 261 && !flowIn->handlingTransaction();
   adapter->handleAttrTransaction(261, Vyr::StreamAdapter::transactionEnd, 0);
   // opened comes first: it is false when there was no flow-in, so the pointer is not followed
   // then.
   check(opened && flowIn->handlingTransaction(), "a transfer's flow-in, handled once it ends");
   // The flow-in was opened by hand, so it is taken out by hand too and does not stay in the
   // demultiplexer.
   demuxer.flowInDel(id);
}
