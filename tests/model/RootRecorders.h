// Reactors that write down what they hear, and the texts a root refuses a
// re-creation with, for the tests of the slot and fixed-supply roots.
#pragma once

#include "Fixtures.h"

#include <Vyr/Vyr.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace RootRecorders {

using Heard = std::vector<std::string>;

// A reactor of interface Base that logs each hook it hears and, when told
// to, throws from every hook.
template <class Base>
class Recorder : public Base {
 public:
   Heard heard;
   bool throws = false;

   using Base::onNotificationException;
   void onNotificationException(Vyr::AttributeId id) override { heard.push_back("exception " + std::to_string(id)); }

 protected:
   void hear(std::string what) {
      heard.push_back(std::move(what));
      if (throws) throw std::runtime_error("reactor failed");
   }
   static std::string text(Vyr::Name const& name) { return std::string(name.view()); }
};

using EntityFixtures::watching;

using EntityFixtures::refusal;
using EntityFixtures::refusalOf;

using EntityFixtures::refText;

}  // namespace RootRecorders
