#include <Ostrel/StartUp.h>
#include <Ostrel/Status.h>

#include <Vyr/pattern/Reflection.h>

template class Vyr::PlainEntity<Hardware::PowerSupply::Status>;
