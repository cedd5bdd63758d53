#pragma once
// The JSON value type in full, for the .cpp files that build or inspect
// values (member access, iteration, initializer lists). Headers include
// Json.h, which only declares it, so that the library's bulk stays out of
// everything that merely passes a value along.

#include <nlohmann/json.hpp>

#include "Platform/Foundation/Json.h"
