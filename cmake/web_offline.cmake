# The page's sw.js, from src/sw.js.in: the service worker's list of the
# folder's files with the digest of each, which it checks what the server
# gives it against, and the name of its offline copy, made of what those
# files and the worker itself hold, so that a build that changes any byte of
# the page is a new sw.js and a new copy, whatever the files' dates. Run once
# the folder is complete, the program included.
#   cmake -DPAGE_DIR=... -DFILES=name,name,... -DTEMPLATE=... -DVERSION=... -P web_offline.cmake
cmake_minimum_required(VERSION 3.25)

string(REPLACE "," ";" files "${FILES}")
list(SORT files)
file(SHA256 ${TEMPLATE} digest)
set(digests "${digest}  sw.js.in\n")
set(entries)
foreach(name IN LISTS files)
    file(SHA256 ${PAGE_DIR}/${name} digest)
    string(APPEND digests "${digest}  ${name}\n")
    list(APPEND entries "  \"./${name}\": \"${digest}\",")
    # The folder's own address is its index.html.
    if(name STREQUAL "index.html")
        list(APPEND entries "  \"./\": \"${digest}\",")
    endif()
endforeach()
string(SHA256 digest "${digests}")
string(SUBSTRING ${digest} 0 16 digest)
set(build_name ${VERSION}-${digest})
list(JOIN entries "\n" page_file_digests)
file(READ ${TEMPLATE} template)
# The list's place in the template is a comment, so that the template is
# JavaScript that the lint reads.
string(REPLACE "  // @page_file_digests@\n" "@page_file_digests@\n" template "${template}")
string(CONFIGURE "${template}" worker @ONLY)
file(WRITE ${PAGE_DIR}/sw.js "${worker}")
