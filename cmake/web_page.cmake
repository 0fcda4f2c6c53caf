# The web build's page: one folder, page/ in the build tree, that opens from
# the file system by a double-click on index.html, with no server and no
# request to any other host. It holds the program's module (its WebAssembly
# inside, so that nothing has to be fetched), the terminal, xterm.js, copied
# from node_modules (npm ci, pinned by package-lock.json), and the page's
# own files.

# Reads wait for the user through Asyncify; the module is made when the
# page asks, with the page's host functions; an exit ends the runtime and
# tells the page.
target_link_options(quorvelantimo PRIVATE -sMODULARIZE=1 -sEXPORT_NAME=createQuorvelantimo)

set(xterm ${PROJECT_SOURCE_DIR}/node_modules/@xterm/xterm)
if(NOT EXISTS ${xterm}/lib/xterm.js)
    message(FATAL_ERROR "node_modules/@xterm/xterm is missing: run `npm ci` at the top of the "
                        "checkout first")
endif()

set(page_dir ${PROJECT_BINARY_DIR}/page)
set(page_sources ${PROJECT_SOURCE_DIR}/src/index.html ${PROJECT_SOURCE_DIR}/src/console_web.js
                 ${xterm}/lib/xterm.js ${xterm}/css/xterm.css)
set(page_files)
foreach(source IN LISTS page_sources)
    get_filename_component(name ${source} NAME)
    add_custom_command(OUTPUT ${page_dir}/${name}
                       COMMAND ${CMAKE_COMMAND} -E copy ${source} ${page_dir}/${name}
                       DEPENDS ${source})
    list(APPEND page_files ${page_dir}/${name})
endforeach()
add_custom_command(OUTPUT ${page_dir}/quorvelantimo.js
                   COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:quorvelantimo> ${page_dir}/
                   DEPENDS quorvelantimo)
add_custom_target(web_page ALL DEPENDS ${page_files} ${page_dir}/quorvelantimo.js)
install(FILES ${page_files} ${page_dir}/quorvelantimo.js DESTINATION .)
