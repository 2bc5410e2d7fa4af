# Checks the symbols a shared object exports (its dynamic symbol table, as the tool chain's nm shows
# it): exactly the names expected, nothing more.
#   cmake -DNM=nm -DLIBRARY=Vessmark.so -DEXPECTED=name,name,... -P CheckSharedObjectExports.cmake

execute_process(COMMAND ${NM} --dynamic --defined-only --format=posix ${LIBRARY}
	OUTPUT_VARIABLE dump ERROR_VARIABLE errors RESULT_VARIABLE result)
if(NOT result EQUAL 0)
	message(FATAL_ERROR "${NM} --dynamic ${LIBRARY} failed (${result}): ${errors}")
endif()

# One line a symbol: "name type value size".
get_filename_component(library_name ${LIBRARY} NAME)
string(REPLACE "\n" ";" lines "${dump}")
set(exported)
foreach(line IN LISTS lines)
	if(line MATCHES "^([^ ]+) ")
		list(APPEND exported "${CMAKE_MATCH_1}")
	endif()
endforeach()

string(REPLACE "," ";" expected "${EXPECTED}")
list(SORT exported)
list(SORT expected)
if(NOT exported STREQUAL expected)
	set(extra ${exported})
	list(REMOVE_ITEM extra ${expected})
	set(missing ${expected})
	list(REMOVE_ITEM missing ${exported})
	message(FATAL_ERROR "${library_name} exports the wrong names.\n  not expected: ${extra}\n  missing: ${missing}\n  exported: ${exported}")
endif()
list(LENGTH exported count)
message(STATUS "${library_name} exports exactly its ${count} names: ${exported}")
