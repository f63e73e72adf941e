// Reactors for the presence signals, the poll settings, the status root and
// the status directory. They write what they hear, in the order they hear
// it, into one log that all reactors of a test share, so a test can compare
// who heard what and when with a single list.
//
//    RootWatch::Log log;
//    auto a = RootWatch::watch<RootWatch::CellWatch>(cells, log, "a");
//    cells->psuPresentGpoIs(Fru::SlotId(2), gpo);
//    log.lines;                                // {"a gpo 2 = psu2/present"}
#pragma once

#include <Ostrel/CellConfig.h>
#include <Ostrel/CliConfig.h>
#include <Ostrel/PowerStatusPtrDir.h>
#include <Ostrel/Status.h>

#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace RootWatch {

struct Log {
   std::vector<std::string> lines;
   std::vector<std::string> taken() { return std::exchange(lines, {}); }
};

// A reactor of interface I that logs under its label. `during` runs inside
// every hook after the line is written: a test throws or changes the
// notifier from there.
template <class I>
class Watch : public I {
 public:
   Watch(Log& log, std::string label) : log_(log), label_(std::move(label)) {}

   std::function<void()> during;

   using I::onNotificationException;
   void onNotificationException(Vyr::AttributeId id) override { write("failed " + std::to_string(id)); }
   void onZeroReferences() override { hear("zero references"); }

 protected:
   void hear(std::string const& what) {
      write(what);
      if (during) during();
   }

 private:
   void write(std::string const& what) { log_.lines.push_back(label_ + " " + what); }

   Log& log_;
   std::string label_;
};

inline std::string nameOf(Vyr::Entity const* e) { return e ? std::string(e->name().view()) : "none"; }

// Writes the slot and what the cell configuration holds for it at that moment.
class CellWatch : public Watch<Hardware::PowerSupply::CellConfig::NotifieeConst> {
 public:
   using NotifieeConst::onPsuPresentGpo;
   using NotifieeConst::onPsuPresentInterrupt;
   using Watch::Watch;

   void onPsuPresentGpo(Fru::SlotId slot) override {
      auto const* entry = typedNotifier()->psuPresentGpo().find(slot);
      hear("gpo " + std::to_string(slot.value()) + " = " + nameOf(entry ? entry->value().get() : nullptr));
   }
   void onPsuPresentInterrupt(Fru::SlotId slot) override {
      auto const* entry = typedNotifier()->psuPresentInterrupt().find(slot);
      hear("interrupt " + std::to_string(slot.value()) + " = " + nameOf(entry ? entry->value().get() : nullptr));
   }
};

// Writes the interval the poll settings hold when told.
class PollWatch : public Watch<Hardware::PowerSupply::CliConfig::NotifieeConst> {
 public:
   using Watch::Watch;

   void onPollInterval() override {
      std::ostringstream text;
      text << "poll " << typedNotifier()->pollInterval();
      hear(text.str());
   }
};

// Writes the name and whether the directory holds a status under it then.
class DirectoryWatch : public Watch<Hardware::PowerSupply::PowerStatusPtrDir::NotifieeConst> {
 public:
   using NotifieeConst::onStatus;
   using Watch::Watch;

   void onStatus(Vyr::Name name) override {
      bool const held = typedNotifier()->status().find(name) != nullptr;
      hear("status " + std::string(name.view()) + (held ? " held" : " gone"));
   }
};

class StatusWatch : public Watch<Hardware::PowerSupply::Status::NotifieeConst> {
 public:
   using Watch::Watch;
};

// A registered reactor bound to `entity`. A weak one holds no reference, so
// the entity can go while the reactor listens.
template <class W, class E>
Vyr::Ptr<W> watch(Vyr::Ptr<E> const& entity, Log& log, std::string label, bool weak = false) {
   auto w = Vyr::make<W>(log, std::move(label));
   w->isWeakReferenceIs(weak);
   w->isRegisteredNotifieeIs(true);
   w->notifierIs(entity);
   return w;
}

// A `during` action that fails the hook.
inline std::function<void()> throwing() {
   return [] { throw std::runtime_error("reactor failed"); };
}

}  // namespace RootWatch
