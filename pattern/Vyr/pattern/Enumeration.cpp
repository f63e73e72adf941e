#include <Vyr/pattern/Enumeration.h>

namespace Vyr {

String8 enumNameOf(EnumDesc const& desc, std::uint32_t value) {
   if (value < desc.count) return desc.names[value];
   return format(desc.unknown, static_cast<int>(value));
}

std::uint32_t enumNumberOf(EnumDesc const& desc, std::uint32_t value) {
   if (value >= desc.count) throwRangeException(desc.numberText);
   return value;
}

std::uint32_t enumNumberOfName(EnumDesc const& desc, String8 const& name) {
   for (std::size_t i = 0; i < desc.count; ++i) {
      if (name == desc.names[i]) return static_cast<std::uint32_t>(i);
   }
   throwRangeException(desc.nameText);
}

}  // namespace Vyr
