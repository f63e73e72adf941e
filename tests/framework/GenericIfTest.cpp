// Reflective interfaces: their errors, values wrapped and parsed, argument
// lists, the framework's own entity attribute, collection walks, and
// notifications heard at once or delivered later.
#include <Vyr/reflection/GenericIf.h>
#include <Vyr/reflection/Type.h>
#include <Vyr/reflection/Value.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using Vyr::GenericIf;
using Vyr::Ptr;
using Vyr::VyrType;
using Op = GenericIf::AttributeOp;

VyrType const* u32() { return Vyr::Builtin<unsigned>::_fwkType(); }

// The interface must copy the value, since `v` is gone when this returns.
Ptr<GenericIf> wrapU32(unsigned v, bool isConst = false) { return u32()->genericIf(&v, isConst); }

std::string text(Vyr::String8 const& s) { return std::string(s.view()); }

// Runs `f`, which must raise E, and returns the error.
template <class E>
E raised(std::function<void()> const& f) {
   // Only E is caught. An error of another class leaves this function and fails the test through
   // gtest. The error is returned by value so that the caller can look at it after the handler has
   // ended.
   try {
      f();
   } catch (E const& e) {
      return e;
   }
   ADD_FAILURE() << "no error raised";
   // Needed only to return something after the failure is recorded. It obliges E to have a
   // constructor that takes two strings.
   return E("", "");
}

TEST(GenericIf, EachRaiserThrowsItsOwnErrorNamingItsSubject) {
   struct Case {
      char const* subject;
      std::function<void()> raise;
      std::function<bool(Vyr::GenericIfException const&)> isRightClass;
   };
   // Builds the class check for one row. The null pointer passed in serves only to let E be
   // deduced and is not dereferenced. The cast also accepts classes derived from E.
   auto const is = []<class E>(E*) {
      return [](Vyr::GenericIfException const& e) { return dynamic_cast<E const*>(&e) != nullptr; };
   };
   std::vector<Case> const cases = {
       {"Testing::Gauge", [] { GenericIf::throwTypeException("Testing::Gauge"); },
        is(static_cast<Vyr::TypeException*>(nullptr))},
       {GenericIf::constText, [] { GenericIf::throwConstException(GenericIf::constText); },
        is(static_cast<Vyr::ConstException*>(nullptr))},
       {"maxRpm", [] { GenericIf::throwOpNotSupportedException("maxRpm", 129, false); },
        is(static_cast<Vyr::OpNotSupportedException*>(nullptr))},
       {"ready", [] { GenericIf::throwBadIndexAttrException("ready"); },
        is(static_cast<Vyr::BadIndexException*>(nullptr))},
       {"Testing::GaugeId", [] { GenericIf::throwUnknownArgException("Testing::GaugeId"); },
        is(static_cast<Vyr::UnknownArgException*>(nullptr))},
       {"Gauge.scale", [] { GenericIf::throwUnknownAttrException("Gauge.scale"); },
        is(static_cast<Vyr::UnknownAttrException*>(nullptr))},
   };
   for (Case const& c : cases) {
      // Catching the common base lets a wrong class be reported with its subject, where a narrower
      // handler would let it escape and end the loop.
      try {
         c.raise();
         ADD_FAILURE() << c.subject;
      } catch (Vyr::GenericIfException const& e) {
         EXPECT_TRUE(c.isRightClass(e)) << c.subject;
         EXPECT_EQ(e.subject(), c.subject);
         EXPECT_NE(text(e.message()).find(c.subject), std::string::npos) << e.what();
         EXPECT_TRUE(e.ids().has(Vyr::ExceptionIds::genericIf)) << c.subject;
      }
   }
   auto const e =
       raised<Vyr::OpNotSupportedException>([] { GenericIf::throwOpNotSupportedException("maxRpm", 129, false); });
   // The operation code given to the raiser has to appear in the message, next to the attribute's
   // name.
   EXPECT_NE(text(e.message()).find("129"), std::string::npos) << e.what();
}

