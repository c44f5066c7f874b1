# Checks the game layer's floors: a file of src/game/ includes game headers of its own floor and
# of the floors below only. Run as cmake -DSOURCE_DIR=<top> -DSTAMP=<file> -P game_floors.cmake;
# it fails naming every include that runs back up, and writes STAMP when all hold.
#   0 core: the flight's shared state, which includes no other game module
#   1 the simulation: models weapons sound drone warmodel gameplay avionics radar netplay mission
#   2 flight: the game loop, flight set-up and shut-down, controls, time of day
#   3 menus: the front end and the linked-play screens
#   4 the program's start-up (the files directly in src/game/)
set(floor_core 0)
foreach(folder models weapons sound drone warmodel gameplay avionics radar netplay mission)
  set(floor_${folder} 1)
endforeach()
set(floor_flight 2)
set(floor_menus 3)

# The floor of a path relative to src/game/, or "" for a folder that has none yet.
function(game_floor rel out)
  if(NOT rel MATCHES "/")
    set(${out} 4 PARENT_SCOPE)
    return()
  endif()
  string(REGEX REPLACE "/.*" "" folder "${rel}")
  if(DEFINED floor_${folder})
    set(${out} ${floor_${folder}} PARENT_SCOPE)
  else()
    set(${out} "" PARENT_SCOPE)
  endif()
endfunction()

file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR}/src/game ${SOURCE_DIR}/src/game/*.cpp
     ${SOURCE_DIR}/src/game/*.h)
list(SORT files)
set(faults "")
foreach(rel ${files})
  game_floor("${rel}" own)
  if(own STREQUAL "")
    string(APPEND faults "  src/game/${rel}: its folder has no floor (give it one in cmake/game_floors.cmake and DESIGN.md)\n")
    continue()
  endif()
  file(STRINGS ${SOURCE_DIR}/src/game/${rel} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"game/")
  foreach(line ${lines})
    string(REGEX REPLACE ".*\"game/([^\"]*)\".*" "\\1" target "${line}")
    game_floor("${target}" theirs)
    if(theirs STREQUAL "" OR theirs GREATER own)
      string(APPEND faults "  src/game/${rel} (floor ${own}) includes game/${target} (floor ${theirs})\n")
    endif()
  endforeach()
endforeach()
if(NOT faults STREQUAL "")
  message(FATAL_ERROR "The game layer's floors are broken: an include runs back up\n${faults}")
endif()
file(WRITE ${STAMP} "")
