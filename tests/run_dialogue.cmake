# Feeds one fixture's input to the program and compares, byte for byte, what
# it wrote and how it ended with what the fixture expects.
#
#   cmake -DPROGRAM=... -DINPUT=... -DEXPECTED=... -DSTATUS=... -DACTUAL=...
#         -DMODEL="PYTHON;model.py;--platform;NAME" [-DEMULATOR=...]
#         -P run_dialogue.cmake
#
# INPUT=closed starts the program with standard input closed, not empty, so
# that its very first read fails.
#
# The expected output is stored once, as POSIX writes it: bare line breaks
# and a form feed where the window is cleared. The model writes it as the
# platform does (CR LF on Windows, the terminal's clear in the web page);
# the expectation is translated, never the program's output, so that a
# missing translation fails.

execute_process(
    COMMAND ${MODEL} written
    INPUT_FILE "${EXPECTED}"
    OUTPUT_FILE "${ACTUAL}.expected"
    RESULT_VARIABLE translated)
if(NOT translated EQUAL 0)
    message(FATAL_ERROR "the model could not translate ${EXPECTED}: ${translated}")
endif()

# A program that never ends writes without end, hundreds of megabytes a
# second: the file-size limit (16 MiB, thousands of times any fixture's
# output) ends it at once, where the time bound would end it only after
# filling the disk and the log.
set(bounded bash -c "ulimit -f 16384 && exec \"$@\"" bounded)
if(INPUT STREQUAL "closed")
    set(command ${bounded} bash -c "exec \"$@\" <&-" closed ${EMULATOR} "${PROGRAM}")
    set(input)
else()
    set(command ${bounded} ${EMULATOR} "${PROGRAM}")
    set(input INPUT_FILE "${INPUT}")
endif()
execute_process(
    COMMAND ${command}
    ${input}
    OUTPUT_FILE "${ACTUAL}"
    ERROR_VARIABLE errors
    RESULT_VARIABLE status
    TIMEOUT 120)

set(failed OFF)
if(NOT status STREQUAL STATUS)
    message(SEND_ERROR "exit status ${status}, expected ${STATUS}")
    set(failed ON)
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${ACTUAL}.expected" "${ACTUAL}"
                RESULT_VARIABLE different)
if(different)
    find_program(diff_program diff)
    file(SIZE "${ACTUAL}" written)
    if(written GREATER 65536)
        message(STATUS "standard output: ${written} bytes, too many to show")
    elseif(diff_program)
        execute_process(COMMAND "${diff_program}" -u --text "${ACTUAL}.expected" "${ACTUAL}")
    endif()
    message(SEND_ERROR "standard output differs from ${EXPECTED}")
    set(failed ON)
endif()
if(failed AND errors)
    message(STATUS "standard error:\n${errors}")
endif()
