// Every option's default as a constant, made from the option table, for
// the settings structs of the rooms: their defaults are the options' own,
// stated once in the table. (The values the user gave reach the rooms only
// through those structs, filled in src/app.)
#pragma once

namespace option_default {

#define MIVRA_FLAG(name, short_name, ...) constexpr bool name = false;
#define MIVRA_TOGGLE(name, def, ...) constexpr bool name = def;
#define MIVRA_UINT(name, def, ...) constexpr unsigned name = def;
#define MIVRA_FLOAT(name, def, ...) constexpr double name = def;
#define MIVRA_STR(name, def, ...) constexpr const char *name = def;
#include "util/option_table.h"
#undef MIVRA_FLAG
#undef MIVRA_TOGGLE
#undef MIVRA_UINT
#undef MIVRA_FLOAT
#undef MIVRA_STR

}  // namespace option_default
