#pragma once
// Character properties of Unicode 17.0 that the back end needs; the tables
// behind them are generated (see scripts/unicode-tables).

namespace app::unicode {

// The Alphabetic property, or general category Nd, Nl or No.
bool is_alphabetic_or_number(char32_t cp);

// The White_Space property.
bool is_white_space(char32_t cp);

}  // namespace app::unicode
