// The Vyr object framework: counted objects, shared strings, entities,
// reactors, keyed collections, errors and text forms, and reflection: type
// objects, reflective interfaces and the built-in value types.
#pragma once

#include <Vyr/log/Link.h>
#include <Vyr/objects/Entity.h>
#include <Vyr/objects/Exception.h>
#include <Vyr/objects/HashMap.h>
#include <Vyr/objects/Notifiee.h>
#include <Vyr/objects/PtrInterface.h>
#include <Vyr/objects/String.h>
#include <Vyr/objects/Text.h>
#include <Vyr/objects/ValidPtr.h>
#include <Vyr/reflection/GenericIf.h>
#include <Vyr/reflection/Introspection.h>
#include <Vyr/reflection/Type.h>
#include <Vyr/reflection/Value.h>
