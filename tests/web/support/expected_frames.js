// What a page must show, computed without the page: fire-render's frames for
// a seed, and the flame table's colours (flame_colours), from the Linux build.

'use strict';

const {execFileSync} = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const root = path.resolve(__dirname, '../../..');
const fireRender = process.env.FIRE_RENDER || path.join(root, 'build/default/tools/fire_render/fire-render');
const flameColours = process.env.FLAME_COLOURS || path.join(root, 'build/default/tests/web/flame_colours');

// The screen colours (0xRRGGBB numbers) of a variant's table.
function tableColours(variant) {
  const text = execFileSync(flameColours, [variant], {encoding: 'utf8'});
  return new Set(text.trim().split('\n').map((line) => parseInt(line, 16)));
}

// Frame `frames` of a variant at the given size and seed, as the canvas
// bytes red, green, blue, alpha: fire-render's surface words, whose low three
// bytes are blue, green and red. Emberlux_'s unwritten border words are 0
// (transparent) and show the window's black background, which is what their
// colour bytes say too.
function renderedFrame(variant, width, height, seed, frames) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'fire-web-'));
  try {
    const file = path.join(dir, 'frame.raw');
    execFileSync(fireRender, ['--variant', variant, '--size', `${width}x${height}`, '--frames', String(frames),
      '--seed', String(seed), '--raw-pixels', file]);
    const words = fs.readFileSync(file);
    const rgba = Buffer.alloc(words.length);
    for (let i = 0; i < words.length; i += 4) {
      rgba[i] = words[i + 2];
      rgba[i + 1] = words[i + 1];
      rgba[i + 2] = words[i];
      rgba[i + 3] = 255;
    }
    return rgba;
  } finally {
    fs.rmSync(dir, {recursive: true, force: true});
  }
}

// The first frame number in 1 ... limit whose picture equals `rgba`, or 0.
function matchingFrame(rgba, variant, width, height, seed, limit) {
  for (let frames = 1; frames <= limit; ++frames) {
    if (renderedFrame(variant, width, height, seed, frames).equals(rgba)) {
      return frames;
    }
  }
  return 0;
}

module.exports = {tableColours, renderedFrame, matchingFrame};
