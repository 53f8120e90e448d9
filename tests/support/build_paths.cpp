/*
 * Turns the two folder macros of the build into linkable constants.
 */
#include "build_paths.h"

namespace orv::test::build {
char const sourceDir[] = ORV_BUILD_SOURCE_DIR;
char const resourcesDir[] = ORV_BUILD_RESOURCES_DIR;
}  // namespace orv::test::build
