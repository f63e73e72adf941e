// Everything loading the library describes: the registry's lines for the
// three model files in order, and what the type objects are told of their
// constructors, kinds and collections.
#include "Load.h"

#include <Vyr/Vyr.h>
#include <Vyr/reflection/Introspection.h>
#include <Vyr/reflection/Type.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace {

using OstrelLoad::expect;
using OstrelLoad::Lines;
using OstrelLoad::loadAndCheck;

// Stands for what a type inherits: one "handleAttr" and "attrContextExit"
// per record of its base's attribute queue, in queue order. The bases are
// not described here but by the libraries beneath or by a case below, so
// their records are read from the base type objects after loading.
constexpr char inherited[] = "(inherited)";

// The registry's lines, in the order the library's files start.
Lines const wantLines = {
    // ---- slots
    "namespace Hardware",
    "namespace Hardware::PowerSupplySlot",

    "type Hardware::PowerSupplySlot::SlotConfig base HxmConfig",
    inherited,
    "attr vyrHasAttrLogInterface bool 0x00022001 0x00000400 8 154",
    "attr slotId SlotId 0x00220109 0x40000400 2 386",
    "attr powerOk Gpo 0x08220109 0x40000400 2 387",
    "attr powerSupplyBaseUdexDesc UdexDesc 0x08220109 0x40000400 2 388",
    "attr powerSupplyAlternateBaseUdexDesc UdexDesc 0x08220109 0x40000400 2 389",
    "attr slotCoolingIndependent bool 0x0022014b 0x01000400 2 390",
    "attr fwkKey Vyr::Name 0x00200001 0x00000400 0 0",
    "scopeExit Hardware::PowerSupplySlot::SlotConfig",

    // The state is described inside the status, between what the status
    // inherits and its own attributes.
    "type Hardware::PowerSupplySlot::SlotStatus base HxmStatus",
    inherited,
    "type Hardware::PowerSupplySlot::SlotStatus::SlotState base null",
    "attr unknown SlotState 0x00020001 0x40200400 0 0",
    "attr notPresent SlotState 0x00020001 0x40200400 0 1",
    "attr present SlotState 0x00020001 0x40200400 0 2",
    "attr identified SlotState 0x00020001 0x40200400 0 3",
    "attr unknownPowerSupply SlotState 0x00020001 0x40200400 0 4",
    "attr identificationFailed SlotState 0x00020001 0x40200400 0 5",
    "scopeExit Hardware::PowerSupplySlot::SlotStatus::SlotState",
    "attr vyrHasAttrLogInterface bool 0x00022001 0x00000400 8 154",
    "attr config SlotConfig 0x08220109 0x40000400 2 386",
    "attr state SlotState 0x00220143 0x01000400 2 387",
    "attr serialNum Vyr::String 0x00220143 0x01000400 2 388",
    "attr identifierName Vyr::String 0x00220143 0x01000400 2 389",
    "attr alternateBus bool 0x00220143 0x01000400 2 390",
    "attr fwkKey Vyr::Name 0x00200001 0x00000400 0 0",
    "scopeExit Hardware::PowerSupplySlot::SlotStatus",

    "type Hardware::PowerSupplySlot::Config base Entity",
    inherited,
    "attr vyrHasAttrLogInterface bool 0x00022001 0x00000400 8 154",
    "handleAttr slotConfig 258",
    "attrContextExit",
    "attr defaultPollInterval double 0x00220001 0x40000410 0 259",
    "attr pollInterval double 0x00220143 0x01000400 2 260",
    "handleAttr udexDesc 261",
    "attrContextExit",
    "scopeExit Hardware::PowerSupplySlot::Config",

    "type Hardware::PowerSupplySlot::Status base Entity",
    inherited,
    "attr vyrHasAttrLogInterface bool 0x00022001 0x00000400 8 154",
    "handleAttr slotStatus 258",
    "attrContextExit",
    "scopeExit Hardware::PowerSupplySlot::Status",

    "scopeExit Hardware::PowerSupplySlot",
    "scopeExit Hardware",

    // ---- device side and configuration
    "namespace Hardware",
    "namespace Hardware::PowerSupply",

    "type Hardware::PowerSupply::FanId base null",
    "attr value U8 0x00220109 0x40000400 2 2",
    "attr min U8 0x00220001 0x40000410 0 3",
    "attr max U8 0x00220001 0x40000410 0 4",
    "attr hash U8 0x00220001 0x40000400 0 5",
    "scopeExit Hardware::PowerSupply::FanId",

    "type Hardware::PowerSupply::TempSensorId base null",
    "attr value U8 0x00220109 0x40000400 2 2",
    "attr min U8 0x00220001 0x40000410 0 3",
    "attr max U8 0x00220001 0x40000410 0 4",
    "attr hash U8 0x00220001 0x40000400 0 5",
    "scopeExit Hardware::PowerSupply::TempSensorId",

    "type Hardware::PowerSupply::OutputCurrentSensorId base null",
    "attr value U8 0x00220109 0x40000400 2 2",
    "attr min U8 0x00220001 0x40000410 0 3",
    "attr max U8 0x00220001 0x40000410 0 4",
    "attr hash U8 0x00220001 0x40000400 0 5",
    "scopeExit Hardware::PowerSupply::OutputCurrentSensorId",

    "type Hardware::PowerSupply::OutputVoltageSensorId base null",
    "attr value U8 0x00220109 0x40000400 2 2",
    "attr min U8 0x00220001 0x40000410 0 3",
    "attr max U8 0x00220001 0x40000410 0 4",
    "attr hash U8 0x00220001 0x40000400 0 5",
    "scopeExit Hardware::PowerSupply::OutputVoltageSensorId",

    "type Hardware::PowerSupply::TempSensor base Entity",
    inherited,
    "attr vyrHasAttrLogInterface bool 0x00022001 0x00000400 8 154",
    "attr id TempSensorId 0x00220109 0x40000400 2 258",
    "attr tempSensorEnvConfig TempSensorConfig 0x08220109 0x40000400 2 259",
    "attr tempSensorEnvStatus TempSensorStatus 0x08220109 0x40000400 2 260",
    "attr fwkKey TempSensorId 0x00200001 0x00000400 0 0",
    "scopeExit Hardware::PowerSupply::TempSensor",

    "type Hardware::PowerSupply::FanType base null",
    "attr rpm FanType 0x00020001 0x40200400 0 0",
    "attr clock FanType 0x00020001 0x40200400 0 1",
    "scopeExit Hardware::PowerSupply::FanType",

    "type Hardware::PowerSupply::Fan base Entity",
    inherited,
    "attr vyrHasAttrLogInterface bool 0x00022001 0x00000400 8 154",
    "attr id FanId 0x00220109 0x40000400 2 258",
    "attr fanEnvConfig FanConfig 0x08220109 0x40000400 2 259",
    "attr fanEnvStatus FanStatus 0x08220109 0x40000400 2 260",
    "attr maxRpm U32 0x00220143 0x01000400 2 261",
    "attr fwkKey FanId 0x00200001 0x00000400 0 0",
    "scopeExit Hardware::PowerSupply::Fan",

    "type Hardware::PowerSupply::VoltageSensorId base null",
    "attr value U8 0x00220109 0x40000400 2 2",
    "attr min U8 0x00220001 0x40000410 0 3",
    "attr max U8 0x00220001 0x40000410 0 4",
    "attr hash U8 0x00220001 0x40000400 0 5",
    "scopeExit Hardware::PowerSupply::VoltageSensorId",

    "type Hardware::PowerSupply::VoltageSensor base Entity",
    inherited,
    "attr vyrHasAttrLogInterface bool 0x00022001 0x00000400 8 154",
    "attr id VoltageSensorId 0x00220109 0x40000400 2 258",
    "scopeExit Hardware::PowerSupply::VoltageSensor",

    "type Hardware::PowerSupply::CurrentSensorId base null",
    "attr value U8 0x00220109 0x40000400 2 2",
    "attr min U8 0x00220001 0x40000410 0 3",
    "attr max U8 0x00220001 0x40000410 0 4",
    "attr hash U8 0x00220001 0x40000400 0 5",
    "scopeExit Hardware::PowerSupply::CurrentSensorId",

    "type Hardware::PowerSupply::CurrentSensor base Entity",
    inherited,
    "attr vyrHasAttrLogInterface bool 0x00022001 0x00000400 8 154",
    "attr id CurrentSensorId 0x00220109 0x40000400 2 258",
    "scopeExit Hardware::PowerSupply::CurrentSensor",

    "type Hardware::PowerSupply::Device base Entity",
    inherited,
    "attr vyrHasAttrLogInterface bool 0x00022001 0x00000400 8 154",
    "attr slot U32 0x00220109 0x40000400 2 258",
    "attr idPromOffset U64 0x00220109 0x40000400 2 259",
    "attr psmiDeviceOffset U64 0x00220109 0x40000400 2 260",
    "attr udexDesc UdexDesc 0x08220109 0x40000400 2 261",
    "attr generationId GenerationId 0x00220109 0x40000400 2 262",
    "handleAttr tempSensor 263",
    "attrContextExit",
    "handleAttr fan 264",
    "attrContextExit",
    "attr powerSupplyEnvStatus SupplyStatus 0x08222143 0x01000400 2 265",
    "attr ready bool 0x00222143 0x01000400 2 266",
    "attr hottestTempSensorId TempSensorId 0x00020001 0x00000400 8 267",
    "attr fwkKey U32 0x00200001 0x00000400 0 0",
    "scopeExit Hardware::PowerSupply::Device",

    // The only rows with a second type: the key of the reference collections.
    "type Hardware::PowerSupply::CellConfig base Entity",
    inherited,
    "attr vyrHasAttrLogInterface bool 0x00022001 0x00000400 8 154",
    "attr psuPresentGpo Gpo SlotId 0x09a20143 0x01000400 2 258",
    "attr psuPresentInterrupt IntCtrl SlotId 0x09a20143 0x01000400 2 259",
    "scopeExit Hardware::PowerSupply::CellConfig",

    "type Hardware::PowerSupply::CliConfig base Entity",
    inherited,
    "attr vyrHasAttrLogInterface bool 0x00022001 0x00000400 8 154",
    "attr defaultPollInterval double 0x00220001 0x40000410 0 258",
    "attr pollInterval double 0x00220143 0x01000400 2 259",
    "scopeExit Hardware::PowerSupply::CliConfig",

    "type Hardware::PowerSupply::Config base Entity",
    inherited,
    "attr vyrHasAttrLogInterface bool 0x00022001 0x00000400 8 154",
    "handleAttr powerSupply 258",
    "attrContextExit",
    "handleAttr udexDesc 259",
    "attrContextExit",
    "scopeExit Hardware::PowerSupply::Config",

    "type Hardware::PowerSupply::Status base Entity",
    inherited,
    "attr vyrHasAttrLogInterface bool 0x00022001 0x00000400 8 154",
    "scopeExit Hardware::PowerSupply::Status",

    "type Hardware::PowerSupply::PowerStatusPtrDir base Entity",
    inherited,
    "attr vyrHasAttrLogInterface bool 0x00022001 0x00000400 8 154",
    "handleAttr status 258",
    "attrContextExit",
    "scopeExit Hardware::PowerSupply::PowerStatusPtrDir",

    "scopeExit Hardware::PowerSupply",
    "scopeExit Hardware",

    // ---- fixed supplies
    "namespace Hardware",
    "namespace Hardware::PowerSupplyFixed",

    "type Hardware::PowerSupplyFixed::PowerSupplyFixedConfig base Entity",
    inherited,
    "attr vyrHasAttrLogInterface bool 0x00022001 0x00000400 8 154",
    "attr slotId SlotId 0x00220109 0x40000400 2 258",
    "attr psName Vyr::String 0x00220109 0x40000400 2 259",
    "attr powerOk Gpo 0x08220109 0x40000400 2 260",
    "attr powerSupplyEnvStatus SupplyStatus 0x08220109 0x40000400 2 261",
    "attr fwkKey SlotId 0x00200001 0x00000400 0 0",
    "scopeExit Hardware::PowerSupplyFixed::PowerSupplyFixedConfig",

    "type Hardware::PowerSupplyFixed::Config base Entity",
    inherited,
    "attr vyrHasAttrLogInterface bool 0x00022001 0x00000400 8 154",
    "handleAttr fixedConfig 258",
    "attrContextExit",
    "attr defaultPollInterval double 0x00220001 0x40000410 0 259",
    "attr pollInterval double 0x00220143 0x01000400 2 260",
    "scopeExit Hardware::PowerSupplyFixed::Config",

    "type Hardware::PowerSupplyFixed::Status base Entity",
    inherited,
    "attr vyrHasAttrLogInterface bool 0x00022001 0x00000400 8 154",
    "scopeExit Hardware::PowerSupplyFixed::Status",

    "scopeExit Hardware::PowerSupplyFixed",
    "scopeExit Hardware",
};

