/*
 * Returns the version macros as C strings; the label joins "v" to the version when compiled.
 */
#include "base/version.h"

namespace rm {

const char* version() { return RM_VERSION; }
const char* version_label() { return "v" RM_VERSION; }
const char* app_id() { return RM_APP_ID; }

}  // namespace rm
