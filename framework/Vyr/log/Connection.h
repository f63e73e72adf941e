// The byte side of a replication connection. Connection::In is a ring that
// the transport fills and the attribute log reads; what it has not read yet
// stays where it is, so a record may arrive in any number of pieces.
// ByteConnection::In reads typed values from it.
//
//    auto in = Vyr::make<Vyr::ByteConnection::In>(64 * 1024);
//    in->given(bytes);                       // takes what fits
//    {
//       Vyr::ConnectionInSizeAnchor record(in, length);
//       auto id = in->nextU64();             // never reads past the record
//    }
//
// Reads are in network byte order. No read, skip or window may go past the
// read limit, nor past what was given: that is a range error and consumes
// nothing, because the bytes come from a peer and a length from it proves
// nothing.
#pragma once

#include <Vyr/log/NetworkOrder.h>
#include <Vyr/objects/PtrInterface.h>
#include <Vyr/objects/String.h>
#include <Vyr/support/Export.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace Vyr {

class VYR_EXPORT Connection : public PtrInterface {
 public:
   class In;
};

class Connection::In : public PtrInterface {
 public:
   explicit In(std::uint32_t ringBytes);

   std::uint32_t size() const noexcept { return size_; }
   // Bytes that given() can still take.
   std::uint32_t room() const noexcept { return size() - unread(); }
   // Bytes given and not yet read or skipped.
   std::uint32_t unread() const noexcept { return static_cast<std::uint32_t>(written_ - position_); }
   // Bytes that can be read before the read limit.
   std::uint32_t windowBytes() const noexcept { return static_cast<std::uint32_t>(limit() - position_); }

   // Copies as much of bytes as there is room for; returns how much. The
   // first bytes make the ring.
   std::uint32_t given(std::span<std::byte const> bytes);
   // The room as the ring holds it, for a transport to fill in place: the
   // second piece is empty unless the room wraps round. Makes the ring.
   std::array<std::span<std::byte>, 2> space();
   // The first n bytes of the space are given; no more than it holds.
   void wrote(std::uint32_t n);

   // Skips n bytes; returns n.
   std::uint32_t nextBytes(std::uint32_t n) {
      need(n);
      advance(n);
      return n;
   }
   void nextBytes(std::span<std::byte> into);
   // The byte at offset ahead of the read position, which stays put.
   std::byte peek(std::uint32_t offset) const {
      need(std::uint64_t{offset} + 1);
      std::uint32_t const at = offset < size_ - readAt_ ? readAt_ + offset : offset - (size_ - readAt_);
      return ring_[at];
   }
   // The next into.size() bytes, which stay unread.
   void peek(std::span<std::byte> into) const;
   // The next n bytes where the ring holds them in one piece inside the
   // window, else null; they stay unread.
   std::byte const* contiguous(std::uint32_t n) const noexcept {
      return n <= windowBytes() && n <= size_ - readAt_ ? ring_.get() + readAt_ : nullptr;
   }

   // Where the next read starts; a peek goes back to it, never further.
   std::uint64_t position() const noexcept { return position_; }
   void positionIs(std::uint64_t mark);
   // Writes bytes over ones already read, from `mark` on.
   void overwrite(std::uint64_t mark, std::span<std::byte const> bytes);

 protected:
   // The next N bytes as one big-endian number.
   template <unsigned N>
   std::uint64_t nextBig() {
      std::byte const* const from = contiguous(N);
      if (!from) return nextBigAcross(N);
      std::uint64_t const value = loadBig<N>(from);
      advance(N);
      return value;
   }

 private:
   friend class ConnectionInSizeAnchor;
   static constexpr std::uint64_t noLimit = ~std::uint64_t{0};

   // Positions count bytes since the ring was made; the ring index of a
   // position is its remainder, so a full ring and an empty one never look
   // alike and nothing can go backwards unnoticed.
   std::uint64_t limit() const noexcept { return limit_ < written_ ? limit_ : written_; }
   void need(std::uint64_t n) const {
      if (n > windowBytes()) throwShort(n);
   }
   [[noreturn]] void throwShort(std::uint64_t n) const;
   // nextBig where the bytes wrap round the ring or run past the window.
   std::uint64_t nextBigAcross(unsigned bytes);
   // Moves the read position on by n, no more than the ring holds.
   void advance(std::uint32_t n) noexcept {
      position_ += n;
      readAt_ += n;
      if (readAt_ >= size_) readAt_ -= size_;
   }

   std::uint32_t size_;
   // Made when the first bytes are given, left unset until written: an end
   // that only sends never pays for it, and nothing reads past what was given.
   std::unique_ptr<std::byte[]> ring_;
   std::uint64_t position_ = 0;
   // position_ % size_, kept beside it: a read then costs no division.
   std::uint32_t readAt_ = 0;
   std::uint64_t written_ = 0;
   std::uint64_t limit_ = noLimit;
};

// A connection whose bytes carry typed values.
class VYR_EXPORT ByteConnection : public Connection {
 public:
   class In;
};

class VYR_EXPORT ByteConnection::In : public Connection::In {
 public:
   using Connection::In::In;

   std::uint8_t nextU8() { return static_cast<std::uint8_t>(nextBig<1>()); }
   std::uint16_t nextU16() { return static_cast<std::uint16_t>(nextBig<2>()); }
   std::uint32_t nextU32() { return static_cast<std::uint32_t>(nextBig<4>()); }
   std::uint64_t nextU64() { return nextBig<8>(); }
   std::int32_t nextint() { return static_cast<std::int32_t>(nextU32()); }
   // One byte, 0 or 1; any other is a range error.
   bool nextbool();
   // A length, then as many bytes; the length must lie inside the window.
   String8 nextString();
};

// Limits reading from a reader to its next n bytes until the guard ends. A
// window can only narrow: one that would reach past the present limit, or
// past the bytes given, is a range error.
class VYR_EXPORT ConnectionInSizeAnchor {
 public:
   ConnectionInSizeAnchor(Ptr<Connection::In> const& in, std::uint32_t n);
   // Over a reader that the caller keeps alive for the guard's length.
   ConnectionInSizeAnchor(Connection::In& in, std::uint32_t n) : in_(&in), savedLimit_(in.limit_) { narrow(n); }
   ~ConnectionInSizeAnchor() { in_->limit_ = savedLimit_; }
   ConnectionInSizeAnchor(ConnectionInSizeAnchor const&) = delete;
   ConnectionInSizeAnchor& operator=(ConnectionInSizeAnchor const&) = delete;

 private:
   void narrow(std::uint32_t n) {
      in_->need(n);
      in_->limit_ = in_->position_ + n;
   }

   Connection::In* in_;
   Ptr<Connection::In> hold_;
   std::uint64_t savedLimit_;
};

}  // namespace Vyr
