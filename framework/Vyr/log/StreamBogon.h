// StreamBogon: the tag that selects a value type's constructor from the
// attribute log, so that it cannot be mistaken for one from a number.
//
//    FanId const id(in.get(), Vyr::StreamBogon());   // one byte, as it came
#pragma once

#include <Vyr/support/Cxx20.h>

namespace Vyr {

struct StreamBogon {};

}  // namespace Vyr
