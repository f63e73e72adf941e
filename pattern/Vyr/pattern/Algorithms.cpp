/*
 * Builds the messages of the collection algorithms' refusals and throws them: a name-in-use
 * exception for differing constructor values, a range exception for a closed or diverging owner.
 */
#include <Vyr/pattern/Algorithms.h>

namespace Vyr {

void throwReinstantiating(Name const& elementName, char const* attribute, String8 const& newValue,
                          String8 const& currentValue) {
   throwNameInUseException("Reinstantiating the entity with name " + valueToStrep(elementName) +
                           " where constructor parameter attribute _" + attribute + " has a different value of " +
                           newValue + " than the current value of " + currentValue + " not allowed");
}

void throwOwnerDestroyed(char const* ownerType, char const* collection) {
   // Thrown before the member is made, so there is nothing to undo.
   throwRangeException(String8(ownerType) + " is being destroyed: its " + collection + " takes no new member");
}

void throwOwnerDiverged(char const* ownerType, char const* member, char const* change) {
   // Thrown after the owner's member has run: whatever that changed stays.
   throwRangeException(String8("attribute log: ") + ownerType + "'s " + member + " refused the peer's " + change +
                       " or made it under another key");
}

}  // namespace Vyr
