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

template <class... T>
constexpr bool allComplete = (complete<T> && ...);

static_assert(allComplete<PS::CurrentSensor, PS::VoltageSensor, PS::TempSensor, PS::Fan, PS::Device, PS::CellConfig,
                          PS::CliConfig, PS::Config, PS::PowerStatusPtrDir, PS::Status>,
              "every power-supply type has its companions");
static_assert(allComplete<Slot::SlotConfig, Slot::SlotStatus, Slot::Config, Slot::Status>,
              "every slot type has its companions");
static_assert(allComplete<Fixed::PowerSupplyFixedConfig, Fixed::Config, Fixed::Status>,
              "every fixed-supply type has its companions");
static_assert(allComplete<Environment::Temperature::TempSensorStatus, SmbusUdex::UdexDesc, Hardware::HxmConfig,
                          Hardware::HxmStatus, Fru::Gpo, Fru::IntCtrl, Hardware::SmbusDevice>,
              "every neighbouring type has its companions");

// The type object of a made entity is the one T::_fwkType() gives, and it is a T::_Type.
template <class T>
bool typed(Vyr::Ptr<T> const& entity) {
   return entity->fwkType() == T::_fwkType() && dynamic_cast<typename T::_Type const*>(T::_fwkType()) != nullptr;
}

Vyr::Ptr<Vyr::GenericIf> nameList(char const* text) {
   Vyr::Name const name(text);
   Vyr::GenericIf::List list;
   list.append(Vyr::Name::_fwkType()->genericIf(&name, false));
   return Vyr::GenericIf::List_::make(std::move(list));
}

// A root made by its interface's list constructor, by name alone.
template <class T>
bool madeFromList(char const* name) {
   auto const gi = T::GenericIf_::genericIfListConstructor(nameList(name));
   auto const* root = dynamic_cast<T const*>(gi ? gi->obj() : nullptr);
   return root && root->name() == name && gi->type() == T::_fwkType() && !gi->isConst();
}

}  // namespace

void companions() {
   auto const device = Vyr::make<PS::Device>(3, 0x100, 0x200, nullptr, Fru::GenerationId(1));
   auto const fan = device->fanIs(PS::FanId(1), nullptr, nullptr);
   fan->maxRpmIs(8000);

   // A device's own interface, read by attribute name.
   auto const gi = Vyr::make<PS::Device::GenericIf_>(device, true);
   Vyr::GenericIf::AttributeOp const slot{gi->attributeId("slot"), Vyr::GenericIf::AttributeOp::get};
   auto const value = gi->attributeOp(slot, nullptr, nullptr);
   check(value && Vyr::valueOf<unsigned int>(*value, Vyr::Builtin<unsigned int>::_fwkType()) == 3,
         "a device's interface reads its slot by name");
   check(gi->entity() == device.get() && gi->type() == PS::Device::_fwkType(), "the interface is of its device");

   check(typed(device) && typed(fan) && typed(PS::configFactory("psu")) && typed(Slot::statusFactory("slots")) &&
             typed(Fixed::configFactory("fixed")) && typed(Vyr::make<Hardware::HxmStatus>("hxm")),
         "a made entity's type object is its type's");

   check(madeFromList<PS::Config>("made") && madeFromList<Slot::Config>("made") &&
             madeFromList<Fixed::Config>("made") && madeFromList<PS::CliConfig>("made"),
         "roots made by their interfaces' list constructors");

   // The fan's stream adapter once its device's root is mounted and sent, and its flow-out.
   auto const config = PS::configFactory("mounted");
   auto const mounted = config->powerSupplyIs(1, 0x100, 0x200, nullptr, Fru::GenerationId(1));
   auto const mountedFan = mounted->fanIs(PS::FanId(2), nullptr, nullptr);
   auto const link = Vyr::make<Vyr::Link>("peer");
   link->mountIs(config);
   std::vector<std::byte> bytes(64 * 1024);
   while (link->take(bytes) != 0) {
   }
   Vyr::Ptr<Vyr::NboAttrLog::Out const> const out(&link->out());
   auto const adapter = Vyr::dynamicPtrCast<PS::Fan::VyrNboAttrLogSa>(mountedFan->vyrNboAttrLogSa(out));
   check(adapter && adapter->notifier() == mountedFan, "a mounted fan's stream adapter");
   if (!adapter) return;
   adapter->streamDemuxer()->createFlowOut(adapter, Vyr::ConnectDesc(), false, 0x7fffffff);
   Vyr::Ptr<PS::Fan::VyrNboAttrLogSa::FlowOut> const flowOut = adapter->flowOut();
   check(flowOut && !flowOut->hasDirtyAttributes(), "the adapter's flow-out, with nothing dirty");

   // The log's typed reads, and the process's table of demultiplexers.
   auto const in = Vyr::make<Vyr::NboAttrLog::In>(64, nullptr);
   std::byte const record[] = {std::byte{1}, std::byte{0x3f}, std::byte{0xf8}, std::byte{0}, std::byte{0},
                               std::byte{0}, std::byte{0},    std::byte{0},    std::byte{0}};
   in->given(record);
   Vyr::ByteConnection::In& bytesIn = *in;
   check(bytesIn.nextbool() && in->nextSeconds() == 1.5, "a log reads a bool and seconds");
   bool listed = false;
   for (auto it = Vyr::NboAttrLog::globalNboAttrLogDemuxerManager().nboDemuxerIterator(); it; ++it) {
      Vyr::BaseDemuxer const* const base = it.get();
      listed = listed || base == &link->demuxer();
   }
   check(listed, "a link's demultiplexer is in the process's table");

   // How an adapter gets its id and takes a sync mode, and what its peer knows.
   void (Vyr::StreamAdapter::*const assign)(Vyr::EntityId, Vyr::NboAttrLog::Demuxer*, bool) =
       &Vyr::StreamAdapter::doAssignEntityId;
   (void)assign;
   void (Vyr::StreamAdapter::*const idIs)(Vyr::EntityId) = &Vyr::StreamAdapter::entityIdIs;
   void (Vyr::StreamAdapter::*const initializedIs)(bool) = &Vyr::StreamAdapter::entityIdInitializedIs;
   void (Vyr::StreamAdapter::*const syncMode)(Vyr::StreamAdapter::SyncMode) = &Vyr::StreamAdapter::handleSyncMode;
   Vyr::EntityId const id = adapter->entityId();
   (adapter.get()->*idIs)(id);
   (adapter.get()->*initializedIs)(true);
   (adapter.get()->*syncMode)(2);
   check(adapter->entityId() == id && adapter->entityIdInitialized() && adapter->syncMode() == 2 &&
             flowOut->pendingAbort().empty(),
         "a sent fan's adapter keeps its id and takes a sync mode, with nothing to abort");

   // Deferred notification, and the records under a type's own record.
   bool (Vyr::GenericIf::*const deliver)(Vyr::ActivityConfig*) = &Vyr::GenericIf::handleNotification;
   Vyr::ActivityConfig activity;
   Vyr::Ptr<Vyr::VyrConstraint const> const maxRpm = PS::Fan::_fwkType()->typeAttr()->attr("maxRpm");
   check((gi.get()->*deliver)(&activity) && maxRpm, "an interface with nothing deferred; a record of maxRpm");

   // What a writer left owing on a flow-out it made.
   void (Vyr::NboAttrLog::FlowOut::*const owing)(std::uint32_t) noexcept = &Vyr::NboAttrLog::FlowOut::outstandingKeysIs;
   (flowOut.get()->*owing)(1);
   check(flowOut->outstandingKeys() == 1, "a flow-out's outstanding values");
}
