// What the consumer's files share: a failed check is printed and counted,
// and main returns failure when any was.
#pragma once

void check(bool ok, char const* what);

// Names and uses the companions of every type; in companions.cpp.
void companions();