// ------------------------------------------------------------ type objects

using Params = std::vector<std::pair<char const*, char const*>>;

Params const byName = {{"name", "Vyr::Name"}};
Params const identifierParams = {{"value", "U8"}};
Params const tempSensorParams = {{"id", "Hardware::PowerSupply::TempSensorId"},
                                 {"tempSensorEnvConfig", "Environment::Temperature::TempSensorConfig"},
                                 {"tempSensorEnvStatus", "Environment::Temperature::TempSensorStatus"}};
Params const fanParams = {{"id", "Hardware::PowerSupply::FanId"},
                          {"fanEnvConfig", "Environment::Cooling::FanConfig"},
                          {"fanEnvStatus", "Environment::Cooling::FanStatus"}};
Params const deviceParams = {{"slot", "U32"},
                             {"idPromOffset", "U64"},
                             {"psmiDeviceOffset", "U64"},
                             {"udexDesc", "SmbusUdex::UdexDesc"},
                             {"generationId", "Fru::GenerationId"}};
Params const udexDescParams = {{"name", "Vyr::Name"},
                               {"device", "Hardware::SmbusDevice"},
                               {"kytalAccelId", "Hardware::KytalAccelId"},
                               {"busId", "Hardware::SmbusId"},
                               {"deviceId", "Hardware::SmbusDeviceId"},
                               {"addrSize", "Hardware::SmbusAddrSize"},
                               {"writeNoStopReadCurrent", "bool"},
                               {"writeDelay", "Hardware::SmbusDelay"},
                               {"readDelay", "Hardware::SmbusDelay"},
                               {"bug30005ExtraDelays", "bool"},
                               {"busTimeout", "Hardware::SmbusTimeout"},
                               {"smbusAgentId", "Hardware::KytalAgentId"}};
