// Fire.html in headless Chromium.

'use strict';

const assert = require('node:assert/strict');
const {after, before, describe, test} = require('node:test');

const web = require('./support/browser');
const {pageChecks} = require('./support/page_checks');

describe('Fire page', () => {
  let session;
  before(async () => { session = await web.launch(); });
  after(async () => { await session.close(); });

  pageChecks({name: 'Fire', file: 'site/Fire.html', variant: 'fire', startCaption: '火焰'}, () => session);

  test('Fire survives a single click and ends on a double-click, keeping its last frame', async () => {
    const {page, errors} = await web.openProgram(session, 'site/Fire.html');
    await web.keepsRunning(page);
    const at = await web.centreOfCanvas(page);
    await page.mouse.click(at.x, at.y);
    await web.keepsRunning(page);
    assert.equal(await web.endedText(page), '');

    await page.mouse.click(at.x, at.y, {count: 2, clickCount: 2});
    await web.waitInPage(page, () => document.body.dataset.program === 'ended');
    assert.equal(await web.endedText(page), 'The program has ended.');
    assert.ok(await web.staysStopped(page), 'frames still come after the end');
    const lit = await page.$eval('.form > canvas', (canvas) => {
      const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
      return data.some((value, i) => i % 4 !== 3 && value !== 0);
    });
    assert.ok(lit, 'the last frame is gone');
    // The screen shows that picture, pixel for pixel.
    assert.deepEqual(await web.screenAgainstCanvas(page), {differing: 0, total: 494 * 368});
    assert.deepEqual(errors, []);
    await page.close();
  });

  // The canvas's backing store is larger than its CSS size there; each of its
  // pixels must reach one device pixel of the screen unchanged.
  for (const pixelRatio of [1.25, 2]) {
    test(`at device pixel ratio ${pixelRatio} the screen shows the canvas's last picture`, async () => {
      const {page, errors} = await web.openProgram(session, 'site/Fire.html', {pixelRatio});
      await web.keepsRunning(page);
      const at = await web.centreOfCanvas(page);
      await page.mouse.click(at.x, at.y, {count: 2, clickCount: 2});
      await web.waitInPage(page, () => document.body.dataset.program === 'ended');
      const {width, height} = await page.$eval('.form > canvas', (canvas) => ({width: canvas.width, height: canvas.height}));
      assert.deepEqual(await web.screenAgainstCanvas(page), {differing: 0, total: width * height});
      assert.deepEqual(errors, []);
      await page.close();
    });
  }

  // The program puts only the rows that changed; a canvas whose context was
  // lost and restored has lost the others, and gets the whole picture again.
  test('after its context is restored the canvas gets the whole picture again', async () => {
    const {page, errors} = await web.openProgram(session, 'site/Fire.html');
    await web.keepsRunning(page);
    // A restored canvas starts blank: painted over here so that whatever is
    // not put again stays visible. The presents are counted from then.
    const before = await page.$eval('.form > canvas', (canvas) => {
      const context = canvas.getContext('2d');
      context.fillStyle = '#00ff00';
      context.fillRect(0, 0, canvas.width, canvas.height);
      canvas.dispatchEvent(new Event('contextrestored'));
      return window.__presents;
    });
    await web.waitInPage(page, (count) => window.__presents > count, before);
    const leftOver = await page.$eval('.form > canvas', (canvas) => {
      const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
      let count = 0;
      for (let i = 0; i < data.length; i += 4) {
        if (data[i] === 0 && data[i + 1] === 255 && data[i + 2] === 0) ++count;
      }
      return count;
    });
    assert.equal(leftOver, 0, 'pixels the restored canvas did not get back');
    assert.deepEqual(errors, []);
    await page.close();
  });

  test('Fire ends on its close button', async () => {
    const {page, errors} = await web.openProgram(session, 'site/Fire.html');
    await web.keepsRunning(page);
    await page.click('.form .close-button');
    await web.waitInPage(page, () => document.body.dataset.program === 'ended');
    assert.equal(await web.endedText(page), 'The program has ended.');
    assert.ok(await web.staysStopped(page), 'frames still come after the end');
    assert.deepEqual(errors, []);
    await page.close();
  });
});
