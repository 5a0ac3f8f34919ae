#include "trig.hpp"

#include <math.h>

#include "numeric.hpp"

namespace core {

namespace {

// Taylor coefficients: on |r| <= pi/4 the first omitted terms, r^19 / 19!
// and r^20 / 20!, are below 1e-19, under a tenth of an ulp of the results.
constexpr double kFact3 = 6.0, kFact5 = 120.0, kFact7 = 5040.0, kFact9 = 362880.0,
                 kFact11 = 39916800.0, kFact13 = 6227020800.0, kFact15 = 1307674368000.0,
                 kFact17 = 355687428096000.0;
constexpr double kFact4 = 24.0, kFact6 = 720.0, kFact8 = 40320.0, kFact10 = 3628800.0,
                 kFact12 = 479001600.0, kFact14 = 87178291200.0, kFact16 = 20922789888000.0,
                 kFact18 = 6402373705728000.0;

// sin(r + tail) for |r| <= pi/4, where the tiny `tail` carries what the
// reduction of the argument had to round off.
double sin_kernel(double r, double tail) {
  const double z = r * r;
  const double p =
      -1 / kFact3 +
      z * (1 / kFact5 + z * (-1 / kFact7 +
                             z * (1 / kFact9 + z * (-1 / kFact11 +
                                                    z * (1 / kFact13 + z * (-1 / kFact15 +
                                                                            z * (1 / kFact17)))))));
  return r + (r * z * p + tail * (1.0 - 0.5 * z));
}

// cos(r + tail) for |r| <= pi/4. 1 - r^2/2 is formed so that its rounding
// error is recovered and added back with the smaller terms.
double cos_kernel(double r, double tail) {
  const double z = r * r;
  const double rest =
      z * z *
      (1 / kFact4 +
       z * (-1 / kFact6 +
            z * (1 / kFact8 +
                 z * (-1 / kFact10 +
                      z * (1 / kFact12 + z * (-1 / kFact14 + z * (1 / kFact16 - z / kFact18)))))));
  const double half_z = 0.5 * z;
  const double w = 1.0 - half_z;
  return w + (((1.0 - w) - half_z) + (rest - r * tail));
}

// pi/2 in three parts: a 33-bit head, whose multiples by whole numbers
// below 2^20 are exact, the rest of the double nearest pi/2, and what that
// double misses of pi/2. The third part is what keeps cos near a quarter
// turn (about 6e-17 at the double nearest pi/2) precise.
constexpr double kHalfPiHead = 1.57079632673412561417e+00;
constexpr double kHalfPiMid = kHalfPi - kHalfPiHead;
constexpr double kHalfPiTail = 6.123233995736766e-17;

// a - b as a rounded difference and its exact rounding error.
struct Split {
  double value;
  double error;
};

Split subtract(double a, double b) {
  const double value = a - b;
  const double b_part = a - value;
  return {value, (a - (value + b_part)) + (b_part - b)};
}

// cos(r + tail + quarters * pi/2): a quarter turn further, a cosine is a
// negated sine.
double cos_turned(double r, double tail, int quarters) {
  switch (quarters & 3) {
    case 0:
      return cos_kernel(r, tail);
    case 1:
      return -sin_kernel(r, tail);
    case 2:
      return -cos_kernel(r, tail);
    default:
      return sin_kernel(r, tail);
  }
}

// x as r + tail + quarters * pi/2 with |r| <= pi/4, for finite x.
struct Reduced {
  double r;
  double tail;  // what r rounded off
  int quarters;
};

Reduced reduce(double x) {
  const double n = floor(x * (1.0 / kHalfPi) + 0.5);
  const Split first = subtract(x - n * kHalfPiHead, n * kHalfPiMid);
  const Split second = subtract(first.value, n * kHalfPiTail);
  // n modulo 4, exact for every n below 2^53.
  const double quarters = n - 4.0 * floor(n * 0.25);
  return {second.value, first.error + second.error, static_cast<int>(quarters)};
}

}  // namespace

double sine(double x) {
  if (!isfinite(x)) return NAN;
  const Reduced a = reduce(x);
  return cos_turned(a.r, a.tail, a.quarters + 3);  // sin(y) = cos(y - pi/2)
}

double cosine(double x) {
  if (!isfinite(x)) return NAN;
  const Reduced a = reduce(x);
  return cos_turned(a.r, a.tail, a.quarters);
}

double cos_pi(double x) {
  if (!isfinite(x)) return NAN;
  x = fabs(x);
  // x modulo 2, exactly: 2 * floor(x / 2) is a multiple of x's last bit.
  const double turns = x - 2.0 * floor(0.5 * x);
  // Nearest quarter turn, 0..4, and what is left, within +-1/4: exact too.
  const double quarter = floor(2.0 * turns + 0.5);
  const double rest = turns - 0.5 * quarter;
  return cos_turned(kPi * rest, 0.0, static_cast<int>(quarter));
}

}  // namespace core
