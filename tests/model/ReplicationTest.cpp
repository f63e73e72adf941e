// A configuration root mirrored into other ends of links: the copy, its
// changes in both directions, and what a link does when it goes away.
#include "Compare.h"
#include "Fixtures.h"
#include "Links.h"
#include "Wire.h"

#include <Ostrel/CellConfig.h>
#include <Ostrel/Config.h>
#include <Vyr/log/StreamAdapter.h>

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace EntityFixtures;
using Hardware::PowerSupply::FanId;
using Hardware::PowerSupply::TempSensorId;

Vyr::Ptr<SmbusUdex::UdexDesc> descriptorIn(PS::Config& config, char const* name,
                                           Vyr::Ptr<Hardware::SmbusDevice> const& device = smbusDevice()) {
   return config.udexDescIs(name, device, Hardware::KytalAccelId(1), Hardware::SmbusId(2), Hardware::SmbusDeviceId(3),
                            Hardware::SmbusAddrSize::addrSize1, true, Hardware::SmbusDelay(10),
                            Hardware::SmbusDelay(20), false, Hardware::SmbusTimeout(30), Hardware::KytalAgentId(4));
}

// A root with a descriptor and two supplies, each with a sensor and a fan.
Vyr::Ptr<PS::Config> sampleRoot() {
   auto config = PS::configFactory("psu");
   auto desc = descriptorIn(*config, "bus0");
   for (unsigned slot : {1u, 2u}) {
      auto device = config->powerSupplyIs(slot, 0x100 * slot, 0x200, desc, Fru::GenerationId(7));
      device->tempSensorIs(TempSensorId(1), tempConfig(), tempStatusAt(40 + slot));
      device->fanIs(FanId(1), fanConfig(), fanStatus())->maxRpmIs(9000);
   }
   return config;
}

TEST(Replication, AMountedRootArrivesWholeAndFollowsEveryChange) {
   auto config = sampleRoot();
   auto device = config->powerSupply(1);
   device->readyIs(true);

   LinkPair links;
   links.owner->mountIs(config);
   links.pump();
   auto copy = links.mirror->mirror<PS::Config>("psu");
   ASSERT_TRUE(copy);
   EXPECT_NE(copy.get(), config.get());
   EXPECT_EQ(differenceOf(*config, *copy), "");
   EXPECT_EQ(copy->powerSupply(1)->fan(FanId(1))->maxRpm(), 9000u);

   device->fan(FanId(1))->maxRpmIs(8000);
   device->tempSensor(TempSensorId(1))->tempSensorEnvStatus()->temperatureIs(50);
   device->tempSensorDel(TempSensorId(1));
   device->tempSensorIs(TempSensorId(2), tempConfig("other"), tempStatusAt(30));
   config->powerSupplyIs(4, 1, 2, nullptr, Fru::GenerationId(1));
   config->powerSupplyDel(2);
   links.pump();
   EXPECT_EQ(differenceOf(*config, *copy), "");
   EXPECT_EQ(copy->powerSupply(1)->hottestTempSensorId(), TempSensorId(2));
}

TEST(Replication, TenThousandDevicesArriveThroughASmallOutputTakenAFewBytesAtATimeWhileTheRootChanges) {
   auto config = PS::configFactory("psu");
   auto desc = descriptorIn(*config, "bus0");
   for (unsigned slot = 0; slot < 10000; ++slot) {
      config->powerSupplyIs(slot, slot, slot * 2, slot % 3 ? desc : nullptr, Fru::GenerationId(slot));
   }
   Vyr::Ptr<Vyr::Link> owner = Vyr::make<Vyr::Link>("mirror", 64 * 1024);
   Vyr::Ptr<Vyr::Link> mirror = Vyr::make<Vyr::Link>("owner", 64 * 1024);
   owner->mountIs(config);
   std::mt19937 random(7);
   std::vector<std::byte> buffer(97);
   for (int round = 0; !owner->idle() || round < 60000; ++round) {
      std::size_t const n = owner->take({buffer.data(), 1 + random() % buffer.size()});
      mirror->give({buffer.data(), n});
      if (round < 60000 && round % 3 == 0) {
         unsigned const slot = random() % 12000;
         switch (random() % 4) {
            case 0:
               config->powerSupplyDel(slot);
               break;
            case 1:
               config->powerSupplyIs(slot, slot, slot * 2, slot % 3 ? desc : nullptr, Fru::GenerationId(slot));
               break;
            case 2:
               if (auto d = config->powerSupply(slot)) d->readyIs(!d->ready());
               break;
            default:
               if (auto d = config->powerSupply(slot)) d->fanIs(FanId(1), nullptr, nullptr)->maxRpmIs(slot);
         }
      }
      ASSERT_LT(round, 10000000) << "the link does not drain";
   }
   auto copy = mirror->mirror<PS::Config>("psu");
   ASSERT_TRUE(copy);
   EXPECT_EQ(differenceOf(*config, *copy), "");
}

// A root mounted again is held once: the link does not grow with every
// mount, and the copy stays in step.
TEST(Replication, ARootMountedAgainIsHeldOnce) {
   auto config = sampleRoot();
   LinkPair links;
   links.owner->mountIs(config);
   links.pump();
   std::uint32_t const held = config->references();
   for (int again = 0; again < 3; ++again) links.owner->mountIs(config);
   config->powerSupplyIs(9, 0, 0, nullptr, Fru::GenerationId(1));
   links.pump();
   EXPECT_EQ(config->references(), held);
   auto const copy = links.mirror->mirror<PS::Config>("psu");
   ASSERT_TRUE(copy);
   EXPECT_EQ(differenceOf(*config, *copy), "");
}

