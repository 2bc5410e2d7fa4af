# Checks that no source file of the plugin includes a header from a floor above its own. The plugin is
# built in floors: the foundation at the bottom; the stages above it (game settings and filters side by
# side, then lists, then modifiers, then the debug dumps, which read every kind of form); the driver on
# top. A file includes from its own folder and from floors below it, never from above or a sibling.
#   cmake -DSOURCE_DIR=<the plugin's src folder> -P CheckSourceFloors.cmake

get_filename_component(SOURCE_DIR "${SOURCE_DIR}" ABSOLUTE)

set(floor_folders foundation formtypes stages/settings stages/filters stages/lists stages/modifiers stages/debug driver)
set(floor_levels  0          0         1               1              2            3                4            5)

function(floor_of path out_folder out_level)
	set(${out_folder} "" PARENT_SCOPE)
	set(${out_level} -1 PARENT_SCOPE)
	if(path STREQUAL "Main.cpp")
		set(${out_folder} "driver" PARENT_SCOPE)
		set(${out_level} 5 PARENT_SCOPE)
		return()
	endif()
	foreach(folder level IN ZIP_LISTS floor_folders floor_levels)
		if(path MATCHES "^${folder}/")
			set(${out_folder} "${folder}" PARENT_SCOPE)
			set(${out_level} ${level} PARENT_SCOPE)
			return()
		endif()
	endforeach()
endfunction()

file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*.h" "${SOURCE_DIR}/*.cpp" "${SOURCE_DIR}/*.h.in")
set(violations "")
foreach(source IN LISTS sources)
	floor_of("${source}" own_folder own_level)
	if(own_level EQUAL -1)
		string(APPEND violations "\n  ${source}: in no floor")
		continue()
	endif()
	file(STRINGS "${SOURCE_DIR}/${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
	foreach(line IN LISTS includes)
		string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" header "${line}")
		floor_of("${header}" header_folder header_level)
		if(header_level EQUAL -1 OR header_folder STREQUAL own_folder)
			continue()
		endif()
		if(NOT header_level LESS own_level)
			string(APPEND violations "\n  ${source} includes ${header}")
		endif()
	endforeach()
endforeach()

if(violations)
	message(FATAL_ERROR "Includes that run up a floor or across to a sibling:${violations}")
endif()
