/*
 * Instantiates the status root's entity base, which the header declares extern.
 */
#include <Ostrel/StartUp.h>
#include <Ostrel/Status.h>

#include <Vyr/pattern/Reflection.h>
#include <Vyr/pattern/StreamAdapter.h>

template class Vyr::PlainEntity<Hardware::PowerSupply::Status>;
