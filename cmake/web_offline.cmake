# The page's sw.js, from src/sw.js.in: the service worker's list of the
# folder's files, and the name of its offline copy, made of what those files
# and the worker itself hold, so that a build that changes any byte of the
# page is a new sw.js and a new copy, whatever the files' dates. Run once
# the folder is complete, the program included.
#   cmake -DPAGE_DIR=... -DFILES=name,name,... -DTEMPLATE=... -DVERSION=... -P web_offline.cmake
string(REPLACE "," ";" files "${FILES}")
list(SORT files)
file(SHA256 ${TEMPLATE} digest)
set(digests "${digest}  sw.js.in\n")
set(names)
foreach(name IN LISTS files)
    file(SHA256 ${PAGE_DIR}/${name} digest)
    string(APPEND digests "${digest}  ${name}\n")
    list(APPEND names "\"./${name}\"")
endforeach()
string(SHA256 digest "${digests}")
string(SUBSTRING ${digest} 0 16 digest)
set(build_name ${VERSION}-${digest})
list(JOIN names ", " page_file_list)
file(READ ${TEMPLATE} template)
string(CONFIGURE "${template}" worker @ONLY)
file(WRITE ${PAGE_DIR}/sw.js "${worker}")
