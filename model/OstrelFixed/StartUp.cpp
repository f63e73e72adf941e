// The start-up of the OstrelFixed model file: when the library is loaded it
// binds every type object of the file's list to its qualified name, keeps
// the records of every attribute, and describes the types to the
// introspection registry (if ready).
#include <OstrelFixed/StartUp.h>

#include <Vyr/pattern/Registration.h>
#include <Vyr/pattern/TypeSection.h>

namespace Hardware::PowerSupplyFixed {

namespace {
Vyr::ModelFile fixedFile;
}

void vyrFileRegistration(void const*) { vyrInitOstrelFixed(); }

void vyrInitOstrelFixed() { Vyr::registerFile<FixedTypes>(fixedFile, {"Hardware", "PowerSupplyFixed"}); }

namespace {
// The three model files start in the order OstrelSlot, Ostrel, OstrelFixed.
__attribute__((init_priority(1003))) Vyr::FileStartUp<FixedTypes> startUp(Vyr::KeptDescriptors::everyAttribute,
                                                                          &vyrInitOstrelFixed);
}  // namespace

// The file's group is the section's last.
VYR_TYPE_SECTION(fixedTypeNames, Vyr::sectionNamesOf<FixedTypes>());

}  // namespace Hardware::PowerSupplyFixed
