#include <VyrOutside/Companions.h>
#include <VyrOutside/Hxm.h>

#include <Vyr/pattern/Algorithms.h>

namespace Hardware {

Vyr::VyrType const* hxmErrorType() { return Vyr::enumType<HxmStatus::HxmError>(); }

using C = HxmConfig::Attributes;
using S = HxmStatus::Attributes;

HxmConfig::HxmConfig(Vyr::Name name, unsigned long long const& seepromOffset,
                     unsigned long long const& redundantSeepromOffset)
    : ModelEntity(std::move(name)), seepromOffset_(seepromOffset), redundantSeepromOffset_(redundantSeepromOffset) {}
HxmConfig::~HxmConfig() = default;

void HxmConfig::seepromOffsetIs(unsigned long long const& offset) { Vyr::assign(C::seepromOffset, *this, offset); }
void HxmConfig::redundantSeepromOffsetIs(unsigned long long const& offset) {
   Vyr::assign(C::redundantSeepromOffset, *this, offset);
}
void HxmConfig::seepromEightBitAddrIs(bool on) { Vyr::assign(C::seepromEightBitAddr, *this, on); }
void HxmConfig::diagsModeIs(bool on) { Vyr::assign(C::diagsMode, *this, on); }

HxmStatus::HxmStatus(Vyr::Name name) : ModelEntity(std::move(name)) {}
HxmStatus::~HxmStatus() = default;

HxmStatus::HxmError HxmStatus::HxmErrorInstance(unsigned int number) { return Vyr::enumFromNumber<HxmError>(number); }

void HxmStatus::lastPresentTimeIs(double const& seconds) { Vyr::assign(S::lastPresentTime, *this, seconds); }
void HxmStatus::compressedHxmIs(Vyr::String8 const& bytes) { Vyr::assign(S::compressedHxm, *this, bytes); }
void HxmStatus::compressedHxmPart2Is(Vyr::String8 const& bytes) { Vyr::assign(S::compressedHxmPart2, *this, bytes); }
void HxmStatus::prehxmIs(Vyr::String8 const& bytes) { Vyr::assign(S::prehxm, *this, bytes); }
void HxmStatus::hxmErrorIs(HxmError error) { Vyr::assign(S::hxmError, *this, error); }
void HxmStatus::hxmErrorStrIs(Vyr::String8 const& text) { Vyr::assign(S::hxmErrorStr, *this, text); }
void HxmStatus::confirmFieldLenIs(unsigned int length) { Vyr::assign(S::confirmFieldLen, *this, length); }
void HxmStatus::confirmFieldOffsetIs(unsigned int offset) { Vyr::assign(S::confirmFieldOffset, *this, offset); }
void HxmStatus::confirmStrIs(Vyr::String8 const& text) { Vyr::assign(S::confirmStr, *this, text); }
void HxmStatus::hxmIs(Vyr::String8 const& bytes) { Vyr::assign(S::hxm, *this, bytes); }

VYR_ENTITY_TYPE(HxmConfig)

VYR_ENTITY_TYPE(HxmStatus)

}  // namespace Hardware