TEST(GenericIf, ConstInterfaceRefusesOnlyModifyingOperations) {
   struct Case {
      bool isConst;
      std::int32_t code;
      bool refusedAsConst;
   };
   // Attribute 261 does not exist, so every call must raise something, and which error comes shows
   // the order of the checks. A set on a const interface is refused for constness before the
   // attribute is looked up; a get passes that check and fails on the unknown attribute.
   for (Case const c : {Case{true, Op::set, true}, Case{true, Op::del, true}, Case{true, Op::get, false},
                        Case{true, Op::count, false}, Case{false, Op::set, false}, Case{false, Op::del, false}}) {
      auto const gi = wrapU32(7, c.isConst);
      EXPECT_EQ(gi->isConst(), c.isConst);
      try {
         gi->attributeOp({261, c.code}, nullptr, wrapU32(1));
         ADD_FAILURE() << "a value has no attribute 261";
      } catch (Vyr::ConstException const& e) {
         EXPECT_TRUE(c.refusedAsConst) << c.isConst << " " << c.code;
         EXPECT_EQ(e.subject(), GenericIf::constText);
      } catch (Vyr::UnknownAttrException const& e) {
         EXPECT_FALSE(c.refusedAsConst) << c.isConst << " " << c.code;
         // The subject joins the type's name and the attribute id with a dot.
         EXPECT_EQ(e.subject(), "U32.261");
      }
   }
}

TEST(ValueGenericIf, WrapsTheValueAtAnAddressOrTheNullValue) {
   unsigned const rpm = 9000;
   auto const gi = u32()->genericIf(&rpm, false);
   EXPECT_EQ(gi->type(), u32());
   EXPECT_EQ(Vyr::valueOf<unsigned>(*gi, u32()), 9000u);
   EXPECT_EQ(gi->strRep(), "9000");
   EXPECT_NE(gi->voidPtrIs(Ptr<VyrType const>(u32())), &rpm);  // a copy

   // A null address stands for the type's null value, here 0. The cast picks the overload that
   // takes an address, as another one takes text.
   EXPECT_EQ(Vyr::valueOf<unsigned>(*u32()->genericIf(static_cast<void const*>(nullptr), false), u32()), 0u);
   auto const noName = Vyr::Name::_fwkType()->genericIf(static_cast<void const*>(nullptr), true);
   EXPECT_EQ(Vyr::valueOf<Vyr::Name>(*noName, Vyr::Name::_fwkType()), Vyr::Name());

   // Asking for a type the interface does not hold is an error, not a conversion. The error names
   // the type held, U32, rather than the double that was asked for.
   auto const e =
       raised<Vyr::TypeException>([&] { gi->voidPtrIs(Ptr<VyrType const>(Vyr::Builtin<double>::_fwkType())); });
   EXPECT_EQ(e.subject(), "U32");
   EXPECT_THROW(gi->voidPtrIs(nullptr), Vyr::TypeException);
}

TEST(ValueGenericIf, TextIsParsedWholeWithinTheTypesRange) {
   struct Case {
      VyrType const* type;
      char const* text;
      char const* error;  // empty when the text parses back to itself
   };
   // Columns count from 0 and point at the first character not used: in 2.5.1 the number ends
   // after three characters, so the junk is at column 3. A trailing space is junk too, and the
   // quotes of a string count as columns. A number out of range is reported where it starts, at
   // column 0.
   std::vector<Case> const cases = {
       {Vyr::Builtin<unsigned char>::_fwkType(), "255", ""},
       {Vyr::Builtin<unsigned char>::_fwkType(), "256", "integer 256 at column 0 is out of range"},
       {Vyr::Builtin<unsigned char>::_fwkType(), "7x", "junk at column 1 deserializing 7x"},
       {Vyr::Builtin<unsigned int>::_fwkType(), "4294967296", "integer 4294967296 at column 0 is out of range"},
       {Vyr::Builtin<unsigned int>::_fwkType(), "12 ", "junk at column 2 deserializing 12 "},
       {Vyr::Builtin<double>::_fwkType(), "2.5", ""},
       {Vyr::Builtin<double>::_fwkType(), "2.5.1", "junk at column 3 deserializing 2.5.1"},
       {Vyr::Builtin<bool>::_fwkType(), "false", ""},
       {Vyr::Builtin<Vyr::String8>::_fwkType(), "\"fan\"", ""},
       {Vyr::Builtin<Vyr::String8>::_fwkType(), "\"fan\"!", "junk at column 5 deserializing \"fan\"!"},
   };
   for (Case const& c : cases) {
      std::string const what = text(c.type->name()) + " from " + c.text;
      // An empty error marks a row that must succeed. Its text has to come back unchanged, which
      // is why strings are written with their quotes.
      if (*c.error == '\0') {
         auto const gi = c.type->genericIf(Vyr::String8(c.text), true);
         EXPECT_EQ(gi->strRep(), c.text) << what;
         EXPECT_TRUE(gi->isConst()) << what;
         continue;
      }
      try {
         c.type->genericIf(Vyr::String8(c.text), false);
         ADD_FAILURE() << what;
      } catch (Vyr::RangeException const& e) {
         EXPECT_EQ(text(e.message()), c.error) << what;
      }
   }
   // Text with no number at all, or no text, is refused as well and does not become the null
   // value.
   EXPECT_THROW(u32()->genericIf(Vyr::String8("seven"), false), Vyr::RangeException);
   EXPECT_THROW(u32()->genericIf(Vyr::String8(""), false), Vyr::RangeException);
}

