// Records as a link writes them, split out of its bytes, and written again
// through the log's own writer: what a peer that lies sends, with the ids of
// real entities. The fuzz targets and the simulation share it.
#pragma once

#include <Vyr/Vyr.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace Records {

namespace Log = Vyr::NboAttrLog;

// One record as its sender wrote it.
struct Record {
   Log::MsgHeader header;
   std::vector<std::uint8_t> payload;
};

inline std::uint64_t bigEndian(std::span<std::byte const> bytes) {
   std::uint64_t v = 0;
   for (std::byte b : bytes) v = v << 8 | std::to_integer<std::uint64_t>(b);
   return v;
}

inline void put(std::vector<std::uint8_t>& into, std::uint64_t value, int bytes) {
   for (int i = bytes; i-- > 0;) into.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// Splits what a link wrote into its whole records; a frame cut short at the
// end is left out.
inline std::vector<Record> recordsOf(std::span<std::byte const> bytes) {
   std::vector<Record> all;
   while (bytes.size() >= Log::frameLengthBytes) {
      auto const length = static_cast<std::size_t>(bigEndian(bytes.first(Log::frameLengthBytes)));
      if (bytes.size() < Log::frameLengthBytes + length) break;
      std::span<std::byte const> const body = bytes.subspan(Log::frameLengthBytes, length);
      Record r;
      r.header.entityId = bigEndian(body.subspan(0, 8));
      r.header.attributeId = static_cast<Vyr::AttributeId>(bigEndian(body.subspan(8, 4)));
      r.header.flag = static_cast<std::uint8_t>(bigEndian(body.subspan(12, 1)));
      r.header.length = static_cast<std::uint32_t>(bigEndian(body.subspan(13, 4)));
      r.header.word = static_cast<std::uint32_t>(bigEndian(body.subspan(17, 4)));
      r.header.final = static_cast<std::uint8_t>(bigEndian(body.subspan(21, 1)));
      // Between the begin token after the header and the end token.
      for (std::byte b : body.subspan(Log::msgHeaderBytes + 1, length - Log::msgHeaderBytes - 2)) {
         r.payload.push_back(std::to_integer<std::uint8_t>(b));
      }
      all.push_back(std::move(r));
      bytes = bytes.subspan(Log::frameLengthBytes + length);
   }
   return all;
}

// Whether a record carries its own id at its end: a whole entity, an element.
inline bool endsWithOwnId(Record const& r) {
   return r.payload.size() >= 8 && (r.header.entityId == Log::wholeEntityRecordId ||
                                    (r.header.word == Log::elementRecordWord && r.header.attributeId > 0));
}

inline std::uint64_t ownIdOf(Record const& r) { return bigEndian(std::as_bytes(std::span(r.payload)).last(8)); }

// The same record as the other end would write it: the ids it names flipped,
// so that they name at the receiver what they named at the writer.
inline Record fromOtherSide(Record r) {
   if (r.header.entityId != Log::wholeEntityRecordId) r.header.entityId ^= 1u;
   if (endsWithOwnId(r)) {
      std::uint64_t const own = ownIdOf(r);
      r.payload.resize(r.payload.size() - 8);
      put(r.payload, own ^ 1u, 8);
   }
   return r;
}

// A record framed by the log's own writer, as a peer writes it.
inline std::vector<std::byte> written(Log::Out& out, Log::MsgHeader const& header,
                                      std::span<std::uint8_t const> payload) {
   out.nextHeaderIs(header);
   out << Log::TransactToken::begin;
   for (std::uint8_t b : payload) out << b;
   out << Log::TransactToken::end;
   std::vector<std::byte> bytes(out.queued());
   out.take(bytes);
   return bytes;
}

// Transaction markers and sync modes, with the payloads their records carry.
inline std::vector<std::uint8_t> transactionPayload(Vyr::AttributeId collection, std::uint8_t type, std::uint32_t n) {
   std::vector<std::uint8_t> payload;
   put(payload, static_cast<std::uint32_t>(collection), 4);
   put(payload, type, 1);
   put(payload, n, 4);
   return payload;
}

}  // namespace Records
