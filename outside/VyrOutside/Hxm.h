// Stand-ins for the FRU-data model: the configuration and the status of a
// unit's FRU data, the bases of the slot model's entities. They keep their
// reactors in their own lists; types derived from them add hooks of their
// own and are told only what they understand.
//
//    status->compressedHxmIs(bytes);              // heard through HxmStatus::NotifieeConst
#pragma once

#include <Vyr/pattern/Enumeration.h>
#include <Vyr/pattern/ModelEntity.h>
#include <Vyr/pattern/Rows.h>
#include <Vyr/reflection/Type.h>
#include <Vyr/support/Export.h>

#include <cstdint>

namespace Hardware {

class VYR_EXPORT HxmConfig : public Vyr::ModelEntity<HxmConfig> {
 public:
   class NotifieeConst : public Vyr::EntityReactor<HxmConfig> {
    public:
      virtual void onSeepromOffset() {}
      virtual void onRedundantSeepromOffset() {}
      virtual void onSeepromEightBitAddr() {}
      virtual void onDiagsMode() {}
   };
   using Notifiee = Vyr::Writable<NotifieeConst, HxmConfig>;
   struct Attributes;
   class GenericIf_;
   class _Type;
   class VyrNboAttrLogSa;
   static Vyr::VyrType const* _fwkType();

   HxmConfig(Vyr::Name name, unsigned long long const& seepromOffset, unsigned long long const& redundantSeepromOffset);
   ~HxmConfig() override;

   // Where the unit's serial EEPROM and its copy are.
   unsigned long long seepromOffset() const noexcept { return accessed(seepromOffset_); }
   unsigned long long redundantSeepromOffset() const noexcept { return accessed(redundantSeepromOffset_); }
   bool seepromEightBitAddr() const noexcept { return accessed(seepromEightBitAddr_); }
   bool diagsMode() const noexcept { return accessed(diagsMode_); }
   virtual void seepromOffsetIs(unsigned long long const& offset);
   virtual void redundantSeepromOffsetIs(unsigned long long const& offset);
   virtual void seepromEightBitAddrIs(bool on);
   virtual void diagsModeIs(bool on);

 private:
   unsigned long long seepromOffset_;
   unsigned long long redundantSeepromOffset_;
   bool seepromEightBitAddr_ = false;
   bool diagsMode_ = false;
};

struct HxmConfig::Attributes {
   using R = NotifieeConst;
   static constexpr char const* qualifiedName = "Hardware::HxmConfig";
   static constexpr unsigned v = Vyr::virtualMutator;
   static constexpr auto seepromOffset =
       Vyr::mutableValue(258, "seepromOffset", &HxmConfig::seepromOffset_, &R::onSeepromOffset, v | Vyr::notReplayed)
           .through<&HxmConfig::seepromOffsetIs>();
   static constexpr auto redundantSeepromOffset =
       Vyr::mutableValue(259, "redundantSeepromOffset", &HxmConfig::redundantSeepromOffset_,
                         &R::onRedundantSeepromOffset, v | Vyr::notReplayed)
           .through<&HxmConfig::redundantSeepromOffsetIs>();
   static constexpr auto seepromEightBitAddr =
       Vyr::mutableValue(260, "seepromEightBitAddr", &HxmConfig::seepromEightBitAddr_, &R::onSeepromEightBitAddr, v)
           .through<&HxmConfig::seepromEightBitAddrIs>();
   static constexpr auto diagsMode = Vyr::mutableValue(261, "diagsMode", &HxmConfig::diagsMode_, &R::onDiagsMode, v)
                                         .through<&HxmConfig::diagsModeIs>();
   static constexpr auto all = Vyr::table(seepromOffset, redundantSeepromOffset, seepromEightBitAddr, diagsMode);
};

class VYR_EXPORT HxmStatus : public Vyr::ModelEntity<HxmStatus> {
 public:
   // What went wrong reading the unit's FRU data.
   enum class HxmError : std::uint32_t { none = 0, readFailed = 1, checksumFailed = 2, formatUnknown = 3 };

   class NotifieeConst : public Vyr::EntityReactor<HxmStatus> {
    public:
      virtual void onLastPresentTime() {}
      virtual void onCompressedHxm() {}
      virtual void onCompressedHxmPart2() {}
      virtual void onPrehxm() {}
      virtual void onHxmError() {}
      virtual void onHxmErrorStr() {}
      virtual void onConfirmFieldLen() {}
      virtual void onConfirmFieldOffset() {}
      virtual void onConfirmStr() {}
   };
   using Notifiee = Vyr::Writable<NotifieeConst, HxmStatus>;
   struct Attributes;
   class GenericIf_;
   class _Type;
   class VyrNboAttrLogSa;
   static Vyr::VyrType const* _fwkType();

   explicit HxmStatus(Vyr::Name name);
   ~HxmStatus() override;

   // The range-enforcing conversion of a logged number.
   static HxmError HxmErrorInstance(unsigned int number);

