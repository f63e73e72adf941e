// What a change, a look-up and a mirrored change cost, each against a
// baseline measured in the same run; a change heard by reactors also beside
// two signal libraries doing the same work. Allocations are counted per
// iteration, and the ratios are printed at the end of the run.
//
//    ./dev bench
#include <Ostrel/Ostrel.h>
#include <Vyr/Vyr.h>
#include <Vyr/log/StreamAdapter.h>

#include "HeapInUse.h"

#include <benchmark/benchmark.h>
#include <sigc++/signal.h>
#include <boost/signals2/signal.hpp>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <new>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::atomic<long> allocations{0};

using Bench::heapInUse;

}  // namespace

// Out of line, as a replacement in another file would be: inlined into a
// benchmark, the compiler would pair the free below with the new it saw.
// Only allocations are counted: the blocks are the allocator's own, with no
// header of ours in what mallinfo2 measures.
[[gnu::noinline]] void* operator new(std::size_t n) {
   void* const p = std::malloc(n != 0 ? n : 1);
   if (!p) throw std::bad_alloc();
   allocations.fetch_add(1, std::memory_order_relaxed);
   return p;
}
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }

namespace {

namespace PS = Hardware::PowerSupply;

// Counts allocations over the timed loop of a benchmark.
class Allocations {
 public:
   explicit Allocations(benchmark::State& state) : state_(state), start_(allocations.load()) {}
   ~Allocations() {
      state_.counters["allocs/op"] =
          benchmark::Counter(static_cast<double>(allocations.load() - start_), benchmark::Counter::kAvgIterations);
   }

 private:
   benchmark::State& state_;
   long start_;
};

struct Heard : PS::Fan::Notifiee {
   long heard = 0;
   void onMaxRpm() override { ++heard; }
};

Vyr::Ptr<PS::Fan> lonelyFan() { return Vyr::make<PS::Fan>(PS::FanId(1), nullptr, nullptr); }

void ChangeWithNoReactor(benchmark::State& state) {
   auto fan = lonelyFan();
   unsigned rpm = 0;
   Allocations const counted(state);
   for (auto _ : state) fan->maxRpmIs(++rpm);
}
BENCHMARK(ChangeWithNoReactor);

// ---------------------------------------------- a change heard by reactors
// Beside the bare loop and two signal libraries: the same change (an equal
// value does nothing; else store, count, tell), heard by the same receivers.
// Each is run five times and reported by its fastest run, the one that the
// machine's other work disturbed least.

void fastestOfFive(benchmark::internal::Benchmark* b) {
   b->Repetitions(5)
       ->ComputeStatistics("min", [](std::vector<double> const& v) { return *std::min_element(v.begin(), v.end()); })
       ->ReportAggregatesOnly(true);
}

std::vector<Vyr::Ptr<Heard>> receivers(benchmark::State const& state) {
   std::vector<Vyr::Ptr<Heard>> made;
   for (int i = 0; i < state.range(0); ++i) made.push_back(Vyr::make<Heard>());
   return made;
}

// A benchmark whose receivers missed a change measured nothing.
void checkEveryoneHeard(benchmark::State& state, std::vector<Vyr::Ptr<Heard>> const& heard) {
   for (auto const& r : heard) {
      if (r->heard != static_cast<long>(state.iterations())) state.SkipWithError("a receiver missed a change");
   }
}

void listenTo(Vyr::Ptr<PS::Fan> const& fan, std::vector<Vyr::Ptr<Heard>> const& reactors) {
   for (auto const& r : reactors) {
      r->isRegisteredNotifieeIs(true);
      r->notifierIs(fan);
   }
}

void ChangeHeardByReactors(benchmark::State& state) {
   auto const fan = lonelyFan();
   auto const reactors = receivers(state);
   listenTo(fan, reactors);
   unsigned rpm = 0;
   {
      Allocations const counted(state);
      for (auto _ : state) fan->maxRpmIs(++rpm);
   }
   checkEveryoneHeard(state, reactors);
}
BENCHMARK(ChangeHeardByReactors)->Arg(1)->Arg(8)->Apply(fastestOfFive);

// The fan's change told through a signal of the library.
template <class Signal>
struct SignalledFan {
   unsigned maxRpm = 0;
   std::uint32_t changeCount = 0;
   Signal maxRpmChanged;

