# Writes OUTPUT, a source defining the commit the pages name: the output of
# `git describe --always --dirty` in SOURCE_DIR, or "exported" outside a git
# checkout (a release tarball, or no git at all). The file is rewritten only
# when the text changes, so a build on the same commit recompiles nothing.
execute_process(
  COMMAND git describe --always --dirty
  WORKING_DIRECTORY "${SOURCE_DIR}"
  OUTPUT_VARIABLE commit
  ERROR_QUIET
  RESULT_VARIABLE status
  OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT status EQUAL 0 OR commit STREQUAL "")
  set(commit "exported")
endif()
set(text "// Made by cmake/build-commit.cmake at build time.\n#include \"report/build_commit.h\"\n\nnamespace report {\nconst char *const kBuildCommit = \"${commit}\";\n}  // namespace report\n")
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old)
endif()
if(NOT old STREQUAL text)
  file(WRITE "${OUTPUT}" "${text}")
endif()