   // Seconds since the epoch at which the unit was last seen.
   double lastPresentTime() const noexcept { return accessed(lastPresentTime_); }
   Vyr::String8 compressedHxm() const noexcept { return accessed(compressedHxm_); }
   Vyr::String8 compressedHxmPart2() const noexcept { return accessed(compressedHxmPart2_); }
   Vyr::String8 prehxm() const noexcept { return accessed(prehxm_); }
   HxmError hxmError() const noexcept { return accessed(hxmError_); }
   Vyr::String8 hxmErrorStr() const noexcept { return accessed(hxmErrorStr_); }
   unsigned int confirmFieldLen() const noexcept { return accessed(confirmFieldLen_); }
   unsigned int confirmFieldOffset() const noexcept { return accessed(confirmFieldOffset_); }
   Vyr::String8 confirmStr() const noexcept { return accessed(confirmStr_); }
   // The decoded FRU data; kept locally, never heard or sent.
   Vyr::String8 hxm() const noexcept { return accessed(hxm_); }

   virtual void lastPresentTimeIs(double const& seconds);
   virtual void compressedHxmIs(Vyr::String8 const& bytes);
   virtual void compressedHxmPart2Is(Vyr::String8 const& bytes);
   virtual void prehxmIs(Vyr::String8 const& bytes);
   virtual void hxmErrorIs(HxmError error);
   virtual void hxmErrorStrIs(Vyr::String8 const& text);
   virtual void confirmFieldLenIs(unsigned int length);
   virtual void confirmFieldOffsetIs(unsigned int offset);
   virtual void confirmStrIs(Vyr::String8 const& text);
   virtual void hxmIs(Vyr::String8 const& bytes);

 private:
   double lastPresentTime_ = 0.0;
   Vyr::String8 compressedHxm_;
   Vyr::String8 compressedHxmPart2_;
   Vyr::String8 prehxm_;
   HxmError hxmError_ = HxmError::none;
   Vyr::String8 hxmErrorStr_;
   unsigned int confirmFieldLen_ = 0;
   unsigned int confirmFieldOffset_ = 0;
   Vyr::String8 confirmStr_;
   Vyr::String8 hxm_;
};

constexpr Vyr::EnumDesc vyrEnumDesc(HxmStatus::HxmError*) {
   return {{"none", "readFailed", "checksumFailed", "formatUnknown"},
           "HxmStatus::HxmError(%d)",
           "HxmStatus::HxmError",
           "HxmError",
           "Hardware::HxmStatus::HxmError"};
}
inline Vyr::String8 valueToStrep(HxmStatus::HxmError const& v) { return Vyr::enumStrep(v); }
inline HxmStatus::HxmError sequenceToValue(Vyr::StrepIterator& it, Vyr::StrepIterator const& end,
                                           HxmStatus::HxmError*) {
   return Vyr::enumRead<HxmStatus::HxmError>(it, end);
}
VYR_EXPORT Vyr::VyrType const* hxmErrorType();
inline Vyr::VyrType const* vyrTypeObject(HxmStatus::HxmError*) { return hxmErrorType(); }

struct HxmStatus::Attributes {
   using R = NotifieeConst;
   using S = HxmStatus;
   static constexpr char const* qualifiedName = "Hardware::HxmStatus";
   static constexpr unsigned v = Vyr::virtualMutator;
   static constexpr auto lastPresentTime =
       Vyr::mutableValue(258, "lastPresentTime", &S::lastPresentTime_, &R::onLastPresentTime, v)
           .through<&HxmStatus::lastPresentTimeIs>();
   static constexpr auto compressedHxm =
       Vyr::mutableValue(260, "compressedHxm", &S::compressedHxm_, &R::onCompressedHxm, v)
           .through<&HxmStatus::compressedHxmIs>();
   static constexpr auto compressedHxmPart2 =
       Vyr::mutableValue(261, "compressedHxmPart2", &S::compressedHxmPart2_, &R::onCompressedHxmPart2, v)
           .through<&HxmStatus::compressedHxmPart2Is>();
   static constexpr auto prehxm =
       Vyr::mutableValue(262, "prehxm", &S::prehxm_, &R::onPrehxm, v).through<&HxmStatus::prehxmIs>();
   static constexpr auto hxmError =
       Vyr::mutableValue(263, "hxmError", &S::hxmError_, &R::onHxmError, v).through<&HxmStatus::hxmErrorIs>();
   static constexpr auto hxmErrorStr = Vyr::mutableValue(264, "hxmErrorStr", &S::hxmErrorStr_, &R::onHxmErrorStr, v)
                                           .through<&HxmStatus::hxmErrorStrIs>();
   static constexpr auto confirmFieldLen =
       Vyr::mutableValue(265, "confirmFieldLen", &S::confirmFieldLen_, &R::onConfirmFieldLen, v)
           .through<&HxmStatus::confirmFieldLenIs>();
   static constexpr auto confirmFieldOffset =
       Vyr::mutableValue(266, "confirmFieldOffset", &S::confirmFieldOffset_, &R::onConfirmFieldOffset, v)
           .through<&HxmStatus::confirmFieldOffsetIs>();
   static constexpr auto confirmStr =
       Vyr::mutableValue(267, "confirmStr", &S::confirmStr_, &R::onConfirmStr, v).through<&HxmStatus::confirmStrIs>();
   static constexpr auto hxm =
       Vyr::mutableValue<S, Vyr::String8, R>(268, "hxm", &S::hxm_, nullptr, v).through<&HxmStatus::hxmIs>();
   static constexpr auto all = Vyr::table(lastPresentTime, compressedHxm, compressedHxmPart2, prehxm, hxmError,
                                          hxmErrorStr, confirmFieldLen, confirmFieldOffset, confirmStr, hxm);
};

}  // namespace Hardware