   void maxRpmIs(unsigned value) {
      if (maxRpm == value) return;
      maxRpm = value;
      ++changeCount;
      maxRpmChanged();
   }
};

using SigcSignal = sigc::signal<void()>;
using Signals2Signal = boost::signals2::signal<void()>;

template <class Signal>
void ChangeHeardThroughSignal(benchmark::State& state) {
   SignalledFan<Signal> fan;
   auto const heard = receivers(state);
   for (auto const& r : heard) fan.maxRpmChanged.connect([receiver = r.get()] { receiver->onMaxRpm(); });
   unsigned rpm = 0;
   {
      Allocations const counted(state);
      for (auto _ : state) fan.maxRpmIs(++rpm);
   }
   benchmark::DoNotOptimize(fan.changeCount);
   checkEveryoneHeard(state, heard);
}
BENCHMARK_TEMPLATE(ChangeHeardThroughSignal, SigcSignal)->Arg(1)->Arg(8)->Apply(fastestOfFive);
BENCHMARK_TEMPLATE(ChangeHeardThroughSignal, Signals2Signal)->Arg(1)->Arg(8)->Apply(fastestOfFive);

// The bare loop a change is held against: counted pointers copied into a
// vector, then one virtual call each.
void BareSnapshotLoop(benchmark::State& state) {
   auto const reactors = receivers(state);
   {
      Allocations const counted(state);
      for (auto _ : state) {
         std::vector<Vyr::Ptr<Vyr::PtrInterface::NotifieeConst>> snapshot(reactors.begin(), reactors.end());
         for (auto const& r : snapshot) static_cast<PS::Fan::NotifieeConst&>(*r).onMaxRpm();
         benchmark::DoNotOptimize(snapshot.data());
      }
   }
   checkEveryoneHeard(state, reactors);
}
BENCHMARK(BareSnapshotLoop)->Arg(1)->Arg(8)->Apply(fastestOfFive);

// The same loop over the fan's own reactor list: the copy follows the links
// that lie in the reactors, one dependent load a reactor, as ours must.
void BareSnapshotLoopOverTheLinks(benchmark::State& state) {
   auto const fan = lonelyFan();
   auto const reactors = receivers(state);
   listenTo(fan, reactors);
   auto const& list = PS::Fan::vyrReactorList(*fan);
   {
      Allocations const counted(state);
      for (auto _ : state) {
         std::vector<Vyr::Ptr<Vyr::PtrInterface::NotifieeConst>> snapshot;
         snapshot.reserve(list.count());
         for (auto* r = list.head(); r; r = static_cast<decltype(r)>(r->vyrListNext())) snapshot.emplace_back(r);
         for (auto const& r : snapshot) static_cast<PS::Fan::NotifieeConst&>(*r).onMaxRpm();
         benchmark::DoNotOptimize(snapshot.data());
      }
   }
   checkEveryoneHeard(state, reactors);
}
BENCHMARK(BareSnapshotLoopOverTheLinks)->Arg(1)->Arg(8)->Apply(fastestOfFive);

// --------------------------------------- end of a change heard by reactors

Vyr::Ptr<PS::Config> rootOf(unsigned devices) {
   auto config = PS::configFactory("psu");
   for (unsigned slot = 0; slot < devices; ++slot)
      config->powerSupplyIs(slot, slot, slot, nullptr, Fru::GenerationId(1));
   return config;
}

// The same keys in the same random order for both look-ups.
std::vector<unsigned> randomSlots(unsigned n) {
   std::vector<unsigned> slots(1 << 16);
   std::uint32_t x = 12345;
   for (unsigned& s : slots) s = (x = x * 1664525u + 1013904223u) % n;
   return slots;
}

// What a look-up does with the device it found. With `ReadTheMember` it reads
// the device's key (no counter changes): what a caller that uses what it found
// adds, on either side. The keys are summed, so that each is loaded and not
// only its address taken.
template <bool ReadTheMember>
void useFound(PS::Device const* found, unsigned& keys) {
   if constexpr (ReadTheMember) {
      keys += vyrMapKey(*found);
      benchmark::DoNotOptimize(keys);
   } else {
      benchmark::DoNotOptimize(found);
   }
}

template <bool ReadTheMember>
void KeyedLookUp(benchmark::State& state) {
   auto const n = static_cast<unsigned>(state.range(0));
   auto const config = rootOf(n);
   auto const slots = randomSlots(n);
   std::size_t i = 0;
   unsigned keys = 0;
   Allocations const counted(state);
   for (auto _ : state) useFound<ReadTheMember>(config->powerSupply().find(slots[i++ & 0xffff]), keys);
}
BENCHMARK_TEMPLATE(KeyedLookUp, false)->Arg(100000);
BENCHMARK_TEMPLATE(KeyedLookUp, true)->Arg(100000);

template <bool ReadTheMember>
void UnorderedMapLookUp(benchmark::State& state) {
   auto const n = static_cast<unsigned>(state.range(0));
   auto const config = rootOf(n);
   std::unordered_map<unsigned, PS::Device*> map;
   for (PS::Device* d : config->powerSupply()) map.emplace(d->slot(), d);
   auto const slots = randomSlots(n);
   std::size_t i = 0;
   unsigned keys = 0;
   for (auto _ : state) useFound<ReadTheMember>(map.find(slots[i++ & 0xffff])->second, keys);
}
BENCHMARK_TEMPLATE(UnorderedMapLookUp, false)->Arg(100000);
BENCHMARK_TEMPLATE(UnorderedMapLookUp, true)->Arg(100000);

// A root mounted on one end of a link, and what moves its bytes to the other.
struct Mirrored {
   Vyr::Ptr<PS::Config> config = PS::configFactory("psu");
   Vyr::Ptr<Vyr::Link> owner = Vyr::make<Vyr::Link>("mirror");
   Vyr::Ptr<Vyr::Link> mirror = Vyr::make<Vyr::Link>("owner");
   std::vector<std::byte> buffer = std::vector<std::byte>(256 * 1024);

