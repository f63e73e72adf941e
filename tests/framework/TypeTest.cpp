// Type objects and attribute records: kind flags, what a description leaves
// in a type, inherited and collection records, the type tree, and the type
// objects of the built-in values.
#include <Vyr/reflection/GenericIf.h>
#include <Vyr/reflection/Type.h>
#include <Vyr/reflection/Value.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

using Vyr::Ptr;
using Vyr::VyrAttr;
using Vyr::VyrType;

// A type that notes the flag words each time it is asked to recheck them.
class WatchedType : public VyrType {
 public:
   // Starts with no flag set, so the first setter called with true makes the first change.
   explicit WatchedType(Vyr::Name name, VyrType const* base = nullptr) : VyrType(std::move(name), nullptr, base, {}) {}
   // The base's check runs first and the words are noted after it, so seen holds what the flags
   // are once a check is done.
   void typeFlagsDoEmbeddedWriteConstraints() override {
      VyrType::typeFlagsDoEmbeddedWriteConstraints();
      seen.push_back(flags());
   }
   // One entry for each recheck, oldest first; its size is the number of rechecks.
   std::vector<VyrTypeFlags> seen;
};

// The tests hand raw pointers from get() to records and derived types, so they keep the returned
// Ptr in scope for as long as those are used.
Ptr<VyrType> type(char const* name, VyrType const* base = nullptr) {
   return Vyr::make<VyrType>(name, nullptr, base, VyrType::VyrTypeFlags{});
}

// Type and flag words are the same for every record made here, so a test tells its records apart
// by name and id.
Ptr<VyrAttr> record(char const* name, VyrType const* owner, Vyr::AttributeId id) {
   return Vyr::make<VyrAttr>(name, owner, Vyr::Builtin<unsigned>::_fwkType(),
                             VyrAttr::AttrFlags{0x00220143, 0x01000400}, 2, id);
}

// Gives the names in queue order, copied into strings so that the result does not depend on the
// records.
std::vector<std::string> recordNames(VyrType const& t) {
   std::vector<std::string> out;
   for (auto it = t.attributeQ().iterator(); it; it.advance()) out.emplace_back(it.ptr()->name().view());
   return out;
}

// Does not override fwkType, so its type object is the one of Entity; two tests below rely on
// that.
class Thing : public Vyr::Entity {
 public:
   Thing() : Entity("thing") {}
};

// Likewise without a type object of its own: fwkType gives the one of PtrInterface.
class Plain : public Vyr::PtrInterface {};

TEST(Type, FlagSetterRechecksOnceAfterEachChange) {
   // set and get wrap pointers to member functions, so one loop can drive every flag. secondWord
   // tells which of the two flag words holds bit.
   struct Case {
      char const* flag;
      std::function<void(VyrType&, bool)> set;
      std::function<bool(VyrType const&)> get;
      bool secondWord;
      std::uint32_t bit;
   };
   using F = VyrType::VyrTypeFlags;
   std::vector<Case> const cases = {
       {"value", &VyrType::isValueIs, &VyrType::isValue, false, F::isValue},
       {"enumeration", &VyrType::isEnumerationIs, &VyrType::isEnumeration, false, F::isEnumeration},
       {"entity", &VyrType::isEntityIs, &VyrType::isEntity, true, F::isEntity},
       {"generic interface", &VyrType::hasGenericIfSupportIs, &VyrType::hasGenericIfSupport, true, F::genericIfSupport},
   };
   for (Case const& c : cases) {
      // A fresh type for each case, so that seen and flagChecks both count from zero.
      auto t = Vyr::make<WatchedType>("Testing::Flags");
      auto const word = [&c](F f) { return c.secondWord ? f.word1 : f.word0; };
      auto const otherWord = [&c](F f) { return c.secondWord ? f.word0 : f.word1; };

      // The flag is clear already, so this is no change and must not cause a recheck.
      c.set(*t, false);
      EXPECT_TRUE(t->seen.empty()) << c.flag;

      // The flag word has to be written before the check is called: a check made first would note
      // 0 instead of the bit.
      c.set(*t, true);
      ASSERT_EQ(t->seen.size(), 1u) << c.flag;
      EXPECT_EQ(word(t->seen[0]), c.bit) << c.flag << ": the check sees the new flags";
      EXPECT_EQ(otherWord(t->seen[0]), 0u) << c.flag;
      EXPECT_TRUE(c.get(*t)) << c.flag;

      // Setting the value it already has is again no change, so the count stays at 1.
      c.set(*t, true);
      EXPECT_EQ(t->seen.size(), 1u) << c.flag;

      c.set(*t, false);
      ASSERT_EQ(t->seen.size(), 2u) << c.flag;
      EXPECT_EQ(word(t->seen[1]), 0u) << c.flag;
      EXPECT_FALSE(c.get(*t)) << c.flag;
      // The type's own counter must agree with seen: four calls to the setter, two changes, two
      // checks.
      EXPECT_EQ(t->flagChecks(), 2u) << c.flag;
   }

   // Each bit keeps to itself.
   auto t = Vyr::make<WatchedType>("Testing::AllFlags");
   // Four flags are set and one is taken back, so the first word keeps isValue alone and the
   // second its two bits.
   t->isValueIs(true);
   t->isEnumerationIs(true);
   t->isEntityIs(true);
   t->hasGenericIfSupportIs(true);
   t->isEnumerationIs(false);
   EXPECT_EQ(t->flags().word0, F::isValue);
   EXPECT_EQ(t->flags().word1, F::isEntity | F::genericIfSupport);
}

