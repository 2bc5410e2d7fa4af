# The heavy third-party headers, parsed once per target instead of once per file: spdlog and fmt are
# header-only here, and together they dominate the compile time of every file that logs.
function(vessmark_precompile_common a_target)
	target_precompile_headers(${a_target} PRIVATE
		<spdlog/spdlog.h> <fmt/format.h> <filesystem> <functional> <string> <string_view> <vector> ${ARGN})
endfunction()