// A name is its whole bytes: two roots whose names differ only after a NUL
// byte are two roots to the link, mirrored or given as copies, and a peer's
// root so named takes nothing over from the other.
TEST(Replication, RootsWhoseNamesDifferAfterANulByteAreTwoRoots) {
   Vyr::Name const plain("psu");
   Vyr::Name const longer(std::string_view("psu\0x", 5));
   auto const first = PS::configFactory(plain);
   auto const second = PS::configFactory(longer);
   first->powerSupplyIs(1, 0, 0, nullptr, Fru::GenerationId(1));
   second->powerSupplyIs(2, 0, 0, nullptr, Fru::GenerationId(2));
   second->powerSupplyIs(3, 0, 0, nullptr, Fru::GenerationId(3));
   for (bool const given : {false, true}) {
      SCOPED_TRACE(given ? "copies given" : "copies made");
      LinkPair links;
      Vyr::Ptr<PS::Config> const copies[] = {Vyr::make<PS::Config>(plain), Vyr::make<PS::Config>(longer)};
      if (given) {
         for (auto const& copy : copies) links.mirror->mirrorIs(copy);
      }
      links.owner->mountIs(first);
      links.owner->mountIs(second);
      links.pump();
      auto const a = links.mirror->mirror<PS::Config>(plain);
      auto const b = links.mirror->mirror<PS::Config>(longer);
      ASSERT_TRUE(a && b);
      EXPECT_NE(a, b);
      if (given) {
         EXPECT_EQ(a, copies[0]);
         EXPECT_EQ(b, copies[1]);
      }
      EXPECT_EQ(differenceOf(*first, *a), "");
      EXPECT_EQ(differenceOf(*second, *b), "");
   }
   // Alone on its link, the longer name is no answer for the plain one.
   Mirrored<PS::Config> const evil(PS::configFactory(Vyr::Name(std::string_view("psu\0evil", 8))));
   ASSERT_TRUE(evil.copy);
   EXPECT_FALSE(evil.links.mirror->mirror<PS::Config>(plain));
   // The table of links names each after the whole of its peer's name.
   auto const link = Vyr::make<Vyr::Link>(longer);
   EXPECT_EQ(link->demuxer().name().view().substr(0, 6), std::string_view("psu\0x#", 6));
}

// The peer keeps one copy per type and name: a second root of both is
// refused before anything is sent, and the first goes on as before. Whether
// mounted before or after the first mount arrived, and with a root of
// another type of that name beside it.
TEST(Replication, ASecondRootOfATypeAndNameIsRefusedAndTheLinkGoesOn) {
   for (bool pumpedBetween : {false, true}) {
      SCOPED_TRACE(pumpedBetween ? "after the first arrived" : "before the first arrived");
      auto const first = sampleRoot();
      auto const second = PS::configFactory("psu");
      second->powerSupplyIs(7, 0, 0, nullptr, Fru::GenerationId(1));
      auto const cells = Vyr::make<PS::CellConfig>("psu");
      LinkPair links;
      links.owner->mountIs(first);
      if (pumpedBetween) links.pump();
      auto const written = links.owner->out().bytesWritten();
      std::string error = "accepted";
      try {
         links.owner->mountIs(second);
      } catch (Vyr::NameInUseException const& e) {
         error = e.what();
      }
      EXPECT_EQ(error,
                "a link mounts one root of a type and name: Hardware::PowerSupply::Config psu is mounted on it "
                "already");
      EXPECT_EQ(links.owner->out().bytesWritten(), written);
      EXPECT_FALSE(second->vyrNboAttrLogSa(Vyr::Ptr<Vyr::NboAttrLog::Out const>(&links.owner->out())))
          << "no adapter of it on the link";
      links.owner->mountIs(first);
      links.owner->mountIs(cells);
      first->powerSupply(1)->readyIs(true);
      links.pump();
      auto const copy = links.mirror->mirror<PS::Config>("psu");
      ASSERT_TRUE(copy);
      EXPECT_EQ(differenceOf(*first, *copy), "");
      EXPECT_TRUE(links.mirror->mirror<PS::CellConfig>("psu"));
   }
}

// A copy is there once the peer's mount has been given to this end.
TEST(Replication, AMirrorIsNullUntilTheMountArrives) {
   auto const config = sampleRoot();
   LinkPair links;
   EXPECT_FALSE(links.mirror->mirror<PS::Config>("psu"));
   links.owner->mountIs(config);
   EXPECT_FALSE(links.mirror->mirror<PS::Config>("psu")) << "mounted, not yet taken";
   std::vector<std::byte> buffer(64 * 1024);
   std::size_t const n = links.owner->take(buffer);
   EXPECT_FALSE(links.mirror->mirror<PS::Config>("psu")) << "taken, not yet given";
   links.mirror->give({buffer.data(), n});
   EXPECT_TRUE(links.mirror->mirror<PS::Config>("psu"));
}

