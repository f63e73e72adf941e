# Functions shared by the library folders.

# Our presets and CI turn this on; a consumer's compiler may warn of what ours does not.
option(OSTREL_WERROR "Treat compiler warnings as errors" OFF)

# C++ sources only: a target may hold C that a tool generated.
function(ostrel_warnings target)
   target_compile_options(${target} PRIVATE
      "$<$<COMPILE_LANGUAGE:CXX>:-Wall;-Wextra;-Wpedantic;-Wshadow;-Wnon-virtual-dtor;-Wold-style-cast>")
   if(OSTREL_WERROR)
      target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-Werror>)
   endif()
   # At -O2 and -O3 GCC 12 warns of copies and atomic loads inside the
   # standard library that cannot happen (a name's hash, read through a map's
   # key table, as soon as a type gains one more collection).
   if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
      target_compile_options(${target} PRIVATE
         "$<$<COMPILE_LANGUAGE:CXX>:-Wno-restrict;-Wno-stringop-overread;-Wno-stringop-overflow;-Wno-array-bounds>")
   endif()
endfunction()

# ostrel_library(<name> SOURCES <file>... HEADER_ROOTS <dir>... [LINKS <target>...])
#
# Builds lib<name>.so.<major> from SOURCES. Every *.h below a HEADER_ROOTS folder
# but StartUp.h is a public header, installed relative to that folder. With no
# sources yet the target is not created, so a layer can appear later without
# edits here.
function(ostrel_library name)
   cmake_parse_arguments(arg "" "" "SOURCES;HEADER_ROOTS;LINKS" ${ARGN})

   set(roots)
   set(headers)
   foreach(root IN LISTS arg_HEADER_ROOTS)
      # Globbing a missing folder is fine and still re-checked on each build.
      file(GLOB_RECURSE found CONFIGURE_DEPENDS ${root}/*.h)
      # A start-up header declares only hidden functions, for the library's
      # own files: it stays in the build tree.
      list(FILTER found EXCLUDE REGEX "/StartUp\\.h$")
      list(APPEND headers ${found})
      if(IS_DIRECTORY ${root})
         list(APPEND roots ${root})
      endif()
   endforeach()

   if(NOT arg_SOURCES)
      message(STATUS "${name}: no sources yet, library not built")
      return()
   endif()

   add_library(${name} SHARED ${arg_SOURCES})
   add_library(Ostrel::${name} ALIAS ${name})
   target_sources(${name} PUBLIC FILE_SET HEADERS BASE_DIRS ${roots} FILES ${headers})
   target_compile_features(${name} PUBLIC cxx_std_20)
   foreach(dep IN LISTS arg_LINKS)
      if(TARGET ${dep})
         target_link_libraries(${name} PUBLIC ${dep})
      endif()
   endforeach()
   set_target_properties(${name} PROPERTIES
      VERSION ${PROJECT_VERSION}
      SOVERSION ${PROJECT_VERSION_MAJOR}
      # Installed side by side, so each library finds the ones it links.
      INSTALL_RPATH "$ORIGIN")
   # Only what the headers mark VYR_EXPORT is seen from outside: the export
   # table stays small, and loading binds only the interface.
   set_target_properties(${name} PROPERTIES
      CXX_VISIBILITY_PRESET hidden
      VISIBILITY_INLINES_HIDDEN ON)
   # Nothing replaces a library's functions from outside, so its own calls
   # bind to them directly and may be inlined.
   target_compile_options(${name} PRIVATE -fno-semantic-interposition)
   ostrel_warnings(${name})
   set_property(GLOBAL APPEND PROPERTY OSTREL_LIBRARIES ${name})
endfunction()
