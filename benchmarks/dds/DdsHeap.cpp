// The heap that a reliable keyed topic holds per instance at its writer and
// at a late reader in another process, so that a first mount's figures have
// a publish-subscribe middleware's beside them: n devices of k fans each are
// n * k instances of a fan's record, kept last one, transient local, written
// before the reader exists. Each figure is bytes a device, from mallinfo2
// around each step, as the mount benchmark counts its own.
#include "../HeapInUse.h"
#include "FanRecord.h"

#include <dds/dds.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

using Bench::heapInUse;

// Discovery over loopback alone, by unicast, so that the figures do not
// depend on the machine's network.
char const config[] =
    "<CycloneDDS><Domain id=\"any\"><General><Interfaces><NetworkInterface address=\"127.0.0.1\"/>"
    "</Interfaces><AllowMulticast>false</AllowMulticast></General><Discovery>"
    "<ParticipantIndex>auto</ParticipantIndex><Peers><Peer address=\"127.0.0.1\"/></Peers>"
    "</Discovery></Domain></CycloneDDS>";

[[noreturn]] void fail(char const* what, dds_return_t rc) {
   std::fprintf(stderr, "dds_heap: %s: %s\n", what, dds_strretcode(rc));
   std::exit(1);
}

dds_entity_t check(dds_entity_t e, char const* what) {
   if (e < 0) fail(what, e);
   return e;
}

dds_qos_t* stateQos() {
   dds_qos_t* const qos = dds_create_qos();
   dds_qset_reliability(qos, DDS_RELIABILITY_RELIABLE, DDS_SECS(10));
   dds_qset_durability(qos, DDS_DURABILITY_TRANSIENT_LOCAL);
   dds_qset_history(qos, DDS_HISTORY_KEEP_LAST, 1);
   return qos;
}

struct Domain {
   dds_entity_t participant;
   dds_entity_t topic;
   dds_qos_t* qos;
   explicit Domain(dds_domainid_t id)
       : participant(check(dds_create_participant(id, nullptr, nullptr), "participant")),
         topic(check(dds_create_topic(participant, &Bench_FanRecord_desc, "FanRecord", nullptr, nullptr), "topic")),
         qos(stateQos()) {}
   ~Domain() {
      dds_delete_qos(qos);
      dds_delete(participant);
   }
   Domain(Domain const&) = delete;
   Domain& operator=(Domain const&) = delete;
};

// The reader: once told that the writer has written all, joins, reads every
// instance (leaving each in its history, as a copy keeps its state) and
// answers with what its reader and the instances hold.
void readAll(dds_domainid_t id, long instances, int go, int answer) {
   Domain const domain(id);
   char start = 0;
   if (::read(go, &start, 1) != 1) std::exit(1);
   long const before = heapInUse();
   dds_entity_t const reader =
       check(dds_create_reader(domain.participant, domain.topic, domain.qos, nullptr), "reader");
   long seen = 0;
   void* samples[256] = {};
   dds_sample_info_t infos[256];
   auto const deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
   while (seen < instances && std::chrono::steady_clock::now() < deadline) {
      samples[0] = nullptr;
      dds_return_t const n = dds_read_mask(reader, samples, infos, 256, 256, DDS_NOT_READ_SAMPLE_STATE);
      if (n < 0) fail("read", n);
      for (dds_return_t i = 0; i < n; ++i) seen += infos[i].valid_data ? 1 : 0;
      if (n > 0)
         dds_return_loan(reader, samples, n);
      else
         std::this_thread::sleep_for(std::chrono::milliseconds(1));
   }
   long const held = seen == instances ? heapInUse() - before : -1;
   if (::write(answer, &held, sizeof held) != sizeof held) std::exit(1);
}

}  // namespace

int main(int argc, char** argv) {
   long const devices = argc > 1 ? std::atol(argv[1]) : 100000;
   long const fans = argc > 2 ? std::atol(argv[2]) : 1;
   long const instances = devices * fans;
   // A domain of its own per run, so that two runs at once do not meet.
   auto const id = static_cast<dds_domainid_t>(1 + ::getpid() % 200);
   ::setenv("CYCLONEDDS_URI", config, 1);

   int go[2];
   int answer[2];
   if (::pipe(go) != 0 || ::pipe(answer) != 0) return 1;
   pid_t const child = ::fork();
   if (child == 0) {
      ::close(go[1]);
      ::close(answer[0]);
      readAll(id, instances, go[0], answer[1]);
      std::_Exit(0);
   }
   ::close(go[0]);
   ::close(answer[1]);

   long writerBytes = 0;
   long readerBytes = -1;
   {
      Domain const domain(id);
      long const before = heapInUse();
      dds_entity_t const writer =
          check(dds_create_writer(domain.participant, domain.topic, domain.qos, nullptr), "writer");
      for (long d = 0; d < devices; ++d) {
         for (long f = 1; f <= fans; ++f) {
            Bench_FanRecord const sample{static_cast<std::uint32_t>(d), static_cast<std::uint8_t>(f),
                                         static_cast<std::uint32_t>(d)};
            if (dds_return_t const rc = dds_write(writer, &sample); rc < 0) fail("write", rc);
         }
      }
      if (::write(go[1], "g", 1) != 1) return 1;
      if (::read(answer[0], &readerBytes, sizeof readerBytes) != sizeof readerBytes) return 1;
      // Every sample acknowledged, so that what the writer holds is its
      // history and its reader's state, with nothing in flight.
      if (dds_return_t const rc = dds_wait_for_acks(writer, DDS_SECS(30)); rc < 0) fail("acks", rc);
      writerBytes = heapInUse() - before;
   }
   int status = 0;
   ::waitpid(child, &status, 0);
   if (readerBytes < 0) {
      std::fprintf(stderr, "dds_heap: the reader did not read all %ld instances\n", instances);
      return 1;
   }
   auto const perDevice = [&](long bytes) { return static_cast<double>(bytes) / static_cast<double>(devices); };
   std::printf(
       "DdsHeap/%ld/%ld  writer B %.0f a device (%.0f an instance)  reader B %.0f a device (%.0f an instance)\n",
       devices, fans, perDevice(writerBytes), perDevice(writerBytes) / static_cast<double>(fans),
       perDevice(readerBytes), perDevice(readerBytes) / static_cast<double>(fans));
   return 0;
}