TEST(Replication, AWriteOnTheMirrorReachesTheOwnerAndIsNotSentBack) {
   Mirrored<PS::Config> end(sampleRoot());
   auto& [config, links, copy] = end;
   auto fan = copy->powerSupply(1)->fan(FanId(1));

   auto const before = links.owner->out().bytesWritten();
   fan->maxRpmIs(4000);
   copy->powerSupply(2)->readyIs(true);
   links.pump();
   EXPECT_EQ(config->powerSupply(1)->fan(FanId(1))->maxRpm(), 4000u);
   EXPECT_TRUE(config->powerSupply(2)->ready());
   EXPECT_EQ(links.owner->out().bytesWritten(), before) << "an echo went back";
   EXPECT_EQ(differenceOf(*config, *copy), "");
}

// A value a reactor changes while an inbound update is applied is a change of
// its own, and goes out.
TEST(Replication, AValueAReactorClampsWhileAnUpdateIsAppliedIsSentBack) {
   struct Clamp : PS::Fan::Notifiee {
      void onMaxRpm() override {
         if (auto fan = notifier(); fan && fan->maxRpm() > 5000) fan->maxRpmIs(5000);
      }
   };
   auto config = sampleRoot();
   auto const clamp = watching<Clamp>(config->powerSupply(1)->fan(FanId(1)));
   Mirrored<PS::Config> end(config);
   auto& [root, links, copy] = end;
   copy->powerSupply(1)->fan(FanId(1))->maxRpmIs(7000);
   links.pump();
   EXPECT_EQ(config->powerSupply(1)->fan(FanId(1))->maxRpm(), 5000u);
   EXPECT_EQ(copy->powerSupply(1)->fan(FanId(1))->maxRpm(), 5000u);
}

TEST(Replication, APeerThatMayOnlyReadCannotWriteNorEmptyACollection) {
   struct Case {
      char const* what;
      std::function<void(PS::Config&, LinkPair&)> write;
      std::string refusedFor;
   };
   Case const cases[] = {
       {"an element's value", [](PS::Config& copy, LinkPair&) { copy.powerSupply(1)->fan(FanId(1))->maxRpmIs(1); },
        "psu/powerSupply[1]/fan[1]"},
       {"an entity announced for an element",
        [](PS::Config& copy, LinkPair&) {
           copy.powerSupply(1)->tempSensor(TempSensorId(1))->tempSensorEnvStatus()->temperatureIs(99);
        },
        "t-status"},
       {"a transaction that would empty a collection",
        [](PS::Config&, LinkPair& links) {
           std::vector<std::byte> const markers = [] {
              auto w = Wire::marker(2, 258, 0);
              w.then(Wire::marker(2, 258, 2));
              return w.bytes;
           }();
           links.owner->give(markers);
        },
        "psu"},
   };
   for (Case const& c : cases) {
      Mirrored<PS::Config> end(sampleRoot(), Vyr::Link::Access::readOnly);
      auto& [config, links, copy] = end;
      try {
         c.write(*copy, links);
         links.pump();
         ADD_FAILURE() << c.what << " was taken";
      } catch (Vyr::Exception const& e) {
         EXPECT_EQ(std::string(e.what()), "write-update from readonly proxy: " + c.refusedFor + " peerName: mirror")
             << c.what;
      }
      EXPECT_EQ(differenceOf(*config, *sampleRoot()), "") << c.what;
      // The link stays closed with that error.
      std::vector<std::byte> buffer(16);
      EXPECT_THROW(links.owner->take(buffer), Vyr::InternalException) << c.what;
   }
}

// An entity named by a read-only root and by a read-write root is read-only
// to the peer, whichever of them was mounted first.
TEST(Replication, AnEntityThatAReadOnlyRootNamesIsReadOnlyWhicheverRootWasMountedFirst) {
   for (bool readOnlyFirst : {true, false}) {
      SCOPED_TRACE(readOnlyFirst ? "read-only root first" : "read-write root first");
      auto const shared = Vyr::make<Environment::Temperature::TempSensorStatus>("shared");
      shared->temperatureIs(40);
      auto const rootNaming = [&](char const* name) {
         auto root = PS::configFactory(name);
         root->powerSupplyIs(1, 1, 1, nullptr, Fru::GenerationId(1))->tempSensorIs(TempSensorId(1), nullptr, shared);
         return root;
      };
      auto const ro = rootNaming("ro");
      auto const rw = rootNaming("rw");
      LinkPair links;
      using Access = Vyr::Link::Access;
      if (readOnlyFirst) links.owner->mountIs(ro, Access::readOnly);
      links.owner->mountIs(rw, Access::readWrite);
      if (!readOnlyFirst) links.owner->mountIs(ro, Access::readOnly);
      links.pump();
      auto const copy = links.mirror->mirror<PS::Config>("rw");
      ASSERT_TRUE(copy);
      copy->powerSupply(1)->tempSensor(TempSensorId(1))->tempSensorEnvStatus()->temperatureIs(99);
      try {
         links.pump();
         ADD_FAILURE() << "the write was taken";
      } catch (Vyr::Exception const& e) {
         EXPECT_EQ(std::string(e.what()), "write-update from readonly proxy: shared peerName: mirror");
      }
      EXPECT_EQ(shared->temperature(), 40);
   }
}

