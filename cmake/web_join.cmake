# One of the page's scripts from several files, in order: each script the
# page loads costs a browser a few milliseconds on the way to the first
# prompt, however small. A file named with "strict:" before it is one of the
# page's own, each written as a strict script of its own: it runs as the
# body of a function of its own, where its "use strict" holds for it alone
# and its names stay its own. The others (the program's function, the fit
# addon) go in as they are.
#   cmake -DOUTPUT=... -DFILES="strict:a.js|b.js|..." -P web_join.cmake
cmake_minimum_required(VERSION 3.25)

string(REPLACE "|" ";" files "${FILES}")
set(joined "")
foreach(entry IN LISTS files)
    if(entry MATCHES "^strict:(.*)$")
        file(READ ${CMAKE_MATCH_1} code)
        string(APPEND joined "(() => {\n${code}})();\n")
    else()
        file(READ ${entry} code)
        string(APPEND joined "${code}\n")
    endif()
endforeach()
file(WRITE ${OUTPUT} "${joined}")
