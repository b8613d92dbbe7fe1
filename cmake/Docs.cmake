# The API reference: Doxygen over the public headers, grouped by layer, with the guide.
# cmake --build build --target docs; html in build/docs/html, installed under the package's
# documentation folder when it was built. Doxygen's warnings (undocumented members aside) go to
# build/docs/warnings.log; VYN_DOCS_STRICT makes any of them fail the target.

find_program(VYN_DOXYGEN doxygen)
option(VYN_DOCS_STRICT "Fail the docs target on any Doxygen warning" OFF)

if(VYN_DOXYGEN)
  set(VYN_DOCS_OUT ${PROJECT_BINARY_DIR}/docs)
  set(VYN_DOCS_INPUT)
  foreach(folder IN LISTS VYN_PACKAGE_FOLDERS)
    string(APPEND VYN_DOCS_INPUT " ${PROJECT_SOURCE_DIR}/${folder}")
  endforeach()
  string(APPEND VYN_DOCS_INPUT " ${PROJECT_SOURCE_DIR}/docs/reference/groups.dox"
                               " ${PROJECT_SOURCE_DIR}/docs/guide.md")
  configure_file(docs/reference/Doxyfile.in ${VYN_DOCS_OUT}/Doxyfile @ONLY)
  file(GLOB_RECURSE VYN_DOCS_DEPENDS CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/reference/*
       ${PROJECT_SOURCE_DIR}/docs/guide.md)
  foreach(folder IN LISTS VYN_PACKAGE_FOLDERS)
    file(GLOB_RECURSE headers CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${folder}/*.h)
    list(APPEND VYN_DOCS_DEPENDS ${headers})
  endforeach()
  add_custom_command(
    OUTPUT ${VYN_DOCS_OUT}/html/index.html
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${VYN_DOCS_OUT}/html
    COMMAND ${VYN_DOXYGEN} ${VYN_DOCS_OUT}/Doxyfile
    COMMAND ${CMAKE_COMMAND} -DLOG=${VYN_DOCS_OUT}/warnings.log -DSTRICT=${VYN_DOCS_STRICT}
            -P ${PROJECT_SOURCE_DIR}/cmake/DocsWarnings.cmake
    DEPENDS ${VYN_DOCS_DEPENDS} ${PROJECT_SOURCE_DIR}/cmake/DocsWarnings.cmake
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    COMMENT "API reference (Doxygen)")
  add_custom_target(docs DEPENDS ${VYN_DOCS_OUT}/html/index.html)
  install(DIRECTORY ${VYN_DOCS_OUT}/html/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/reference
          OPTIONAL)
else()
  add_custom_target(docs COMMAND ${CMAKE_COMMAND} -E echo
                    "Doxygen is not installed (Debian package doxygen): no API reference")
endif()