Params const slotConfigParams = {{"name", "Vyr::Name"},
                                 {"slotId", "Fru::SlotId"},
                                 {"powerOk", "Fru::Gpo"},
                                 {"powerSupplyBaseUdexDesc", "SmbusUdex::UdexDesc"},
                                 {"powerSupplyAlternateBaseUdexDesc", "SmbusUdex::UdexDesc"},
                                 {"slotCoolingIndependent", "bool"}};
Params const slotStatusParams = {{"name", "Vyr::Name"}, {"config", "Hardware::PowerSupplySlot::SlotConfig"}};
// A fixed supply's element is named after its slot, so the collection makes
// it from everything but the name.
Params const fixedMemberParams = {{"slotId", "Fru::SlotId"},
                                  {"psName", "Vyr::String"},
                                  {"powerOk", "Fru::Gpo"},
                                  {"powerSupplyEnvStatus", "Environment::Power::SupplyStatus"}};

enum class Kind { identifier, enumeration, entity };

struct TypeRow {
   char const* name;
   Kind kind;
   unsigned size;  // 0: any but zero
   Params params;
};

std::vector<TypeRow> const typeRows = {
    {"Hardware::PowerSupplySlot::SlotStatus::SlotState", Kind::enumeration, 4, {}},
    {"Hardware::PowerSupplySlot::SlotConfig", Kind::entity, 0, slotConfigParams},
    {"Hardware::PowerSupplySlot::SlotStatus", Kind::entity, 0, slotStatusParams},
    {"Hardware::PowerSupplySlot::Config", Kind::entity, 0, byName},
    {"Hardware::PowerSupplySlot::Status", Kind::entity, 0, byName},
    {"Hardware::PowerSupply::FanId", Kind::identifier, 1, identifierParams},
    {"Hardware::PowerSupply::TempSensorId", Kind::identifier, 1, identifierParams},
    {"Hardware::PowerSupply::OutputCurrentSensorId", Kind::identifier, 1, identifierParams},
    {"Hardware::PowerSupply::OutputVoltageSensorId", Kind::identifier, 1, identifierParams},
    {"Hardware::PowerSupply::TempSensor", Kind::entity, 0, tempSensorParams},
    {"Hardware::PowerSupply::FanType", Kind::enumeration, 4, {}},
    {"Hardware::PowerSupply::Fan", Kind::entity, 0, fanParams},
    {"Hardware::PowerSupply::VoltageSensorId", Kind::identifier, 1, identifierParams},
    {"Hardware::PowerSupply::VoltageSensor", Kind::entity, 0, {{"id", "Hardware::PowerSupply::VoltageSensorId"}}},
    {"Hardware::PowerSupply::CurrentSensorId", Kind::identifier, 1, identifierParams},
    {"Hardware::PowerSupply::CurrentSensor", Kind::entity, 0, {{"id", "Hardware::PowerSupply::CurrentSensorId"}}},
    {"Hardware::PowerSupply::Device", Kind::entity, 0, deviceParams},
    {"Hardware::PowerSupply::CellConfig", Kind::entity, 0, byName},
    {"Hardware::PowerSupply::CliConfig", Kind::entity, 0, byName},
    {"Hardware::PowerSupply::Config", Kind::entity, 0, byName},
    {"Hardware::PowerSupply::Status", Kind::entity, 0, byName},
    {"Hardware::PowerSupply::PowerStatusPtrDir", Kind::entity, 0, byName},
    {"Hardware::PowerSupplyFixed::PowerSupplyFixedConfig",
     Kind::entity,
     0,
     {{"name", "Vyr::Name"},
      {"slotId", "Fru::SlotId"},
      {"psName", "Vyr::String"},
      {"powerOk", "Fru::Gpo"},
      {"powerSupplyEnvStatus", "Environment::Power::SupplyStatus"}}},
    {"Hardware::PowerSupplyFixed::Config", Kind::entity, 0, byName},
    {"Hardware::PowerSupplyFixed::Status", Kind::entity, 0, byName},
};