// A value interface with an attribute of its own.
class Doubling : public Vyr::ValueGenericIf<int> {
 public:
   using ValueGenericIf::ValueGenericIf;
   // Gives "double" the id 2 and leaves other names to the base. A clone that had lost its class
   // would no longer know this name, which the next test relies on.
   Vyr::AttributeId attributeId(Vyr::String8 const& name) const override {
      return name == "double" ? 2 : GenericIf::attributeId(name);
   }
};

TEST(ValueGenericIf, CloneIsAnInterfaceOfTheSameKindValueAndConstness) {
   for (bool const isConst : {false, true}) {
      auto const gi = wrapU32(42, isConst);
      auto const copy = gi->clone();
      // The pointers must differ: returning the same object would satisfy all the checks that
      // follow.
      EXPECT_NE(copy, gi);
      EXPECT_EQ(copy->isConst(), isConst);
      EXPECT_EQ(copy->type(), u32());
      EXPECT_EQ(Vyr::valueOf<unsigned>(*copy, u32()), 42u);

      // Goes through the const overload of clone, which gives a pointer to const. isConst() still
      // reports the original's own flag, so it is false in the first round although the pointer is
      // const.
      GenericIf const& asConst = *gi;
      Ptr<GenericIf const> const constCopy = asConst.clone();
      EXPECT_EQ(constCopy->isConst(), isConst);
      EXPECT_EQ(constCopy->strRep(), "42");
   }

   // This type makes Doubling interfaces, so a clone built as a plain ValueGenericIf<int> would
   // fail both the cast and the lookup of "double". The value 3 differs from the null value 0, so
   // a clone that forgot its value would show too.
   auto const scaled = Vyr::make<Vyr::ValueType<int, Doubling>>("Testing::Scaled", 0);
   int const v = 3;
   auto const gi = scaled->genericIf(&v, true);
   EXPECT_EQ(gi->attributeId("double"), 2);
   auto const copy = gi->clone();
   EXPECT_NE(dynamic_cast<Doubling*>(copy.get()), nullptr);
   EXPECT_EQ(copy->attributeId("double"), 2);
   EXPECT_TRUE(copy->isConst());
   EXPECT_EQ(Vyr::valueOf<int>(*copy, scaled.get()), 3);
}

TEST(GenericIfList, ListInterfaceHoldsItsElementsInOrder) {
   GenericIf::List list;
   auto const first = wrapU32(1);
   list.append(first);
   list.append(Vyr::Builtin<double>::_fwkType()->genericIf(Vyr::String8("2.5"), false));
   auto const gi = GenericIf::List_::make(list);
   EXPECT_EQ(gi->type(), GenericIf::List::_fwkType());
   EXPECT_EQ(gi->strRep(), "(1, 2.5)");

   auto const* held =
       static_cast<GenericIf::List const*>(gi->voidPtrIs(Ptr<VyrType const>(GenericIf::List::_fwkType())));
   ASSERT_EQ(held->size(), 2u);
   // The list holds the very interface that was appended, not a clone of it.
   EXPECT_EQ(held->elements().front(), first);

   // Unlike the value interfaces above, this one names its own class as the subject.
   auto const e = raised<Vyr::TypeException>([&] { gi->voidPtrIs(Ptr<VyrType const>(u32())); });
   EXPECT_EQ(e.subject(), "Vyr::GenericIf::List_");

   // Copies of a list share its elements.
   std::uint32_t const before = first->references();
   {
      // The inner block ends the copy's life before the count is read again, so a reference that
      // was not given back would show as one too many.
      auto const copy = gi->clone();
      EXPECT_EQ(copy->strRep(), "(1, 2.5)");
      EXPECT_EQ(first->references(), before + 1);
   }
   EXPECT_EQ(first->references(), before);
   EXPECT_EQ(GenericIf::List_::make({})->strRep(), "()");
}