// What a registration leaves in a type: size, constructor parameters, the
// records in the order described, the type's own record and its value record.
TEST(Type, DescriptionKeepsEveryRecordInOrder) {
   auto t = type("Gauge");
   t->sizeIs(24);
   // Names and types go into two separate queues and belong together by position: id with
   // Testing::GaugeId, scale with double.
   t->constructorArgNameQEnq("id");
   t->constructorArgTypeQEnq("Testing::GaugeId");
   t->constructorArgNameQEnq("scale");
   t->constructorArgTypeQEnq("double");
   EXPECT_EQ(t->size(), 24u);
   EXPECT_EQ(t->constructorArgNames(), (std::vector<Vyr::Name>{"id", "scale"}));
   EXPECT_EQ(t->constructorArgTypes(), (std::vector<Vyr::Name>{"Testing::GaugeId", "double"}));

   // The type's own record has the type as both its owner and its type. It is not in the attribute
   // queue, which is still empty.
   Vyr::VyrTypeAttr* const own = t->typeAttr();
   EXPECT_EQ(own->name(), "Gauge");
   EXPECT_EQ(own->owner(), t.get());
   EXPECT_EQ(own->type(), t.get());
   EXPECT_EQ(t->attributeQ().size(), 0u);

   // Enqueuing a record also makes it a child of the type's own record, which is why own counts
   // three children below and finds limit by name.
   t->attributeQEnq(record("value", t.get(), 258));
   t->attributeQEnq(record("limit", t.get(), 259));
   t->attributeQEnq(record("scale", t.get(), 260));
   EXPECT_EQ(recordNames(*t), (std::vector<std::string>{"value", "limit", "scale"}));
   EXPECT_EQ(own->children(), 3u);
   auto const limit = own->attr("limit");
   ASSERT_TRUE(limit);
   EXPECT_EQ(limit->attributeId(), 259);
   EXPECT_EQ(limit->owner(), t.get());

   EXPECT_EQ(t->valAttr(), nullptr);
   // The value record is set through a const reference, so valAttrIs must stay callable on a const
   // type.
   VyrType const& described = *t;
   described.valAttrIs(own->attr("value").get());
   EXPECT_EQ(t->valAttr()->name(), "value");
}

TEST(Type, AChildOfAnotherKindThanARecordIsNoRecordToALookUp) {
   auto t = type("Guarded");
   Vyr::VyrTypeAttr* const own = t->typeAttr();
   // The constraint shares the list of children with the records and is counted there, yet a
   // look-up for its name must give null and not a constraint taken for a record.
   own->childIs(Vyr::make<Vyr::VyrConstraint>("range"));
   t->attributeQEnq(record("value", t.get(), 258));
   EXPECT_EQ(own->children(), 2u);
   EXPECT_EQ(own->attr("range"), nullptr);
   EXPECT_EQ(std::as_const(*own).attr("range"), nullptr);
   // Null is returned and the constraint stays, so the count of two, one constraint and one
   // record, does not change.
   EXPECT_EQ(own->attrDel("range"), nullptr);
   EXPECT_EQ(own->children(), 2u) << "only a record is taken out by attrDel";
   EXPECT_TRUE(own->attr("value"));
}

