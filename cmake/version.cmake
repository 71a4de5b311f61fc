# The release's version lives in VERSION alone (major.minor.patch.build). This reads it and
# makes corvelle_version.h for every user: the version resources, the installer's texts, the
# About box, the tools' --version and the uninstall entry. Link corvelle_version to use it.
set(corvelle_version_file ${PROJECT_SOURCE_DIR}/VERSION)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${corvelle_version_file})
file(STRINGS ${corvelle_version_file} corvelle_version_line LIMIT_COUNT 1)
if(NOT corvelle_version_line MATCHES "^([0-9]+)\\.([0-9]+)\\.([0-9]+)\\.([0-9]+)$")
  message(FATAL_ERROR "VERSION must hold major.minor.patch.build, not '${corvelle_version_line}'")
endif()
set(CORVELLE_VERSION_MAJOR ${CMAKE_MATCH_1})
set(CORVELLE_VERSION_MINOR ${CMAKE_MATCH_2})
set(CORVELLE_VERSION_PATCH ${CMAKE_MATCH_3})
set(CORVELLE_VERSION_BUILD ${CMAKE_MATCH_4})
set(CORVELLE_VERSION_FULL ${corvelle_version_line})
# What people read: major.minor.
set(CORVELLE_VERSION ${CMAKE_MATCH_1}.${CMAKE_MATCH_2})

set(corvelle_version_dir ${CMAKE_BINARY_DIR}/generated)
configure_file(${CMAKE_CURRENT_LIST_DIR}/corvelle_version.h.in
               ${corvelle_version_dir}/corvelle_version.h @ONLY)
set(CORVELLE_VERSION_HEADER ${corvelle_version_dir}/corvelle_version.h)
add_library(corvelle_version INTERFACE)
target_include_directories(corvelle_version INTERFACE ${corvelle_version_dir})

# The version resource of a program (resources/version_info.rc, included by its own script),
# for the dependency that windres does not report.
set(CORVELLE_VERSION_RESOURCE_INPUTS
    ${CORVELLE_VERSION_HEADER} ${PROJECT_SOURCE_DIR}/resources/version_info.rc)