class Thing : public Vyr::Entity {
 public:
   explicit Thing(Vyr::Name name) : Entity(std::move(name)) {}
};

VyrType const* thingType() {
   static VyrType const* const t = [] {
      // Made once, on the first call, and handed out as a raw pointer. The leaked reference keeps
      // the type alive when a Ptr taken to it elsewhere is dropped; without it the last such Ptr
      // would destroy the type and leave `t` dangling.
      auto* type = new VyrType("Thing", nullptr, Vyr::Entity::_fwkType(), {});
      type->referencesLeak();
      return type;
   }();
   return t;
}

// The interface of a Thing: nothing but what every entity interface has.
class ThingIf : public Vyr::GenericIfEntity {
 public:
   ThingIf(Ptr<Thing> thing, bool isConst) : GenericIfEntity(isConst), thing_(std::move(thing)) {}
   VyrType const* type() const override { return thingType(); }
   // The requested type is ignored, so there is no TypeException here. An interface made without a
   // Thing gives null.
   void const* voidPtrIs(Ptr<VyrType const> const&) const override { return thing_.get(); }
   // The clone refers to the same Thing and takes one more reference to it; the entity itself is
   // not copied.
   Ptr<GenericIf> clone() override { return Vyr::make<ThingIf>(thing_, isConst()); }
   using GenericIfEntity::obj;
   // Declaring this overload hides the others of the same name in the base, and the using line
   // above brings them back.
   Vyr::PtrInterface* obj() override { return thing_.get(); }

 private:
   Ptr<Thing> thing_;
};

TEST(GenericIfEntity, EveryEntityAnswersWhetherItHasAnAttributeLog) {
   auto const thing = Vyr::make<Thing>("t");
   constexpr Vyr::AttributeId id = Vyr::GenericIfEntity::vyrHasAttrLogInterfaceId;
   EXPECT_EQ(id, 154);
   for (bool const isConst : {false, true}) {
      auto const gi = Vyr::make<ThingIf>(thing, isConst);
      EXPECT_EQ(gi->attributeId("vyrHasAttrLogInterface"), id);
      EXPECT_EQ(gi->attributeString(id), "vyrHasAttrLogInterface");
      auto const has = gi->attributeOp({id, Op::get}, nullptr, nullptr);
      EXPECT_TRUE(Vyr::valueOf<bool>(*has, Vyr::Builtin<bool>::_fwkType()));
      // The answer takes its constness from the interface that was asked.
      EXPECT_EQ(has->isConst(), isConst);

      // The attribute has no index, so passing one is an error even though a plain get works.
      EXPECT_EQ(raised<Vyr::BadIndexException>([&] {
                   gi->attributeOp({id, Op::get}, wrapU32(1), nullptr);
                }).subject(),
                "vyrHasAttrLogInterface");
      EXPECT_THROW(gi->attributeOp({id, Op::count}, nullptr, nullptr), Vyr::OpNotSupportedException);
      // The same set fails in two ways because constness is checked first: a const interface
      // reports that, and a modifiable one reports that the operation is not supported.
      if (isConst) {
         EXPECT_THROW(gi->attributeOp({id, Op::set}, nullptr, has), Vyr::ConstException);
      } else {
         EXPECT_THROW(gi->attributeOp({id, Op::set}, nullptr, has), Vyr::OpNotSupportedException);
      }
      EXPECT_THROW(gi->attributeId("colour"), Vyr::UnknownAttrException);
      EXPECT_THROW(gi->attributeOp({300, Op::get}, nullptr, nullptr), Vyr::UnknownAttrException);
   }
}