// The registration walks a queue while it goes on describing, so the walk
// must see what is enqueued meanwhile.
TEST(Type, AttributeQueueWalkSeesRecordsEnqueuedDuringIt) {
   auto t = type("Growing");
   t->attributeQEnq(record("a", t.get(), 1));
   t->attributeQEnq(record("b", t.get(), 2));

   std::vector<std::string> seen;
   for (auto it = t->attributeQ().iterator(); it; it.advance()) {
      // The walk must hold a bookmark at each of its steps, the ones reached after the queue has
      // grown included.
      EXPECT_TRUE(it.hasBookmark());
      seen.emplace_back(it.ptr()->name().view());
      // Both records are added while the walk stands on the first of two. A walk that fixed its
      // end at the start would stop after b.
      if (seen.size() == 1) {
         t->attributeQEnq(record("c", t.get(), 3));
         t->attributeQEnq(record("d", t.get(), 4));
      }
   }
   EXPECT_EQ(seen, (std::vector<std::string>{"a", "b", "c", "d"}));
}

// A derived type is described by taking the counterpart of every record of
// its base; a collection record carries its settings across.
TEST(Type, DerivedTypeTakesCounterpartsOfItsBaseRecords) {
   auto base = type("Base");
   auto derived = type("Derived", base.get());
   // The derived type got its base when it was made; the base is told of the derived type by this
   // separate call.
   base->derivedTypeQEnq(derived);
   EXPECT_EQ(base->derivedTypeQ(), (std::vector<Ptr<VyrType>>{derived}));

   base->attributeQEnq(record("id", base.get(), 258));
   Vyr::VyrTypeAttr* const own = base->typeAttr();
   // Taking out a name that is not there gives null, and the name can still be made afterwards.
   EXPECT_EQ(own->attrDel("members"), nullptr);
   auto const member = type("Member");
   // The id record is handed over as the key record, so it has to be enqueued before this line
   // looks it up.
   auto members =
       own->attrIs("members", member, own->attr("id").get(), nullptr, VyrAttr::AttrFlags{0x09a20143, 0x11000400}, 263);
   members->keyTypeIs(Vyr::Builtin<unsigned char>::_fwkType());
   // One flat queue of alternating names and types: id is followed by Testing::MemberId, config by
   // Testing::MemberConfig.
   for (char const* p : {"id", "Testing::MemberId", "config", "Testing::MemberConfig"}) members->memberParamQEnq(p);
   members->keyNameIs("id");
   // Zero is a setting like any other and must be kept, so the list is 0 and then 0x22.
   members->settingIs(0);
   members->settingIs(0x22);
   base->attributeQEnq(members);
   EXPECT_EQ(own->attr("members"), members);
   EXPECT_EQ(members->owner(), base.get());
   EXPECT_EQ(members->type(), member.get());
   EXPECT_EQ(members->keyAttr(), own->attr("id").get());

   // Walks the base's queue while the derived type's queue grows; the base's must still hold two
   // records afterwards.
   for (auto it = base->attributeQ().iterator(); it; it.advance()) {
      derived->attributeQEnq(it.ptr()->counterpart(derived));
   }
   EXPECT_EQ(recordNames(*derived), (std::vector<std::string>{"id", "members"}));
   EXPECT_EQ(base->attributeQ().size(), 2u);

   auto const copy = derived->typeAttr()->attr("members");
   ASSERT_TRUE(copy);
   // The counterpart is a separate record with the derived type as owner. Id, type, flags, key
   // settings and parameters are equal, and the base's own record keeps its owner.
   EXPECT_NE(copy, members);
   EXPECT_EQ(copy->owner(), derived.get());
   EXPECT_EQ(copy->attributeId(), 263);
   EXPECT_EQ(copy->type(), members->type());
   EXPECT_EQ(copy->flags(), (VyrAttr::AttrFlags{0x09a20143, 0x11000400}));
   EXPECT_EQ(copy->keyType(), Vyr::Builtin<unsigned char>::_fwkType());
   EXPECT_EQ(copy->memberParams(), members->memberParams());
   EXPECT_EQ(copy->keyName(), "id");
   EXPECT_EQ(copy->settings(), (std::vector<std::uint32_t>{0, 0x22}));
   EXPECT_EQ(members->owner(), base.get());

   // isA holds for the type itself and upwards to its base, not downwards, and is false for null.
   EXPECT_TRUE(derived->isA(base.get()));
   EXPECT_TRUE(derived->isA(derived.get()));
   EXPECT_FALSE(base->isA(derived.get()));
   EXPECT_FALSE(derived->isA(nullptr));
}

