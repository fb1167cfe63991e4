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

  test('Emberlux_ has no close button, survives keys and ends on a click', async () => {
    const {page, errors} = await web.openProgram(session, 'site/Emberlux_.html');
    assert.equal(await page.$('.form .close-button'), null);
    await web.keepsRunning(page);
    await page.focus('.form canvas').catch(() => {});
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
    assert.deepEqual(errors, []);
    await page.close();
  });
});
