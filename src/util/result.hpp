#pragma once
// Every command body returns its value or one user-facing error text.
#include <expected>
#include <string>

namespace app {

template <class T>
using Result = std::expected<T, std::string>;

// Success of a body that returns nothing.
using Status = std::expected<void, std::string>;

inline std::unexpected<std::string> fail(std::string text) { return std::unexpected(std::move(text)); }

}  // namespace app
