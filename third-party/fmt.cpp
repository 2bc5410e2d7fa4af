// fmt's compiled part, built once for the whole project: the functions that fmt/format.h only
// declares, and the templates it declares for char and wchar_t.
#include <fmt/format-inl.h>

FMT_BEGIN_NAMESPACE
namespace detail
{
	template FMT_API auto dragonbox::to_decimal(float a_value) noexcept -> dragonbox::decimal_fp<float>;
	template FMT_API auto dragonbox::to_decimal(double a_value) noexcept -> dragonbox::decimal_fp<double>;

	template FMT_API      locale_ref::locale_ref(const std::locale& a_locale);
	template FMT_API auto locale_ref::get<std::locale>() const -> std::locale;

	template FMT_API auto thousands_sep_impl(locale_ref) -> thousands_sep_result<char>;
	template FMT_API auto thousands_sep_impl(locale_ref) -> thousands_sep_result<wchar_t>;
	template FMT_API auto decimal_point_impl(locale_ref) -> char;
	template FMT_API auto decimal_point_impl(locale_ref) -> wchar_t;
} // namespace detail
FMT_END_NAMESPACE