TEST(Type, ChildLookUpCountsTwoAccessesFoundOrNot) {
   auto t = type("Counted");
   t->attributeQEnq(record("present", t.get(), 258));
   Vyr::VyrTypeAttr* const own = t->typeAttr();
   VyrAttr const& asConst = *own;

   // Only differences are compared, since the calls that set up the type may have counted accesses
   // as well.
   std::uint32_t const before = own->accessCount();
   EXPECT_TRUE(own->attr("present"));
   EXPECT_EQ(own->accessCount(), before + 2);
   // A miss costs the same two accesses as a hit, so three look-ups add six in all.
   EXPECT_FALSE(asConst.attr("absent"));
   EXPECT_EQ(own->accessCount(), before + 4);
   EXPECT_TRUE(asConst.attr("present"));
   EXPECT_EQ(own->accessCount(), before + 6);

   // attrDel hands back the record it took out, and gives null when asked a second time.
   auto const removed = own->attrDel("present");
   ASSERT_TRUE(removed);
   EXPECT_EQ(removed->attributeId(), 258);
   EXPECT_FALSE(own->attr("present"));
   EXPECT_EQ(own->attrDel("present"), nullptr);
}

// Binds names of its own and unbinds them at the end.
class TypeTree : public testing::Test {
 protected:
   // The tree is reached through static functions and outlives a test, so a name left bound would
   // still be there for the next one. This runs after a failed test too.
   void TearDown() override {
      for (char const* name : bound_) VyrType::typeNodeIs(nullptr, name);
   }
   void bind(VyrType const* t, char const* name) {
      // Noted before it is bound. A test may unbind the name itself, as is done with
      // Testing::Tree::Other, so unbinding twice must do no harm.
      bound_.push_back(name);
      VyrType::typeNodeIs(t, name);
   }

 private:
   // Pointers are kept, not copies, so the names must live until TearDown; the test passes string
   // literals.
   std::vector<char const*> bound_;
};

TEST_F(TypeTree, QualifiedNamesFindTheirTypes) {
   auto gauge = type("Gauge");
   auto other = type("Other");
   // Before it is bound, a type's qualified name is just its own name.
   EXPECT_EQ(gauge->qualifiedName(), "Gauge");
   EXPECT_EQ(VyrType::typeNode("Testing::Tree::Gauge"), nullptr);

   bind(gauge.get(), "Testing::Tree::Gauge");
   bind(other.get(), "Testing::Tree::Other");
   EXPECT_EQ(VyrType::typeNode("Testing::Tree::Gauge"), gauge.get());
   EXPECT_EQ(VyrType::typeNode("Testing::Tree::Other"), other.get());
   EXPECT_EQ(gauge->qualifiedName(), "Testing::Tree::Gauge");
   // Neither the last part alone nor the inner node Testing::Tree leads to a type: a look-up needs
   // the whole path of a bound name.
   EXPECT_EQ(VyrType::typeNode("Gauge"), nullptr);
   EXPECT_EQ(VyrType::typeNode("Testing::Tree"), nullptr);

   VyrType::typeNodeIs(nullptr, "Testing::Tree::Other");
   EXPECT_EQ(VyrType::typeNode("Testing::Tree::Other"), nullptr);
   EXPECT_EQ(VyrType::typeNode("Testing::Tree::Gauge"), gauge.get());
}

// A type that makes an interface for each object handed to it.
class MakingType : public VyrType {
 public:
   MakingType() : VyrType("Maker", nullptr, Vyr::Entity::_fwkType(), {}) {}
   // Notes the object and returns an interface of the flag it was given, so the test can read back
   // both arguments of the call.
   Ptr<Vyr::GenericIf> genericIf_(Vyr::PtrInterface* object, bool isConst) const override {
      made.push_back(object);
      return Vyr::Builtin<bool>::_fwkType()->genericIf(&isConst, isConst);
   }
   // Mutable because genericIf_ is const.
   mutable std::vector<Vyr::PtrInterface*> made;
};

// A counted object that names its own type object.
class Typed : public Vyr::PtrInterface {
 public:
   explicit Typed(VyrType const* t) : type_(t) {}
   // May return null: one test makes an object without a type object to see it refused.
   VyrType const* fwkType() const override { return type_; }

 private:
   // A raw pointer does not keep the type alive, so the type must outlive the object.
   VyrType const* type_;
};

