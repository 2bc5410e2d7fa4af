/*
 * Records printed lines under the mutex and hands each one to the current observer, if one is set,
 * after the lock is released.
 */
#include "Console.h"

namespace sim::detail
{
	void Console::Print(std::string a_line)
	{
		std::function<void(const std::string&)> observer;
		{
			const std::scoped_lock lock(_mutex);
			observer = _observer;
			if (!observer) {
				_lines.push_back(std::move(a_line));
				return;
			}
			// Copied, not moved, because the observer still needs the text.
			_lines.push_back(a_line);
		}
		// Outside the lock: an observer may print again.
		observer(a_line);
	}

	void Console::Forget()
	{
		const std::scoped_lock lock(_mutex);
		_lines.clear();
	}

	void Console::Observe(std::function<void(const std::string&)> a_observer)
	{
		const std::scoped_lock lock(_mutex);
		_observer = std::move(a_observer);
	}
} // namespace sim::detail
