// The introspection registry: when it is ready to be told about types, the
// scopes it follows and the line it keeps for every call, and the records it
// makes for the types described.
#include <Vyr/reflection/Introspection.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Vyr::IntrospectionReactor;
using Vyr::Ptr;
using Vyr::VyrAttr;
using Vyr::VyrType;
using Lines = std::vector<std::string>;

Ptr<VyrType> type(char const* name, VyrType const* base = nullptr) {
   return Vyr::make<VyrType>(name, nullptr, base, VyrType::VyrTypeFlags{});
}

// The registry takes attribute types as the model hands them over.
Ptr<VyrType> held(VyrType const* t) { return Ptr<VyrType>(const_cast<VyrType*>(t)); }

// Hands the global reactor a fresh target for one test and puts the old one
// back afterwards.
class GlobalTarget {
 public:
   GlobalTarget() : saved_(IntrospectionReactor::global()->target()) {
      IntrospectionReactor::global()->targetIs(fresh);
   }
   ~GlobalTarget() { IntrospectionReactor::global()->targetIs(saved_); }
   GlobalTarget(GlobalTarget const&) = delete;
   GlobalTarget& operator=(GlobalTarget const&) = delete;

   Ptr<IntrospectionReactor::Target> const fresh = Vyr::make<IntrospectionReactor::Target>();

 private:
   Ptr<IntrospectionReactor::Target> saved_;
};

TEST(Introspection, GlobalReactorIsOneAndReadyFromTheStart) {
   auto const reactor = IntrospectionReactor::global();
   ASSERT_TRUE(reactor);
   EXPECT_EQ(IntrospectionReactor::global(), reactor);
   EXPECT_TRUE(reactor->ready());
   ASSERT_TRUE(reactor->target());
   EXPECT_TRUE(reactor->target()->enabled());
}

TEST(Introspection, ReadyOnlyWithAnEnabledTarget) {
   auto const local = Vyr::make<IntrospectionReactor>();
   EXPECT_TRUE(local->ready());
   local->target()->enabledIs(false);
   EXPECT_FALSE(local->ready());
   local->target()->enabledIs(true);
   EXPECT_TRUE(local->ready());
   local->targetIs(nullptr);
   EXPECT_FALSE(local->ready());

   // Without a target the calls are taken and nothing is kept.
   auto const gauge = type("Gauge");
   local->handleNameSpace("Testing");
   local->handleType(gauge, nullptr);
   EXPECT_EQ(local->scope(), "Testing::Gauge");
   auto const attr = local->defNoninstantiatingAttr(gauge, "value", gauge, nullptr, {}, 0, 2);
   EXPECT_EQ(attr->owner(), gauge.get());
   local->handleScopeExit();
   local->handleScopeExit();
   EXPECT_EQ(local->scope(), "");

   {
      GlobalTarget const swapped;
      auto const global = IntrospectionReactor::global();
      swapped.fresh->enabledIs(false);
      EXPECT_FALSE(global->ready());
      global->targetIs(nullptr);
      EXPECT_FALSE(global->ready());
   }
   EXPECT_TRUE(IntrospectionReactor::global()->ready());
}

// A model file's description, call by call, and the lines kept for it.
TEST(Introspection, KeepsALinePerCallWithinItsScopes) {
   GlobalTarget const swapped;
   auto const reactor = IntrospectionReactor::global();
   auto const base = type("Base");
   auto const gauge = type("Gauge", base.get());
   auto const inherited = Vyr::make<VyrAttr>("vyrHasAttrLogInterface", gauge.get(), Vyr::Builtin<bool>::_fwkType(),
                                             VyrAttr::AttrFlags{0x00022001, 0x00000400}, 8, 154);

   reactor->handleNameSpace("Testing");
   reactor->handleNameSpace("Meters");
   EXPECT_EQ(reactor->scope(), "Testing::Meters");
   reactor->handleType(gauge, base);
   reactor->handleAttr(inherited);
   reactor->handleAttrContextExit();
   reactor->defNoninstantiatingAttr(gauge, "maxRpm", held(Vyr::Builtin<unsigned>::_fwkType()), nullptr,
                                    {0x00220143, 0x01000400}, 2, 261);
   reactor->handleScopeExit();
   reactor->handleType(base, nullptr);
   reactor->handleScopeExit();
   reactor->handleScopeExit();
   reactor->handleScopeExit();
   EXPECT_EQ(reactor->scope(), "");

   EXPECT_EQ(swapped.fresh->lines(), (Lines{
                                         "namespace Testing",
                                         "namespace Testing::Meters",
                                         "type Testing::Meters::Gauge base Base",
                                         "handleAttr vyrHasAttrLogInterface 154",
                                         "attrContextExit",
                                         "attr maxRpm U32 0x00220143 0x01000400 2 261",
                                         "scopeExit Testing::Meters::Gauge",
                                         "type Testing::Meters::Base base null",
                                         "scopeExit Testing::Meters::Base",
                                         "scopeExit Testing::Meters",
                                         "scopeExit Testing",
                                     }));
   EXPECT_EQ(swapped.fresh->type("Testing::Meters::Gauge"), gauge.get());
   EXPECT_EQ(swapped.fresh->type("Testing::Meters::Base"), base.get());
   EXPECT_EQ(swapped.fresh->type("Gauge"), nullptr);
}

TEST(Introspection, DefinedAttributeEntersItsTypesQueueAndOwnRecord) {
   auto const reactor = Vyr::make<IntrospectionReactor>();
   auto const id = type("GaugeId");
   auto const u8 = held(Vyr::Builtin<unsigned char>::_fwkType());
   reactor->handleType(id, nullptr);
   struct Row {
      char const* name;
      VyrAttr::AttrFlags flags;
      VyrAttr::VyrAttrIntrospectionFlags introspection;
      Vyr::AttributeId id;
   };
   std::vector<Row> const rows = {
       {"value", {0x00220109, 0x40000400}, 2, 2},
       {"min", {0x00220001, 0x40000410}, 0, 3},
       {"max", {0x00220001, 0x40000410}, 0, 4},
       {"hash", {0x00220001, 0x40000400}, 0, 5},
   };
   for (Row const& r : rows) {
      auto const attr = reactor->defNoninstantiatingAttr(id, r.name, u8, nullptr, r.flags, r.introspection, r.id);
      EXPECT_EQ(attr->name(), r.name);
      EXPECT_EQ(attr->owner(), id.get());
      EXPECT_EQ(attr->type(), u8.get());
      EXPECT_EQ(attr->flags(), r.flags);
      EXPECT_EQ(attr->introspectionFlags(), r.introspection);
      EXPECT_EQ(attr->attributeId(), r.id);
   }
   reactor->handleScopeExit();

   std::size_t i = 0;
   for (auto it = id->attributeQ().iterator(); it; it.advance(), ++i) {
      ASSERT_LT(i, rows.size());
      EXPECT_EQ(it.ptr()->name(), rows[i].name);
      EXPECT_EQ(id->typeAttr()->attr(rows[i].name).get(), it.ptr());
   }
   EXPECT_EQ(i, rows.size());
   EXPECT_EQ(reactor->target()->lines().size(), rows.size() + 2);
   EXPECT_EQ(reactor->target()->lines()[1], "attr value U8 0x00220109 0x40000400 2 2");
}

}  // namespace
