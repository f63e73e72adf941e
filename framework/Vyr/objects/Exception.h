// The framework's exceptions. Every error is reported by throwing one of
// these, never by a return code. An exception carries a message and a set of
// exception ids, one per class of error it belongs to.
//
//    try { fan->maxRpmIs(...); }
//    catch (Vyr::RangeException const& e) { std::cerr << e.what(); }
#pragma once

#include <Vyr/objects/String.h>
#include <Vyr/support/Export.h>

#include <cstdint>
#include <exception>
#include <utility>

namespace Vyr {

// One name for every exception id the framework and the model use.
namespace ExceptionIds {
inline constexpr unsigned notification = 0;  // expected around every reactor hook
inline constexpr unsigned internal = 1;
inline constexpr unsigned range = 12;
inline constexpr unsigned nameInUse = 16;  // expected where a peer's element replaces a local one
inline constexpr unsigned attrLogEntity = 42;
inline constexpr unsigned entityIdUnavailable = 47;
inline constexpr unsigned attrLogRecord = 48;
inline constexpr unsigned genericIf = 60;
inline constexpr unsigned attrLog = 70;
inline constexpr unsigned maxId = 127;
}  // namespace ExceptionIds

// The set of exception ids an exception carries.
class VYR_EXPORT ExceptionIdSet {
 public:
   constexpr ExceptionIdSet() noexcept = default;
   ExceptionIdSet& add(unsigned id) noexcept;
   bool has(unsigned id) const noexcept;
   bool any() const noexcept { return words_[0] != 0 || words_[1] != 0; }

 private:
   std::uint64_t words_[2] = {0, 0};
};

class VYR_EXPORT Exception : public std::exception {
 public:
   using IdBitArray = ExceptionIdSet;

   explicit Exception(String8 message, IdBitArray ids = {}, bool withTrace = true);
   ~Exception() override;

   char const* what() const noexcept override { return message_.charPtr(); }
   String8 const& message() const noexcept { return message_; }
   IdBitArray const& ids() const noexcept { return ids_; }
   // Whether a live Expect guard named one of this exception's ids when it was
   // made: such an error is part of a protocol, not a fault to report.
   bool expected() const noexcept { return expected_; }

 private:
   String8 message_;
   IdBitArray ids_;
   bool expected_ = false;
};

// An exception of one class, which carries that class's id besides the ids
// given; the classes differ by their ids alone.
template <unsigned Id>
class VYR_EXPORT ExceptionOf : public Exception {
 public:
   static constexpr unsigned id = Id;

   explicit ExceptionOf(String8 message, IdBitArray ids = {}) : Exception(std::move(message), ids.add(Id)) {}
};

// Out-of-range or unparsable values.
using RangeException = ExceptionOf<ExceptionIds::range>;
// A broken rule of the framework's own protocol.
using InternalException = ExceptionOf<ExceptionIds::internal>;
// A member re-created under a present key with different values.
using NameInUseException = ExceptionOf<ExceptionIds::nameInUse>;
// An entity read from the attribute log is of the wrong class.
using AttrLogEntityException = ExceptionOf<ExceptionIds::attrLogEntity>;
// A record could not be written whole: the writer drops what it began, and
// the caller writes the record again from its header.
using AttrLogRecordException = ExceptionOf<ExceptionIds::attrLogRecord>;
// The peer does not know the entity that a reference names yet.
using EntityIdUnavailableException = ExceptionOf<ExceptionIds::entityIdUnavailable>;

[[noreturn]] VYR_EXPORT void throwRangeException(String8 message);
[[noreturn]] VYR_EXPORT void throwInternalException(String8 message);
[[noreturn]] VYR_EXPORT void throwNameInUseException(String8 message);

// Marks, for the code it encloses on this thread, which exception id is part
// of the protocol being run. Guards nest; the innermost one counts.
class VYR_EXPORT Expect {
 public:
   // Every notification sets one, so both are inline.
   explicit Expect(unsigned id) noexcept : id_(id), outer_(innermostGuard) { innermostGuard = this; }
   ~Expect() { innermostGuard = outer_; }
   Expect(Expect const&) = delete;
   Expect& operator=(Expect const&) = delete;

   // The id of the innermost live guard on this thread, or none.
   static bool active() noexcept;
   static unsigned innermost() noexcept;

   // Lifts `guard`, the innermost live one, for a scope: what runs there is
   // not under it. A walk that keeps one guard open for many calls lifts it
   // around what it runs between them.
   class Lapse {
    public:
      explicit Lapse(Expect& guard) noexcept : guard_(guard) { innermostGuard = guard.outer_; }
      ~Lapse() { innermostGuard = &guard_; }
      Lapse(Lapse const&) = delete;
      Lapse& operator=(Lapse const&) = delete;

    private:
      Expect& guard_;
   };

 private:
   // Constant-initialised, so no reader calls a thread-local initialiser first.
   [[gnu::tls_model("initial-exec")]] static constinit thread_local Expect* innermostGuard;
   unsigned id_;
   Expect* outer_;
};

// Runs each of a series of calls whatever an earlier one threw, and keeps
// the first error for the caller once all have run:
//
//    FirstError first;
//    for (auto& client : clients) first.run([&] { client->deliver(); });
//    first.rethrow();
class FirstError {
 public:
   template <class F>
   void run(F&& f) noexcept {
      try {
         f();
      } catch (...) {
         if (!error_) error_ = std::current_exception();
      }
   }
   void rethrow() const {
      if (error_) std::rethrow_exception(error_);
   }

 private:
   std::exception_ptr error_;
};

}  // namespace Vyr
