// Reads the X window dump that `xwd` writes (ZPixmap, 24 or 32 bits per
// pixel) into RGB pixels, and writes PNG files for looking at them.
import { deflateSync, crc32 } from 'node:zlib';

export interface Image {
  width: number;
  height: number;
  rgb: Uint8Array; // 3 bytes a pixel, rows top to bottom
}

export function readXwd(data: Buffer): Image {
  const field = (i: number) => data.readUInt32BE(i * 4);
  const headerSize = field(0);
  const width = field(4);
  const height = field(5);
  const byteOrder = field(7);
  const bitsPerPixel = field(11);
  const bytesPerLine = field(12);
  const masks = [field(14), field(15), field(16)];
  const ncolors = field(19);
  const bytes = bitsPerPixel / 8;
  let offset = headerSize + ncolors * 12;
  const rgb = new Uint8Array(width * height * 3);
  const shift = (mask: number) => Math.log2(mask & -mask);
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) {
      const at = offset + y * bytesPerLine + x * bytes;
      let pixel = 0;
      for (let b = 0; b < bytes; b++) {
        const byte = data[at + b]!;
        pixel += byteOrder === 0 ? byte * 2 ** (8 * b) : byte * 2 ** (8 * (bytes - 1 - b));
      }
      for (let c = 0; c < 3; c++) {
        const mask = masks[c]!;
        rgb[(y * width + x) * 3 + c] =
          Math.floor(pixel / 2 ** shift(mask)) & (mask / 2 ** shift(mask));
      }
    }
  }
  return { width, height, rgb };
}

export function crop(image: Image, x: number, y: number, width: number, height: number): Image {
  const rgb = new Uint8Array(width * height * 3);
  for (let row = 0; row < height; row++) {
    const from = ((y + row) * image.width + x) * 3;
    rgb.set(image.rgb.subarray(from, from + width * 3), row * width * 3);
  }
  return { width, height, rgb };
}

export function pixel(image: Image, x: number, y: number): [number, number, number] {
  const i = (y * image.width + x) * 3;
  return [image.rgb[i]!, image.rgb[i + 1]!, image.rgb[i + 2]!];
}

export function toPng(image: Image): Buffer {
  const chunk = (type: string, body: Buffer) => {
    const head = Buffer.alloc(8);
    head.writeUInt32BE(body.length, 0);
    head.write(type, 4, 'latin1');
    const crc = Buffer.alloc(4);
    crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), body])) >>> 0, 0);
    return Buffer.concat([head, body, crc]);
  };
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(image.width, 0);
  ihdr.writeUInt32BE(image.height, 4);
  ihdr.set([8, 2, 0, 0, 0], 8);
  const raw = Buffer.alloc((image.width * 3 + 1) * image.height);
  for (let y = 0; y < image.height; y++) {
    raw[y * (image.width * 3 + 1)] = 0;
    raw.set(
      image.rgb.subarray(y * image.width * 3, (y + 1) * image.width * 3),
      y * (image.width * 3 + 1) + 1,
    );
  }
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', ihdr),
    chunk('IDAT', deflateSync(raw)),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}