TEST(Replication, TwoMirrorsOfOneRootAndAMirrorOfAMirrorAllFollow) {
   auto config = sampleRoot();
   LinkPair first;
   LinkPair second;
   first.owner->mountIs(config);
   second.owner->mountIs(config);
   first.pump();
   second.pump();
   auto one = first.mirror->mirror<PS::Config>("psu");
   auto two = second.mirror->mirror<PS::Config>("psu");
   LinkPair onward;
   onward.owner->mountIs(one);
   onward.pump();
   auto three = onward.mirror->mirror<PS::Config>("psu");
   ASSERT_TRUE(one && two && three);

   config->powerSupply(1)->fan(FanId(1))->maxRpmIs(1234);
   config->powerSupplyIs(9, 9, 9, config->udexDesc("bus0"), Fru::GenerationId(9));
   config->powerSupplyDel(2);
   for (int i = 0; i < 3; ++i) {
      first.pump();
      second.pump();
      onward.pump();
   }
   for (auto const& copy : {one, two, three}) EXPECT_EQ(differenceOf(*config, *copy), "");
}

// After a reconnect, the copy comes back in step: what was deleted meanwhile
// goes, what did not change stays the same object.
TEST(Replication, AReconnectWithTheOldCopyKeepsWhatDidNotChangeAndSweepsWhatWasDeleted) {
   auto smbus = smbusDevice();
   auto config = PS::configFactory("psu");
   auto desc = descriptorIn(*config, "bus0", smbus);
   for (unsigned slot : {1u, 2u, 3u}) config->powerSupplyIs(slot, slot, slot, desc, Fru::GenerationId(slot));
   // Mirrored over a link that then goes.
   auto const copy = Mirrored<PS::Config>(config).copy;
   ASSERT_TRUE(copy);
   auto const kept = copy->powerSupply(1);
   auto const keptDesc = copy->udexDesc("bus0");
   config->powerSupplyDel(2);
   config->powerSupply(3)->readyIs(true);
   config->powerSupplyIs(4, 4, 4, desc, Fru::GenerationId(4));

   LinkPair again;
   again.mirror->mirrorIs(copy);
   again.mirror->mirrorIs(keptDesc->device());
   again.owner->mountIs(config);
   again.pump();
   EXPECT_EQ(again.mirror->mirror<PS::Config>("psu").get(), copy.get());
   EXPECT_EQ(differenceOf(*config, *copy), "");
   EXPECT_EQ(copy->powerSupply(1).get(), kept.get());
   EXPECT_EQ(copy->udexDesc("bus0").get(), keptDesc.get());
}

// An entity whose reference cannot be sent yet waits, without spinning,
// until the root it points into is mounted.
TEST(Replication, AReferenceIntoARootThatIsNotMountedWaitsForTheMount) {
   auto config = PS::configFactory("psu");
   auto other = PS::configFactory("other");
   auto desc = descriptorIn(*other, "bus9");
   config->powerSupplyIs(1, 1, 1, desc, Fru::GenerationId(1));
   config->powerSupplyIs(2, 2, 2, nullptr, Fru::GenerationId(2));
   LinkPair links;
   links.owner->mountIs(config);
   links.pump();
   auto copy = links.mirror->mirror<PS::Config>("psu");
   ASSERT_TRUE(copy);
   EXPECT_FALSE(copy->powerSupply(1)) << "sent before what it names";
   links.owner->mountIs(other);
   links.pump();
   ASSERT_TRUE(copy->powerSupply(1));
   EXPECT_EQ(copy->powerSupply(1)->udexDesc().get(), links.mirror->mirror<PS::Config>("other")->udexDesc("bus9").get());
}

// An element deleted and made again while its record waited is a new entity
// on the mirror too: whether the old one still lives when the new one's
// record comes, or is gone already and the peer has heard of its end.
TEST(Replication, AnElementDeletedAndMadeAgainWhileItWaitedIsANewEntityOnTheMirror) {
   for (bool const oldOneHeld : {true, false}) {
      SCOPED_TRACE(oldOneHeld ? "the old one held" : "the old one gone");
      Mirrored<PS::Config> end(sampleRoot());
      auto& [config, links, copy] = end;
      auto const before = copy->powerSupply(1);
      // Fill the output so that the change waits in the flow-out.
      std::string const longName(30000, 'x');
      for (int i = 0; i < 10; ++i) descriptorIn(*config, (longName + std::to_string(i)).c_str());
      auto device = config->powerSupply(1);
      auto const udexDesc = device->udexDesc();
      config->powerSupplyDel(1);
      if (!oldOneHeld) device = nullptr;
      config->powerSupplyIs(1, 0x100, 0x200, udexDesc, Fru::GenerationId(7));
      links.pump();
      ASSERT_TRUE(copy->powerSupply(1));
      EXPECT_NE(copy->powerSupply(1).get(), before.get());
      EXPECT_EQ(differenceOf(*config, *copy), "");
   }
}

// A bound adapter holds its entity's id: a mount keeps no id history at
// either end and asks no entity for its serial, which would enter it in the
// process's table of numbered entities.
TEST(Replication, AMountKeepsNoIdHistoryAtEitherEnd) {
   Mirrored<PS::Config> end(sampleRoot());
   auto& [config, links, copy] = end;
   ASSERT_TRUE(copy);
   EXPECT_EQ(links.owner->sizes().history, 0u);
   EXPECT_EQ(links.mirror->sizes().history, 0u);
   for (PS::Config const* root : {config.get(), copy.get()}) {
      EXPECT_EQ(root->vyrSerialGiven(), 0u);
      EXPECT_EQ(root->powerSupply(1)->vyrSerialGiven(), 0u);
      EXPECT_EQ(root->powerSupply(1)->fan(FanId(1))->vyrSerialGiven(), 0u);
   }
}

