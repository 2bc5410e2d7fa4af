#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>

#include "REL/Version.h"

namespace REL
{
	// The game executable loaded in this process.
	class Module
	{
	public:
		[[nodiscard]] static std::uintptr_t base();
	};

	// The address library: identifier -> offset from the game executable's base, for the running game
	// version. Read once from the file the players install next to SFSE's plugins (formats 1, 2 and 5);
	// a missing, foreign or damaged file or an unknown identifier is fatal, because every address the
	// plugin would use after it is wrong.
	class IDDatabase
	{
	public:
		// The game version whose address library is read: the version the plugin declares to SFSE.
		static constexpr Version game_version{ { 1, 8, 86, 0 } };

		[[nodiscard]] static std::uintptr_t offset(std::uint64_t a_id);
		// "Data/SFSE/Plugins/versionlib-1-8-86-0.bin", relative to the game's folder.
		[[nodiscard]] static const std::string& file_name();
		// Forgets the loaded table, so that the next lookup reads the file again.
		static void reset() noexcept;
	};

	class ID
	{
	public:
		constexpr explicit ID(std::uint64_t a_id) noexcept :
			_id(a_id) {}

		[[nodiscard]] constexpr std::uint64_t id() const noexcept { return _id; }
		[[nodiscard]] std::uintptr_t          offset() const { return IDDatabase::offset(_id); }
		[[nodiscard]] std::uintptr_t          address() const { return Module::base() + offset(); }

	private:
		std::uint64_t _id;
	};

	// A typed view of a game address: a function to call or a global to read.
	template <class T>
	class Relocation
	{
	public:
		explicit Relocation(ID a_id, std::ptrdiff_t a_offset = 0) :
			_address(a_id.address() + static_cast<std::uintptr_t>(a_offset))
		{}

		[[nodiscard]] std::uintptr_t address() const noexcept { return _address; }
		[[nodiscard]] T              get() const noexcept { return reinterpret_cast<T>(_address); }

		template <class... Args>
		requires std::is_pointer_v<T> && std::is_function_v<std::remove_pointer_t<T>>
		decltype(auto) operator()(Args&&... a_args) const
		{
			return get()(std::forward<Args>(a_args)...);
		}

	private:
		std::uintptr_t _address;
	};

	namespace detail
	{
		// Counts the address tables this module has used; an address resolved from an older one is
		// resolved again.
		inline std::atomic<std::uint32_t> g_addressTable{ 1 };
	} // namespace detail

	// Forgets the loaded address table and every address resolved from it, so that the next use reads
	// the file again and resolves again: for a process that publishes a new table (a test's next game).
	inline void ReloadAddressLibrary() noexcept
	{
		IDDatabase::reset();
		detail::g_addressTable.fetch_add(1, std::memory_order_acq_rel);
	}

	// A game address resolved at its first use and kept, as the kit keeps a relocation it makes once
	// (a static REL::Relocation): every later use costs no lookup. Safe to use from several threads;
	// two first uses at once resolve to the same address.
	template <class T>
	class CachedRelocation
	{
	public:
		constexpr explicit CachedRelocation(ID a_id) noexcept :
			_id(a_id)
		{}
		CachedRelocation(const CachedRelocation&) = delete;
		CachedRelocation& operator=(const CachedRelocation&) = delete;

		[[nodiscard]] std::uintptr_t address() const
		{
			const auto table = detail::g_addressTable.load(std::memory_order_acquire);
			if (_table.load(std::memory_order_acquire) != table) {
				_address.store(_id.address(), std::memory_order_relaxed);
				_table.store(table, std::memory_order_release);
			}
			return _address.load(std::memory_order_relaxed);
		}
		[[nodiscard]] T get() const { return reinterpret_cast<T>(address()); }

		template <class... Args>
		requires std::is_pointer_v<T> && std::is_function_v<std::remove_pointer_t<T>>
		decltype(auto) operator()(Args&&... a_args) const
		{
			return get()(std::forward<Args>(a_args)...);
		}

	private:
		ID                                  _id;
		mutable std::atomic<std::uintptr_t> _address{ 0 };
		mutable std::atomic<std::uint32_t>  _table{ 0 }; // 0: not resolved yet
	};
} // namespace REL
