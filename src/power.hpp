#pragma once

#include <cstdint>

// The base raised to the exponent by repeated multiplication, wrapped to
// 32 bits. An exponent of 0 gives 1, a negative one leaves the base, except
// -2147483648, whose countdown wraps and runs 2147483647 passes.
std::int32_t power(std::int32_t base, std::int32_t exponent);
