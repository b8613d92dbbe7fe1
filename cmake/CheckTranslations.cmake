# Fails when the translations in the repository are not those of the sources: lupdate, run on
# copies of the .ts files with -no-obsolete, must change nothing (no text missing, none left
# over), and lrelease must report every entry finished.
# cmake -DLUPDATE=<exe> -DLRELEASE=<exe> -DSOURCE=<root> -DWORK=<folder> -DFOLDERS=<a;b;..>
#       -DTS=<file;file> -P CheckTranslations.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(copies)
foreach(ts IN LISTS TS)
  get_filename_component(name ${ts} NAME)
  configure_file(${ts} ${WORK}/${name} COPYONLY)
  list(APPEND copies ${WORK}/${name})
endforeach()
execute_process(
  COMMAND ${LUPDATE} -silent -locations none -no-obsolete ${FOLDERS} -ts ${copies}
  WORKING_DIRECTORY ${SOURCE}
  RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "lupdate failed (${rc})")
endif()
set(failed FALSE)
foreach(ts IN LISTS TS)
  get_filename_component(name ${ts} NAME)
  file(READ ${ts} before)
  file(READ ${WORK}/${name} after)
  if(NOT before STREQUAL after)
    message(SEND_ERROR "${name} is not up to date with the sources: run "
                       "cmake --build build --target lupdate, translate, and commit it")
    execute_process(COMMAND diff -u ${ts} ${WORK}/${name})
    set(failed TRUE)
  endif()
  execute_process(COMMAND ${LRELEASE} ${ts} -qm ${WORK}/${name}.qm
                  OUTPUT_VARIABLE report RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0 OR NOT report MATCHES "finished and 0 unfinished")
    message(SEND_ERROR "${name}: lrelease reports unfinished entries:\n${report}")
    set(failed TRUE)
  endif()
endforeach()
if(failed)
  message(FATAL_ERROR "The translations need work")
endif()
message(STATUS "Translations up to date and finished: ${TS}")
