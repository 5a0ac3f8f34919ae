// The tempo curve that ties a pull angle to a tempo, and the beat length
// that follows from a tempo.
#pragma once

namespace core {

// 60 degrees: the angle at which the tempo reaches its top.
inline constexpr double kTopAngle = 1.0471975511965979;
inline constexpr double kMinTempo = 1.0;
inline constexpr double kMaxTempo = 300.0;

// Tempo for an angle magnitude a >= 0: 1 + 299 * (a / 60deg)^2, topping
// out at 300 from 60 degrees on.
double tempo_for_angle(double angle);

// Inverse of tempo_for_angle on [1, 300]: an angle magnitude in [0, 60deg].
double angle_for_tempo(double tempo);

// Seconds per beat for a tempo clamped to [1, 300]: 60 s down to 0.2 s.
double beat_seconds(double tempo);

}  // namespace core
