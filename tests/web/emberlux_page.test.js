// Emberlux_.html in headless Chromium.

'use strict';

const assert = require('node:assert/strict');
const {after, before, describe, test} = require('node:test');

const web = require('./support/browser');
const {pageChecks} = require('./support/page_checks');

describe('Emberlux_ page', () => {
  let session;
  before(async () => { session = await web.launch(); });
  after(async () => { await session.close(); });

  pageChecks({name: 'Emberlux_', file: 'site/Emberlux_.html', variant: 'emberlux',
    startCaption: 'Emberlux Press key to quit'}, () => session);

  // The bar cuts a caption too long for it with an ellipsis, as it would
  // the page's own text.
  test('a caption too long for its bar ends in an ellipsis', async () => {
    const {page, errors} = await web.openProgram(session, 'site/Emberlux_.html',
      {holdTimer: true, css: '.form .caption-bar .caption { max-width: 100px; }'});
    await web.waitInPage(page, () => window.__captionDraws >= 1);
    const shown = await web.captionAgainstText(page);
    assert.deepEqual({name: shown.name, differing: shown.differing},
      {name: 'Emberlux Press key to quit', differing: 0});
    assert.deepEqual(errors, []);
    await page.close();
  });

  test('Emberlux_ has no close button, survives keys and ends on a click', async () => {
    const {page, errors} = await web.openProgram(session, 'site/Emberlux_.html');
    assert.equal(await page.$('.form .close-button'), null);
    await web.keepsRunning(page);
    await page.focus('.form > canvas').catch(() => {});
    for (const key of ['a', 'q', 'Escape', 'Enter', 'Space', 'F4']) {
      await page.keyboard.press(key);
    }
    await web.keepsRunning(page);
    assert.equal(await web.endedText(page), '');

    const at = await web.centreOfCanvas(page);
    await page.mouse.click(at.x, at.y);
    await web.waitInPage(page, () => document.body.dataset.program === 'ended');
    assert.equal(await web.endedText(page), 'The program has ended.');
    assert.ok(await web.staysStopped(page), 'frames still come after the end');
    // The screen shows that picture, pixel for pixel.
    assert.deepEqual(await web.screenAgainstCanvas(page), {differing: 0, total: 494 * 368});
    assert.deepEqual(errors, []);
    await page.close();
  });

  test('a press on the canvas whose release never came is no click when a press elsewhere is released on it',
      async () => {
    const {page, errors} = await web.openProgram(session, 'site/Emberlux_.html');
    await web.keepsRunning(page);
    const at = await web.centreOfCanvas(page);
    const box = await (await page.$('.form > canvas')).boundingBox();
    const elsewhere = {x: Math.max(2, box.x - 20), y: Math.max(2, box.y - 40)};
    // Straight to the browser's input, which, unlike page.mouse, can press
    // twice without a release between.
    const input = await page.target().createCDPSession();
    const mouse = (type, {x, y}, buttons) =>
      input.send('Input.dispatchMouseEvent', {type, x, y, button: 'left', buttons, clickCount: 1});
    await mouse('mousePressed', at, 1);
    await mouse('mousePressed', elsewhere, 1);
    await mouse('mouseMoved', at, 1);
    await mouse('mouseReleased', at, 0);
    await web.keepsRunning(page);
    assert.equal(await web.endedText(page), '', 'the release of a press elsewhere was a click');

    await page.mouse.click(at.x + 60, at.y + 60);
    await web.waitInPage(page, () => document.body.dataset.program === 'ended');
    assert.equal(await web.endedText(page), 'The program has ended.');
    assert.deepEqual(errors, []);
    await input.detach();
    await page.close();
  });
});
