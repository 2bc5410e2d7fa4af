/*
 * Turns a modifier's text into a bool member, converting it for the first form and reusing the
 * cached number for later ones.
 */
#include "foundation/CachedValues.h"

#include <array>
#include <cmath>
#include <concepts>
#include <limits>
#include <optional>

#include <RE/Forms.h>

#include "foundation/FormLookup.h"
#include "foundation/Log.h"
#include "foundation/NumberOperations.h"
#include "foundation/Values.h"

namespace Input
{
	using detail::CacheNumber;
	using detail::Flags;
	using detail::LogConverted;

	void ApplyMemberNumberMofidier(CachedModifier::Value& a_value, bool& a_member)
	{
		LOG_DEBUG("ApplyMemberModifier ALT starts for BOOL>>{}", a_value.text);
		if (a_value.flags & Flags::kCacheValid) {
			a_member = a_value.cache.number != 0.0;
			return;
		}

		// Marked before the text is checked, so each early return below leaves Failed() true.
		a_value.flags |= Flags::kConversionTried;
		const auto text = a_value.text;
		if (text.empty()) {
			return;
		}
		if (!NumberOperations::IsDecimalDigit(text.front())) {
			REPORT("Cannot apply mathematical operations on bool modifier>>{}", text);
			return;
		}
		const auto number = GetNumberFromString<double>(text);
		if (!number) {
			return;
		}
		LogConverted(*number);
		// No operation flag is needed, since the cached path only tests for nonzero: "2" caches
		// 2.0 and sets true for every form.
		CacheNumber(a_value, *number, 0);
		a_member = *number != 0.0;
	}

} // namespace Input
