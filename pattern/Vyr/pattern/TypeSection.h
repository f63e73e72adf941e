// The names of a model file's types, laid out for the library's `.vyr.type`
// section: each name with its terminating zero, zeros between them. A name
// of 32 bytes or more (its zero included) starts at a multiple of 32, an
// enumeration's name at a multiple of 4, any other right after the previous
// one. Each model file contributes one group, which itself starts at a
// multiple of 32; nothing in the library reads the section.
//
//    VYR_TYPE_SECTION(ostrelTypeNames, Vyr::sectionNamesOf<OstrelTypes>());   // Vyr/pattern/Registration.h
#pragma once

#include <Vyr/support/Cxx20.h>

#include <array>
#include <cstddef>
#include <string_view>

namespace Vyr {

struct SectionName {
   char const* name;
   bool enumeration = false;
};

constexpr std::size_t sectionAlignment(SectionName n) {
   std::size_t const bytes = std::string_view(n.name).size() + 1;
   return bytes >= 32 ? 32 : n.enumeration ? 4 : 1;
}

template <class Names>
constexpr std::size_t sectionSize(Names const& names) {
   std::size_t at = 0;
   for (SectionName const& n : names) {
      std::size_t const align = sectionAlignment(n);
      at = (at + align - 1) / align * align + std::string_view(n.name).size() + 1;
   }
   return at;
}

template <std::size_t N, class Names>
constexpr std::array<char, N> sectionBytes(Names const& names) {
   std::array<char, N> bytes{};
   std::size_t at = 0;
   for (SectionName const& n : names) {
      std::size_t const align = sectionAlignment(n);
      at = (at + align - 1) / align * align;
      for (char c : std::string_view(n.name)) bytes[at++] = c;
      bytes[at++] = 0;
   }
   return bytes;
}

}  // namespace Vyr

// Defines a group of names in `.vyr.type`: writable and allocated and no
// more, 32-byte aligned, emitted though nothing refers to it, and left as it
// is by the address sanitizer. The libraries drop no unreferenced sections,
// so nothing asks the linker to keep it.
#if defined(__clang__)
#define VYR_SECTION_UNINSTRUMENTED __attribute__((no_sanitize("address")))
#else
#define VYR_SECTION_UNINSTRUMENTED
#endif
#define VYR_TYPE_SECTION(variable, ...)                                         \
   __attribute__((section(".vyr.type"), used, aligned(32)))                     \
   VYR_SECTION_UNINSTRUMENTED std::array<char, ::Vyr::sectionSize(__VA_ARGS__)> \
       variable = ::Vyr::sectionBytes<::Vyr::sectionSize(__VA_ARGS__)>(__VA_ARGS__)
