// Expected attribute-log bytes, spelled field by field: the frame length, the
// six header fields, the tokens and the payload, all in network byte order.
// A comparison that fails prints the bytes got as the calls that make them,
// to paste where the test says what it expects.
//
//    Wire expected = Wire::record(3, 261, 0, 4, 0, 0, Wire().u32(9000));
#pragma once

#include <Vyr/log/Link.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string>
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

   // Bytes spelled in hex, two digits a byte; spaces are passed over.
   Wire& hex(std::string_view digits) {
      auto const value = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
      for (std::size_t i = 0; i + 1 < digits.size(); ++i) {
         if (digits[i] == ' ') continue;
         u8(static_cast<std::uint8_t>(value(digits[i]) << 4 | value(digits[i + 1])));
         ++i;
      }
      return *this;
   }

   friend bool operator==(Wire const&, Wire const&) = default;
   // The bytes as the calls that make them, one record a line, to paste as
   // what a test expects.
   friend void PrintTo(Wire const& w, std::ostream* os) {
      *os << "\nWire()";
      std::size_t at = 0;
      while (at < w.bytes.size()) {
         std::size_t const frame = at + 4 <= w.bytes.size() ? 4 + w.number(at, 4) : 0;
         if (frame == 0 || at + frame > w.bytes.size()) break;
         *os << "\n    .then(" << spelled(w, at + 4, at + frame) << ")";
         at += frame;
      }
      if (at < w.bytes.size()) *os << "\n    .then(Wire().hex(\"" << hexOf(w, at, w.bytes.size()) << "\"))";
   }

   std::vector<std::byte> bytes;

 private:
   std::uint64_t number(std::size_t at, std::size_t n) const {
      std::uint64_t v = 0;
      for (std::size_t k = 0; k < n; ++k) v = v << 8 | std::to_integer<std::uint64_t>(bytes[at + k]);
      return v;
   }
   static std::string hexOf(Wire const& w, std::size_t from, std::size_t to) {
      std::string out;
      char digits[3];
      for (std::size_t i = from; i < to; ++i) {
         std::snprintf(digits, sizeof digits, "%02x", std::to_integer<unsigned>(w.bytes[i]));
         out += digits;
      }
      return out;
   }
   // A payload as one typed value where its width says which, or as one
   // string, else in hex.
   static std::string payloadOf(Wire const& w, std::size_t from, std::size_t to) {
      std::size_t const n = to - from;
      if (n == 0) return "Wire()";
      if (n > 4 && w.number(from, 4) == n - 4) {
         std::string text;
         for (std::size_t i = from + 4; i < to; ++i) text += std::to_integer<char>(w.bytes[i]);
         bool const plain = std::all_of(text.begin(), text.end(),
                                        [](char c) { return c >= ' ' && c <= '~' && c != '"' && c != '\\'; });
         if (plain) return "Wire().str(\"" + text + "\")";
      }
      if (n == 1 || n == 2 || n == 4 || n == 8) {
         char const* const put = n == 1 ? "u8" : n == 2 ? "u16" : n == 4 ? "u32" : "u64";
         return "Wire()." + std::string(put) + "(" + std::to_string(w.number(from, n)) + ")";
      }
      return "Wire().hex(\"" + hexOf(w, from, to) + "\")";
   }
   // One frame's body, from its header to its end token.
   static std::string spelled(Wire const& w, std::size_t from, std::size_t to) {
      std::size_t const header = 8 + 4 + 1 + 4 + 4 + 1;
      if (to - from < header + 2 || std::to_integer<int>(w.bytes[from + header]) != 1 ||
          std::to_integer<int>(w.bytes[to - 1]) != 3) {
         return "Wire().hex(\"" + hexOf(w, from - 4, to) + "\")";
      }
      std::uint64_t const entity = w.number(from, 8);
      auto const attribute = static_cast<std::int32_t>(w.number(from + 8, 4));
      std::uint64_t const flag = w.number(from + 12, 1), length = w.number(from + 13, 4), word = w.number(from + 17, 4),
                          final = w.number(from + 21, 1);
      std::size_t const payload = from + header + 1, end = to - 1;
      bool const plain = flag == 0 && word == 0 && final == 0;
      if (attribute == 138 && plain && length == 0 && payload == end)
         return "Wire::destroyed(" + std::to_string(entity) + ")";
      if (attribute == 137 && plain && length == 9 && end - payload == 9 && w.number(payload + 5, 4) == 0) {
         return "Wire::marker(" + std::to_string(entity) + ", " +
                std::to_string(static_cast<std::int32_t>(w.number(payload, 4))) + ", " +
                std::to_string(w.number(payload + 4, 1)) + ")";
      }
      // A whole entity of one type name: u8 1, the name, u8 3, the values, u8 4, its id.
      if (attribute == 136 && entity == 1 && flag == 1 && length == 0 && word == 0 && final == 0 &&
          end - payload >= 15 && w.number(payload, 1) == 1) {
         std::uint64_t const name = w.number(payload + 1, 4);
         std::size_t const values = payload + 5 + static_cast<std::size_t>(name) + 1;
         if (name + 15 <= end - payload && values <= end - 9 && w.number(values - 1, 1) == 3 &&
             w.number(end - 9, 1) == 4) {
            std::string type;
            for (std::size_t i = payload + 5; i < values - 1; ++i) type += std::to_integer<char>(w.bytes[i]);
            return "Wire::wholeEntity(\"" + type + "\", " + payloadOf(w, values, end - 9) + ", " +
                   std::to_string(w.number(end - 8, 8)) + ")";
         }
      }
      return "Wire::record(" + std::to_string(entity) + ", " + std::to_string(attribute) + ", " + std::to_string(flag) +
             ", " + std::to_string(length) + ", " + std::to_string(word) + ", " + std::to_string(final) + ", " +
             payloadOf(w, payload, end) + ")";
   }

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