TEST(GenericIfEntity, TextIsTheReferenceToTheEntity) {
   auto const thing = Vyr::make<Thing>("t");
   auto const gi = Vyr::make<ThingIf>(thing, true);
   // Printed as a reference of the entity base, whatever the interface's type.
   EXPECT_EQ(text(gi->strRep()), "Vyr::Entity#" + std::to_string(thing->vyrSerial()));
   // With no entity there is no serial number to print, so the text must be "null" without
   // touching the pointer.
   EXPECT_EQ(Vyr::make<ThingIf>(nullptr, true)->strRep(), "null");
}

// A list of numbers whose interface walks them; the walk's state is a heap
// index that only the interface makes and frees.
class Numbers : public Vyr::GenericIfEntity {
 public:
   static constexpr Vyr::AttributeId numbersId = 258;
   explicit Numbers(std::vector<unsigned> v) : GenericIfEntity(false), values_(std::move(v)) {}

   VyrType const* type() const override { return Vyr::Entity::_fwkType(); }
   void const* voidPtrIs(Ptr<VyrType const> const&) const override { return &values_; }
   Ptr<GenericIf> clone() override { return Vyr::make<Numbers>(values_); }

   AttributeIteratorConst attributeIteratorConst(Vyr::AttributeId id) const override {
      // Other ids go to the base, which refuses them. This comes before the state is allocated and
      // counted, so a refused walk leaves nothing to free.
      if (id != numbersId) return GenericIfEntity::attributeIteratorConst(id);
      ++liveStates;
      // The iterator owns the new index, starting at 0. A counted pointer to this object goes with
      // it, so the object must already be held by a Ptr, as one from make is.
      return {Ptr<GenericIf const>(this), id, new std::size_t(0)};
   }
   void* attributeIterator_iterClone(AttributeIteratorConst const& it) const override {
      ++liveStates;
      // Copies the number, not the pointer. Two iterators sharing one index would move together
      // and free it twice.
      return new std::size_t(index(it));
   }
   void attributeIterator_iterDel(AttributeIteratorConst& it) const override {
      --liveStates;
      delete static_cast<std::size_t*>(it.state());
      // Clears the pointer so that the iterator does not keep an address that has been freed.
      it.stateIs(nullptr);
   }
   bool attributeIterator_nonNull(AttributeIteratorConst const& it) const override {
      // Less-than, not unequal, so an index that has gone past the size still reads as the end.
      return index(it) < values_.size();
   }
   void attributeIterator_iterInc(AttributeIteratorConst& it) const override {
      // There is no bound check here; the end is decided in attributeIterator_nonNull alone.
      ++*static_cast<std::size_t*>(it.state());
   }
   using GenericIfEntity::attributeIterator_iterObj;
   Ptr<GenericIf const> attributeIterator_iterObj(AttributeIteratorConst const& it) const override {
      // Needs an index below the size, so callers ask nonNull() first, as walk() does. Each call
      // wraps the number anew, as a const interface.
      return wrapU32(values_[index(it)], true);
   }

   // States made minus states freed. It is mutable because the iterator hooks that change it are
   // const.
   mutable int liveStates = 0;

 private:
   // Needs an iterator whose state has not been freed, since the pointer is followed unchecked.
   static std::size_t index(AttributeIteratorConst const& it) { return *static_cast<std::size_t*>(it.state()); }
   std::vector<unsigned> values_;
};

// Taking the iterator by value makes the walk use up a copy, so the caller's iterator stays where
// it was.
std::vector<unsigned> walk(GenericIf::AttributeIteratorConst it) {
   std::vector<unsigned> out;
   for (; it.nonNull(); it.advance()) out.push_back(Vyr::valueOf<unsigned>(*it.obj(), u32()));
   return out;
}

