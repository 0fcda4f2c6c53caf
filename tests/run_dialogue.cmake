# Feeds one fixture's input to the program and compares, byte for byte, what
# it wrote and how it ended with what the fixture expects.
#
#   cmake -DPROGRAM=... -DINPUT=... -DEXPECTED=... -DSTATUS=... -DACTUAL=...
#         [-DEMULATOR=...] [-DCRLF=ON] [-DIN_BAND_CLEAR=ON] -P run_dialogue.cmake
#
# INPUT=closed starts the program with standard input closed, not empty, so
# that its very first read fails.
#
# The expected output is stored once with bare line breaks and a form feed
# where the window is cleared. Where the platform writes CR LF, or clears
# its window in the stream (the web page's terminal), the expectation is
# translated here, never the program's output, so that a missing
# translation fails.

file(READ "${EXPECTED}" expected)
if(CRLF)
    string(REPLACE "\n" "\r\n" expected "${expected}")
endif()
if(IN_BAND_CLEAR)
    string(ASCII 27 escape)
    string(ASCII 12 form_feed)
    string(REPLACE "${form_feed}" "${escape}[H${escape}[2J${escape}[3J" expected "${expected}")
endif()
file(WRITE "${ACTUAL}.expected" "${expected}")

if(INPUT STREQUAL "closed")
    set(command bash -c "exec \"$@\" <&-" closed ${EMULATOR} "${PROGRAM}")
    set(input)
else()
    set(command ${EMULATOR} "${PROGRAM}")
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
    if(diff_program)
        execute_process(COMMAND "${diff_program}" -u --text "${ACTUAL}.expected" "${ACTUAL}")
    endif()
    message(SEND_ERROR "standard output differs from ${EXPECTED}")
    set(failed ON)
endif()
if(failed AND errors)
    message(STATUS "standard error:\n${errors}")
endif()