constexpr std::uint32_t instantiating = 0;
constexpr std::uint32_t shared = 0x22;

// Types by their qualified names; built-in types by their own.
struct CollectionRow {
   char const* owner;
   char const* name;
   Vyr::AttributeId id;
   Vyr::VyrAttr::AttrFlags flags;
   char const* element;
   char const* keyName;
   char const* keyType;
   Params members;
   std::vector<std::uint32_t> settings;
};

std::vector<CollectionRow> const collectionRows = {
    {"Hardware::PowerSupplySlot::Config",
     "slotConfig",
     258,
     {0x09a20143, 0x11000400},
     "Hardware::PowerSupplySlot::SlotConfig",
     "name",
     "Vyr::Name",
     slotConfigParams,
     {instantiating, shared}},
    {"Hardware::PowerSupplySlot::Config",
     "udexDesc",
     261,
     {0x09a20143, 0x11000400},
     "SmbusUdex::UdexDesc",
     "name",
     "Vyr::Name",
     udexDescParams,
     {instantiating, shared}},
    {"Hardware::PowerSupplySlot::Status",
     "slotStatus",
     258,
     {0x09a20143, 0x11000400},
     "Hardware::PowerSupplySlot::SlotStatus",
     "name",
     "Vyr::Name",
     slotStatusParams,
     {instantiating, shared}},
    {"Hardware::PowerSupply::Device",
     "tempSensor",
     263,
     {0x09a22143, 0x11000400},
     "Hardware::PowerSupply::TempSensor",
     "id",
     "Hardware::PowerSupply::TempSensorId",
     tempSensorParams,
     {instantiating, shared}},
    {"Hardware::PowerSupply::Device",
     "fan",
     264,
     {0x09a22143, 0x11000400},
     "Hardware::PowerSupply::Fan",
     "id",
     "Hardware::PowerSupply::FanId",
     fanParams,
     {instantiating, shared}},
    {"Hardware::PowerSupply::Config",
     "powerSupply",
     258,
     {0x09a20143, 0x11000400},
     "Hardware::PowerSupply::Device",
     "slot",
     "U32",
     deviceParams,
     {instantiating, shared}},
    {"Hardware::PowerSupply::Config",
     "udexDesc",
     259,
     {0x09a20143, 0x11000400},
     "SmbusUdex::UdexDesc",
     "name",
     "Vyr::Name",
     udexDescParams,
     {instantiating, shared}},
    // The directory makes no elements of its own: no instantiating setting.
    {"Hardware::PowerSupply::PowerStatusPtrDir",
     "status",
     258,
     {0x09a20143, 0x01000400},
     "Hardware::PowerSupply::Status",
     "name",
     "Vyr::Name",
     {},
     {shared}},
    {"Hardware::PowerSupplyFixed::Config",
     "fixedConfig",
     258,
     {0x09a20143, 0x11000400},
     "Hardware::PowerSupplyFixed::PowerSupplyFixedConfig",
     "slotId",
     "Fru::SlotId",
     fixedMemberParams,
     {instantiating, shared}},
};

