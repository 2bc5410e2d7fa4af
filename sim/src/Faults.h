#pragma once

#include <mutex>
#include <string>
#include <vector>

namespace sim::detail
{
	// What the plugin did that the real game would not have survived or would have leaked. The game
	// records it and carries on, so a test can name the fault instead of chasing a crash.
	class FaultLog
	{
	public:
		void Record(std::string a_fault)
		{
			const std::scoped_lock lock(_mutex);
			_faults.push_back(std::move(a_fault));
		}

		[[nodiscard]] std::vector<std::string> Lines() const
		{
			const std::scoped_lock lock(_mutex);
			return _faults;
		}

	private:
		mutable std::mutex       _mutex;
		std::vector<std::string> _faults;
	};
} // namespace sim::detail
