// Types of fft.mjs for the TypeScript tests.
export function fft(re: Float64Array, im: Float64Array): void;