// ------------------------------------------------------------ checks

std::string text(Vyr::StringN<unsigned char> const& s) { return std::string(s.view()); }
std::string nameOf(Vyr::VyrType const* type) { return type ? text(type->qualifiedName()) : "null"; }

Vyr::VyrType const* typeOf(std::string const& qualifiedName) {
   return Vyr::VyrType::typeNode(Vyr::Name(qualifiedName.c_str()));
}

// A type bound to its name must be that very object; one that is not (a
// built-in, or an outside type nobody has bound) answers to its own name.
bool isType(Vyr::VyrType const* type, std::string const& qualifiedName) {
   if (!type) return false;
   if (Vyr::VyrType const* bound = typeOf(qualifiedName)) return bound == type;
   std::string const own = text(type->name());
   return own == qualifiedName || own == qualifiedName.substr(qualifiedName.rfind(':') + 1);
}

std::string joined(Lines const& words) {
   std::string out;
   for (auto const& w : words) out += (out.empty() ? "" : " ") + w;
   return "[" + out + "]";
}

std::string quoted(Lines const& lines, std::size_t i) { return i < lines.size() ? "\"" + lines[i] + "\"" : "(none)"; }

// The table with each "(inherited)" replaced by what the preceding type's
// base holds.
Lines expanded(Lines const& table) {
   Lines out;
   Vyr::VyrType const* described = nullptr;
   for (auto const& line : table) {
      if (line.rfind("type ", 0) == 0) {
         described = typeOf(line.substr(5, line.find(" base ") - 5));
      }
      if (line != inherited) {
         out.push_back(line);
         continue;
      }
      Vyr::VyrType const* base = described ? described->base() : nullptr;
      if (!base) {
         out.push_back("(no base for the line before " + quoted(out, out.size() - 1) + ")");
         continue;
      }
      for (auto it = base->attributeQ().iterator(); it; it.advance()) {
         out.push_back("handleAttr " + text(it.ptr()->name()) + " " + std::to_string(it.ptr()->attributeId()));
         out.push_back("attrContextExit");
      }
   }
   return out;
}

