// Sine and cosine for the core, in place of the C library's: those carry
// a reduction for arguments of any size that would make up almost half of
// the module, while the core needs only the angles of a thread (within a
// quarter turn of straight down) and the phase of a swing, which it
// reduces exactly itself. Same code natively and on wasm32, so both builds
// give the same numbers.
#pragma once

namespace core {

// sin(x) and cos(x): within an ulp over a quarter turn either side of 0,
// where the gesture's angles lie, and within 1e-15 out to |x| = 2^20;
// NaN for a NaN or infinite x.
double sine(double x);
double cosine(double x);

// cos(pi * x) for any finite x: x is first reduced modulo 2 exactly, so a
// swing evaluated days after its start is as precise as its first beat,
// and the swing's ends and midpoints come out exactly +-1 and 0. NaN for a
// NaN or infinite x.
double cos_pi(double x);

}  // namespace core
