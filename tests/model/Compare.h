// Whether a mirrored configuration root equals its owner, read through the
// plain accessors; the first difference as text, empty when there is none.
#pragma once

#include <Ostrel/Config.h>

#include <cmath>
#include <string>

namespace EntityFixtures {

// Checks run from cheap to detailed: root names, collection sizes, the root's descriptors, then
// each device with its descriptor, sensors and fans. The first mismatch returns at once, so later
// checks may rely on earlier ones having passed. The two roots hold separate objects, so
// references are matched by entity name and a null reads as "null". Loops walk the owner and look
// the same key up in the copy; equal sizes beforehand mean an extra member in the copy cannot slip
// through.
inline std::string differenceOf(Hardware::PowerSupply::Config const& owner, Hardware::PowerSupply::Config const& copy) {
   auto const name = [](auto const& e) { return e ? std::string(e->name().view()) : std::string("null"); };
   // A missing status reads as -1.0, so a null on one side differs from any other temperature on
   // the other.
   auto const temperature = [](auto const& status) { return status ? status->temperature() : -1.0; };
   if (owner.name() != copy.name()) return "root name";
   if (owner.powerSupply().size() != copy.powerSupply().size()) {
      return "device count " + std::to_string(owner.powerSupply().size()) + " vs " +
             std::to_string(copy.powerSupply().size());
   }
   if (owner.udexDesc().size() != copy.udexDesc().size()) return "descriptor count";
   // Used twice: for the descriptors the roots hold, and for those a device refers to.
   auto const sameDescriptor = [&](SmbusUdex::UdexDesc const& d, SmbusUdex::UdexDesc const& c) {
      return name(c.device()) == name(d.device()) && c.busTimeout() == d.busTimeout() &&
             c.kytalAccelId() == d.kytalAccelId() && c.addrSize() == d.addrSize() && c.writeDelay() == d.writeDelay() &&
             c.smbusAgentId() == d.smbusAgentId();
   };
   for (SmbusUdex::UdexDesc* d : owner.udexDesc()) {
      auto const c = copy.udexDesc(d->name());
      if (!c) return "descriptor " + std::string(d->name().view()) + " missing";
      if (!sameDescriptor(*d, *c)) return "descriptor " + std::string(d->name().view()) + " differs";
   }
   // Whether a reference names its root's member of that name, or an entity
   // that has left the root.
   auto const inRoot = [](Hardware::PowerSupply::Config const& root, auto const& desc) {
      // The pointer comparison matters: if a removed descriptor was replaced by one of the same
      // name, the lookup finds the new object and this gives false for the old one. A null
      // reference also gives false.
      return desc && root.udexDesc(desc->name()).get() == desc.get();
   };
   for (Hardware::PowerSupply::Device* d : owner.powerSupply()) {
      auto const slot = std::to_string(d->slot());
      auto const c = copy.powerSupply(d->slot());
      if (!c) return "device " + slot + " missing";
      if (c->idPromOffset() != d->idPromOffset() || c->psmiDeviceOffset() != d->psmiDeviceOffset() ||
          c->generationId() != d->generationId() || name(c->udexDesc()) != name(d->udexDesc()) ||
          c->ready() != d->ready() || name(c->powerSupplyEnvStatus()) != name(d->powerSupplyEnvStatus())) {
         return "device " + slot + " differs";
      }
      // Equal names do not settle this, because a descriptor outside the root can share its name
      // with one inside.
      if (inRoot(owner, d->udexDesc()) != inRoot(copy, c->udexDesc())) {
         return "device " + slot + " names a descriptor " + (inRoot(owner, d->udexDesc()) ? "in" : "outside") +
                " its root at the owner, not at the copy";
      }
      // The loop over the root's descriptors does not reach one that has left the root, so its
      // values are compared here through the device.
      if (d->udexDesc() && !sameDescriptor(*d->udexDesc(), *c->udexDesc())) {
         return "device " + slot + " names a descriptor that differs";
      }
      if (c->tempSensor().size() != d->tempSensor().size() || c->fan().size() != d->fan().size()) {
         // The copy's numbers come first here and the owner's after "not"; the device count
         // message above puts the owner first.
         return "device " + slot + " has " + std::to_string(c->tempSensor().size()) + " sensors and " +
                std::to_string(c->fan().size()) + " fans, not " + std::to_string(d->tempSensor().size()) + " and " +
                std::to_string(d->fan().size());
      }
      for (Hardware::PowerSupply::TempSensor* s : d->tempSensor()) {
         auto const cs = c->tempSensor(s->id());
         if (!cs || name(cs->tempSensorEnvConfig()) != name(s->tempSensorEnvConfig()) ||
             temperature(cs->tempSensorEnvStatus()) != temperature(s->tempSensorEnvStatus())) {
            return "device " + slot + " sensor " + std::to_string(s->id().value()) + " differs";
         }
      }
      for (Hardware::PowerSupply::Fan* f : d->fan()) {
         auto const cf = c->fan(f->id());
         if (!cf || cf->maxRpm() != f->maxRpm() || name(cf->fanEnvStatus()) != name(f->fanEnvStatus())) {
            return "device " + slot + " fan " + std::to_string(f->id().value()) + " differs";
         }
      }
   }
   return {};
}

}  // namespace EntityFixtures
