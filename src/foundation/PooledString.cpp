#include "foundation/PooledString.h"

#include <string>
#include <utility>

#include <RE/GameServices.h>

namespace Input
{
	PooledString::PooledString(std::string_view a_text)
	{
		if (!a_text.empty()) {
			const std::string text(a_text);
			RE::GameFixedStringSet(_string, text.c_str(), 0);
		}
	}

	PooledString PooledString::Share(const RE::BSFixedString& a_string)
	{
		PooledString shared;
		if (a_string.data()) {
			RE::GameFixedStringSet(shared._string, a_string.data(), 0);
		}
		return shared;
	}

	PooledString::PooledString(PooledString&& a_other) noexcept :
		_string(a_other.Release())
	{}

	PooledString& PooledString::operator=(PooledString&& a_other) noexcept
	{
		if (this != &a_other) {
			GiveBack();
			_string = a_other.Release();
		}
		return *this;
	}

	PooledString::~PooledString()
	{
		GiveBack();
	}

	RE::BSFixedString PooledString::Release() noexcept
	{
		return std::exchange(_string, RE::BSFixedString{ nullptr });
	}

	void PooledString::GiveBack() noexcept
	{
		if (_string.data()) {
			RE::GameFixedStringRelease(_string);
			_string = RE::BSFixedString{ nullptr };
		}
	}
} // namespace Input