int sameLines(std::string const& what, Lines const& got, Lines const& want) {
   std::size_t i = 0;
   while (i < got.size() && i < want.size() && got[i] == want[i]) ++i;
   if (i == got.size() && i == want.size()) return 0;
   std::fprintf(stderr, "%s differ at %zu (of %zu, want %zu):\n  got  %s\n  want %s\n", what.c_str(), i, got.size(),
                want.size(), quoted(got, i).c_str(), quoted(want, i).c_str());
   return 1;
}

// Each type's attribute queue holds, in order, what the lines announce for
// it: its inherited records, then its own.
int queuesMatch(Lines const& want) {
   int failed = 0;
   std::vector<std::pair<std::string, Lines>> open;  // nested scopes of types
   auto close = [&failed](std::string const& name, Lines const& announced) {
      Lines queued;
      Vyr::VyrType const* type = typeOf(name);
      if (type) {
         for (auto it = type->attributeQ().iterator(); it; it.advance()) {
            Vyr::VyrAttr const* a = it.ptr();
            queued.push_back(text(a->name()) + " " + std::to_string(a->attributeId()));
            failed += expect(a->owner() == type, name + ": " + text(a->name()) + " belongs to the type");
         }
         // An own record hides an inherited one of the same name.
         for (auto it = type->attributeQ().iterator(); it; it.advance()) {
            Vyr::VyrAttr const* last = nullptr;
            for (auto later = type->attributeQ().iterator(); later; later.advance()) {
               if (later.ptr()->name() == it.ptr()->name()) last = later.ptr();
            }
            auto const found = type->typeAttr()->attr(it.ptr()->name());
            failed += expect(found.get() == last, name + ": " + text(it.ptr()->name()) + " found by name");
         }
      }
      failed += sameLines("attribute queue of " + name, queued, announced);
   };
   for (auto const& line : want) {
      auto const words = [&line] {
         Lines w;
         std::size_t from = 0;
         while (from <= line.size()) {
            auto const to = std::min(line.find(' ', from), line.size());
            w.push_back(line.substr(from, to - from));
            from = to + 1;
         }
         return w;
      }();
      if (words[0] == "type") {
         open.emplace_back(words[1], Lines{});
      } else if ((words[0] == "attr" || words[0] == "handleAttr") && !open.empty()) {
         open.back().second.push_back(words[1] + " " + words.back());
      } else if (words[0] == "scopeExit" && !open.empty() && open.back().first == words[1]) {
         close(open.back().first, open.back().second);
         open.pop_back();
      }
   }
   return failed;
}

