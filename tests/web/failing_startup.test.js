// A build of Emberlux_ whose GDI+ cannot start, in headless Chromium: the
// modal box, and no frame.

'use strict';

const assert = require('node:assert/strict');
const {after, before, describe, test} = require('node:test');

const web = require('./support/browser');

describe('Emberlux_ page when GDI+ cannot start', () => {
  let session;
  before(async () => { session = await web.launch(); });
  after(async () => { await session.close(); });

  test('shows "Error loading GDI+!" titled "Emberlux", then ends without a frame', async () => {
    const {page, errors} = await web.openProgram(session, 'test-site/emberlux_failing_startup.html');
    await page.waitForSelector('dialog.message-box[open]', {timeout: 10000});
    const box = await page.$eval('dialog.message-box', (dialog) => ({
      title: dialog.querySelector('.caption').textContent,
      text: dialog.querySelector('.message-text').textContent,
      stop: dialog.querySelector('.icon-stop') !== null,
      modal: dialog.matches(':modal'),
    }));
    assert.deepEqual(box, {title: 'Emberlux', text: 'Error loading GDI+!', stop: true, modal: true});
    // While the box is up the program has not yet ended.
    assert.equal(await web.endedText(page), '');

    await page.click('dialog.message-box button');
    await web.waitInPage(page, () => document.body.dataset.program === 'ended');
    assert.equal(await web.endedText(page), 'The program has ended.');
    assert.equal(await page.$('dialog.message-box'), null);
    assert.equal(await web.presents(page), 0, 'something was drawn');
    assert.equal(await page.$eval('.form', (frame) => frame.hidden), true, 'the window was shown');
    assert.deepEqual(errors, []);
    await page.close();
  });
});
