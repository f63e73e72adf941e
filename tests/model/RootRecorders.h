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

// The message of the NameInUseException that `f` raises; "accepted" when
// it raises none.
template <class F>
std::string refusalOf(F&& f) {
   try {
      std::forward<F>(f)();
   } catch (Vyr::NameInUseException const& e) {
      return e.what();
   }
   return "accepted";
}

inline std::string refusal(std::string const& name, std::string const& attribute, std::string const& given,
                           std::string const& current) {
   return "Reinstantiating the entity with name \"" + name + "\" where constructor parameter attribute _" + attribute +
          " has a different value of " + given + " than the current value of " + current + " not allowed";
}

// How a message shows a reference to an entity declared as `type`.
inline std::string ref(Vyr::Entity const* entity, char const* type) {
   return std::string(Vyr::valueToStrepOfRawPtr(entity, type).view());
}

}  // namespace RootRecorders
