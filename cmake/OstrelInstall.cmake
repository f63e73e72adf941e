# Headers, libraries, a CMake package (Ostrel::<target>) and a pkg-config file,
# for whichever libraries exist.

include(CMakePackageConfigHelpers)

get_property(ostrel_libraries GLOBAL PROPERTY OSTREL_LIBRARIES)
if(NOT ostrel_libraries)
   return()
endif()

set(OSTREL_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Ostrel)

install(TARGETS ${ostrel_libraries}
   EXPORT OstrelTargets
   LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
   FILE_SET HEADERS DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

install(EXPORT OstrelTargets
   NAMESPACE Ostrel::
   DESTINATION ${OSTREL_CMAKE_DIR})

configure_package_config_file(
   ${CMAKE_CURRENT_LIST_DIR}/OstrelConfig.cmake.in
   ${PROJECT_BINARY_DIR}/OstrelConfig.cmake
   INSTALL_DESTINATION ${OSTREL_CMAKE_DIR})
# Like the soname: before 1.0 a minor release may break what the last one
# offered, so only the same minor version is accepted.
if(PROJECT_VERSION_MAJOR EQUAL 0)
   set(ostrel_compatibility SameMinorVersion)
else()
   set(ostrel_compatibility SameMajorVersion)
endif()
write_basic_package_version_file(
   ${PROJECT_BINARY_DIR}/OstrelConfigVersion.cmake
   COMPATIBILITY ${ostrel_compatibility})
install(FILES
   ${PROJECT_BINARY_DIR}/OstrelConfig.cmake
   ${PROJECT_BINARY_DIR}/OstrelConfigVersion.cmake
   DESTINATION ${OSTREL_CMAKE_DIR})

# pkg-config: top layer first, so static-style link order holds too.
set(OSTREL_PC_LIBS)
set(reversed ${ostrel_libraries})
list(REVERSE reversed)
foreach(lib IN LISTS reversed)
   string(APPEND OSTREL_PC_LIBS " -l${lib}")
endforeach()
string(STRIP "${OSTREL_PC_LIBS}" OSTREL_PC_LIBS)

# Paths relative to the .pc file keep the tree relocatable (cmake --install --prefix).
set(pc_dir ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
   set(OSTREL_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
   set(OSTREL_PC_LIBDIR "${CMAKE_INSTALL_LIBDIR}")
else()
   file(RELATIVE_PATH up /prefix/${pc_dir} /prefix)
   string(REGEX REPLACE "/$" "" up "${up}")
   set(OSTREL_PC_PREFIX "\${pcfiledir}/${up}")
   set(OSTREL_PC_LIBDIR "\${prefix}/${CMAKE_INSTALL_LIBDIR}")
endif()
if(IS_ABSOLUTE "${CMAKE_INSTALL_INCLUDEDIR}")
   set(OSTREL_PC_INCLUDEDIR "${CMAKE_INSTALL_INCLUDEDIR}")
else()
   set(OSTREL_PC_INCLUDEDIR "\${prefix}/${CMAKE_INSTALL_INCLUDEDIR}")
endif()

configure_file(${CMAKE_CURRENT_LIST_DIR}/ostrel.pc.in ${PROJECT_BINARY_DIR}/ostrel.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/ostrel.pc DESTINATION ${pc_dir})