// What the peer announces stands under the peer's id from the first: the
// mirror gives out none of its own to it, which would enter and remove each
// copy's adapter in its table once more.
TEST(Replication, AMirrorGivesNoIdOfItsOwnToTheMembersThePeerAnnounced) {
   auto config = PS::configFactory("psu");
   for (unsigned slot : {1u, 2u, 3u})
      config->powerSupplyIs(slot, 1, 1, nullptr, Fru::GenerationId(1))->fanIs(FanId(1), nullptr, nullptr);
   Mirrored<PS::Config> end(config);
   ASSERT_TRUE(end.copy);
   ASSERT_TRUE(end.copy->powerSupply(3)->fan(FanId(1)));
   // The root's copy, made from its whole record, took the first, 3.
   EXPECT_EQ(end.links.mirror->demuxer().newEntityId(), 5u);
}

// Entities made and destroyed over a link are forgotten at both ends.
TEST(Replication, ChurnLeavesNothingBehindAtEitherEnd) {
   Mirrored<PS::Config> end(sampleRoot());
   auto& [config, links, copy] = end;
   std::size_t const owned = links.owner->demuxer().reactors();
   std::size_t const mirrored = links.mirror->demuxer().reactors();
   for (unsigned slot = 100; slot < 1100; ++slot) {
      auto device = config->powerSupplyIs(slot, 1, 1, nullptr, Fru::GenerationId(1));
      device->fanIs(FanId(1), fanConfig(), nullptr)->maxRpmIs(slot);
      if (slot % 10 == 0) links.pump();
      config->powerSupplyDel(slot);
   }
   links.pump();
   EXPECT_EQ(links.owner->demuxer().reactors(), owned);
   EXPECT_EQ(links.mirror->demuxer().reactors(), mirrored);
   EXPECT_EQ(differenceOf(*config, *copy), "");
}

// Whichever end makes a device and whichever end deletes it, it dies at both,
// and the peer is told: the copy's own members are held only by its root.
TEST(Replication, AMemberMadeAtEitherEndAndDeletedAtEitherEndLeavesNothingBehind) {
   for (int maker : {0, 1}) {
      for (int deleter : {0, 1}) {
         SCOPED_TRACE("made at " + std::string(maker ? "mirror" : "owner") + ", deleted at " +
                      (deleter ? "mirror" : "owner"));
         Mirrored<PS::Config> end(sampleRoot());
         auto& [config, links, copy] = end;
         PS::Config* const ends[] = {config.get(), copy.get()};
         auto const sizesOf = [&](Vyr::Link const& l) {
            auto const s = l.sizes();
            return std::vector<std::size_t>{s.adapters, s.peerEntities, s.named};
         };
         auto const owned = sizesOf(*links.owner);
         auto const mirrored = sizesOf(*links.mirror);
         std::size_t const live = Vyr::Entity::liveCount();
         for (int round = 0; round < 20; ++round) {
            auto status = Vyr::make<Environment::Temperature::TempSensorStatus>(
                Vyr::Name(("named-" + std::to_string(round)).c_str()));
            auto device = ends[maker]->powerSupplyIs(7, 1, 2, nullptr, Fru::GenerationId(1));
            device->tempSensorIs(TempSensorId(1), nullptr, status);
            device->fanIs(FanId(1), nullptr, nullptr);
            device = nullptr;
            status = nullptr;
            links.pump();
            ends[deleter]->powerSupplyDel(7);
            links.pump();
         }
         EXPECT_EQ(Vyr::Entity::liveCount(), live);
         EXPECT_EQ(sizesOf(*links.owner), owned);
         EXPECT_EQ(sizesOf(*links.mirror), mirrored);
         EXPECT_EQ(differenceOf(*config, *copy), "");
      }
   }
}

// A root with much to send does not hold back another that changes meanwhile.
TEST(Replication, AdaptersTakeTurnsSoABusyRootStarvesNobody) {
   auto big = PS::configFactory("big");
   for (unsigned slot = 0; slot < 5000; ++slot) big->powerSupplyIs(slot, slot, slot, nullptr, Fru::GenerationId(1));
   auto small = sampleRoot();
   LinkPair links;
   links.owner->mountIs(big);
   links.owner->mountIs(small);
   std::vector<std::byte> buffer(16 * 1024);
   int rounds = 0;
   for (; !links.mirror->mirror<PS::Config>("psu") || !links.mirror->mirror<PS::Config>("psu")->powerSupply(2);
        ++rounds) {
      std::size_t const n = links.owner->take(buffer);
      ASSERT_NE(n, 0u);
      links.mirror->give({buffer.data(), n});
   }
   EXPECT_LT(links.mirror->mirror<PS::Config>("big")->powerSupply().size(), 5000u)
       << "the small root waited for the big one";
}

}  // namespace

// An output the reader leaves full for a while: changes made meanwhile wait.
void fillOutput(PS::Config& config) {
   std::string const longName(30000, 'x');
   for (int i = 0; i < 10; ++i) descriptorIn(config, (longName + std::to_string(i)).c_str());
}