int typesMatch() {
   int failed = 0;
   for (auto const& row : typeRows) {
      std::string const name = row.name;
      Vyr::VyrType const* type = typeOf(name);
      if (expect(type != nullptr, name + " is bound")) {
         ++failed;
         continue;
      }
      std::vector<std::string> wantNames, wantTypes, gotNames, gotTypes;
      for (auto const& [param, paramType] : row.params) {
         wantNames.emplace_back(param);
         wantTypes.emplace_back(paramType);
      }
      for (auto const& n : type->constructorArgNames()) gotNames.push_back(text(n));
      for (auto const& t : type->constructorArgTypes()) gotTypes.push_back(text(t));
      failed += expect(gotNames == wantNames, name + ": constructor parameter names " + joined(gotNames));
      failed += expect(gotTypes == wantTypes, name + ": constructor parameter types " + joined(gotTypes));

      failed += expect(row.size ? type->size() == row.size : type->size() != 0,
                       name + ": size " + std::to_string(type->size()));
      bool const value = row.kind != Kind::entity;
      failed += expect(type->isValue() == value, name + ": is a value type or not");
      failed += expect(type->isEntity() == !value, name + ": is an entity type or not");
      failed += expect(type->isEnumeration() == (row.kind == Kind::enumeration), name + ": is an enumeration or not");
      failed += expect(type->hasGenericIfSupport(), name + ": has generic interfaces");
      // A value type wraps its value under its "value" record: the identifiers
      // have one, the enumerations none.
      auto const valueRecord = type->typeAttr()->attr("value");
      failed += expect(type->valAttr() == (value ? valueRecord.get() : nullptr), name + ": value record");
      failed += expect(row.kind != Kind::identifier || valueRecord, name + ": has a value record");
   }
   return failed;
}

