#pragma once

// The folders of this build, for the tests that read the sources or the
// built resources. Only build_paths.cpp is compiled with them: every other
// test file then compiles the same text with the same flags in any clone of
// the project, and the compiler cache serves a fresh clone.
namespace orv::test::build {
extern char const sourceDir[];
extern char const resourcesDir[];
}  // namespace orv::test::build

#define ORV_SOURCE_DIR ::orv::test::build::sourceDir
#define ORV_RESOURCES_DIR ::orv::test::build::resourcesDir