// The copy's end writes while its output is full and its flow-out stands at
// the descriptors: a supply made to name one, then that one taken out of
// the root. The removal goes after the supply, so that at the owner the
// supply holds the descriptor before the root lets go of it.
TEST(Replication, ARemovalWaitsForTheRecordsBeforeItThatMayNameTheMember) {
   auto const root = PS::configFactory("psu");
   descriptorIn(*root, "bus0");
   Mirrored<PS::Config> end(root);
   auto& [config, links, copy] = end;
   ASSERT_TRUE(copy);
   fillOutput(*copy);
   copy->powerSupplyIs(1, 1, 1, copy->udexDesc("bus0"), Fru::GenerationId(1));
   copy->udexDescDel("bus0");
   links.pump();
   ASSERT_TRUE(config->powerSupply(1) && config->powerSupply(1)->udexDesc());
   EXPECT_FALSE(config->udexDesc("bus0"));
   EXPECT_EQ(differenceOf(*config, *copy), "");
}

// Sensor statuses replaced over and over leave nothing queued for the ones gone,
// whether they went while the output had room or while it was full.
TEST(Replication, EntitiesReplacedBeforeTheirPassLeaveNoAdapterQueued) {
   for (bool full : {false, true}) {
      Mirrored<PS::Config> end(sampleRoot());
      auto& [config, links, copy] = end;
      if (full) fillOutput(*config);
      auto const device = config->powerSupply(1);
      for (int i = 0; i < 200; ++i) {
         device->tempSensorDel(TempSensorId(1));
         device->tempSensorIs(TempSensorId(1), tempConfig(), tempStatusAt(i));
      }
      EXPECT_LE(links.owner->demuxer().scheduled(), 16u) << full;
      links.pump();
      EXPECT_EQ(links.owner->demuxer().scheduled(), 0u) << full;
      EXPECT_TRUE(links.owner->idle());
      EXPECT_EQ(differenceOf(*config, *copy), "") << full;
   }
}

// An adapter bound again after its entity went takes its old place in the
// queue of output owed, so the queue counts exactly what it owes however
// often entries of adapters gone are swept.
TEST(Replication, AnAdapterBoundAgainAfterItsEntityWentIsQueuedOnce) {
   LinkPair links;
   auto& demuxer = links.owner->demuxer();
   std::vector<Vyr::Ptr<PS::Config>> roots;
   std::vector<Vyr::Ptr<Vyr::StreamAdapter>> adapters;
   for (char const* name : {"a", "b", "c", "d"}) {
      roots.push_back(PS::configFactory(name));
      links.owner->mountIs(roots.back());
      adapters.push_back(roots.back()->vyrNboAttrLogSa(Vyr::Ptr<Vyr::NboAttrLog::Out const>(&links.owner->out())));
   }
   EXPECT_EQ(demuxer.scheduled(), 4u);
   auto const gone = [&](std::size_t i) { demuxer.entityGone(adapters[i].get(), roots[i]->vyrSerialGiven()); };
   gone(0);
   EXPECT_EQ(demuxer.scheduled(), 3u);
   demuxer.reactorIs(adapters[0]->entityId(), adapters[0]);
   demuxer.scheduledIs(adapters[0]);
   EXPECT_EQ(demuxer.scheduled(), 4u);
   gone(1);
   gone(2);
   EXPECT_EQ(demuxer.scheduled(), 2u);
   std::vector<std::byte> buffer(64 * 1024);
   while (links.owner->take(buffer) != 0) {
   }
   EXPECT_EQ(demuxer.scheduled(), 0u);
}

// The end that writes a root it mirrors makes, while its output is full, a
// descriptor and a supply that names it: the supply waits for the
// descriptor's record, which the same end owes, so it sends that first.
TEST(Replication, ASupplyMadeOnTheMirrorNamingADescriptorMadeThereWhileTheOutputIsFullArrives) {
   Mirrored<PS::Config> end(sampleRoot());
   auto& [config, links, copy] = end;
   unsigned slot = 100;
   while (links.mirror->out().hasSufficientBuffer()) copy->powerSupplyIs(slot++, 1, 1, nullptr, Fru::GenerationId(1));
   copy->powerSupplyIs(slot, 1, 1, nullptr, Fru::GenerationId(1));
   copy->powerSupplyIs(3, 1, 2, descriptorIn(*copy, "bus1"), Fru::GenerationId(3));
   links.pump();
   EXPECT_EQ(links.mirror->sizes().keysOwed, 0u);
   ASSERT_TRUE(config->powerSupply(3) && config->powerSupply(slot));
   EXPECT_EQ(config->powerSupply(3)->udexDesc().get(), config->udexDesc("bus1").get());
   EXPECT_EQ(differenceOf(*config, *copy), "");
}

// A configuration root and a cell configuration, "psu" and "cells".
struct Roots {
   Vyr::Ptr<PS::Config> config;
   Vyr::Ptr<PS::CellConfig> cells;
};

// The owner's two roots mounted on one link and mirrored at its other end.
struct MirroredRoots {
   Roots owner;
   LinkPair links;
   Roots mirror;

   explicit MirroredRoots(Roots given) : owner(std::move(given)) {
      links.owner->mountIs(owner.config);
      links.owner->mountIs(owner.cells);
      links.pump();
      mirror = {links.mirror->mirror<PS::Config>("psu"), links.mirror->mirror<PS::CellConfig>("cells")};
   }
};

