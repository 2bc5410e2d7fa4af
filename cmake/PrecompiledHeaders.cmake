# The headers nearly every file includes, parsed once per target instead of once per file: spdlog's
# and fmt's declarations (their compiled parts are built once, in third-party/) and the standard ones.
function(vessmark_precompile_common a_target)
	target_precompile_headers(${a_target} PRIVATE
		<spdlog/spdlog.h> <fmt/format.h> <filesystem> <functional> <string> <string_view> <vector> ${ARGN})
endfunction()
