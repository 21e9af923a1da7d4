# Lays a data folder (scripts/, help/) into the build's program folder.
# A file is copied when it is missing there or when the source is newer, so a
# script a user edited in the program folder (newer than its source) survives
# the next build.  Usage: cmake -DSRC=<folder> -DDST=<folder> -P CopyProgramFolder.cmake
file(GLOB_RECURSE files RELATIVE "${SRC}" "${SRC}/*")
foreach(f IN LISTS files)
  set(from "${SRC}/${f}")
  set(to "${DST}/${f}")
  if(NOT EXISTS "${to}" OR ("${from}" IS_NEWER_THAN "${to}" AND NOT "${to}" IS_NEWER_THAN "${from}"))
    get_filename_component(dir "${to}" DIRECTORY)
    file(MAKE_DIRECTORY "${dir}")
    file(COPY_FILE "${from}" "${to}")
  endif()
endforeach()
# Empty category folders must exist too: the scan looks for each one.
file(GLOB_RECURSE dirs LIST_DIRECTORIES true RELATIVE "${SRC}" "${SRC}/*")
foreach(d IN LISTS dirs)
  if(IS_DIRECTORY "${SRC}/${d}")
    file(MAKE_DIRECTORY "${DST}/${d}")
  endif()
endforeach()
