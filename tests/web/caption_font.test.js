// The pages' captions on a machine with no font for Chinese: the site
// carries the captions' font, so Fire's caption 火焰 shows its two
// characters, not the boxes a browser draws for characters it has no glyph
// for.

'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const {after, before, describe, test} = require('node:test');

const web = require('./support/browser');
const {fontsWithout} = require('./support/font_sets');

describe('Caption font', () => {
  let folder;
  let session;
  before(async () => {
    folder = fs.mkdtempSync(path.join(os.tmpdir(), 'fire-web-fonts-'));
    fs.chmodSync(folder, 0o755);  // the browser may run as another account
    session = await web.launch({env: fontsWithout('火焰', folder).env});
  });
  after(async () => {
    if (session) await session.close();
    fs.rmSync(folder, {recursive: true, force: true});
  });

  // U+0378 and U+0379 are unassigned: no font has them, and the bar shows
  // the boxes for missing glyphs in their place.
  const missing = '\u0378\u0379';

  test('with no font for 火焰 on the machine, Fire\'s caption shows their glyphs, not missing-glyph boxes',
    async () => {
      const {page, errors} = await web.openProgram(session, 'site/Fire.html', {holdTimer: true});
      await web.waitInPage(page, () => window.__captionDraws >= 1);
      // The browser itself has no font for them: in its own sans-serif they
      // are the boxes that missing characters get.
      const own = await page.evaluate(() => {
        const context = new OffscreenCanvas(64, 32).getContext('2d');
        const picture = (text) => {
          context.clearRect(0, 0, 64, 32);
          context.font = 'bold 12px sans-serif';
          context.fillText(text, 2, 20);
          return Array.from(context.getImageData(0, 0, 64, 32).data).join();
        };
        return {cjk: picture('火焰'), missing: picture('\u0378\u0379')};
      });
      assert.equal(own.cjk, own.missing, 'the machine has a font for 火焰 in this session');

      const boxes = await web.captionAgainstText(page, missing);
      assert.equal(boxes.name, '火焰');
      assert.ok(boxes.differing > 20, `only ${boxes.differing} pixels differ from two missing-glyph boxes`);
      const characters = await web.captionAgainstText(page);
      assert.equal(characters.differing, 0, 'the caption canvas differs from 火焰 laid out by the page');
      assert.deepEqual(errors, []);
      await page.close();
    });
});
