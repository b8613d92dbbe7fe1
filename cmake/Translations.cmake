# The library's translations: translations/vyn_<language>.ts, kept in the repository and edited
# with Qt Linguist, compiled by lrelease at build time and embedded into vyn_core, where
# vyn::InstallTranslations finds them.
#
#   cmake --build build --target lupdate    brings the .ts files up to date with the sources
#
# vyn_add_translations(<target>) is called from the folder that defines the target.

find_package(Qt6 REQUIRED COMPONENTS LinguistTools)

set(VYN_LANGUAGES de fr)
# The folders whose sources hold the library's texts.
set(VYN_TRANSLATED_FOLDERS platform/core platform/db platform/ui platform/richtext
                           platform/dbctrls common dataset menus richedit listfield)

function(vyn_add_translations target)
  foreach(lang IN LISTS VYN_LANGUAGES)
    set(ts ${PROJECT_SOURCE_DIR}/translations/vyn_${lang}.ts)
    set(qm ${CMAKE_CURRENT_BINARY_DIR}/vyn_${lang}.qm)
    add_custom_command(
      OUTPUT ${qm}
      COMMAND Qt6::lrelease -silent ${ts} -qm ${qm}
      DEPENDS ${ts}
      COMMENT "Compiling the ${lang} translation")
    vyn_embed(${target} ${qm} VynTranslation_${lang})
  endforeach()
endfunction()

set(VYN_TS_FILES)
foreach(lang IN LISTS VYN_LANGUAGES)
  list(APPEND VYN_TS_FILES ${PROJECT_SOURCE_DIR}/translations/vyn_${lang}.ts)
endforeach()
# Sources without file positions, so a change of code alone leaves the .ts files as they are.
add_custom_target(lupdate
  COMMAND Qt6::lupdate -silent -locations none -no-obsolete ${VYN_TRANSLATED_FOLDERS}
          -ts ${VYN_TS_FILES}
  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
  COMMENT "Updating the translations from the sources"
  VERBATIM)

# vyn_add_translations_check(<test name>): the .ts files match the sources and are finished.
function(vyn_add_translations_check name)
  add_test(NAME ${name}
    COMMAND ${CMAKE_COMMAND} -DLUPDATE=$<TARGET_FILE:Qt6::lupdate>
            -DLRELEASE=$<TARGET_FILE:Qt6::lrelease> -DSOURCE=${PROJECT_SOURCE_DIR}
            -DWORK=${CMAKE_CURRENT_BINARY_DIR}/translations-check
            "-DFOLDERS=${VYN_TRANSLATED_FOLDERS}" "-DTS=${VYN_TS_FILES}"
            -P ${PROJECT_SOURCE_DIR}/cmake/CheckTranslations.cmake)
endfunction()
