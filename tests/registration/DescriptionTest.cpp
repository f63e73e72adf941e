// Everything loading the library describes: the registry's lines for the
// three model files in order, and what the type objects are told of their
// constructors, kinds and collections.
#include "Described.h"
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
using OstrelLoad::inherited;
using OstrelLoad::Lines;
using OstrelLoad::loadAndCheck;
using OstrelLoad::wantLines;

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

// The type that a "type" line describes; null for any other line.
Vyr::VyrType const* describedBy(std::string const& line) {
   return line.rfind("type ", 0) == 0 ? typeOf(line.substr(5, line.find(" base ") - 5)) : nullptr;
}

// What "(inherited)" stands for after the type's line: its base's records.
Lines inheritedBy(Vyr::VyrType const* type) {
   Lines out;
   Vyr::VyrType const* base = type ? type->base() : nullptr;
   if (!base) return out;
   for (auto it = base->attributeQ().iterator(); it; it.advance()) {
      out.push_back("handleAttr " + text(it.ptr()->name()) + " " + std::to_string(it.ptr()->attributeId()));
      out.push_back("attrContextExit");
   }
   return out;
}

// The table with each "(inherited)" replaced by what the preceding type's
// base holds.
Lines expanded(Lines const& table) {
   Lines out;
   Vyr::VyrType const* described = nullptr;
   for (auto const& line : table) {
      if (line.rfind("type ", 0) == 0) described = describedBy(line);
      if (line != inherited) {
         out.push_back(line);
         continue;
      }
      if (!described || !described->base()) {
         out.push_back("(no base for the line before " + quoted(out, out.size() - 1) + ")");
         continue;
      }
      Lines const records = inheritedBy(described);
      out.insert(out.end(), records.begin(), records.end());
   }
   return out;
}

// The lines got as the table says them, to paste over wantLines: what a
// type inherits, right after its line, is "inherited" again.
std::string pasteForm(Lines const& got) {
   std::string out;
   for (std::size_t i = 0; i < got.size(); ++i) {
      Vyr::VyrType const* const type = describedBy(got[i]);
      out += std::string(type ? "\n" : "") + "    \"" + got[i] + "\",\n";
      Lines const records = inheritedBy(type);
      bool const inherits =
          type && type->base() && got.size() - i - 1 >= records.size() &&
          std::equal(records.begin(), records.end(), got.begin() + static_cast<std::ptrdiff_t>(i) + 1);
      if (inherits) {
         out += "    inherited,\n";
         i += records.size();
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

// The types the golden describes, and the collections of each, by the
// lines that announce them.
std::vector<std::string> goldenTypes() {
   std::vector<std::string> out;
   for (auto const& line : wantLines) {
      if (line.rfind("type ", 0) == 0) out.push_back(line.substr(5, line.find(" base ") - 5));
   }
   return out;
}
std::vector<std::pair<std::string, std::string>> goldenCollections() {
   std::vector<std::pair<std::string, std::string>> out;
   std::vector<std::string> open;
   for (auto const& line : wantLines) {
      if (line.rfind("type ", 0) == 0) {
         open.push_back(line.substr(5, line.find(" base ") - 5));
      } else if (line.rfind("scopeExit ", 0) == 0 && !open.empty() && line.substr(10) == open.back()) {
         open.pop_back();
      } else if (line.rfind("handleAttr ", 0) == 0 && !open.empty()) {
         out.emplace_back(open.back(), line.substr(11, line.rfind(' ') - 11));
      }
   }
   return out;
}

int typesMatch() {
   int failed = 0;
   for (auto const& name : goldenTypes()) {
      bool const listed =
          std::any_of(typeRows.begin(), typeRows.end(), [&](TypeRow const& r) { return r.name == name; });
      failed += expect(listed, name + " has no row in typeRows");
   }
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
   for (auto const& collection : goldenCollections()) {
      bool const listed = std::any_of(collectionRows.begin(), collectionRows.end(), [&](CollectionRow const& r) {
         return r.owner == collection.first && r.name == collection.second;
      });
      failed += expect(listed, collection.first + "::" + collection.second + " has no row in collectionRows");
   }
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
   Lines const own = ownLines(lines);
   int const differ = sameLines("registry lines", own, want);
   if (differ) std::fprintf(stderr, "the lines got, to paste as wantLines in Described.h:\n%s", pasteForm(own).c_str());
   return differ + queuesMatch(want) + typesMatch() + collectionsMatch();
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