TEST(Type, InterfacesOfObjectsAreMadeByTheirOwnTypes) {
   EXPECT_EQ(VyrType::genericIf(static_cast<Vyr::PtrInterface*>(nullptr), false), nullptr);

   auto maker = Vyr::make<MakingType>();
   auto object = Vyr::make<Typed>(maker.get());
   auto const gi = VyrType::genericIf(object.get(), true);
   ASSERT_TRUE(gi);
   EXPECT_EQ(maker->made, (std::vector<Vyr::PtrInterface*>{object.get()}));
   EXPECT_TRUE(Vyr::valueOf<bool>(*gi, Vyr::Builtin<bool>::_fwkType()));

   // Asked through a base type, the object's own type still makes it.
   Vyr::Entity::_fwkType()->genericIf_(object.get(), false);
   // The call went to Entity's type object, yet maker has noted a second object.
   EXPECT_EQ(maker->made.size(), 2u);

   auto untyped = Vyr::make<Typed>(nullptr);
   try {
      VyrType::genericIf(untyped.get(), false);
      ADD_FAILURE() << "an object without a type object has no interface";
   } catch (Vyr::TypeException const& e) {
      // The exception names the framework base, as the object has no type of its own to name.
      EXPECT_EQ(e.subject(), "Vyr::PtrInterface");
   }

   // Objects whose type is a framework base have no interface of their own.
   auto thing = Vyr::make<Thing>();
   auto plain = Vyr::make<Typed>(Vyr::PtrInterface::_fwkType());
   for (Vyr::PtrInterface* o :
        {static_cast<Vyr::PtrInterface*>(thing.get()), static_cast<Vyr::PtrInterface*>(plain.get())}) {
      EXPECT_THROW(VyrType::genericIf(o, false), Vyr::OpNotSupportedException);
   }
}

TEST(Type, PlainTypeMakesNothing) {
   auto t = type("Bare");
   unsigned const v = 1;
   auto const args = Vyr::GenericIf::List_::make({});
   // The four ways to ask a type to make something. A plain type must refuse each with its own
   // name as the subject.
   std::vector<std::pair<char const*, std::function<void()>>> const makers = {
       {"from a value", [&] { t->genericIf(&v, false); }},
       {"from arguments", [&] { t->genericIf(args.get(), false); }},
       {"from text", [&] { t->genericIf(Vyr::String8("1"), false); }},
       {"an entity", [&] { t->newEntity("e", nullptr); }},
   };
   for (auto const& [what, make] : makers) {
      try {
         make();
         ADD_FAILURE() << what;
      } catch (Vyr::OpNotSupportedException const& e) {
         EXPECT_EQ(e.subject(), "Bare") << what;
      }
   }
}

TEST(Type, BuiltinTypeObjectsAreValuesMadeOnce) {
   struct Case {
      VyrType const* (*get)();
      char const* name;
      char const* text;  // a value's text form
   };
   std::vector<Case> const cases = {
       {&Vyr::Builtin<bool>::_fwkType, "bool", "true"},
       {&Vyr::Builtin<unsigned char>::_fwkType, "U8", "255"},
       {&Vyr::Builtin<unsigned int>::_fwkType, "U32", "4294967295"},
       {&Vyr::Builtin<unsigned long long>::_fwkType, "U64", "18446744073709551615"},
       {&Vyr::Builtin<double>::_fwkType, "double", "2.5"},
       {&Vyr::Builtin<Vyr::String8>::_fwkType, "Vyr::String", "\"a\\\"b\""},
       {&Vyr::Name::_fwkType, "Vyr::Name", "\"psu1\""},
   };
   for (Case const& c : cases) {
      VyrType const* const t = c.get();
      ASSERT_NE(t, nullptr) << c.name;
      // A second call must give the same object, because types are compared by address.
      EXPECT_EQ(c.get(), t) << c.name;
      EXPECT_EQ(t->name(), c.name);
      EXPECT_TRUE(t->isValue()) << c.name;
      EXPECT_TRUE(t->hasGenericIfSupport()) << c.name;
      EXPECT_FALSE(t->isEntity()) << c.name;
      // The text goes in and must come out unchanged. For the unsigned types it is the largest
      // value, such as 255 for one byte, so a narrower type would refuse it.
      auto const gi = t->genericIf(Vyr::String8(c.text), true);
      EXPECT_EQ(gi->type(), t) << c.name;
      EXPECT_EQ(gi->strRep(), c.text) << c.name;
   }

   VyrType const* const entity = Vyr::Entity::_fwkType();
   EXPECT_EQ(entity->name(), "Entity");
   EXPECT_TRUE(entity->isEntity());
   EXPECT_FALSE(entity->isValue());
   // Thing names no type of its own, so it reports the object that Entity::_fwkType gives.
   EXPECT_EQ(Vyr::make<Thing>()->fwkType(), entity);

   VyrType const* const counted = Vyr::PtrInterface::_fwkType();
   EXPECT_EQ(counted->name(), "PtrInterface");
   EXPECT_FALSE(counted->isEntity());
   EXPECT_FALSE(counted->isValue());
   EXPECT_NE(counted, entity);
   EXPECT_EQ(Vyr::make<Plain>()->fwkType(), counted);
}

}  // namespace
