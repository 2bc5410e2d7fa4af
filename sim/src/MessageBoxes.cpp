/*
 * Keeps a list of the message boxes built and puts each one's index into the caller's data record,
 * so that later calls find the box from the record alone. Create writes a tagged handle, Show and
 * Destroy resolve it through Named, and Destroy wipes it. Misuse is recorded in the fault log
 * instead of thrown.
 */
#include "MessageBoxes.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include <fmt/format.h>

namespace sim::detail
{
	namespace
	{
		constexpr std::uint32_t kBuiltTag = 0x584F424D; // "MBOX"

		// What the game keeps in the plugin's 60-byte record.
		struct Handle
		{
			std::uint32_t tag;
			std::uint32_t index;
			std::int32_t  arg4;
			std::int32_t  arg5;
		};
		static_assert(sizeof(Handle) <= sizeof(RE::MessageBoxData));

		bool IsZeroed(const RE::MessageBoxData& a_data)
		{
			return std::ranges::all_of(a_data.data, [](std::byte a_byte) { return a_byte == std::byte{ 0 }; });
		}
	} // namespace

	void MessageBoxes::Create(RE::MessageBoxData& a_data, const char* a_title, const char* a_body, std::int32_t a_arg4, std::int32_t a_arg5)
	{
		const std::scoped_lock lock(_mutex);
		if (!IsZeroed(a_data)) {
			_faults.Record("message box: data built without being zeroed first");
		}
		if (!a_title || !a_body) {
			_faults.Record("message box: built with a null title or body");
		}
		// Entries stay when a box is destroyed, so an index in a record keeps naming the same box.
		// Null texts become empty ones.
		_built.push_back({ { a_title ? a_title : "", a_body ? a_body : "" }, true });
		const Handle handle{ kBuiltTag, static_cast<std::uint32_t>(_built.size() - 1), a_arg4, a_arg5 };
		std::memset(a_data.data, 0, sizeof(a_data.data));
		std::memcpy(a_data.data, &handle, sizeof(handle));
	}

	// The caller must hold _mutex, since _built is read here without locking. A zeroed record
	// fails on the tag, and a copy of a destroyed box's record fails on the open flag.
	std::optional<std::size_t> MessageBoxes::Named(const RE::MessageBoxData& a_data, const char* a_use)
	{
		Handle handle;
		std::memcpy(&handle, a_data.data, sizeof(handle));
		if (handle.tag != kBuiltTag || handle.index >= _built.size() || !_built[handle.index].open) {
			_faults.Record(fmt::format("message box: {} with data that names no built box", a_use));
			return std::nullopt;
		}
		return handle.index;
	}

	void MessageBoxes::Show(RE::MessageBoxData& a_data)
	{
		// Both are copied under the lock and used after it is released, so an observer may call
		// back into this class, Observe included, without deadlock.
		std::function<void(const MessageBoxRecord&)> observer;
		MessageBoxRecord                             box;
		{
			const std::scoped_lock lock(_mutex);
			const auto             index = Named(a_data, "shown");
			if (!index) {
				return;
			}
			box = _built[*index].box;
			_shown.push_back(box);
			observer = _observer;
		}
		if (observer) {
			observer(box);
		}
	}

	void MessageBoxes::Destroy(RE::MessageBoxData& a_data)
	{
		const std::scoped_lock lock(_mutex);
		if (const auto index = Named(a_data, "destroyed")) {
			_built[*index].open = false;
			// Wiping the tag makes a second Destroy of the same record a recorded fault.
			std::memset(a_data.data, 0, sizeof(a_data.data));
		}
	}

	std::size_t MessageBoxes::Open() const
	{
		const std::scoped_lock lock(_mutex);
		return static_cast<std::size_t>(std::ranges::count_if(_built, &Built::open));
	}

	// An empty function ends the notifications; a Show already past its lock still calls the
	// observer it copied.
	void MessageBoxes::Observe(std::function<void(const MessageBoxRecord&)> a_observer)
	{
		const std::scoped_lock lock(_mutex);
		_observer = std::move(a_observer);
	}
} // namespace sim::detail
