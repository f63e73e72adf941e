// Text for the parsers of every kind of value: an error is an answer, a
// crash or an assertion is not.
#include <Ostrel/Ostrel.h>
#include <OstrelSlot/OstrelSlot.h>
#include <Vyr/Vyr.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

template <class V>
void parse(Vyr::String8 const& text) {
   try {
      (void)Vyr::strepToValue<V>(text);
   } catch (Vyr::Exception const&) {
   }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
   if (size < 1) return 0;
   Vyr::String8 const text(std::string_view(reinterpret_cast<char const*>(data + 1), size - 1));
   switch (data[0] % 9) {
      case 0:
         parse<Hardware::PowerSupply::FanId>(text);
         break;
      case 1:
         parse<Hardware::PowerSupply::TempSensorId>(text);
         break;
      case 2:
         parse<Hardware::PowerSupply::FanType>(text);
         break;
      case 3:
         parse<Hardware::PowerSupplySlot::SlotStatus::SlotState>(text);
         break;
      case 4:
         parse<double>(text);
         break;
      case 5:
         parse<unsigned long long>(text);
         break;
      case 6:
         parse<Vyr::Name>(text);
         break;
      case 7:
         parse<bool>(text);
         break;
      default:
         parse<Vyr::Ptr<Hardware::PowerSupply::Config>>(text);
   }
   return 0;
}