   Mirrored() {
      owner->mountIs(config);
      pump();
   }
   void pump() {
      while (std::size_t const n = owner->take(buffer)) mirror->give({buffer.data(), n});
   }
};

// One change written, taken, given and applied on the mirror, in batches of 64.
void MirroredChange(benchmark::State& state) {
   Mirrored m;
   auto fan = m.config->powerSupplyIs(1, 1, 1, nullptr, Fru::GenerationId(1))->fanIs(PS::FanId(1), nullptr, nullptr);
   auto const pump = [&] { m.pump(); };
   pump();
   unsigned rpm = 0;
   Allocations const counted(state);
   for (auto _ : state) {
      for (int i = 0; i < 64; ++i) fan->maxRpmIs(++rpm);
      pump();
   }
   state.SetItemsProcessed(state.iterations() * 64);
}
BENCHMARK(MirroredChange)->Apply(fastestOfFive);

void LocalChangeBatch(benchmark::State& state) {
   auto fan = lonelyFan();
   auto r = Vyr::make<Heard>();
   r->isRegisteredNotifieeIs(true);
   r->notifierIs(fan);
   unsigned rpm = 0;
   for (auto _ : state) {
      for (int i = 0; i < 64; ++i) fan->maxRpmIs(++rpm);
   }
   state.SetItemsProcessed(state.iterations() * 64);
}
BENCHMARK(LocalChangeBatch)->Apply(fastestOfFive);

// ------------------------------------------------ changes over a Unix socket
// A mutator in a child process changes a fan's maxRpm as many times as fill
// one of its link's 64 KiB chunks whenever the link has handed all it had to
// the socket, and a reactor in this process hears each change on the mirror.
// Against it, a loop that carries the bytes of the same record through a
// socket pair of its own: the child writes them in chunks of the same size,
// and this process reads them, with no link at either end. An iteration is
// the same number of records on both sides.

constexpr long recordsPerIteration = 64L * 64;
constexpr std::size_t socketChunk = std::size_t{64} * 1024;

// The bytes of one maxRpm change, as the link frames it.
std::vector<std::byte> maxRpmRecord() {
   Mirrored m;
   auto fan = m.config->powerSupplyIs(1, 1, 1, nullptr, Fru::GenerationId(1))->fanIs(PS::FanId(1), nullptr, nullptr);
   m.pump();
   fan->maxRpmIs(1);
   std::size_t const n = m.owner->take(m.buffer);
   return {m.buffer.begin(), m.buffer.begin() + static_cast<std::ptrdiff_t>(n)};
}

// A socket pair whose second end is handed to a child process running `body`;
// the child ends when the body returns, and is waited for with the pair.
class ChildOverASocket {
 public:
   template <class Body>
   explicit ChildOverASocket(Body body) {
      if (::socketpair(AF_UNIX, SOCK_STREAM, 0, fds_) != 0) std::abort();
      pid_ = ::fork();
      if (pid_ < 0) std::abort();
      if (pid_ == 0) {
         ::close(fds_[0]);
         try {
            body(fds_[1]);
         } catch (...) {
         }
         ::_exit(0);
      }
      ::close(fds_[1]);
   }
   ~ChildOverASocket() {
      ::close(fds_[0]);
      ::waitpid(pid_, nullptr, 0);
   }
   ChildOverASocket(ChildOverASocket const&) = delete;
   ChildOverASocket& operator=(ChildOverASocket const&) = delete;

