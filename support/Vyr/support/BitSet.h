// BitSet<Bits, Word>: a fixed set of flag bits in one word, with a range check
// on every set and reset that cannot be compiled out.
#pragma once

#include <Vyr/support/Check.h>

#include <climits>

namespace Vyr {

template <int Bits, class Word = unsigned int>
class BitSet {
   static_assert(Bits > 0 && Bits <= int(sizeof(Word) * CHAR_BIT), "BitSet: Bits must fit in Word");

 public:
   static constexpr int bits = Bits;

   constexpr BitSet() noexcept = default;
   constexpr explicit BitSet(Word w) noexcept : word_(w & allBits()) {}

   void set(int pos) noexcept {
      VYR_CHECK_AS(pos >= 0 && pos < bits, "pos>=0 && pos<bits");
      word_ |= Word(1) << pos;
   }
   void reset(int pos) noexcept {
      VYR_CHECK_AS(pos >= 0 && pos < bits, "pos>=0 && pos<bits");
      word_ &= ~(Word(1) << pos);
   }
   constexpr bool test(int pos) const noexcept { return pos >= 0 && pos < bits && (word_ >> pos & 1u) != 0; }
   constexpr bool any() const noexcept { return word_ != 0; }
   constexpr Word word() const noexcept { return word_; }
   friend constexpr bool operator==(BitSet, BitSet) noexcept = default;

 private:
   static constexpr Word allBits() noexcept {
      return Bits == int(sizeof(Word) * CHAR_BIT) ? ~Word(0) : (Word(1) << Bits) - 1;
   }
   Word word_ = 0;
};

}  // namespace Vyr
