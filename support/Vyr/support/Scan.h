// Scanners for the text forms of values: each reads one value at the start
// of a byte range and says how many bytes it used, or why it could not.
// They throw nothing and allocate only for the string they return.
//
//    integers  -12  +7  18446744073709551615
//    doubles   the shortest text that reads back as the same double; inf, nan
//    bools     true  false
//    strings   "a \"quoted\" text\x01"   (any byte: \\ \" \n \r \t \xHH)
#pragma once

#include <Vyr/support/Cxx20.h>

#include <charconv>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <system_error>

namespace Vyr::Scan {

enum class Status { ok, noValue, outOfRange };

template <class T>
struct Result {
   T value{};
   std::size_t used = 0;
   Status status = Status::noValue;
   explicit operator bool() const noexcept { return status == Status::ok; }
};

// A signed or unsigned integer of type I; a '+' or, for signed types, '-'
// may lead. Digits that overflow I give outOfRange, with every digit used.
template <class I>
Result<I> integer(std::string_view s) noexcept {
   Result<I> r;
   std::size_t pos = 0;
   bool negative = false;
   if (pos < s.size() && (s[pos] == '+' || s[pos] == '-')) {
      negative = s[pos] == '-';
      ++pos;
   }
   std::size_t const digitsAt = pos;
   while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') ++pos;
   if (pos == digitsAt) return r;
   r.used = pos;
   if (negative && !std::numeric_limits<I>::is_signed) {
      bool const zero = s.substr(digitsAt, pos - digitsAt).find_first_not_of('0') == std::string_view::npos;
      r.status = zero ? Status::ok : Status::outOfRange;
      return r;
   }
   auto const [end, ec] = std::from_chars(s.data() + (negative ? digitsAt - 1 : digitsAt), s.data() + pos, r.value);
   (void)end;
   r.status = ec == std::errc() ? Status::ok : Status::outOfRange;
   if (!r) r.value = I{};
   return r;
}

inline Result<double> floating(std::string_view s) noexcept {
   Result<double> r;
   std::size_t pos = s.size() > 0 && s[0] == '+' ? 1 : 0;
   if (pos == 1 && s.size() > 1 && s[1] == '-') return r;  // one sign at most
   auto const [end, ec] = std::from_chars(s.data() + pos, s.data() + s.size(), r.value);
   if (ec == std::errc::invalid_argument) return r;
   r.used = static_cast<std::size_t>(end - s.data());
   r.status = ec == std::errc() ? Status::ok : Status::outOfRange;
   return r;
}

inline Result<bool> boolean(std::string_view s) noexcept {
   Result<bool> r;
   for (bool v : {true, false}) {
      std::string_view const word = v ? "true" : "false";
      if (s.substr(0, word.size()) == word) {
         r.value = v;
         r.used = word.size();
         r.status = Status::ok;
      }
   }
   return r;
}

inline int hexDigit(char c) noexcept {
   if (c >= '0' && c <= '9') return c - '0';
   if (c >= 'a' && c <= 'f') return c - 'a' + 10;
   if (c >= 'A' && c <= 'F') return c - 'A' + 10;
   return -1;
}

// A string in double or single quotes; the escapes are those that
// appendQuoted writes.
inline Result<std::string> quotedString(std::string_view s) {
   Result<std::string> r;
   if (s.empty() || (s[0] != '"' && s[0] != '\'')) return r;
   char const quote = s[0];
   std::size_t pos = 1;
   while (pos < s.size()) {
      char c = s[pos++];
      if (c == quote) {
         r.used = pos;
         r.status = Status::ok;
         return r;
      }
      if (c != '\\') {
         r.value.push_back(c);
         continue;
      }
      if (pos >= s.size()) break;
      switch (char e = s[pos++]) {
         case 'n':
            r.value.push_back('\n');
            break;
         case 'r':
            r.value.push_back('\r');
            break;
         case 't':
            r.value.push_back('\t');
            break;
         case '\\':
         case '\'':
         case '"':
            r.value.push_back(e);
            break;
         case 'x': {
            int const hi = pos < s.size() ? hexDigit(s[pos]) : -1;
            int const lo = pos + 1 < s.size() ? hexDigit(s[pos + 1]) : -1;
            if (hi < 0 || lo < 0) return Result<std::string>{};
            r.value.push_back(static_cast<char>(hi * 16 + lo));
            pos += 2;
            break;
         }
         default:
            return Result<std::string>{};
      }
   }
   r.value.clear();  // no closing quote
   return r;
}

inline void appendQuoted(std::string& out, std::string_view bytes) {
   static constexpr char hex[] = "0123456789abcdef";
   out.push_back('"');
   for (char c : bytes) {
      auto const u = static_cast<unsigned char>(c);
      switch (c) {
         case '"':
            out += "\\\"";
            break;
         case '\\':
            out += "\\\\";
            break;
         case '\n':
            out += "\\n";
            break;
         case '\r':
            out += "\\r";
            break;
         case '\t':
            out += "\\t";
            break;
         default:
            if (u < 0x20 || u >= 0x7f) {
               out += "\\x";
               out.push_back(hex[u >> 4]);
               out.push_back(hex[u & 15]);
            } else {
               out.push_back(c);
            }
      }
   }
   out.push_back('"');
}

inline void appendDouble(std::string& out, double v) {
   char buf[32];
   auto const [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
   (void)ec;  // 32 bytes hold every double's shortest form
   out.append(buf, end);
}

}  // namespace Vyr::Scan
