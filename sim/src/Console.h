#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace sim::detail
{
	// The game console: every printed line, in order, and whoever watches it (the host prints them).
	class Console
	{
	public:
		void Print(std::string a_line);

		[[nodiscard]] const std::vector<std::string>& Lines() const noexcept { return _lines; }
		void                                          Observe(std::function<void(const std::string&)> a_observer);
		void                                          Forget();

	private:
		std::mutex                              _mutex;
		std::vector<std::string>                _lines;
		std::function<void(const std::string&)> _observer;
	};
} // namespace sim::detail
