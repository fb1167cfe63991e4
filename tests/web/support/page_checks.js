// The checks that both programs' pages pass, as node:test cases: the page
// loads cleanly, the caption, the canvas's size and colours, and frames equal
// to fire-render's at device pixel ratios 1, 1.25, 1.5, 1.75 and 2.

'use strict';

const assert = require('node:assert/strict');
const {test} = require('node:test');

const web = require('./browser');
const {tableColours, renderedFrame} = require('./expected_frames');

// Every interior pixel a table colour, the border black: the top row, the two
// bottom rows and the outer columns are never drawn by a frame.
function checkColours(rgba, width, height, colours) {
  let wrongInterior = 0;
  let wrongBorder = 0;
  for (let y = 0; y < height; ++y) {
    for (let x = 0; x < width; ++x) {
      const i = 4 * (y * width + x);
      const colour = rgba[i] << 16 | rgba[i + 1] << 8 | rgba[i + 2];
      const border = y === 0 || y >= height - 2 || x === 0 || x === width - 1;
      if (border ? colour !== 0 : !colours.has(colour)) {
        if (border) ++wrongBorder; else ++wrongInterior;
      }
      assert.equal(rgba[i + 3], 255, `alpha at ${x},${y}`);
    }
  }
  assert.equal(wrongBorder, 0, 'border pixels that are not black');
  assert.equal(wrongInterior, 0, 'interior pixels that are not table colours');
}

