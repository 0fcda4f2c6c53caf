# One of the user's documents, made from package/guide.id.md and
# package/guide.en.md by pandoc and documents.lua (which says what each
# document holds), with the program's texts and sample sessions from the
# model of the dialogue:
#   cmake -DDOCUMENT=readme|windows|web|man|page -DOUTPUT=FILE -DPANDOC=...
#         -DPYTHON=... -DSOURCE_DIR=... -DVERSION=... [-DLANGUAGE=id|en]
#         [-DDATE=YYYY-MM-DD] [-DPAGE=src/index.html] -P document.cmake
# readme: the README, both languages, as GitHub shows Markdown. windows,
# web: the zips' README.txt and BACA-SAYA.txt, both languages, plain text
# with CR LF line ends for Notepad. man: LANGUAGE's manual page. page: PAGE
# with its help, both languages, in place of its marks.
cmake_minimum_required(VERSION 3.25)

set(here ${SOURCE_DIR}/package)

function(convert language format out)
    set(options -f markdown-smart-auto_identifiers -t ${format} -L ${here}/documents.lua -M document=${DOCUMENT}
        -M python=${PYTHON} -M model=${SOURCE_DIR}/tests/model.py -M version=${VERSION})
    if(DOCUMENT STREQUAL "man")
        list(APPEND options -s --template=${here}/manual.roff -M title=QUORVELANTIMO -M section=1
             -M date=${DATE} -M "footer=quorvelantimo ${VERSION}" -M source=package/guide.${language}.md)
    elseif(DOCUMENT STREQUAL "windows" OR DOCUMENT STREQUAL "web")
        # Narrower than Notepad's window, and than a console of 80.
        list(APPEND options --columns=78)
    endif()
    execute_process(COMMAND ${PANDOC} ${options} ${here}/guide.${language}.md
                    OUTPUT_VARIABLE text RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "pandoc could not make the ${DOCUMENT} document from guide.${language}.md")
    endif()
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

if(DOCUMENT STREQUAL "man")
    convert(${LANGUAGE} man text)
elseif(DOCUMENT STREQUAL "readme")
    convert(id gfm indonesian)
    convert(en gfm english)
    set(text "<!-- This README is generated from package/guide.id.md and package/guide.en.md
by the build (package/document.cmake): edit those, then run
`cmake --build build/quick --target readme`, which writes it here.
The suite fails while the two differ. -->
# quorvelantimo

${indonesian}
${english}")
elseif(DOCUMENT STREQUAL "windows" OR DOCUMENT STREQUAL "web")
    convert(id plain indonesian)
    convert(en plain english)
    string(REPEAT "=" 78 rule)
    set(text "${indonesian}\n\n${rule}\n\n${english}")
    string(REGEX REPLACE "\r?\n" "\r\n" text "${text}")
elseif(DOCUMENT STREQUAL "page")
    convert(id html indonesian)
    convert(en html english)
    file(READ ${PAGE} text)
    foreach(language indonesian english)
        if(NOT text MATCHES "<!-- the help in ${language} -->")
            message(FATAL_ERROR "${PAGE} has no mark <!-- the help in ${language} -->")
        endif()
        string(REPLACE "<!-- the help in ${language} -->" "${${language}}" text "${text}")
    endforeach()
else()
    message(FATAL_ERROR "no document ${DOCUMENT}")
endif()

file(WRITE ${OUTPUT} "${text}")
