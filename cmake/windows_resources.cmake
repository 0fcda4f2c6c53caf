# The Windows executable's resources: the manifest, embedded the only way
# mingw honours (as a resource compiled from an .rc file), and a version.
# Both carry the project's version.

enable_language(RC)

set(manifest ${PROJECT_BINARY_DIR}/quorvelantimo.manifest)
configure_file(${PROJECT_SOURCE_DIR}/src/quorvelantimo.manifest.in ${manifest} @ONLY)
set(resources ${PROJECT_BINARY_DIR}/quorvelantimo.rc)
configure_file(${PROJECT_SOURCE_DIR}/src/quorvelantimo.rc.in ${resources} @ONLY)
# The .rc names the manifest but the compiler is not asked to track it.
set_source_files_properties(${resources} PROPERTIES OBJECT_DEPENDS ${manifest})
target_sources(quorvelantimo PRIVATE ${resources})
