# The one-file edition, quorvelantimo.html: the folder's page with every
# script and stylesheet it loads written into it, so that a student can pass
# it on as one file (a chat app, a cloud drive, Bluetooth) and open it where
# the files beside it would not load, or would not be there at all. What only
# a served folder has goes: the icons a home screen would take, the manifest
# and the offline copy (page.js asks for neither in this edition). Its policy
# lets no script run but its own, each by its hash.
#   cmake -DPAGE_DIR=... -DOUTPUT=... -P web_single.cmake
cmake_minimum_required(VERSION 3.25)

file(READ ${PAGE_DIR}/index.html page)

# Base64 of a SHA-256 digest given in hex, as a policy's hash source spells it.
function(sha256_base64 text out)
    set(digits "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/")
    string(SHA256 hex "${text}")
    # 32 bytes: ten groups of three, and two left over, padded.
    string(APPEND hex "00")
    set(encoded "")
    foreach(start RANGE 0 65 6)
        string(SUBSTRING ${hex} ${start} 6 group)
        math(EXPR value "0x${group}")
        foreach(shift 18 12 6 0)
            math(EXPR index "(${value} >> ${shift}) & 63")
            string(SUBSTRING ${digits} ${index} 1 digit)
            string(APPEND encoded ${digit})
        endforeach()
    endforeach()
    string(SUBSTRING ${encoded} 0 43 encoded)
    set(${out} "${encoded}=" PARENT_SCOPE)
endfunction()

# Every stylesheet, as a style element in its place.
string(REGEX MATCHALL "<link rel=\"stylesheet\" href=\"[^\"]+\">" sheets "${page}")
foreach(tag IN LISTS sheets)
    string(REGEX REPLACE "^.* href=\"([^\"]+)\".*" "\\1" name "${tag}")
    file(READ ${PAGE_DIR}/${name} style)
    string(REPLACE "${tag}" "<style>\n${style}</style>" page "${page}")
endforeach()

# The tab's icon, as a data: URL of its own text; the home screen's icon is
# for an installed page, which this edition is not.
file(READ ${PAGE_DIR}/icon.svg icon)
string(STRIP "${icon}" icon)
foreach(pair "%;%25" "\n;%0A" "#;%23" "<;%3C" ">;%3E" "\";'")
    list(GET pair 0 from)
    list(GET pair 1 to)
    string(REPLACE "${from}" "${to}" icon "${icon}")
endforeach()
string(REGEX REPLACE "<link rel=\"icon\" href=\"[^\"]+\"" "<link rel=\"icon\" href=\"data:image/svg+xml,${icon}\""
       page "${page}")
string(REGEX REPLACE "<link rel=\"apple-touch-icon\"[^>]*>\n" "" page "${page}")

# Its own policy: its scripts by their hashes, WebAssembly compiled from the
# program's own bytes, the worker from a blob of the page's, and nothing
# fetched from anywhere. The terminal sets styles of its own. Written once
# the scripts are in, from their hashes; until then, a mark in its place.
string(REGEX REPLACE "<!-- Nothing but this folder's own files:[^>]*-->\n" "" page "${page}")
string(REGEX REPLACE "<meta http-equiv=\"Content-Security-Policy\"[^>]*>" "<!-- the policy -->" page "${page}")
if(NOT page MATCHES "<!-- the policy -->")
    message(FATAL_ERROR "${PAGE_DIR}/index.html has no policy to replace")
endif()
# page.js's sign of this edition.
string(REGEX REPLACE "<html( [^>]*)?>" "<html\\1 data-edition=\"single\">" page "${page}")

# Nothing is left to load but what the file holds, and its scripts, which
# come in next. A link to follow is no load.
string(REGEX REPLACE "<script src=\"[^\"]+\"[^>]*></script>" "" tags "${page}")
if(tags MATCHES "<(link|img|iframe|source|audio|video|embed|object|input) [^>]*(src|href)=\"[^\"d#][^\"]*\"")
    message(FATAL_ERROR "the one-file page would still load ${CMAKE_MATCH_0}")
endif()

# An inline script ends at the first "</script" whatever surrounds it.
function(check_inline name code)
    string(TOLOWER "${code}" lower)
    string(FIND "${lower}" "</script" end)
    if(NOT end EQUAL -1)
        message(FATAL_ERROR "${name} holds </script and cannot be written into the page")
    endif()
endfunction()
set(hashes "")
# The program's function (quorvelantimo.js), which the folder's page loads
# once its first prompt is drawn, as a block of text that the browser does
# not run as it reads the page: the page makes its worker from that text,
# and runs it itself, by its hash, only where it may start no worker.
file(READ ${PAGE_DIR}/quorvelantimo.js program)
check_inline(quorvelantimo.js "${program}")
sha256_base64("${program}" hash)
string(APPEND hashes " 'sha256-${hash}'")
string(REPLACE "</body>" "<script type=\"text/plain\" id=\"quorvelantimo-program\">${program}</script>\n</body>"
       page "${page}")
# Every script the page loads, in its place and in its order. Last, so that
# no change to the page above can reach a script's text.
string(REGEX MATCHALL "<script src=\"[^\"]+\"[^>]*></script>" scripts "${page}")
if(scripts STREQUAL "")
    message(FATAL_ERROR "${PAGE_DIR}/index.html loads no script")
endif()
foreach(tag IN LISTS scripts)
    string(REGEX REPLACE "^<script src=\"([^\"]+)\"([^>]*)>.*" "\\1" name "${tag}")
    string(REGEX REPLACE "^<script src=\"([^\"]+)\"([^>]*)>.*" "\\2" attributes "${tag}")
    # Written in, a script runs where it stands, as the page's deferred ones
    # run once it is read: at its end, in order.
    string(REPLACE " defer" "" attributes "${attributes}")
    file(READ ${PAGE_DIR}/${name} code)
    check_inline(${name} "${code}")
    sha256_base64("${code}" hash)
    string(APPEND hashes " 'sha256-${hash}'")
    string(REPLACE "${tag}" "<script${attributes}>${code}</script>" page "${page}")
endforeach()

set(policy "default-src 'none'; script-src${hashes} 'wasm-unsafe-eval'; style-src 'unsafe-inline'; img-src data:; worker-src blob:")
string(REPLACE "<!-- the policy -->" "<meta http-equiv=\"Content-Security-Policy\"\n      content=\"${policy}\">" page "${page}")

file(WRITE ${OUTPUT} "${page}")
