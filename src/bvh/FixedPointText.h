#pragma once

#include "bvh/TextUtils.h"

#include <cstddef>

// The writer's hot path: v formatted exactly as printf "%.5f". Values below
// 10^13 in magnitude are rounded in exact integer arithmetic (half to even on
// the exact binary value, as the C library does); all others go to
// formatNumber.

// Writes the text at out, which must have room for kNumberTextSize
// characters; returns the end of the text (not terminated).
char* writeFixedFive(char* out, double v);
std::size_t formatFixedFive(char (&buf)[kNumberTextSize], double v);
