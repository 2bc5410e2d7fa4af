# Checks a DLL's export table with the tool chain's objdump: exported under its own name, every entry
# by a plain name, and exactly the names expected, nothing more.
#   cmake -DOBJDUMP=x86_64-w64-mingw32-objdump -DDLL=Vessmark.dll -DEXPECTED=name,name,... -P CheckDllExports.cmake

execute_process(COMMAND ${OBJDUMP} -p ${DLL} OUTPUT_VARIABLE dump ERROR_VARIABLE errors RESULT_VARIABLE result)
if(NOT result EQUAL 0)
	message(FATAL_ERROR "${OBJDUMP} -p ${DLL} failed (${result}): ${errors}")
endif()

get_filename_component(dll_name ${DLL} NAME)
if(NOT dump MATCHES "\nName[ \t]+[0-9a-fA-F]+ ([^\n]+)\n")
	message(FATAL_ERROR "${dll_name} has no export table")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL dll_name)
	message(FATAL_ERROR "${dll_name} exports under the name ${CMAKE_MATCH_1}")
endif()

# An entry of the address table without a name would be reachable by ordinal only.
string(REGEX MATCH "Export Address Table[ \t]+([0-9a-fA-F]+)" ignored "${dump}")
math(EXPR address_count "0x${CMAKE_MATCH_1}")
string(REGEX MATCH "\\[Name Pointer/Ordinal\\] Table[ \t]+([0-9a-fA-F]+)" ignored "${dump}")
math(EXPR name_count "0x${CMAKE_MATCH_1}")
if(NOT address_count EQUAL name_count)
	message(FATAL_ERROR "${dll_name} exports ${address_count} entries, only ${name_count} of them by name")
endif()

# The names: the lines "\t[   n] name" after "[Ordinal/Name Pointer] Table", up to the blank line.
string(FIND "${dump}" "[Ordinal/Name Pointer] Table\n" start)
set(exported)
if(start GREATER_EQUAL 0)
	string(SUBSTRING "${dump}" ${start} -1 names_part)
	string(FIND "${names_part}" "\n\n" end)
	string(SUBSTRING "${names_part}" 0 ${end} names_part)
	string(REPLACE "\n" ";" lines "${names_part}")
	list(POP_FRONT lines)
	foreach(line IN LISTS lines)
		if(line MATCHES "^[ \t]*[[][ 0-9]+[]][ \t]+(.+)$")
			list(APPEND exported "${CMAKE_MATCH_1}")
		endif()
	endforeach()
endif()

string(REPLACE "," ";" expected "${EXPECTED}")
list(SORT exported)
list(SORT expected)
if(NOT exported STREQUAL expected)
	set(extra ${exported})
	list(REMOVE_ITEM extra ${expected})
	set(missing ${expected})
	list(REMOVE_ITEM missing ${exported})
	message(FATAL_ERROR "${dll_name} exports the wrong names.\n  not expected: ${extra}\n  missing: ${missing}\n  exported: ${exported}")
endif()
list(LENGTH exported count)
message(STATUS "${dll_name} exports exactly its ${count} names: ${exported}")
