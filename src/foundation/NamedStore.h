#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

// Records kept in the order they were added and found by their exact name in constant time: the
// custom filters and named conditions of a file, which a long file defines by the thousand and whose
// lines ask for them by name. The first record of a name is the one found.
template <class T>
class NamedStore
{
public:
	void push_back(T a_record)
	{
		_index.try_emplace(a_record.name, _records.size());
		_records.push_back(std::move(a_record));
	}

	void clear() noexcept
	{
		_records.clear();
		_index.clear();
	}

	[[nodiscard]] T* Find(std::string_view a_name) noexcept
	{
		const auto found = _index.find(a_name);
		return found != _index.end() ? &_records[found->second] : nullptr;
	}

	[[nodiscard]] std::size_t size() const noexcept { return _records.size(); }
	[[nodiscard]] bool        empty() const noexcept { return _records.empty(); }
	[[nodiscard]] T&          operator[](std::size_t a_index) noexcept { return _records[a_index]; }
	[[nodiscard]] auto        begin() noexcept { return _records.begin(); }
	[[nodiscard]] auto        end() noexcept { return _records.end(); }
	[[nodiscard]] auto        begin() const noexcept { return _records.begin(); }
	[[nodiscard]] auto        end() const noexcept { return _records.end(); }

private:
	struct NameHash
	{
		using is_transparent = void;
		std::size_t operator()(std::string_view a_name) const noexcept { return std::hash<std::string_view>{}(a_name); }
	};

	std::vector<T>                                                          _records;
	std::unordered_map<std::string, std::size_t, NameHash, std::equal_to<>> _index;
};
