# The web build's page: one folder, page/ in the build tree, that opens from
# the file system by a double-click on index.html, with no server and no
# request to any other host, and that, served from a web site, can be
# installed and opens offline. It holds the program's module (its
# WebAssembly inside, so that nothing has to be fetched), the page's own
# files, and the terminal, xterm.js, and its fit addon, bundled with the
# page's modules by esbuild, all from node_modules (npm ci, pinned by
# package-lock.json).

# Reads wait for the user through Asyncify; the module is made when the
# page's worker asks, with its host functions; an exit ends the runtime and
# tells the page. Compiled as it is made: in a worker WebKit leaves the
# promise of an asynchronous compilation unsettled until some other task
# comes along.
target_link_options(quorvelantimo PRIVATE -sMODULARIZE=1 -sEXPORT_NAME=createQuorvelantimo
                    -sWASM_ASYNC_COMPILATION=0)

set(xterm ${PROJECT_SOURCE_DIR}/node_modules/@xterm/xterm)
set(xterm_fit ${PROJECT_SOURCE_DIR}/node_modules/@xterm/addon-fit)
set(esbuild ${PROJECT_SOURCE_DIR}/node_modules/esbuild)
foreach(needed IN ITEMS ${xterm}/lib/xterm.js ${xterm_fit}/lib/addon-fit.js ${esbuild}/package.json)
    if(NOT EXISTS ${needed})
        message(FATAL_ERROR "${needed} is missing: run `npm ci` at the top of the checkout first")
    endif()
endforeach()

set(page_dir ${PROJECT_BINARY_DIR}/page)
set(page_sources
    ${PROJECT_SOURCE_DIR}/src/manifest.webmanifest
    ${PROJECT_SOURCE_DIR}/src/icon.svg
    ${PROJECT_SOURCE_DIR}/src/icon-192.png
    ${PROJECT_SOURCE_DIR}/src/icon-512.png
    ${xterm}/css/xterm.css)
set(page_files)
set(page_names quorvelantimo.js page.js)
foreach(source IN LISTS page_sources)
    get_filename_component(name ${source} NAME)
    add_custom_command(OUTPUT ${page_dir}/${name}
                       COMMAND ${CMAKE_COMMAND} -E copy ${source} ${page_dir}/${name}
                       DEPENDS ${source})
    list(APPEND page_files ${page_dir}/${name})
    list(APPEND page_names ${name})
endforeach()
# index.html, with its help made from the user's documents' sources.
if(QUORVELANTIMO_DOCUMENTS)
    add_custom_command(OUTPUT ${page_dir}/index.html
                       COMMAND ${make_document} -DDOCUMENT=page -DPAGE=${PROJECT_SOURCE_DIR}/src/index.html
                               -DOUTPUT=${page_dir}/index.html
                               -P ${PROJECT_SOURCE_DIR}/package/document.cmake
                       DEPENDS ${PROJECT_SOURCE_DIR}/src/index.html ${document_sources})
else()
    add_custom_command(OUTPUT ${page_dir}/index.html
                       COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/src/index.html
                               ${page_dir}/index.html
                       DEPENDS ${PROJECT_SOURCE_DIR}/src/index.html)
endif()
list(APPEND page_files ${page_dir}/index.html)
list(APPEND page_names index.html)

# The page's scripts, bundled from its modules (see cmake/web_bundle.mjs):
# the program's function, with the worker's host, and page.js, the one
# script the page loads, with the program's first words in it.
set(web_bundle ${CMAKE_CROSSCOMPILING_EMULATOR} ${PROJECT_SOURCE_DIR}/cmake/web_bundle.mjs)
file(GLOB page_modules CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/*.js)
set(web_bundle_depends ${page_modules} ${PROJECT_SOURCE_DIR}/cmake/web_bundle.mjs
    ${esbuild}/package.json)
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/quorvelantimo_worker.js
                   COMMAND ${web_bundle} worker ${PROJECT_BINARY_DIR}/quorvelantimo_worker.js
                           $<TARGET_FILE:quorvelantimo>
                   DEPENDS quorvelantimo ${web_bundle_depends}
                   VERBATIM)

# What the program writes before its first read, written down as the build
# runs it under Node (see cmake/web_first_words.mjs): the page shows it as
# its terminal opens, and its program's first words are checked against it.
# The program itself (quorvelantimo.js, the worker's function) is no script
# of the page's first: the page loads it once its first prompt is drawn.
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/first_words.js
                   COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR}
                           ${PROJECT_SOURCE_DIR}/cmake/web_first_words.mjs
                           ${PROJECT_BINARY_DIR}/quorvelantimo_worker.js
                           ${PROJECT_BINARY_DIR}/first_words.js
                   DEPENDS ${PROJECT_BINARY_DIR}/quorvelantimo_worker.js
                           ${PROJECT_SOURCE_DIR}/cmake/web_first_words.mjs
                   VERBATIM)

add_custom_command(OUTPUT ${page_dir}/quorvelantimo.js
                   COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_BINARY_DIR}/quorvelantimo_worker.js
                           ${page_dir}/quorvelantimo.js
                   DEPENDS ${PROJECT_BINARY_DIR}/quorvelantimo_worker.js)
add_custom_command(OUTPUT ${page_dir}/page.js
                   COMMAND ${web_bundle} page ${page_dir}/page.js ${PROJECT_BINARY_DIR}/first_words.js
                   DEPENDS ${PROJECT_BINARY_DIR}/first_words.js ${web_bundle_depends}
                           ${xterm}/lib/xterm.js ${xterm_fit}/lib/addon-fit.js
                   VERBATIM)
list(APPEND page_files ${page_dir}/page.js)

# The offline copy holds every file of the folder, from the same list, and
# is named by what they hold: sw.js is made once they are all there. The
# test of a page that updates makes a changed build's sw.js with the same
# command, for a folder of its own (-DPAGE_DIR before it).
list(JOIN page_names "," page_file_names)
set(page_offline_copy -DFILES=${page_file_names} -DTEMPLATE=${PROJECT_SOURCE_DIR}/src/sw.js.in
    -DVERSION=${PROJECT_VERSION} -P ${PROJECT_SOURCE_DIR}/cmake/web_offline.cmake)
add_custom_command(OUTPUT ${page_dir}/sw.js
                   COMMAND ${CMAKE_COMMAND} -DPAGE_DIR=${page_dir} ${page_offline_copy}
                   DEPENDS ${page_files} ${page_dir}/quorvelantimo.js
                           ${PROJECT_SOURCE_DIR}/src/sw.js.in
                           ${PROJECT_SOURCE_DIR}/cmake/web_offline.cmake
                   VERBATIM)

add_custom_target(web_page ALL DEPENDS ${page_files} ${page_dir}/quorvelantimo.js ${page_dir}/sw.js)
install(FILES ${page_files} ${page_dir}/quorvelantimo.js ${page_dir}/sw.js DESTINATION .)

# The one-file edition, from the folder's own files (see cmake/web_single.cmake).
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/quorvelantimo.html
                   COMMAND ${CMAKE_COMMAND} -DPAGE_DIR=${page_dir}
                           -DOUTPUT=${PROJECT_BINARY_DIR}/quorvelantimo.html
                           -P ${PROJECT_SOURCE_DIR}/cmake/web_single.cmake
                   DEPENDS ${page_files} ${page_dir}/quorvelantimo.js
                           ${PROJECT_SOURCE_DIR}/cmake/web_single.cmake)
add_custom_target(web_single ALL DEPENDS ${PROJECT_BINARY_DIR}/quorvelantimo.html)
