// The stored scene the cost benchmarks swing: `count` balls spread over the
// stage, all playing, at tempos that do not line up, as the scene is stored.
export const swinging = (count) =>
  JSON.stringify(
    Array.from({ length: count }, (_, i) => ({
      x: (i + 0.5) / count,
      length: 0.3 + 0.03 * (i % 4),
      material: i % 12,
      bpm: 60 + 17 * i,
      seq: i + 1,
      playing: true,
    })),
  );
