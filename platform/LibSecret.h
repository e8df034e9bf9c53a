#pragma once

// libsecret's GLib headers use "signals" as a field name, which Qt defines as
// a macro; Qt's headers may already be in (they are precompiled).
#pragma push_macro("signals")
#undef signals
#include <libsecret/secret.h>
#pragma pop_macro("signals")