// While the reader is stalled, keys made and deleted cost nothing and are not
// sent; keys the peer has, deleted and made again or changed in place, still
// arrive. So for the members of a collection and for the entries of a
// reference collection, written by the owner or by the end that mirrors it.
TEST(Replication, KeysMadeAndDeletedWhileTheReaderIsStalledOweThePeerNothing) {
   std::vector<Vyr::Ptr<Fru::Gpo>> gpos;
   for (char const* name : {"gpo0", "gpo1", "gpo2", "gpo3"}) gpos.push_back(Vyr::make<Fru::Gpo>(name));
   struct Collection {
      char const* name;
      std::function<void(Roots const&, unsigned slot, unsigned version)> make;
      std::function<void(Roots const&, unsigned slot)> del;
      std::function<std::string(Roots const&, unsigned slot)> held;  // empty for none
      bool inPlace;  // whether a key the peer holds can take another value in place
   };
   std::vector<Collection> const collections = {
       {"supplies",
        [](Roots const& r, unsigned slot, unsigned version) {
           r.config->powerSupplyIs(slot, version, version, nullptr, Fru::GenerationId(version));
        },
        [](Roots const& r, unsigned slot) { r.config->powerSupplyDel(slot); },
        [](Roots const& r, unsigned slot) {
           auto const device = r.config->powerSupply(slot);
           return device ? std::to_string(device->generationId().value()) : std::string();
        },
        false},
       {"presence signals",
        [&](Roots const& r, unsigned slot, unsigned version) {
           r.cells->psuPresentGpoIs(Fru::SlotId(slot), gpos[version]);
        },
        [](Roots const& r, unsigned slot) { r.cells->psuPresentGpoDel(Fru::SlotId(slot)); },
        [](Roots const& r, unsigned slot) {
           auto const gpo = r.cells->psuPresentGpo(Fru::SlotId(slot));
           return gpo ? std::string(gpo->name().charPtr()) : std::string();
        },
        true},
   };
   for (Collection const& c : collections) {
      for (bool onMirror : {false, true}) {
         SCOPED_TRACE(std::string(c.name) + (onMirror ? ", written on the mirror" : ", written by the owner"));
         Roots const given{sampleRoot(), Vyr::make<PS::CellConfig>("cells")};
         for (unsigned slot : {1u, 2u, 3u}) given.cells->psuPresentGpoIs(Fru::SlotId(slot), gpos[0]);
         MirroredRoots end(given);
         auto& [owner, links, mirror] = end;
         ASSERT_TRUE(mirror.config && mirror.cells);
         Roots const& writer = onMirror ? mirror : owner;
         Roots const& reader = onMirror ? owner : mirror;
         Vyr::Link const& stalled = onMirror ? *links.mirror : *links.owner;
         fillOutput(*writer.config);
         std::size_t const owed = stalled.sizes().keysOwed;
         for (unsigned slot = 100; slot < 2100; ++slot) {
            c.make(writer, slot, 1);
            c.del(writer, slot);
         }
         c.del(writer, 2);
         c.make(writer, 2, 2);
         c.del(writer, 1);
         c.make(writer, 1, 3);
         c.del(writer, 1);
         if (c.inPlace) {
            c.make(writer, 3, 2);
            c.del(writer, 3);
         }
         EXPECT_EQ(stalled.sizes().keysOwed, owed + (c.inPlace ? 3 : 2));
         links.pump();
         EXPECT_EQ(c.held(reader, 1), "");
         EXPECT_EQ(c.held(reader, 3), "");
         EXPECT_NE(c.held(reader, 2), "");
         EXPECT_EQ(c.held(reader, 2), c.held(writer, 2));
         EXPECT_EQ(differenceOf(*owner.config, *mirror.config), "");
         EXPECT_EQ(mirror.cells->psuPresentGpo().size(), owner.cells->psuPresentGpo().size());
      }
   }
}

// Supplies naming a root that is not mounted wait for the mount; deleted
// before they could go, even while the reader is stalled, they owe the peer
// nothing.
TEST(Replication, KeysHeldBackAndDeletedOweThePeerNothing) {
   Mirrored<PS::Config> end(sampleRoot());
   auto& [config, links, copy] = end;
   auto other = PS::configFactory("other");
   auto desc = descriptorIn(*other, "bus9");
   config->powerSupplyIs(3, 3, 3, desc, Fru::GenerationId(3));
   for (unsigned slot = 100; slot < 2100; ++slot) config->powerSupplyIs(slot, 1, 1, desc, Fru::GenerationId(1));
   links.pump();
   fillOutput(*config);
   std::size_t const owed = links.owner->sizes().keysOwed;
   for (unsigned slot = 100; slot < 2100; ++slot) config->powerSupplyDel(slot);
   EXPECT_EQ(links.owner->sizes().keysOwed, owed - 2000);
   links.owner->mountIs(other);
   links.pump();
   EXPECT_EQ(links.owner->sizes().keysOwed, 0u);
   ASSERT_TRUE(copy->powerSupply(3));
   EXPECT_EQ(copy->powerSupply().size(), config->powerSupply().size());
}

