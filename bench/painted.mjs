// Whether a window's page has painted, read off a screenshot of it.

// Zendula is up when its dock has painted light pixels at the bottom.
export function dockPainted(shot, { crop, pixel }) {
  const band = crop(shot, 0, shot.height - 60, shot.width, 60);
  let light = 0;
  for (let y = 0; y < band.height; y += 2) {
    for (let x = 0; x < band.width; x += 2) {
      const [r, g, b] = pixel(band, x, y);
      if (r + g + b > 400) light++;
    }
  }
  return light > 20;
}

// The reference window is up when its page's background shows at the centre.
export function backgroundPainted(shot, { pixel }, rgb = [0x12, 0x34, 0x56]) {
  const [r, g, b] = pixel(shot, Math.floor(shot.width / 2), Math.floor(shot.height / 2) + 100);
  return Math.abs(r - rgb[0]) + Math.abs(g - rgb[1]) + Math.abs(b - rgb[2]) < 12;
}
