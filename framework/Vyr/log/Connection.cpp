/*
 * Moves bytes through a ring and turns them into typed values. The transport side, given() or
 * space() followed by wrote(), puts bytes in at written_ % size_; the reading side takes them out
 * at readAt_ and moves on by advance(). A run that passes the ring's end goes on at index 0. Short
 * or malformed input is a range error, while a call that breaks the ring's own rules, such as
 * wrote() past the room, is an internal one.
 */
#include <Vyr/log/Connection.h>

#include <Vyr/objects/Exception.h>
#include <Vyr/objects/Text.h>

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

namespace Vyr {

// The size is the divisor that turns positions into ring indexes, so it cannot be 0.
Connection::In::In(std::uint32_t ringBytes) : size_(ringBytes) {
   if (ringBytes == 0) throwRangeException("connection ring of 0 bytes");
}

std::uint32_t Connection::In::given(std::span<std::byte const> bytes) {
   auto const n = static_cast<std::uint32_t>(std::min<std::size_t>(bytes.size(), room()));
   if (n == 0) return 0;  // an empty span may have no storage at all
   if (!ring_) ring_ = std::make_unique_for_overwrite<std::byte[]>(size_);
   std::size_t const at = written_ % size_;
   // With 8 bytes of ring, 14 written and 10 read, room is 4 and at is 6: 2 bytes go to indexes 6
   // and 7, the other 2 to 0 and 1.
   std::size_t const first = std::min<std::size_t>(n, size_ - at);
   std::memcpy(ring_.get() + at, bytes.data(), first);
   std::memcpy(ring_.get(), bytes.data() + first, n - first);
   written_ += n;
   return n;
}

std::array<std::span<std::byte>, 2> Connection::In::space() {
   if (!ring_) ring_ = std::make_unique_for_overwrite<std::byte[]>(size_);
   std::size_t const at = written_ % size_;
   std::size_t const first = std::min<std::size_t>(room(), size_ - at);
   return {std::span<std::byte>(ring_.get() + at, first), std::span<std::byte>(ring_.get(), room() - first)};
}

void Connection::In::wrote(std::uint32_t n) {
   if (n > room()) throwInternalException("connection: more bytes written than the ring had room for");
   written_ += n;
}

void Connection::In::throwShort(std::uint64_t n) const {
   throwRangeException(format("attribute log: %llu bytes asked for, %u left in the record",
                              static_cast<unsigned long long>(n), windowBytes()));
}

void Connection::In::nextBytes(std::span<std::byte> into) {
   peek(into);
   advance(static_cast<std::uint32_t>(into.size()));
}

void Connection::In::peek(std::span<std::byte> into) const {
   need(into.size());
   std::size_t const n = into.size();
   // Nothing may have been given yet, and then there is no ring to copy from.
   if (n == 0) return;
   std::size_t const first = std::min<std::size_t>(n, size_ - readAt_);
   std::memcpy(into.data(), ring_.get() + readAt_, first);
   std::memcpy(into.data() + first, ring_.get(), n - first);
}

void Connection::In::positionIs(std::uint64_t mark) {
   // A mark is good while its byte has not been written over. With 8 bytes of ring, 14 written and
   // 10 read, 4 are unread, so the reader can go back 4, to 6.
   if (mark > position_ || position_ - mark > size_ - (written_ - position_)) {
      throwInternalException("attribute log: a reader can only go back over what it has read");
   }
   position_ = mark;
   readAt_ = static_cast<std::uint32_t>(mark % size_);
}

void Connection::In::overwrite(std::uint64_t mark, std::span<std::byte const> bytes) {
   if (mark > position_ || mark + bytes.size() > position_) {
      throwInternalException("attribute log: only bytes already read can be written over");
   }
   for (std::size_t i = 0; i < bytes.size(); ++i) ring_[(mark + i) % size_] = bytes[i];
}

std::uint64_t Connection::In::nextBigAcross(unsigned bytes) {
   need(bytes);
   std::uint64_t value = 0;
   std::uint32_t at = readAt_;
   // The first byte ends up highest: 0x12 then 0x34 gives 0x1234.
   for (unsigned i = 0; i < bytes; ++i) {
      value = value << 8 | std::to_integer<std::uint64_t>(ring_[at]);
      if (++at == size_) at = 0;
   }
   advance(bytes);
   return value;
}

bool ByteConnection::In::nextbool() {
   std::uint8_t const b = nextU8();
   if (b > 1) throwRangeException(format("attribute log: %u is not a boolean", unsigned{b}));
   return b == 1;
}

String8 ByteConnection::In::nextString() {
   std::uint32_t const n = nextU32();
   // Checked before the buffer is made, so a wrong length cannot ask for up to 4 GiB of memory.
   if (n > windowBytes()) {
      throwRangeException(format("attribute log: a string of %u bytes in a record with %u left", n, windowBytes()));
   }
   std::vector<std::byte> bytes(n);
   nextBytes(bytes);
   return String8(std::string_view(reinterpret_cast<char const*>(bytes.data()), n));
}

// The initializers run before the null check, so they must not read through a null reader. If
// narrow throws, the limit is still unchanged, and no destructor runs to restore it.
ConnectionInSizeAnchor::ConnectionInSizeAnchor(Ptr<Connection::In> const& in, std::uint32_t n)
    : in_(in.get()), hold_(in), savedLimit_(in ? in->limit_ : 0) {
   if (!in) throwInternalException("read window on no reader");
   narrow(n);
}

}  // namespace Vyr
