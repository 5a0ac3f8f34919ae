// The least-squares line y = intercept + slope · x through some points, and
// how far each point lies off it.
export function fitLine(points: [number, number][]): {
  slope: number;
  intercept: number;
  residuals: number[];
} {
  const n = points.length;
  const meanX = points.reduce((s, [x]) => s + x, 0) / n;
  const meanY = points.reduce((s, [, y]) => s + y, 0) / n;
  let sxy = 0;
  let sxx = 0;
  for (const [x, y] of points) {
    sxy += (x - meanX) * (y - meanY);
    sxx += (x - meanX) ** 2;
  }
  const slope = sxx > 0 ? sxy / sxx : 0;
  const intercept = meanY - slope * meanX;
  return { slope, intercept, residuals: points.map(([x, y]) => y - (intercept + slope * x)) };
}
