// The start-up of the Ostrel model file: when the library is loaded it
// binds every type object of the file's list to its qualified name, keeps
// the records the stream adapters hand on, and describes the types to the
// introspection registry (if ready).
#include <Ostrel/StartUp.h>

#include <Vyr/pattern/Registration.h>
#include <Vyr/pattern/TypeSection.h>

namespace Hardware::PowerSupply {

namespace {
Vyr::ModelFile ostrelFile;
}

void vyrFileRegistration(void const*) { vyrInitOstrel(); }

void vyrInitOstrel() { Vyr::registerFile<OstrelTypes>(ostrelFile, {"Hardware", "PowerSupply"}); }

namespace {
// The three model files start in the order OstrelSlot, Ostrel, OstrelFixed.
__attribute__((init_priority(1002))) Vyr::FileStartUp<OstrelTypes> startUp(Vyr::KeptDescriptors::written,
                                                                           &vyrInitOstrel);
}  // namespace

VYR_TYPE_SECTION(ostrelTypeNames, Vyr::sectionNamesOf<OstrelTypes>());

}  // namespace Hardware::PowerSupply