int collectionsMatch() {
   int failed = 0;
   for (auto const& row : collectionRows) {
      std::string const name = std::string(row.owner) + "::" + row.name;
      Vyr::VyrType const* owner = typeOf(row.owner);
      auto const record = owner ? owner->typeAttr()->attr(row.name) : nullptr;
      if (expect(record != nullptr, name + " has a record")) {
         ++failed;
         continue;
      }
      std::vector<std::string> wantMembers, gotMembers;
      for (auto const& [param, paramType] : row.members) {
         wantMembers.emplace_back(param);
         wantMembers.emplace_back(paramType);
      }
      for (auto const& m : record->memberParams()) gotMembers.push_back(text(m));

      failed += expect(record->attributeId() == row.id, name + ": id");
      failed += expect(record->flags() == row.flags, name + ": flags");
      failed += expect(record->owner() == owner, name + ": owner");
      failed += expect(isType(record->type(), row.element), name + ": element type " + nameOf(record->type()));
      failed += expect(isType(record->keyType(), row.keyType), name + ": key type " + nameOf(record->keyType()));
      failed += expect(text(record->keyName()) == row.keyName, name + ": key name " + text(record->keyName()));
      failed += expect(gotMembers == wantMembers, name + ": member parameters " + joined(gotMembers));
      failed += expect(record->settings() == row.settings, name + ": settings");
      // The key record is the owner's record of the key's name, if it has one.
      failed += expect(record->keyAttr() == owner->typeAttr()->attr(row.keyName).get(), name + ": key record");
   }
   return failed;
}

// The libraries under this one may describe their own types first.
Lines ownLines(Lines const& lines) {
   auto const first = std::find(lines.begin(), lines.end(), "namespace Hardware::PowerSupplySlot");
   return first == lines.begin() || first == lines.end() ? lines : Lines(first - 1, lines.end());
}

int describedAsWritten(Lines const& lines) {
   Lines const want = expanded(wantLines);
   return sameLines("registry lines", ownLines(lines), want) + queuesMatch(want) + typesMatch() + collectionsMatch();
}

TEST(Description, EveryFileIsDescribedLineByLine) {
   EXPECT_EXIT(loadAndCheck(true, describedAsWritten), testing::ExitedWithCode(0), "");
}

// With records on the entity base, every type derived from it announces
// them first, in the base's order, and holds counterparts of its own.
TEST(Description, WhatTheEntityBaseHoldsIsAnnouncedForEveryEntityType) {
   EXPECT_EXIT(
       loadAndCheck(
           true,
           [] {
              auto* entity = const_cast<Vyr::VyrType*>(Vyr::Entity::_fwkType());
              // Out of id order, so a walk that sorts shows.
              entity->attributeQEnq(Vyr::make<Vyr::VyrAttr>("vyrNboAttrLogSaForMsgChannel", entity,
                                                            Vyr::Builtin<bool>::_fwkType(),
                                                            Vyr::VyrAttr::AttrFlags{0x00020001, 0x00000400}, 0, 153));
              entity->attributeQEnq(Vyr::make<Vyr::VyrAttr>("entityMark", entity, Vyr::Builtin<unsigned>::_fwkType(),
                                                            Vyr::VyrAttr::AttrFlags{0x00020001, 0x00000400}, 0, 150));
           },
           [](Lines const& lines) {
              auto const* fan = Vyr::VyrType::typeNode("Hardware::PowerSupply::Fan");
              auto const mark = fan ? fan->typeAttr()->attr("entityMark") : nullptr;
              int const held =
                  expect(mark && mark->owner() == fan, "the fan holds its own counterpart") +
                  expect(Vyr::Entity::_fwkType()->typeAttr()->attr("entityMark")->owner() == Vyr::Entity::_fwkType(),
                         "the base keeps its record");
              return held + describedAsWritten(lines);
           }),
       testing::ExitedWithCode(0), "");
}

}  // namespace
