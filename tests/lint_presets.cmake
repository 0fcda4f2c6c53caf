# Toolchain files and presets, each way: every Linux architecture's
# toolchain file (cmake/linux-ARCH.cmake, but linux-cross.cmake, which they
# all include) has the configure, build, test and workflow presets named
# linux-ARCH that test.sh runs, and every toolchain file a configure preset
# names exists. deps.sh installs a compiler for any toolchain file, and
# test.sh would run nothing for one without presets.
# And each file's name is Debian's name of its architecture
# (dpkg-architecture -L), which the file names as debian_architecture, with
# Debian's triplet for it: release.sh makes the preset's name, and the
# package's architecture, from it.
#
#   cmake -DSOURCE=DIR -P lint_presets.cmake

cmake_minimum_required(VERSION 3.25)

file(READ ${SOURCE}/CMakePresets.json presets)

# The names of the presets of one kind, and the configure preset of each.
function(read_presets kind)
    set(names)
    string(JSON count ERROR_VARIABLE missing LENGTH "${presets}" ${kind})
    if(missing)
        set(count 0)
    endif()
    if(count GREATER 0)
        math(EXPR last "${count} - 1")
        foreach(i RANGE ${last})
            string(JSON name GET "${presets}" ${kind} ${i} name)
            list(APPEND names ${name})
            string(JSON configure ERROR_VARIABLE none GET "${presets}" ${kind} ${i} configurePreset)
            set(${kind}.${name}.configure "${configure}" PARENT_SCOPE)
            string(JSON toolchain ERROR_VARIABLE none GET "${presets}" ${kind} ${i} toolchainFile)
            set(${kind}.${name}.toolchain "${toolchain}" PARENT_SCOPE)
            if(kind STREQUAL "workflowPresets")
                set(steps)
                string(JSON step_count LENGTH "${presets}" ${kind} ${i} steps)
                math(EXPR last_step "${step_count} - 1")
                foreach(j RANGE ${last_step})
                    string(JSON type GET "${presets}" ${kind} ${i} steps ${j} type)
                    string(JSON step GET "${presets}" ${kind} ${i} steps ${j} name)
                    list(APPEND steps "${type} ${step}")
                endforeach()
                list(JOIN steps ", " steps)
                set(${kind}.${name}.steps "${steps}" PARENT_SCOPE)
            endif()
        endforeach()
    endif()
    set(${kind} ${names} PARENT_SCOPE)
endfunction()
foreach(kind configurePresets buildPresets testPresets workflowPresets)
    read_presets(${kind})
endforeach()

set(problems)
# problem(TEXT ...): one problem, its pieces joined.
function(problem)
    string(CONCAT text ${ARGN})
    set(problems ${problems} "${text}" PARENT_SCOPE)
endfunction()

foreach(name IN LISTS configurePresets)
    set(toolchain "${configurePresets.${name}.toolchain}")
    if(toolchain)
        string(REPLACE "\${sourceDir}" "${SOURCE}" toolchain "${toolchain}")
        if(NOT EXISTS "${toolchain}")
            problem("the configure preset ${name} names ${toolchain}, "
                    "which does not exist")
        endif()
    endif()
endforeach()

file(GLOB toolchains RELATIVE ${SOURCE}/cmake ${SOURCE}/cmake/linux-*.cmake)
list(REMOVE_ITEM toolchains linux-cross.cmake)
execute_process(COMMAND dpkg-architecture -L OUTPUT_VARIABLE debian_architectures
                COMMAND_ERROR_IS_FATAL ANY)
string(REGEX REPLACE "\n+$" "" debian_architectures "${debian_architectures}")
string(REPLACE "\n" ";" debian_architectures "${debian_architectures}")
foreach(file IN LISTS toolchains)
    string(REGEX REPLACE "\\.cmake$" "" name ${file})
    string(REGEX REPLACE "^linux-" "" architecture ${name})
    file(STRINGS ${SOURCE}/cmake/${file} lines REGEX "^set\\((debian_architecture|cross_triplet) ")
    set(named "")
    set(triplet "")
    foreach(line IN LISTS lines)
        if(line MATCHES "^set\\(debian_architecture ([^ )]*)\\)$")
            set(named ${CMAKE_MATCH_1})
        elseif(line MATCHES "^set\\(cross_triplet ([^ )]*)\\)$")
            set(triplet ${CMAKE_MATCH_1})
        endif()
    endforeach()
    if(NOT architecture IN_LIST debian_architectures)
        problem("cmake/${file}: ${architecture} is none of Debian's architectures "
                "(dpkg-architecture -L)")
    else()
        execute_process(COMMAND dpkg-architecture -a ${architecture} -qDEB_HOST_GNU_TYPE
                        OUTPUT_VARIABLE debian_triplet OUTPUT_STRIP_TRAILING_WHITESPACE
                        ERROR_QUIET)
        if(NOT triplet STREQUAL debian_triplet)
            problem("cmake/${file} names the triplet '${triplet}', "
                    "Debian's for ${architecture} is ${debian_triplet}")
        endif()
    endif()
    if(NOT named STREQUAL architecture)
        problem("cmake/${file} names debian_architecture '${named}', not ${architecture}")
    endif()
    set(wanted "\${sourceDir}/cmake/${file}")
    if(NOT name IN_LIST configurePresets)
        problem("cmake/${file} has no configure preset ${name}")
    elseif(NOT configurePresets.${name}.toolchain STREQUAL wanted)
        problem("the configure preset ${name} names "
                "'${configurePresets.${name}.toolchain}', not ${wanted}")
    endif()
    foreach(kind build test)
        if(NOT name IN_LIST ${kind}Presets)
            problem("cmake/${file} has no ${kind} preset ${name}")
        elseif(NOT ${kind}Presets.${name}.configure STREQUAL name)
            problem("the ${kind} preset ${name} is of "
                    "'${${kind}Presets.${name}.configure}'")
        endif()
    endforeach()
    set(steps "configure ${name}, build ${name}, test ${name}")
    if(NOT name IN_LIST workflowPresets)
        problem("cmake/${file} has no workflow preset ${name}, "
                "so test.sh runs nothing for it")
    elseif(NOT workflowPresets.${name}.steps STREQUAL steps)
        problem("the workflow preset ${name} runs "
                "'${workflowPresets.${name}.steps}'")
    endif()
endforeach()

if(problems)
    list(JOIN problems "\n  " text)
    message(FATAL_ERROR "toolchain files and presets disagree:\n  ${text}")
endif()
list(LENGTH toolchains count)
message(STATUS "${count} Linux toolchain files, each named for its Debian architecture "
               "with its triplet and presets; every toolchain file named exists")
