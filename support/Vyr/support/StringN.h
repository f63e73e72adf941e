// StringN<Char>: an immutable byte string held through one counted pointer to
// a shared body. Copying is one pointer copy; text-producing operations make a
// new body and never touch an existing one.
//
//    String8 a = "psu";           // String8 and Name derive from StringN<unsigned char>
//    String8 b = a + "/fan";      // a new body; a is unchanged
//    for (auto it = b.begin(); !it.eot(); ++it) ...
//
// Bodies are freed by whoever drops the last reference. The empty string has
// one shared body that is never freed.
#pragma once

#include <Vyr/support/CountWord.h>
#include <Vyr/support/Export.h>
#include <Vyr/support/Ptr.h>

#include <atomic>
#include <compare>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <ostream>
#include <string_view>

namespace Vyr {

template <class Char>
class VYR_EXPORT StringN {
   static_assert(sizeof(Char) == 1, "StringN holds bytes: Char must be a one-byte type");

 public:
   // The shared body: count word, length, hash, then the bytes and a zero.
   // The hash is worked out when first asked for: most strings are values
   // that no map ever keys, and hashing a long one costs more than its copy.
   class Data : public CountWord {
    public:
      // A new body holding `head` followed by `tail`, with one reference.
      static Data* make(std::string_view head, std::string_view tail = {}) {
         constexpr std::size_t most = std::numeric_limits<std::uint32_t>::max() - sizeof(Data);
         if (head.size() > most || tail.size() > most - head.size()) throw std::bad_alloc();
         void* raw = ::operator new(sizeof(Data) + head.size() + tail.size());
         return new (raw) Data(head, tail);
      }

      void referencesDec() const noexcept {
         // The shared empty body is never freed, whatever its count.
         if (referencesDecWord() == 0 && this != nullStringData_) {
            this->~Data();
            ::operator delete(const_cast<Data*>(this));
         }
      }

      std::uint32_t length() const noexcept { return length_; }
      // Threads that ask at once work out the same number, so either store will do.
      std::uint32_t hash() const noexcept {
         if (!hashed_.load(std::memory_order_acquire)) {
            hash_.store(hashOf(bytes(), length_), std::memory_order_relaxed);
            hashed_.store(true, std::memory_order_release);
         }
         return hash_.load(std::memory_order_relaxed);
      }
      char const* bytes() const noexcept { return reinterpret_cast<char const*>(bytes_); }
      std::string_view view() const noexcept { return {bytes(), length_}; }

      bool operator==(Data const& o) const noexcept { return this == &o || view() == o.view(); }
      bool operator<(Data const& o) const noexcept { return view() < o.view(); }

    private:
      friend class StringN;
      // The shared empty body, made before any code runs.
      constexpr Data() noexcept : length_(0), hash_(emptyHash), bytes_{0} {}
      Data(std::string_view head, std::string_view tail) noexcept
          : length_(static_cast<std::uint32_t>(head.size() + tail.size())) {
         auto* out = reinterpret_cast<char*>(bytes_);
         if (!head.empty()) std::memcpy(out, head.data(), head.size());
         if (!tail.empty()) std::memcpy(out + head.size(), tail.data(), tail.size());
         out[length_] = 0;
      }
      ~Data() = default;

      // 32-bit FNV-1a: cheap, and spreads short names well enough for the maps.
      static constexpr std::uint32_t emptyHash = 2166136261u;
      static std::uint32_t hashOf(char const* p, std::size_t n) noexcept {
         std::uint32_t h = emptyHash;
         for (std::size_t i = 0; i < n; ++i) h = (h ^ static_cast<unsigned char>(p[i])) * 16777619u;
         return h;
      }

      static Data nullBody_;

      std::uint32_t length_;
      mutable std::atomic<std::uint32_t> hash_{0};
      mutable std::atomic<bool> hashed_{false};
      Char bytes_[1];
   };

   // The body of every empty string, shared by the whole process. It holds
   // itself once, so no release ever frees it.
   static Data const* const nullStringData_;

   // A position in a string: the body it walks and a signed byte index.
   class IteratorBase {
    public:
      IteratorBase() noexcept : body_(nullStringData_) {}
      IteratorBase(StringN const& s, std::int32_t index) noexcept : body_(s.body_), index_(index) {}

