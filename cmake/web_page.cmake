# The web build's page: one folder, page/ in the build tree, that opens from
# the file system by a double-click on index.html, with no server and no
# request to any other host, and that, served from a web site, can be
# installed and opens offline. It holds the program's module (its
# WebAssembly inside, so that nothing has to be fetched), the terminal,
# xterm.js, and its fit addon, copied from node_modules (npm ci, pinned by
# package-lock.json), and the page's own files.

# Reads wait for the user through Asyncify; the module is made when the
# page's worker asks, with its host functions; an exit ends the runtime and
# tells the page. Compiled as it is made: in a worker WebKit leaves the
# promise of an asynchronous compilation unsettled until some other task
# comes along.
target_link_options(quorvelantimo PRIVATE -sMODULARIZE=1 -sEXPORT_NAME=createQuorvelantimo
                    -sWASM_ASYNC_COMPILATION=0)

set(xterm ${PROJECT_SOURCE_DIR}/node_modules/@xterm/xterm)
set(xterm_fit ${PROJECT_SOURCE_DIR}/node_modules/@xterm/addon-fit)
foreach(needed IN ITEMS ${xterm}/lib/xterm.js ${xterm_fit}/lib/addon-fit.js)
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
    ${xterm}/lib/xterm.js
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

add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/quorvelantimo_worker.js
                   COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:quorvelantimo>
                           -DHOST=${PROJECT_SOURCE_DIR}/src/worker_host.js
                           -DOUTPUT=${PROJECT_BINARY_DIR}/quorvelantimo_worker.js
                           -P ${PROJECT_SOURCE_DIR}/cmake/web_worker.cmake
                   DEPENDS quorvelantimo ${PROJECT_SOURCE_DIR}/src/worker_host.js
                           ${PROJECT_SOURCE_DIR}/cmake/web_worker.cmake)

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

# The page loads one script of its own (see cmake/web_join.cmake) besides
# xterm.js, page.js: the program's first words and what starts it, the
# terminal's side (its line discipline, the reading of the keyboard, the fit
# addon) and the page itself.
function(web_script name)
    set(files)
    set(depends)
    foreach(file IN LISTS ARGN)
        list(APPEND files ${file})
        string(REGEX REPLACE "^strict:" "" path ${file})
        list(APPEND depends ${path})
    endforeach()
    list(JOIN files "|" files)
    add_custom_command(OUTPUT ${page_dir}/${name}
                       COMMAND ${CMAKE_COMMAND} -DOUTPUT=${page_dir}/${name} -DFILES=${files}
                               -P ${PROJECT_SOURCE_DIR}/cmake/web_join.cmake
                       DEPENDS ${depends} ${PROJECT_SOURCE_DIR}/cmake/web_join.cmake
                       VERBATIM)
endfunction()
web_script(quorvelantimo.js ${PROJECT_BINARY_DIR}/quorvelantimo_worker.js)
web_script(page.js
           ${PROJECT_BINARY_DIR}/first_words.js
           strict:${PROJECT_SOURCE_DIR}/src/page_runner.js
           strict:${PROJECT_SOURCE_DIR}/src/page_program.js
           strict:${PROJECT_SOURCE_DIR}/src/line_discipline.js
           strict:${PROJECT_SOURCE_DIR}/src/page_input.js
           ${xterm_fit}/lib/addon-fit.js
           strict:${PROJECT_SOURCE_DIR}/src/page.js)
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