// A descriptor that supplies name is announced by their records before its
// own record goes; deleted then, the peer still hears of its removal, and at
// both ends the supplies name a descriptor that has left the root. So
// wherever the reader stopped taking.
TEST(Replication, AMemberThePeerHeardOfThroughAReferenceIsRemovedThereToo) {
   for (unsigned takes : {0u, 170u, 800u, 1600u}) {
      SCOPED_TRACE(std::to_string(takes) + " takes of 200 bytes");
      LinkPair links{Vyr::make<Vyr::Link>("mirror", 64 * 1024), Vyr::make<Vyr::Link>("owner")};
      auto config = PS::configFactory("psu");
      links.owner->mountIs(config);
      links.pump();
      auto copy = links.mirror->mirror<PS::Config>("psu");
      ASSERT_TRUE(copy);
      for (unsigned slot = 1000; slot < 4000; ++slot) config->powerSupplyIs(slot, 1, 1, nullptr, Fru::GenerationId(1));
      auto n0 = descriptorIn(*config, "n0");
      for (unsigned slot = 5000; slot < 5010; ++slot) config->powerSupplyIs(slot, 1, 1, n0, Fru::GenerationId(1));
      std::vector<std::byte> buffer(200);
      for (unsigned k = 0; k < takes; ++k) {
         if (std::size_t const n = links.owner->take(buffer)) links.mirror->give({buffer.data(), n});
      }
      config->udexDescDel("n0");
      links.pump();
      EXPECT_FALSE(copy->udexDesc("n0"));
      EXPECT_EQ(differenceOf(*config, *copy), "");
      // Named again once it has left, and made again under its name.
      config->powerSupplyIs(6000, 1, 1, n0, Fru::GenerationId(1));
      auto const again = descriptorIn(*config, "n0");
      config->powerSupplyIs(6001, 1, 1, again, Fru::GenerationId(1));
      links.pump();
      EXPECT_EQ(differenceOf(*config, *copy), "");
      ASSERT_TRUE(copy->powerSupply(6000) && copy->powerSupply(6001));
      EXPECT_EQ(copy->powerSupply(6000)->udexDesc(), copy->powerSupply(5000)->udexDesc());
      EXPECT_EQ(copy->powerSupply(6001)->udexDesc(), copy->udexDesc("n0"));
   }
}

namespace {

// A member made here and removed before its record went out owes the peer
// its removal once the peer holds one under its key by a record of its own,
// applied here: a member the same as ours, or an entry of the same target.
// Both ends then hold nothing under the key.
TEST(Replication, AKeyThePeersOwnRecordConfirmedHereIsRemovedThereToo) {
   struct Collection {
      char const* name;
      std::function<void(Roots const&)> make;
      std::function<void(Roots const&)> del;
      std::function<bool(Roots const&)> holds;
   };
   Collection const collections[] = {
       {"supplies", [](Roots const& r) { r.config->powerSupplyIs(7, 7, 7, nullptr, Fru::GenerationId(7)); },
        [](Roots const& r) { r.config->powerSupplyDel(7); },
        [](Roots const& r) { return r.config->powerSupply().find(7) != nullptr; }},
       {"presence signals",
        [](Roots const& r) { r.cells->psuPresentGpoIs(Fru::SlotId(7), r.cells->psuPresentGpo(Fru::SlotId(1))); },
        [](Roots const& r) { r.cells->psuPresentGpoDel(Fru::SlotId(7)); },
        [](Roots const& r) { return r.cells->psuPresentGpo().find(Fru::SlotId(7)) != nullptr; }},
   };
   for (Collection const& c : collections) {
      SCOPED_TRACE(c.name);
      Roots const given{sampleRoot(), Vyr::make<PS::CellConfig>("cells")};
      given.cells->psuPresentGpoIs(Fru::SlotId(1), Vyr::make<Fru::Gpo>("gpo"));
      MirroredRoots end(given);
      auto& [owner, links, mirror] = end;
      ASSERT_TRUE(mirror.config && mirror.cells);
      fillOutput(*mirror.config);
      c.make(mirror);
      c.make(owner);
      std::vector<std::byte> buffer(64 * 1024);
      while (std::size_t const n = links.owner->take(buffer)) links.mirror->give({buffer.data(), n});
      c.del(mirror);
      links.pump();
      EXPECT_FALSE(c.holds(owner));
      EXPECT_FALSE(c.holds(mirror));
      EXPECT_EQ(differenceOf(*owner.config, *mirror.config), "");
   }
}

// The same when the peer's record of the key crossed ours in the peer's
// whole transfer, at a reconnect, and was passed over: the peer holds its
// own member under the key until ours, or our removal, reaches it.
TEST(Replication, AKeyWhosePeerRecordCrossedOursInAWholeTransferIsRemovedThereToo) {
   auto const config = sampleRoot();
   auto const copy = formerCopy(config);
   ASSERT_TRUE(copy);
   config->powerSupplyIs(5, 5, 5, nullptr, Fru::GenerationId(5));
   LinkPair links;
   links.mirror->mirrorIs(copy);
   links.owner->mountIs(config);
   std::vector<std::byte> sent(1024 * 1024);
   sent.resize(links.owner->take(sent));
   // The root's own record first: the copy hears that the whole state follows.
   std::size_t const first =
       4 + (std::size_t{std::to_integer<unsigned>(sent[0])} << 24 | std::to_integer<unsigned>(sent[1]) << 16 |
            std::to_integer<unsigned>(sent[2]) << 8 | std::to_integer<unsigned>(sent[3]));
   links.mirror->give({sent.data(), first});
   ASSERT_TRUE(copy->vyrNboAttrLogSa(Vyr::Ptr<Vyr::NboAttrLog::Out const>(&links.mirror->out())));
   fillOutput(*copy);
   copy->powerSupplyIs(5, 5, 5, nullptr, Fru::GenerationId(5));
   links.mirror->give({sent.data() + first, sent.size() - first});
   copy->powerSupplyDel(5);
   links.pump();
   EXPECT_FALSE(config->powerSupply(5));
   EXPECT_FALSE(copy->powerSupply(5));
   EXPECT_EQ(differenceOf(*config, *copy), "");
}

}  // namespace