      bool eot() const noexcept { return index_ >= 0 && static_cast<std::uint32_t>(index_) >= body_->length(); }
      std::int32_t index() const noexcept { return index_; }
      void indexIs(std::int32_t i) noexcept { index_ = i; }
      // The byte at the position; 0 at the end of text.
      Char operator*() const noexcept { return eot() || index_ < 0 ? Char(0) : Char(body_->bytes()[index_]); }
      IteratorBase& operator++() noexcept {
         ++index_;
         return *this;
      }
      IteratorBase& operator+=(std::int32_t n) noexcept {
         index_ += n;
         return *this;
      }
      // The bytes from here to the end.
      std::string_view rest() const noexcept {
         if (index_ < 0 || eot()) return {};
         return body_->view().substr(static_cast<std::uint32_t>(index_));
      }
      Data const* body() const noexcept { return body_.get(); }

      friend bool operator==(IteratorBase const& a, IteratorBase const& b) noexcept {
         return a.body_ == b.body_ && a.index_ == b.index_;
      }

    private:
      Ptr<Data const> body_;
      std::int32_t index_ = 0;
   };
   // Bodies are immutable: both walks are the base's.
   using IteratorConst = IteratorBase;
   using Iterator = IteratorBase;

   StringN() noexcept : body_(nullStringData_) {}
   StringN(char const* s) : body_(nullStringData_) {  // NOLINT(google-explicit-constructor)
      if (s) init(s, 0, static_cast<unsigned>(std::strlen(s)));
   }
   StringN(std::string_view s) : body_(nullStringData_) {  // NOLINT(google-explicit-constructor)
      if (!s.empty()) body_ = Ptr<Data const>::adopt(Data::make(s));
   }
   // The rest of the iterator's string from its position on.
   explicit StringN(IteratorConst const& it) : body_(nullStringData_) {
      StringN whole;
      whole.body_ = Ptr<Data const>(it.body());
      *this = whole.substr(it.index(), std::numeric_limits<std::uint32_t>::max());
   }

   // Sets the string to `n` bytes of `s`, starting at `start`.
   void init(char const* s, unsigned start, unsigned n) {
      body_ = n ? Ptr<Data const>::adopt(Data::make(std::string_view(s + start, n))) : Ptr<Data const>(nullStringData_);
   }

   std::uint32_t length() const noexcept { return body_->length(); }
   std::uint32_t size() const noexcept { return body_->length(); }
   bool empty() const noexcept { return body_->length() == 0; }
   std::uint32_t hash() const noexcept { return body_->hash(); }
   char const* charPtr() const noexcept { return body_->bytes(); }
   std::string_view view() const noexcept { return body_->view(); }
   Data const& data() const noexcept { return *body_; }

   IteratorConst begin() const noexcept { return IteratorConst(*this, 0); }
   IteratorConst end() const noexcept { return IteratorConst(*this, static_cast<std::int32_t>(length())); }

   // At most `count` bytes from `start`; a start outside the string gives the
   // empty string.
   StringN substr(long long start, std::uint32_t count) const {
      if (start < 0 || static_cast<unsigned long long>(start) >= length()) return {};
      auto const from = static_cast<std::uint32_t>(start);
      if (from == 0 && count >= length()) return *this;
      return StringN(view().substr(from, count));
   }

   StringN operator+(StringN const& o) const { return joined(view(), o.view()); }
   StringN operator+(char const* s) const { return joined(view(), s ? std::string_view(s) : std::string_view()); }
   friend StringN operator+(char const* s, StringN const& t) {
      return joined(s ? std::string_view(s) : std::string_view(), t.view());
   }
   StringN& operator+=(StringN const& o) { return *this = *this + o; }

   friend bool operator==(StringN const& a, StringN const& b) noexcept { return *a.body_ == *b.body_; }
   friend bool operator==(StringN const& a, char const* s) noexcept {
      return a.view() == (s ? std::string_view(s) : std::string_view());
   }
   friend std::strong_ordering operator<=>(StringN const& a, StringN const& b) noexcept {
      return a.view() <=> b.view();
   }
   friend std::ostream& operator<<(std::ostream& os, StringN const& s) { return os << s.view(); }

 private:
   static StringN joined(std::string_view a, std::string_view b) {
      StringN r;
      if (!a.empty() || !b.empty()) r.body_ = Ptr<Data const>::adopt(Data::make(a, b));
      return r;
   }

   Ptr<Data const> body_;
};

template <class Char>
constinit typename StringN<Char>::Data StringN<Char>::Data::nullBody_{};
template <class Char>
constinit typename StringN<Char>::Data const* const StringN<Char>::nullStringData_ = &StringN<Char>::Data::nullBody_;

// The key hash of a name-keyed collection, before bit reversal.
template <class Char>
std::uint32_t vyrKeyHash(StringN<Char> const& s) noexcept {
   return s.hash();
}

}  // namespace Vyr
