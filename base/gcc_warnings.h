#pragma once

// g++ 12 at -O2 and above reports, in libstdc++ code inlined into some of our functions, faults that
// cannot happen there. These bracket those functions alone, ended by PELTO_GCC12_END; clang reports none
// of these, and there they do nothing.
#if defined(__GNUC__) && !defined(__clang__)
#define PELTO_GCC_PRAGMA(text) _Pragma(#text)
// A string or vector copy given a bound past the largest object, or taken to overlap its source.
#define PELTO_GCC12_QUIET_COPIES                                   \
    PELTO_GCC_PRAGMA(GCC diagnostic push)                          \
    PELTO_GCC_PRAGMA(GCC diagnostic ignored "-Wstringop-overflow") \
    PELTO_GCC_PRAGMA(GCC diagnostic ignored "-Wrestrict")
// The members of an engaged optional, or of a variant or expected, read as maybe unset.
#define PELTO_GCC12_QUIET_UNSET           \
    PELTO_GCC_PRAGMA(GCC diagnostic push) \
    PELTO_GCC_PRAGMA(GCC diagnostic ignored "-Wmaybe-uninitialized")
#define PELTO_GCC12_END PELTO_GCC_PRAGMA(GCC diagnostic pop)
#else
#define PELTO_GCC12_QUIET_COPIES
#define PELTO_GCC12_QUIET_UNSET
#define PELTO_GCC12_END
#endif