   int socket() const { return fds_[0]; }

 private:
   int fds_[2] = {-1, -1};
   pid_t pid_ = -1;
};

void changeFansOverASocket(int socket, std::size_t changesPerChunk) {
   auto config = PS::configFactory("psu");
   auto fan = config->powerSupplyIs(1, 1, 1, nullptr, Fru::GenerationId(1))->fanIs(PS::FanId(1), nullptr, nullptr);
   auto link = Vyr::make<Vyr::Link>("reactor");
   link->mountIs(config);
   unsigned rpm = 0;
   pollfd room{socket, POLLOUT, 0};
   for (;;) {
      if (link->idle()) {
         for (std::size_t i = 0; i < changesPerChunk; ++i) fan->maxRpmIs(++rpm);
      }
      if (!link->transfer(socket)) return;
      if (!link->idle()) ::poll(&room, 1, -1);
   }
}

void ChangesOverASocket(benchmark::State& state) {
   std::size_t const changesPerChunk = socketChunk / maxRpmRecord().size();
   ChildOverASocket const mutator([changesPerChunk](int socket) { changeFansOverASocket(socket, changesPerChunk); });
   auto link = Vyr::make<Vyr::Link>("mutator");
   pollfd given{mutator.socket(), POLLIN, 0};
   auto const step = [&] {
      ::poll(&given, 1, -1);
      if (!link->transfer(mutator.socket())) std::abort();
   };
   Vyr::Ptr<PS::Config> copy;
   while (!(copy = link->mirror<PS::Config>("psu")) || !copy->powerSupply(1) ||
          !copy->powerSupply(1)->fan(PS::FanId(1))) {
      step();
   }
   auto heard = Vyr::make<Heard>();
   heard->isRegisteredNotifieeIs(true);
   heard->notifierIs(copy->powerSupply(1)->fan(PS::FanId(1)));
   long wanted = 0;
   for (auto _ : state) {
      wanted += recordsPerIteration;
      while (heard->heard < wanted) step();
   }
   state.SetItemsProcessed(state.iterations() * recordsPerIteration);
}
BENCHMARK(ChangesOverASocket)->Apply(fastestOfFive);

void RecordBytesOverASocket(benchmark::State& state) {
   std::vector<std::byte> const record = maxRpmRecord();
   ChildOverASocket const writer([&record](int socket) {
      std::vector<std::byte> chunk;
      while (chunk.size() + record.size() <= socketChunk) chunk.insert(chunk.end(), record.begin(), record.end());
      while (::send(socket, chunk.data(), chunk.size(), MSG_NOSIGNAL) > 0) {
      }
   });
   std::vector<std::byte> chunk(socketChunk);
   std::size_t got = 0;
   std::size_t wanted = 0;
   for (auto _ : state) {
      wanted += recordsPerIteration * record.size();
      while (got < wanted) {
         ssize_t const n = ::recv(writer.socket(), chunk.data(), chunk.size(), 0);
         if (n <= 0) std::abort();
         got += static_cast<std::size_t>(n);
      }
   }
   state.SetItemsProcessed(state.iterations() * recordsPerIteration);
   state.counters["record bytes"] = static_cast<double>(record.size());
}
BENCHMARK(RecordBytesOverASocket)->Apply(fastestOfFive);

// ----------------------------------------- end of changes over a Unix socket

// A small entity made from a name and dropped, with thread-safe pointers
// off (0) and on (1), against new and delete of an object of its size.
void MakeAndDropEntity(benchmark::State& state) {
   Vyr::VFPtrInterface::enableThreadSafePointers = state.range(0) != 0;
   Vyr::Name const name("t-status");
   Allocations const counted(state);
   for (auto _ : state) {
      auto status = Vyr::make<Environment::Temperature::TempSensorStatus>(name);
      benchmark::DoNotOptimize(status.get());
   }
   Vyr::VFPtrInterface::enableThreadSafePointers = false;
}
BENCHMARK(MakeAndDropEntity)->Arg(0)->Arg(1)->Apply(fastestOfFive);

void NewAndDeleteOfTheSameSize(benchmark::State& state) {
   struct Same {
      alignas(Environment::Temperature::TempSensorStatus)
          std::byte bytes[sizeof(Environment::Temperature::TempSensorStatus)];
   };
   Allocations const counted(state);
   for (auto _ : state) {
      auto* const same = new Same;
      benchmark::DoNotOptimize(same);
      delete same;
   }
}
BENCHMARK(NewAndDeleteOfTheSameSize)->Apply(fastestOfFive);

// Both links made, the root of n devices mounted, and all it sends applied
// at the other end, which makes the copy.
struct MountedPair {
   Vyr::Ptr<Vyr::Link> owner = Vyr::make<Vyr::Link>("mirror");
   Vyr::Ptr<Vyr::Link> mirror = Vyr::make<Vyr::Link>("owner");
   MountedPair(Vyr::Ptr<PS::Config> const& config, std::vector<std::byte>& buffer) {
      owner->mountIs(config);
      while (std::size_t const n = owner->take(buffer)) mirror->give({buffer.data(), n});
   }
};

// The first mount; dropping the links is another operation, timed below.
void FirstMount(benchmark::State& state) {
   auto const config = rootOf(static_cast<unsigned>(state.range(0)));
   std::vector<std::byte> buffer(256 * 1024);
   for (auto _ : state) {
      std::optional<MountedPair> pair;
      pair.emplace(config, buffer);
      state.PauseTiming();
      pair.reset();
      state.ResumeTiming();
   }
   state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(FirstMount)->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Apply(fastestOfFive);

// Both links of a first mount dropped, which takes the copy down with them.
void FirstMountDropped(benchmark::State& state) {
   auto const config = rootOf(static_cast<unsigned>(state.range(0)));
   std::vector<std::byte> buffer(256 * 1024);
   for (auto _ : state) {
      state.PauseTiming();
      std::optional<MountedPair> pair;
      pair.emplace(config, buffer);
      state.ResumeTiming();
      pair.reset();
   }
   state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(FirstMountDropped)->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Apply(fastestOfFive);

// ------------------------------------------------------ heap a device
// The heap that a first mount of n devices of k fans each takes, from
// mallinfo2 around each step: the state alone; the owner's with its link
// mounted and all that it sends taken; and the reader's, in a child process
// forked before the state was made, once it has applied all of it from a
// Unix socket: its copy and its link. Each figure is bytes a device, each
// ratio against the state alone; the peaks are the most that either end
// held after any one transfer while the mount was under way.

// Entities a mount of n devices of k fans each brings to the peer: each
// device, its fans, the root.
std::uint32_t entitiesOf(unsigned devices, unsigned fans) { return devices * (1 + fans) + 1; }

Vyr::Ptr<PS::Config> rootOf(unsigned devices, unsigned fans) {
   auto config = PS::configFactory("psu");
   for (unsigned slot = 0; slot < devices; ++slot) {
      auto const device = config->powerSupplyIs(slot, slot, slot, nullptr, Fru::GenerationId(1));
      for (unsigned id = 1; id <= fans; ++id) device->fanIs(PS::FanId(static_cast<std::uint8_t>(id)), nullptr, nullptr);
   }
   return config;
}

// The reader: applies what comes until the owner shuts its side, then
// answers with the heap that its copy and link hold and the most they held
// meanwhile, or nothing when the copy lacks devices.
void readAMount(int socket, int answer, unsigned devices, unsigned fans) {
   long const before = heapInUse();
   Vyr::Link::Limits limits;
   limits.peerEntities = std::max(limits.peerEntities, entitiesOf(devices, fans));
   auto const link = Vyr::make<Vyr::Link>("owner", std::size_t{256} * 1024, limits);
   pollfd given{socket, POLLIN, 0};
   long held[2] = {0, 0};
   while (link->transfer(socket)) {
      held[1] = std::max(held[1], heapInUse() - before);
      ::poll(&given, 1, -1);
   }
   held[0] = heapInUse() - before;
   held[1] = std::max(held[1], held[0]);
   auto const copy = link->mirror<PS::Config>("psu");
   if (!copy || copy->powerSupply().size() != devices) return;
   if (::write(answer, held, sizeof held) != sizeof held) std::abort();
}

void MountHeap(benchmark::State& state) {
   auto const devices = static_cast<unsigned>(state.range(0));
   auto const fans = static_cast<unsigned>(state.range(1));
   int answer[2];
   if (::pipe(answer) != 0) std::abort();
   ChildOverASocket const reader([&](int socket) { readAMount(socket, answer[1], devices, fans); });
   ::close(answer[1]);
   long stateBytes = 0;
   long ownerBytes = 0;
   long ownerPeak = 0;
   long readerBytes[2] = {0, 0};
   for (auto _ : state) {
      long const before = heapInUse();
      auto const config = rootOf(devices, fans);
      stateBytes = heapInUse() - before;
      auto const link = Vyr::make<Vyr::Link>("reader");
      link->mountIs(config);
      pollfd room{reader.socket(), POLLOUT, 0};
      while (link->transfer(reader.socket()) && !link->idle()) {
         ownerPeak = std::max(ownerPeak, heapInUse() - before);
         ::poll(&room, 1, -1);
      }
      ownerBytes = heapInUse() - before;
      ::shutdown(reader.socket(), SHUT_WR);
      if (::read(answer[0], readerBytes, sizeof readerBytes) != sizeof readerBytes) {
         state.SkipWithError("the reader's copy is not whole");
      }
   }
   ::close(answer[0]);
   auto const perDevice = [&](long bytes) { return static_cast<double>(bytes) / devices; };
   state.counters["state B"] = perDevice(stateBytes);
   state.counters["owner B"] = perDevice(ownerBytes);
   state.counters["owner peak B"] = perDevice(std::max(ownerPeak, ownerBytes));
   state.counters["reader B"] = perDevice(readerBytes[0]);
   state.counters["reader peak B"] = perDevice(readerBytes[1]);
   state.counters["owner/state"] = static_cast<double>(ownerBytes) / static_cast<double>(stateBytes);
   state.counters["reader/state"] = static_cast<double>(readerBytes[0]) / static_cast<double>(stateBytes);
}
BENCHMARK(MountHeap)->Args({100000, 1})->Args({100000, 4})->Iterations(1)->Unit(benchmark::kMillisecond);

// ----------------------------------------------- end of heap a device

// n devices made and each found once, under slots 1 to n or under slots
// k<<16, alike in the bits that choose the bucket; with a mirror, the root
// is mounted and made again at the other end, which finds each slot as it goes.
void DevicesUnderSlots(benchmark::State& state) {
   auto const n = static_cast<unsigned>(state.range(0));
   auto const shift = static_cast<unsigned>(state.range(1));
   bool const mirrored = state.range(2) != 0;
   std::vector<std::byte> buffer(256 * 1024);
   for (auto _ : state) {
      auto config = PS::configFactory("psu");
      for (unsigned k = 1; k <= n; ++k) config->powerSupplyIs(k << shift, k, k, nullptr, Fru::GenerationId(1));
      for (unsigned k = 1; k <= n; ++k) benchmark::DoNotOptimize(config->powerSupply().find(k << shift));
      if (mirrored) {
         auto owner = Vyr::make<Vyr::Link>("mirror");
         auto mirror = Vyr::make<Vyr::Link>("owner");
         owner->mountIs(config);
         while (std::size_t const taken = owner->take(buffer)) mirror->give({buffer.data(), taken});
      }
   }
   state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(DevicesUnderSlots)
    ->Args({16000, 0, 0})
    ->Args({16000, 16, 0})
    ->Args({16000, 0, 1})
    ->Args({16000, 16, 1})
    ->Unit(benchmark::kMillisecond);

// A whole transfer of n devices begun and abandoned by the peer, marker by
// marker, at a mirror: what a 37-byte marker costs does not grow with the
// collection it names.
std::vector<std::byte> transferMarker(std::uint64_t entityId, std::uint8_t type) {
   std::vector<std::byte> record;
   auto const put = [&](std::uint64_t value, int bytes) {
      for (int i = bytes - 1; i >= 0; --i) record.push_back(static_cast<std::byte>(value >> (8 * i)));
   };
   put(33, 4);        // the length of what follows
   put(entityId, 8);  // the entity
   put(137, 4);       // a transaction marker
   put(0, 1), put(9, 4), put(0, 4), put(0, 1), put(1, 1);
   put(258, 4);  // of the devices
   put(type, 1), put(0, 4), put(3, 1);
   return record;
}

void AbandonedTransfers(benchmark::State& state) {
   auto const n = static_cast<unsigned>(state.range(0));
   auto const config = rootOf(n);
   auto owner = Vyr::make<Vyr::Link>("mirror");
   auto mirror = Vyr::make<Vyr::Link>("owner");
   owner->mountIs(config);
   std::vector<std::byte> buffer(256 * 1024);
   while (std::size_t const taken = owner->take(buffer)) mirror->give({buffer.data(), taken});
   auto const copy = mirror->mirror<PS::Config>("psu");
   auto const id = copy->vyrNboAttrLogSa(Vyr::Ptr<Vyr::NboAttrLog::Out const>(&mirror->out()))->entityId();
   std::vector<std::byte> markers = transferMarker(Vyr::NboAttrLog::In::localId(id), 0);
   for (std::byte const b : transferMarker(Vyr::NboAttrLog::In::localId(id), 1)) markers.push_back(b);
   for (auto _ : state) mirror->give(markers);
   if (copy->powerSupply().size() != n) state.SkipWithError("an abandoned transfer removed devices");
}
BENCHMARK(AbandonedTransfers)->Arg(1000)->Arg(100000)->Apply(fastestOfFive);

// Changes to 100 fans while the peer reads nothing: what stays owed is one
// record per fan; the heap grows by little more than the output (64 KiB),
// and when the peer reads, that output and a record per fan go out.
void ChangesWhileThePeerReadsNothing(benchmark::State& state) {
   auto config = PS::configFactory("psu");
   std::vector<Vyr::Ptr<PS::Fan>> fans;
   for (unsigned slot = 0; slot < 25; ++slot) {
      auto d = config->powerSupplyIs(slot, slot, slot, nullptr, Fru::GenerationId(1));
      for (unsigned id = 1; id <= 4; ++id)
         fans.push_back(d->fanIs(PS::FanId(static_cast<std::uint8_t>(id)), nullptr, nullptr));
   }
   auto owner = Vyr::make<Vyr::Link>("mirror", 64 * 1024);
   auto mirror = Vyr::make<Vyr::Link>("owner");
   owner->mountIs(config);
   std::vector<std::byte> buffer(64 * 1024);
   while (std::size_t const n = owner->take(buffer)) mirror->give({buffer.data(), n});
   long const before = heapInUse();
   unsigned rpm = 0;
   for (auto _ : state) {
      for (int i = 0; i < 10000; ++i, ++rpm) fans[rpm % fans.size()]->maxRpmIs(rpm);
   }
   state.counters["heap growth KiB"] = static_cast<double>(heapInUse() - before) / 1024;
   // Then the peer reads: what went out, counted in framed records.
   std::vector<std::byte> sent;
   while (std::size_t const n = owner->take(buffer)) sent.insert(sent.end(), buffer.begin(), buffer.begin() + n);
   std::size_t records = 0;
   for (std::size_t at = 0; at + 4 <= sent.size(); ++records) {
      std::uint32_t length = 0;
      for (std::size_t k = 0; k < 4; ++k) length = length << 8 | std::to_integer<std::uint32_t>(sent[at + k]);
      at += 4 + length;
   }
   state.counters["then sent KiB"] = static_cast<double>(sent.size()) / 1024;
   state.counters["then records"] = static_cast<double>(records);
}
BENCHMARK(ChangesWhileThePeerReadsNothing)->Iterations(100);

// Devices made and deleted over one link while the peer keeps reading: the
// heap stays where it was at both ends.
void ChurnOverALink(benchmark::State& state) {
   Mirrored m;
   auto& config = m.config;
   auto const pump = [&] { m.pump(); };
   long before = 0;
   unsigned slot = 0;
   for (auto _ : state) {
      for (int i = 0; i < 1000; ++i, ++slot) {
         config->powerSupplyIs(slot % 64, 1, 1, nullptr, Fru::GenerationId(1));
         config->powerSupplyDel(slot % 64);
      }
      pump();
      if (before == 0) before = heapInUse();
   }
   state.counters["heap growth KiB"] = static_cast<double>(heapInUse() - before) / 1024;
}
BENCHMARK(ChurnOverALink)->Iterations(1000);

// ------------------------------------------------------------------ ratios

// Each figure against its baseline, by their names in this run.
struct Ratio {
   char const* measured;
   char const* baseline;
   // The baseline's items per one of the measured's, where they differ.
   double perItem = 1;
};
constexpr Ratio ratios[] = {
    {"ChangeHeardByReactors/1", "BareSnapshotLoop/1"},
    {"ChangeHeardByReactors/8", "BareSnapshotLoop/8"},
    {"ChangeHeardByReactors/1", "BareSnapshotLoopOverTheLinks/1"},
    {"ChangeHeardByReactors/8", "BareSnapshotLoopOverTheLinks/8"},
    {"ChangeHeardByReactors/1", "ChangeHeardThroughSignal<SigcSignal>/1"},
    {"ChangeHeardByReactors/8", "ChangeHeardThroughSignal<SigcSignal>/8"},
    {"ChangeHeardByReactors/1", "ChangeHeardThroughSignal<Signals2Signal>/1"},
    {"ChangeHeardByReactors/8", "ChangeHeardThroughSignal<Signals2Signal>/8"},
    {"KeyedLookUp<false>/100000", "UnorderedMapLookUp<false>/100000"},
    {"KeyedLookUp<true>/100000", "UnorderedMapLookUp<true>/100000"},
    {"MirroredChange", "LocalChangeBatch"},
    {"ChangesOverASocket", "RecordBytesOverASocket"},
    {"FirstMount/100000", "FirstMount/1000", 100},
    {"FirstMount/1000000", "FirstMount/1000", 1000},
    {"FirstMountDropped/100000", "FirstMountDropped/1000", 100},
    {"FirstMountDropped/1000000", "FirstMountDropped/1000", 1000},
    {"AbandonedTransfers/100000", "AbandonedTransfers/1000"},
    {"MakeAndDropEntity/0", "NewAndDeleteOfTheSameSize"},
    {"MakeAndDropEntity/1", "NewAndDeleteOfTheSameSize"},
};

// The console's report, then the ratios of the pairs that both ran: of the
// fastest run where a benchmark repeats.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
   RatioReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Color : OO_None) {}

   void ReportRuns(std::vector<Run> const& runs) override {
      for (Run const& run : runs) {
         if (run.error_occurred) continue;
         bool const fastest = run.run_type == Run::RT_Aggregate && run.aggregate_name == "min";
         if (!fastest && run.run_type != Run::RT_Iteration) continue;
         // By the name without its repetitions.
         std::string name = run.run_name.function_name;
         if (!run.run_name.args.empty()) name += "/" + run.run_name.args;
         realTimes_[name] = run.GetAdjustedRealTime();
      }
      ConsoleReporter::ReportRuns(runs);
   }

   void Finalize() override {
      ConsoleReporter::Finalize();
      bool first = true;
      for (Ratio const& r : ratios) {
         auto const measured = realTimes_.find(r.measured);
         auto const baseline = realTimes_.find(r.baseline);
         if (measured == realTimes_.end() || baseline == realTimes_.end()) continue;
         if (std::exchange(first, false)) std::printf("\nratios of real time within this run:\n");
         std::printf("  %-28s / %-44s %6.2f\n", r.measured, r.baseline,
                     measured->second / (baseline->second * r.perItem));
      }
   }

 private:
   std::map<std::string, double> realTimes_;
};

}  // namespace

int main(int argc, char** argv) {
   benchmark::Initialize(&argc, argv);
   if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
   RatioReporter reporter;
   benchmark::RunSpecifiedBenchmarks(&reporter);
   benchmark::Shutdown();
   return 0;
}