TEST(AttributeIterator, WalkFreesItsStateByItself) {
   auto const numbers = Vyr::make<Numbers>(std::vector<unsigned>{5, 6, 7});
   {
      auto it = numbers->attributeIteratorConst(Numbers::numbersId);
      EXPECT_EQ(it.attributeId(), Numbers::numbersId);
      EXPECT_EQ(it.owner(), numbers.get());
      it.advance();
      GenericIf::AttributeIteratorConst copy = it;  // carries on from where it was copied
      EXPECT_NE(copy.state(), it.state());
      // After one advance both stand on 6. Walking `copy` must not move `it`, which the same
      // result on the next line shows.
      EXPECT_EQ(walk(copy), (std::vector<unsigned>{6, 7}));
      EXPECT_EQ(walk(it), (std::vector<unsigned>{6, 7}));

      auto other = numbers->attributeIteratorConst(Numbers::numbersId);
      // Assignment has to free the index `other` already had and clone that of `it`. Assigning it
      // to itself must not free the index it is about to copy.
      other = it;
      auto& same = other;
      other = same;
      EXPECT_EQ(walk(other), (std::vector<unsigned>{6, 7}));
      // One state each for `it`, `copy` and `other`. The copies that walk() took have already been
      // freed, and an index lost in an assignment would make this 4.
      EXPECT_EQ(numbers->liveStates, 3);

      // `it` stands at index 1, so two steps bring it to 3, the number of values.
      it.advance();
      it.advance();
      EXPECT_FALSE(it.nonNull());
      it.advance();  // past the end: stays there
      EXPECT_FALSE(it.nonNull());
   }
   // The iterators are gone with the block, and as many states were freed as were made.
   EXPECT_EQ(numbers->liveStates, 0);

   // A default iterator has no interface to ask, so it must answer these calls itself.
   GenericIf::AttributeIteratorConst const none;
   EXPECT_FALSE(none.nonNull());
   EXPECT_EQ(none.obj(), nullptr);
   EXPECT_EQ(none.key(), nullptr);
   EXPECT_THROW(numbers->attributeIteratorConst(259), Vyr::OpNotSupportedException);
}

// One notification as the listener got it. The source is kept as a bare address, only to tell
// interfaces apart, and the key as its text, empty when there was none.
struct Heard {
   GenericIf const* source;
   Vyr::AttributeId id;
   std::string key;
   friend bool operator==(Heard const&, Heard const&) = default;
};

class Listener : public GenericIf::Client {
 public:
   void onAttribute(GenericIf const& source, Vyr::AttributeId id, Ptr<GenericIf const> const& key) override {
      // A change without a key arrives as a null pointer, which must not be asked for its text.
      heard.push_back({&source, id, key ? text(key->strRep()) : ""});
   }
   std::vector<Heard> heard;
};

TEST(GenericIfNotification, ClientHearsEachChangeWithItsKey) {
   auto const gi = wrapU32(1);
   // With no client set this must simply do nothing.
   gi->onAttribute(261);  // nobody listening yet

   auto const listener = Vyr::make<Listener>();
   gi->clientIs(listener);
   EXPECT_EQ(gi->client(), listener);
   gi->onAttribute(261);
   gi->onAttribute(263, wrapU32(4, true));
   EXPECT_EQ(listener->heard, (std::vector<Heard>{{gi.get(), 261, ""}, {gi.get(), 263, "4"}}));

   // A null client ends the listening, so the change to 262 is not added to the two already heard.
   gi->clientIs(nullptr);
   gi->onAttribute(262);
   EXPECT_EQ(listener->heard.size(), 2u);
}

// Interfaces that hear changes while their activity defers them.
class Deferred : public testing::Test {
 protected:
   Ptr<GenericIf> deferredIf() {
      auto gi = wrapU32(1);
      // The interface is given the address of the fixture's activity. That holds because
      // interfaces made in a test body go before the fixture does.
      gi->activityIs(&activity_);
      gi->clientIs(listener_);
      return gi;
   }

   Vyr::ActivityConfig activity_;
   // Shared by all interfaces from deferredIf(), so what is heard is told apart by its source.
   Ptr<Listener> const listener_ = Vyr::make<Listener>();
};

