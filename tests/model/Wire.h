// Expected attribute-log bytes, spelled field by field: the frame length, the
// six header fields, the tokens and the payload, all in network byte order.
//
//    Wire expected = Wire::record(3, 261, 0, 4, 0, 0, Wire().u32(9000));
#pragma once

#include <Vyr/log/Link.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string_view>
#include <vector>

namespace EntityFixtures {

class Wire {
 public:
   Wire& u8(std::uint8_t v) { return put(v, 1); }
   Wire& u16(std::uint16_t v) { return put(v, 2); }
   Wire& u32(std::uint32_t v) { return put(v, 4); }
   Wire& i32(std::int32_t v) { return put(static_cast<std::uint32_t>(v), 4); }
   Wire& u64(std::uint64_t v) { return put(v, 8); }
   Wire& str(std::string_view s) {
      u32(static_cast<std::uint32_t>(s.size()));
      for (char c : s) u8(static_cast<std::uint8_t>(c));
      return *this;
   }
   Wire& then(Wire const& more) {
      bytes.insert(bytes.end(), more.bytes.begin(), more.bytes.end());
      return *this;
   }

   // One framed record: header, begin token, payload, end token.
   static Wire record(std::uint64_t entityId, std::int32_t attributeId, std::uint8_t flag, std::uint32_t length,
                      std::uint32_t word, std::uint8_t final, Wire const& payload) {
      Wire body;
      body.u64(entityId).i32(attributeId).u8(flag).u32(length).u32(word).u8(final).u8(1).then(payload).u8(3);
      Wire framed;
      framed.u32(static_cast<std::uint32_t>(body.bytes.size())).then(body);
      return framed;
   }
   // A whole-entity record of `type`: its constructor values, then its own id.
   static Wire wholeEntity(std::string_view type, Wire const& constructorValues, std::uint64_t ownId) {
      return record(1, 136, 1, 0, 0, 0, Wire().u8(1).str(type).u8(3).then(constructorValues).u8(4).u64(ownId));
   }
   // The entity is destroyed: both ends forget its id.
   static Wire destroyed(std::uint64_t entityId) { return record(entityId, 138, 0, 0, 0, 0, Wire()); }
   static Wire marker(std::uint64_t entityId, std::int32_t collection, std::uint8_t type) {
      return record(entityId, 137, 0, 9, 0, 0, Wire().i32(collection).u8(type).u32(0));
   }

   friend bool operator==(Wire const&, Wire const&) = default;
   // One record a line, in hex.
   friend void PrintTo(Wire const& w, std::ostream* os) {
      std::size_t next = 0;
      for (std::size_t i = 0; i < w.bytes.size(); ++i) {
         if (i == next && i + 4 <= w.bytes.size()) {
            std::uint32_t n = 0;
            for (std::size_t k = 0; k < 4; ++k) n = n << 8 | std::to_integer<std::uint32_t>(w.bytes[i + k]);
            next = i + 4 + n;
            *os << "\n ";
         }
         char hex[4];
         std::snprintf(hex, sizeof hex, "%02x ", std::to_integer<unsigned>(w.bytes[i]));
         *os << hex;
      }
   }

   std::vector<std::byte> bytes;

 private:
   Wire& put(std::uint64_t v, unsigned n) {
      for (unsigned i = n; i-- > 0;) bytes.push_back(static_cast<std::byte>(v >> (8 * i)));
      return *this;
   }
};

// Everything the link hands out now.
inline Wire taken(Vyr::Link& link) {
   Wire all;
   std::vector<std::byte> buffer(64 * 1024);
   while (std::size_t const n = link.take(buffer))
      all.bytes.insert(all.bytes.end(), buffer.begin(), buffer.begin() + n);
   return all;
}

}  // namespace EntityFixtures
