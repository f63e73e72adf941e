// What the library file itself shows: the qualified names of its 25 model
// types in a section of its own, laid out name by name; and no registration
// function among the symbols it exports.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <elf.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

namespace {

struct Section {
   bool found = false;
   std::uint32_t type = 0;
   std::uint64_t flags = 0;
   std::uint64_t align = 0;
   std::string bytes;
};

template <class Ehdr, class Shdr>
Section findSection(std::string const& file, char const* wanted) {
   Section out;
   Ehdr const* eh = reinterpret_cast<Ehdr const*>(file.data());
   auto const* sh = reinterpret_cast<Shdr const*>(file.data() + eh->e_shoff);
   char const* names = file.data() + sh[eh->e_shstrndx].sh_offset;
   for (unsigned i = 0; i < eh->e_shnum; ++i) {
      if (std::strcmp(names + sh[i].sh_name, wanted) != 0) continue;
      out.found = true;
      out.type = sh[i].sh_type;
      out.flags = sh[i].sh_flags;
      out.align = sh[i].sh_addralign;
      out.bytes.assign(file.data() + sh[i].sh_offset, sh[i].sh_size);
   }
   return out;
}

Section typeSection() {
   std::ifstream in(OSTREL_LIBRARY_FILE, std::ios::binary | std::ios::ate);
   std::string file(static_cast<std::size_t>(in.tellg()), '\0');
   in.seekg(0);
   in.read(file.data(), static_cast<std::streamsize>(file.size()));
   if (file.size() < EI_NIDENT || std::memcmp(file.data(), ELFMAG, SELFMAG) != 0) return {};
   if (file[EI_CLASS] == ELFCLASS32) return findSection<Elf32_Ehdr, Elf32_Shdr>(file, ".vyr.type");
   return findSection<Elf64_Ehdr, Elf64_Shdr>(file, ".vyr.type");
}

struct Placed {
   std::size_t offset;
   char const* name;
};

// Where each name lies: slot types first, then the power-supply types, then
// the fixed ones, each group last declared first.
constexpr Placed expected[] = {
    {0x000, "Hardware::PowerSupplySlot::Status"},
    {0x040, "Hardware::PowerSupplySlot::Config"},
    {0x080, "Hardware::PowerSupplySlot::SlotStatus"},
    {0x0c0, "Hardware::PowerSupplySlot::SlotConfig"},
    {0x100, "Hardware::PowerSupplySlot::SlotStatus::SlotState"},
    {0x140, "Hardware::PowerSupply::PowerStatusPtrDir"},
    {0x169, "Hardware::PowerSupply::Status"},
    {0x187, "Hardware::PowerSupply::Config"},
    {0x1c0, "Hardware::PowerSupply::CliConfig"},
    {0x200, "Hardware::PowerSupply::CellConfig"},
    {0x222, "Hardware::PowerSupply::Device"},
    {0x240, "Hardware::PowerSupply::CurrentSensor"},
    {0x280, "Hardware::PowerSupply::CurrentSensorId"},
    {0x2c0, "Hardware::PowerSupply::VoltageSensor"},
    {0x300, "Hardware::PowerSupply::VoltageSensorId"},
    {0x327, "Hardware::PowerSupply::Fan"},
    {0x344, "Hardware::PowerSupply::FanType"},
    {0x380, "Hardware::PowerSupply::TempSensor"},
    {0x3c0, "Hardware::PowerSupply::OutputVoltageSensorId"},
    {0x400, "Hardware::PowerSupply::OutputCurrentSensorId"},
    {0x440, "Hardware::PowerSupply::TempSensorId"},
    {0x464, "Hardware::PowerSupply::FanId"},
    {0x4a0, "Hardware::PowerSupplyFixed::Status"},
    {0x4e0, "Hardware::PowerSupplyFixed::Config"},
    {0x520, "Hardware::PowerSupplyFixed::PowerSupplyFixedConfig"},
};

// Each name that the section holds, where it starts: every run of bytes up
// to a zero.
std::vector<std::pair<std::size_t, std::string>> namesIn(std::string const& bytes) {
   std::vector<std::pair<std::size_t, std::string>> out;
   for (std::size_t at = 0; at < bytes.size(); ++at) {
      if (bytes[at] == '\0') continue;
      std::size_t const end = std::min(bytes.find('\0', at), bytes.size());
      out.emplace_back(at, bytes.substr(at, end - at));
      at = end;
   }
   return out;
}

std::string hex(std::size_t offset) {
   char text[16];
   std::snprintf(text, sizeof text, "0x%03zx", offset);
   return text;
}

TEST(TypeSection, HoldsEveryTypeNameAtItsPlaceAndZerosBetween) {
   Section const s = typeSection();
   ASSERT_TRUE(s.found) << "no .vyr.type section in " << OSTREL_LIBRARY_FILE;
   EXPECT_EQ(s.type, static_cast<std::uint32_t>(SHT_PROGBITS));
   EXPECT_EQ(s.flags, static_cast<std::uint64_t>(SHF_WRITE | SHF_ALLOC));
   EXPECT_EQ(s.align, 32u);

   // Name by name first, so that a name that moved or is new is named.
   auto const got = namesIn(s.bytes);
   std::string table;
   for (auto const& [offset, name] : got) table += "    {" + hex(offset) + ", \"" + name + "\"},\n";
   for (Placed const& p : expected) {
      auto const found = std::find_if(got.begin(), got.end(), [&](auto const& g) { return g.second == p.name; });
      if (found == got.end()) {
         ADD_FAILURE() << p.name << " is not in the section";
      } else {
         EXPECT_EQ(hex(found->first), hex(p.offset)) << p.name << " moved";
      }
   }
   for (auto const& placed : got) {
      bool const wanted = std::any_of(std::begin(expected), std::end(expected),
                                      [&](Placed const& p) { return placed.second == p.name; });
      EXPECT_TRUE(wanted) << placed.second << " at " << hex(placed.first) << " is not expected";
   }
   // The section ends with the last name's zero.
   Placed const& last = std::end(expected)[-1];
   std::size_t const size = last.offset + std::strlen(last.name) + 1;
   EXPECT_EQ(s.bytes.size(), size);
   if (testing::Test::HasFailure()) std::cout << "the names got, to paste as `expected`:\n" << table;

   std::string want(size, '\0');
   for (Placed const& p : expected) std::memcpy(&want[p.offset], p.name, std::strlen(p.name) + 1);
   EXPECT_TRUE(s.bytes == want) << "the bytes differ from the names at their places with zeros between";
}

TEST(LibraryFile, ExportsNoRegistrationFunction) {
   void* const library = dlopen(OSTREL_LIBRARY_FILE, RTLD_NOW | RTLD_NOLOAD);
   ASSERT_NE(library, nullptr) << "the library is linked, so it is loaded";
   for (char const* symbol :
        {"_ZN8Hardware11PowerSupply13vyrInitOstrelEv", "_ZN8Hardware15PowerSupplySlot17vyrInitOstrelSlotEv",
         "_ZN8Hardware16PowerSupplyFixed18vyrInitOstrelFixedEv"}) {
      EXPECT_EQ(dlsym(library, symbol), nullptr) << symbol;
   }
   dlclose(library);
}

}  // namespace
