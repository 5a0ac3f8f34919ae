// The discrete Fourier transform that the tests, the benchmarks and the
// recordings' tools measure spectra with. Plain JavaScript, so that the
// Node tools in tools/ load it as it is; tests/support/fft.d.mts types it.

/**
 * Transforms re + i·im in place: an iterative radix-2 FFT (no scaling, the
 * forward sign e^(-2πi·k·n/N)). Both arrays have the same power-of-two length.
 */
export function fft(re, im) {
  const n = re.length;
  if (im.length !== n || n === 0 || (n & (n - 1)) !== 0) {
    throw new RangeError(
      `fft: want two arrays of one power-of-two length, not ${n} and ${im.length}`,
    );
  }
  for (let i = 1, j = 0; i < n; i++) {
    let bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) {
      [re[i], re[j]] = [re[j], re[i]];
      [im[i], im[j]] = [im[j], im[i]];
    }
  }
  // Each twiddle from its own cosine and sine, once per stage: a rotation
  // recurrence would gather rounding over the long zero-padded transforms
  // that resolve a recording's pitch to a fraction of a cent.
  const wr = new Float64Array(n >> 1);
  const wi = new Float64Array(n >> 1);
  for (let len = 2; len <= n; len <<= 1) {
    const half = len >> 1;
    const angle = (-2 * Math.PI) / len;
    for (let k = 0; k < half; k++) {
      wr[k] = Math.cos(angle * k);
      wi[k] = Math.sin(angle * k);
    }
    for (let i = 0; i < n; i += len) {
      for (let k = 0; k < half; k++) {
        const a = i + k;
        const b = a + half;
        const xr = re[b] * wr[k] - im[b] * wi[k];
        const xi = re[b] * wi[k] + im[b] * wr[k];
        re[b] = re[a] - xr;
        im[b] = im[a] - xi;
        re[a] = re[a] + xr;
        im[a] = im[a] + xi;
      }
    }
  }
}
