// The start-up of the OstrelSlot model file: when the library is loaded it
// binds every type object of the file's list to its qualified name, keeps
// the records of every attribute, and describes the types to the
// introspection registry (if ready).
#include <OstrelSlot/StartUp.h>

#include <Vyr/pattern/Registration.h>
#include <Vyr/pattern/TypeSection.h>

namespace Hardware::PowerSupplySlot {

namespace {
Vyr::ModelFile slotFile;
}

void vyrFileRegistration(void const*) { vyrInitOstrelSlot(); }

void vyrInitOstrelSlot() { Vyr::registerFile<SlotTypes>(slotFile, {"Hardware", "PowerSupplySlot"}); }

namespace {
// The three model files start in the order OstrelSlot, Ostrel, OstrelFixed.
__attribute__((init_priority(1001))) Vyr::FileStartUp<SlotTypes> startUp(Vyr::KeptDescriptors::everyAttribute,
                                                                         &vyrInitOstrelSlot);
}  // namespace

// The file's group is the section's first.
VYR_TYPE_SECTION(slotTypeNames, Vyr::sectionNamesOf<SlotTypes>());

}  // namespace Hardware::PowerSupplySlot