// program: {name, file, variant, startCaption}
function pageChecks(program, session) {
  test(`${program.name}: loads without errors; caption shows the start text, then digits`, async () => {
    const {page, errors} = await web.openProgram(session(), program.file);
    await web.waitInPage(page, () => window.__titles.length >= 2 && window.__presents >= 10);
    const titles = await page.evaluate(() => { window.__holdTimer = true; return window.__titles; });
    assert.equal(titles[0], program.startCaption);
    for (const title of titles.slice(1)) assert.match(title, /^\d+$/);
    const {name} = await web.captionAgainstText(page);
    assert.equal(name, await page.evaluate(() => document.title));
    assert.deepEqual(errors, []);
    await page.close();
  });

  // A frame's caption often repeats the last one; the caption is drawn, and
  // the title set, only when the text changes, and they always show the last
  // frame's.
  test(`${program.name}: the caption and title change only when the text does`, async () => {
    const {page} = await web.openProgram(session(), program.file);
    await web.waitInPage(page, () => window.__presents >= 60);
    const {titles, names, draws} = await page.evaluate(() => {
      window.__holdTimer = true;
      return {titles: window.__titles, names: window.__captionNames, draws: window.__captionDraws};
    });
    for (let i = 1; i < titles.length; ++i) {
      assert.notEqual(titles[i], titles[i - 1], `caption ${i} repeats the one before`);
    }
    // Each text is drawn once (the start text when the frame is shown) and
    // named once.
    assert.equal(draws, titles.length, `${draws} drawings of the caption for ${titles.length} texts`);
    assert.equal(names, titles.length, `${names} namings of the caption for ${titles.length} texts`);
    const {name} = await web.captionAgainstText(page);
    assert.equal(name, titles[titles.length - 1]);
    await page.close();
  });

  // The caption bar must look, to the device pixel, as it would with the
  // caption as the page's own text, at whole and fractional ratios (where
  // the canvas's edges and the text fall on fractions of a device pixel).
  for (const pixelRatio of [1, 1.25, 1.75, 2]) {
    test(`${program.name} at device pixel ratio ${pixelRatio}: the caption bar shows the start text and a frame ` +
         `time as the page lays out text`, async () => {
      const {page, errors} = await web.openProgram(session(), program.file, {pixelRatio, holdTimer: true});
      await web.waitInPage(page, () => window.__captionDraws >= 1);
      const start = await web.captionAgainstText(page);
      assert.deepEqual({name: start.name, differing: start.differing}, {name: program.startCaption, differing: 0});
      await page.evaluate(() => window.__releaseTimer());
      await web.waitInPage(page, () => window.__titles.length >= 3);
      const title = await page.evaluate(() => { window.__holdTimer = true; return document.title; });
      const frameTime = await web.captionAgainstText(page);
      assert.deepEqual({name: frameTime.name, differing: frameTime.differing}, {name: title, differing: 0});
      assert.deepEqual(errors, []);
      await page.close();
    });
  }

  // At a ratio where no size of whole device pixels is a whole unit of the
  // page's layout nearby, the caption canvas still fills its room, to the
  // nearest device pixel, and shows the text (only its edges may differ).
  test(`${program.name} at device pixel ratio 1.2345: the caption fills its room and shows its text`, async () => {
    const pixelRatio = 1.2345;
    const {page, errors} = await web.openProgram(session(), program.file, {pixelRatio, holdTimer: true});
    await web.waitInPage(page, () => window.__captionDraws >= 1);
    const size = await page.$eval('.form .caption', (canvas) => {
      const room = canvas.parentElement.getBoundingClientRect();
      const button = canvas.parentElement.querySelector('.close-button');
      const padding = parseFloat(getComputedStyle(canvas.parentElement).paddingLeft) +
          parseFloat(getComputedStyle(canvas.parentElement).paddingRight);
      const free = room.width - padding - (button ? button.getBoundingClientRect().width : 0);
      return {width: canvas.width, room: free * devicePixelRatio};
    });
    assert.ok(Math.abs(size.width - size.room) <= 1, `a ${size.width} pixel canvas for ${size.room} pixels`);
    const shown = await web.captionAgainstText(page);
    assert.equal(shown.name, program.startCaption);
    assert.ok(shown.differing <= 200, `${shown.differing} pixels of the bar differ`);
    assert.deepEqual(errors, []);
    await page.close();
  });

  // A canvas whose context was lost and restored is blank, its drawing
  // state back to the defaults (as setting its width again leaves it); the
  // caption is drawn again without waiting for the text to change.
  test(`${program.name}: a caption whose context is restored is drawn again`, async () => {
    const {page, errors} = await web.openProgram(session(), program.file, {holdTimer: true});
    await web.waitInPage(page, () => window.__captionDraws >= 1);
    await page.$eval('.form .caption', (canvas) => {
      canvas.width = canvas.width;
      canvas.dispatchEvent(new Event('contextrestored'));
    });
    const shown = await web.captionAgainstText(page);
    assert.deepEqual({name: shown.name, differing: shown.differing}, {name: program.startCaption, differing: 0});
    assert.deepEqual(errors, []);
    await page.close();
  });

  // The field is the twips (7410 x 5520) at 96 x ratio dpi, rounded to whole
  // device pixels, and the canvas shows each of them on one device pixel: its
  // CSS size is the field's divided by the ratio, within half a device pixel
  // of 494 x 368 (exactly that at whole ratios).
  for (const {pixelRatio, width, height} of [{pixelRatio: 1, width: 494, height: 368},
    {pixelRatio: 1.25, width: 618, height: 460}, {pixelRatio: 1.5, width: 741, height: 552},
    {pixelRatio: 1.75, width: 865, height: 644}, {pixelRatio: 2, width: 988, height: 736}]) {
    test(`${program.name} at device pixel ratio ${pixelRatio}: a ${width} x ${height} field shown at 494 x 368 ` +
         `CSS pixels, frame 3 equal to fire-render's`, async () => {
      const {page, errors} = await web.openProgram(session(), program.file, {pixelRatio, captureFrame: 3});
      const frame = await web.capturedFrame(page);
      const size = await page.$eval('.form > canvas', (canvas) => {
        const box = canvas.getBoundingClientRect();
        return {width: canvas.width, height: canvas.height, cssWidth: box.width, cssHeight: box.height,
          ratio: window.devicePixelRatio};
      });
      assert.deepEqual({width: size.width, height: size.height, ratio: size.ratio}, {width, height, ratio: pixelRatio});
      // Layout rounds CSS lengths to 1/64 pixel.
      for (const [css, field, design] of [[size.cssWidth, width, 494], [size.cssHeight, height, 368]]) {
        assert.ok(Math.abs(css * pixelRatio - field) <= pixelRatio / 64, `CSS ${css} x ${pixelRatio} is not ${field}`);
        assert.ok(Math.abs(css - design) <= 0.5 / pixelRatio + 1 / 64, `CSS ${css} is not ${design}`);
      }
      checkColours(frame, width, height, tableColours(program.variant));
      const expected = renderedFrame(program.variant, width, height, web.kSeed, 3);
      assert.ok(frame.equals(expected), 'the canvas differs from fire-render\'s frame 3 for seed 43200');
      assert.deepEqual(errors, []);
      await page.close();
    });
  }

  test(`${program.name}: a later frame read back from the canvas is fire-render's too`, async () => {
    const {page} = await web.openProgram(session(), program.file, {captureFrame: 40});
    const frame = await web.capturedFrame(page);
    assert.ok(frame.equals(renderedFrame(program.variant, 494, 368, web.kSeed, 40)));
    await page.close();
  });
}

module.exports = {pageChecks};