TEST_F(Deferred, ChangesAreRecordedThenDeliveredInOrder) {
   auto const a = deferredIf();
   auto const b = deferredIf();
   EXPECT_EQ(a->actsm(), &activity_);

   // False means that nothing was recorded and no delivery will follow.
   EXPECT_FALSE(a->vyrOnAttribute(261, nullptr)) << "an activity that does not defer takes nothing";
   EXPECT_EQ(a->pendingAttributeId(), 0);
   EXPECT_EQ(activity_.waiting(), 0u);

   activity_.defersIs(true);
   // `b` changes first although `a` was made first, so the delivery below shows the order of
   // recording and not that of creation. The repeated change of `a` adds no second entry: two
   // interfaces wait, not three changes.
   EXPECT_TRUE(b->vyrOnAttribute(262, nullptr));
   EXPECT_TRUE(a->vyrOnAttribute(261, nullptr));
   EXPECT_TRUE(a->vyrOnAttribute(261, nullptr));
   EXPECT_EQ(a->pendingAttributeId(), 261);
   EXPECT_EQ(activity_.waiting(), 2u);
   EXPECT_TRUE(listener_->heard.empty());

   activity_.deliver();
   EXPECT_EQ(listener_->heard, (std::vector<Heard>{{b.get(), 262, ""}, {a.get(), 261, ""}}));
   EXPECT_EQ(a->pendingAttributeId(), 0);
   EXPECT_EQ(activity_.waiting(), 0u);

   // Recorded again after delivery.
   EXPECT_TRUE(a->vyrOnAttribute(263, nullptr));
   // Delivery empties the activity but does not stop it deferring, so an interface can be queued
   // again at once.
   EXPECT_EQ(activity_.waiting(), 1u);
   activity_.deliver();
   EXPECT_EQ(listener_->heard.back(), (Heard{a.get(), 263, ""}));

   auto const alone = wrapU32(1);
   EXPECT_FALSE(alone->vyrOnAttribute(261, nullptr)) << "no activity, nothing deferred";
}

TEST_F(Deferred, TwoDifferentChangesStandForEveryAttribute) {
   auto const gi = deferredIf();
   activity_.defersIs(true);
   // An interface has room for one pending id. A second, different one turns it into
   // allAttributes, and a third leaves it there, still with a single entry waiting.
   gi->vyrOnAttribute(261, nullptr);
   gi->vyrOnAttribute(262, nullptr);
   EXPECT_EQ(gi->pendingAttributeId(), GenericIf::allAttributes);
   gi->vyrOnAttribute(263, nullptr);
   EXPECT_EQ(gi->pendingAttributeId(), GenericIf::allAttributes);
   EXPECT_EQ(activity_.waiting(), 1u);

   // allAttributesWhole is set by hand here. A later change to one attribute must not replace it,
   // neither with that id nor with allAttributes.
   gi->pendingAttributeIdIs(GenericIf::allAttributesWhole);
   gi->vyrOnAttribute(261, nullptr);
   EXPECT_EQ(gi->pendingAttributeId(), GenericIf::allAttributesWhole);

   activity_.deliver();
   EXPECT_EQ(gi->pendingAttributeId(), 0);
}

TEST_F(Deferred, PendingCountSaturatesAndNeverWraps) {
   struct Case {
      std::uint8_t start;
      int changes;
      std::uint8_t expected;
   };
   // From 254, the first of five changes reaches 255 and the other four leave it there. A counter
   // that wrapped would end at 3 in that case, at 44 after 300 changes from 0, and at 0 for 255 +
   // 1.
   for (Case const c : {Case{0, 1, 1}, Case{0, 255, 255}, Case{0, 300, 255}, Case{254, 5, 255}, Case{255, 1, 255}}) {
      auto const gi = deferredIf();
      activity_.defersIs(true);
      std::uint8_t pending = c.start;
      // The attribute is the same each time, so the interface is queued once while the counter
      // goes up with each recorded change.
      for (int i = 0; i < c.changes; ++i) gi->vyrOnAttribute(263, &pending);
      EXPECT_EQ(pending, c.expected) << int(c.start) << " + " << c.changes;
      // Empties the activity before the next case queues a new interface.
      activity_.deliver();
   }

   // Not deferred: nothing counted.
   auto const gi = deferredIf();
   // The loop left the activity deferring, so it has to be switched off here.
   activity_.defersIs(false);
   std::uint8_t pending = 0;
   gi->vyrOnAttribute(263, &pending);
   EXPECT_EQ(pending, 0);
}

}  // namespace
