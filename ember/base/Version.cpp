/*
 * Supplies the version text as a string literal, which callers must not free.
 */
#include "ember/base/Version.h"

namespace ember {

const char* emberVersion()
{
    return "ember-1.0.0";
}

} // namespace ember
