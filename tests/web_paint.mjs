// What a browser has painted, read from its screenshot: the page's tests
// ask whether the strip beside the terminal's last column, where its
// scrollbar stands, is the terminal's dark or a light strip of the
// browser's. The screenshots are PNG, 8 bits per channel, not interlaced,
// as every engine's driver writes them.
import { inflateSync } from "node:zlib";

// The image's width, height and its pixels' luminance (0 to 255), row by
// row.
export function decodePng(png) {
  if (png.readUInt32BE(0) !== 0x89504e47) {
    throw new Error("not a PNG");
  }
  let width = 0;
  let height = 0;
  let channels = 0;
  const data = [];
  for (let at = 8; at < png.length;) {
    const length = png.readUInt32BE(at);
    const type = png.toString("latin1", at + 4, at + 8);
    const body = png.subarray(at + 8, at + 8 + length);
    if (type === "IHDR") {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      const [depth, colour, , , interlace] = body.subarray(8);
      channels = { 0: 1, 2: 3, 4: 2, 6: 4 }[colour];
      if (depth !== 8 || !channels || interlace !== 0) {
        throw new Error(
          "a PNG of a kind no screenshot is: depth " +
            depth +
            ", colour " +
            colour +
            ", interlace " +
            interlace,
        );
      }
    } else if (type === "IDAT") {
      data.push(body);
    }
    at += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const pixels = Buffer.alloc(stride * height);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    const row = pixels.subarray(y * stride, (y + 1) * stride);
    const above = y > 0 ? pixels.subarray((y - 1) * stride, y * stride) : Buffer.alloc(stride);
    for (let i = 0; i < stride; i++) {
      const left = i >= channels ? row[i - channels] : 0;
      const up = above[i];
      const upLeft = i >= channels ? above[i - channels] : 0;
      let predicted = 0;
      if (filter === 1) {
        predicted = left;
      } else if (filter === 2) {
        predicted = up;
      } else if (filter === 3) {
        predicted = (left + up) >> 1;
      } else if (filter === 4) {
        const p = left + up - upLeft;
        const [a, b, c] = [Math.abs(p - left), Math.abs(p - up), Math.abs(p - upLeft)];
        predicted = a <= b && a <= c ? left : b <= c ? up : upLeft;
      }
      row[i] = (line[i] + predicted) & 0xff;
    }
  }
  const luminance = new Uint8Array(width * height);
  for (let p = 0; p < width * height; p++) {
    const [r, g, b] =
      channels >= 3
        ? pixels.subarray(p * channels, p * channels + 3)
        : [pixels[p * channels], pixels[p * channels], pixels[p * channels]];
    luminance[p] = Math.round(0.2126 * r + 0.7152 * g + 0.0722 * b);
  }
  return { width, height, luminance };
}

// The mean luminance of a box given in CSS pixels, in an image taken at
// `scale` image pixels to one CSS pixel.
export function meanLuminance(image, box, scale) {
  const x0 = Math.max(0, Math.ceil(box.left * scale));
  const x1 = Math.min(image.width, Math.floor(box.right * scale));
  const y0 = Math.max(0, Math.ceil(box.top * scale));
  const y1 = Math.min(image.height, Math.floor(box.bottom * scale));
  let sum = 0;
  let count = 0;
  for (let y = y0; y < y1; y++) {
    for (let x = x0; x < x1; x++) {
      sum += image.luminance[y * image.width + x];
      count += 1;
    }
  }
  return count === 0 ? null : sum / count;
}
