# The installed package: headers under include/vyn/ by their paths from the root, the static
# libraries, and the CMake package Vyn (Vyn::Vyn for everything, Vyn::<layer> for one layer
# and what it uses); and the Debian package libvyn-dev made from it by cpack.

include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# The library's layers, lowest first, and the folders whose headers they publish.
set(VYN_PACKAGE_LAYERS core db db_sqlite ui richtext richedit_control dbctrls common dataset
                       menus richedit listfield)
# The database drivers built (each registers itself when its archive is linked).
set(VYN_PACKAGE_DRIVERS db_sqlite)
if(VYN_WITH_POSTGRES)
  list(INSERT VYN_PACKAGE_LAYERS 3 db_postgres)
  list(APPEND VYN_PACKAGE_DRIVERS db_postgres)
endif()
set(VYN_PACKAGE_FOLDERS platform/core platform/db platform/ui platform/richtext
                        platform/dbctrls common dataset menus richedit listfield)
set(VYN_PACKAGE_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/Vyn)

# The whole library, each archive linked whole; Vyn::Vyn in the tree as in the package.
add_library(vyn_library INTERFACE)
set_target_properties(vyn_library PROPERTIES EXPORT_NAME Vyn)
set(archives)
foreach(layer IN LISTS VYN_PACKAGE_LAYERS)
  target_link_libraries(vyn_library INTERFACE
                        "$<LINK_LIBRARY:WHOLE_ARCHIVE,$<TARGET_NAME:vyn_${layer}>>")
  list(APPEND archives vyn_${layer})
endforeach()
add_library(Vyn::Vyn ALIAS vyn_library)

# The archives keep their names in the package (Vyn::vyn_core, ...): applications link the
# Vyn::<layer> targets that VynConfig.cmake puts over them, which link them whole.
install(TARGETS ${archives} vyn_library EXPORT VynTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
# --strip (and cpack, below) takes the debug information out of the archives: a tenth of the
# size. The linker needs their symbols, so only --strip-debug.
foreach(archive IN LISTS archives)
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-debug
        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/$<TARGET_FILE_NAME:${archive}>\"
        COMMAND_ERROR_IS_FATAL ANY)
    endif()")
endforeach()
install(EXPORT VynTargets NAMESPACE Vyn:: DESTINATION ${VYN_PACKAGE_CMAKEDIR})

foreach(folder IN LISTS VYN_PACKAGE_FOLDERS)
  file(GLOB_RECURSE headers RELATIVE ${PROJECT_SOURCE_DIR}/${folder} CONFIGURE_DEPENDS
       ${PROJECT_SOURCE_DIR}/${folder}/*.h)
  foreach(header IN LISTS headers)
    get_filename_component(sub ${header} DIRECTORY)
    # A driver left out of the build leaves its headers out of the package.
    if(folder STREQUAL "platform/db" AND sub STREQUAL "postgres" AND NOT VYN_WITH_POSTGRES)
      continue()
    endif()
    install(FILES ${folder}/${header} DESTINATION ${VYN_INSTALL_INCLUDEDIR}/${folder}/${sub})
  endforeach()
endforeach()

# What the drivers built need besides SQLite, found as the library's own build finds it.
set(VYN_PACKAGE_DRIVER_DEPENDENCIES "")
if(VYN_WITH_POSTGRES)
  string(CONCAT VYN_PACKAGE_DRIVER_DEPENDENCIES
    "# The PostgreSQL driver's client library.\n"
    "find_dependency(PkgConfig)\n"
    "pkg_check_modules(LIBPQ REQUIRED IMPORTED_TARGET libpq)")
endif()
configure_package_config_file(cmake/VynConfig.cmake.in
  ${PROJECT_BINARY_DIR}/VynConfig.cmake INSTALL_DESTINATION ${VYN_PACKAGE_CMAKEDIR})
# 0.x: a minor version may change the interface.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/VynConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/VynConfig.cmake ${PROJECT_BINARY_DIR}/VynConfigVersion.cmake
              cmake/VynEmbed.cmake cmake/EmbedFile.cmake
        DESTINATION ${VYN_PACKAGE_CMAKEDIR})

# cpack -G DEB (in build/): libvyn-dev_<version>_<arch>.deb.
set(CPACK_PACKAGE_NAME libvyn-dev)
set(CPACK_PACKAGE_VENDOR "The Vyn developers")
set(CPACK_PACKAGE_CONTACT "The Vyn developers <vyn@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Data-aware components for desktop database applications on Qt 6 (development files)")
set(CPACK_PACKAGE_DESCRIPTION
    "Vyn is a C++20 library of data-aware components for desktop database applications on Qt 6 \
widgets: datasets over SQLite and PostgreSQL tables, data-aware controls (rich text editor, \
edits, grids, navigators), context menus with record commands and search across records. \
This package holds the headers, the static libraries and the CMake package: \
find_package(Vyn CONFIG REQUIRED) gives Vyn::Vyn.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SECTION libdevel)
# Static libraries: what they need at link and run time is what the -dev packages bring.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-base-dev (>= 6.4), libsqlite3-dev (>= 3.31)")
# The PostgreSQL driver's client library, found by the CMake package through pkg-config.
if(VYN_WITH_POSTGRES)
  string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", libpq-dev, pkgconf")
endif()
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "cmake (>= 3.25), g++ (>= 4:12), fonts-liberation2")
set(CPACK_OUTPUT_FILE_PREFIX ${PROJECT_BINARY_DIR}/packages)
# The package's datasets do not check their invariants: a tree built with the checks (a test
# build) makes no package. scripts/check-package.sh configures build/ without them first.
if(VYN_CHECK_INVARIANTS)
  set(refuse ${PROJECT_BINARY_DIR}/RefuseCheckedPackage.cmake)
  file(WRITE ${refuse} "message(FATAL_ERROR \"This tree is built with VYN_CHECK_INVARIANTS; \
configure it with -DVYN_CHECK_INVARIANTS=OFF to make the package\")\n")
  set(CPACK_PRE_BUILD_SCRIPTS ${refuse})
endif()
include(CPack)
