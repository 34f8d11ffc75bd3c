# SPDX-License-Identifier: GPL-3.0-or-later
# Writes OUTPUT with the source tree's commit, rewriting it only when the commit changed, so
# that a build after a new commit picks it up and one without recompiles nothing.
execute_process(COMMAND git -C "${SOURCE_DIR}" rev-parse --short=12 HEAD
                OUTPUT_VARIABLE commit OUTPUT_STRIP_TRAILING_WHITESPACE
                RESULT_VARIABLE failed ERROR_QUIET)
if(failed)
    set(commit "")
endif()
file(WRITE "${OUTPUT}.new" "#define DORVASH_BUILD_COMMIT \"${commit}\"\n")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
