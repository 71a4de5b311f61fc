# CORVELLE_RELEASE: the build that is shipped (scripts/package). Optimised, without debugging
# information, and the same bytes from every build of one commit: no time stamp in the
# programs and no path of the machine that built them.
option(CORVELLE_RELEASE "Build the shipped programs: stripped and reproducible" OFF)
# strip writes the current time into a program's header unless SOURCE_DATE_EPOCH fixes it.
set(CORVELLE_STRIP ${CMAKE_STRIP})
if(CORVELLE_RELEASE)
  if(NOT CMAKE_BUILD_TYPE STREQUAL "Release")
    message(FATAL_ERROR "CORVELLE_RELEASE needs CMAKE_BUILD_TYPE=Release")
  endif()
  set(CORVELLE_SOURCE_DATE_EPOCH "" CACHE STRING "The time stamp of stripped programs (the commit's time)")
  if(NOT CORVELLE_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
    message(FATAL_ERROR "CORVELLE_RELEASE needs CORVELLE_SOURCE_DATE_EPOCH (seconds; scripts/package gives the commit's time)")
  endif()
  set(CORVELLE_STRIP ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${CORVELLE_SOURCE_DATE_EPOCH} ${CMAKE_STRIP})
  add_compile_options(
      "$<$<COMPILE_LANGUAGE:C,CXX>:-ffile-prefix-map=${PROJECT_SOURCE_DIR}=.;-ffile-prefix-map=${CMAKE_BINARY_DIR}=build>")
  # Optimised for size: the saver is downloaded inside the installer, and its own work per
  # frame is small beside the drawing's (the installer stays under 1 MB).
  set(CMAKE_C_FLAGS_RELEASE "-Os -DNDEBUG")
  set(CMAKE_CXX_FLAGS_RELEASE "-Os -DNDEBUG")
  add_link_options(-s -Wl,--no-insert-timestamp)
endif()
