// Headless Chromium for the page tests, and a page opened on a program with
// the test's instruments: the page's clock fixed, every caption and every
// present (putImageData) counted, and a chosen frame captured from the canvas
// as it is drawn. The instruments wrap the browser's own functions; the
// programs run unchanged.

'use strict';

const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const puppeteer = require('puppeteer-core');

const {serve} = require('./site_server');

const root = path.resolve(__dirname, '../../..');
const webBuild = process.env.FIRE_WEB_BUILD || path.join(root, 'build/web');

// Local noon of a day without a daylight-saving change: the seconds since
// local midnight are 43200 in every time zone.
const kSeed = 43200;

function instruments(options) {
  const {captureFrame} = options;
  return `(() => {
    const RealDate = Date;
    const fixed = new RealDate(2026, 0, 15, 12, 0, 0).getTime();
    class FixedDate extends RealDate {
      constructor(...args) { if (args.length === 0) super(fixed); else super(...args); }
      static now() { return fixed; }
    }
    globalThis.Date = FixedDate;

    // Before the frames the window presents its background (once or more,
    // as the program shows it); each frame then presents once and sets the
    // caption, which changes only when its text does. The first frame's
    // caption is the first change after the start text, so it tells which
    // present was frame 1's: frame k is the (k - 1)-th present after that.
    window.__titles = [];
    window.__presents = 0;
    window.__captured = null;
    let firstFramePresent = 0;  // not known yet
    let pending = null;
    // A canvas's pixels (red, green, blue, alpha) in base64.
    const snapshot = (context) => {
      const data = context.getImageData(0, 0, context.canvas.width, context.canvas.height).data;
      let text = '';
      for (let i = 0; i < data.length; i += 0x8000) {
        text += String.fromCharCode.apply(null, data.subarray(i, i + 0x8000));
      }
      return btoa(text);
    };
    window.__snapshot = snapshot;
    const title = Object.getOwnPropertyDescriptor(Document.prototype, 'title');
    Object.defineProperty(Document.prototype, 'title', {
      configurable: true,
      get() { return title.get.call(this); },
      set(value) {
        window.__titles.push(String(value));
        title.set.call(this, value);
        if (window.__titles.length === 2 && firstFramePresent === 0) {
          firstFramePresent = window.__presents;
          if (${captureFrame} === 1) window.__captured = pending;
        }
      },
    });

    // The caption is drawn on a canvas of its own: every drawing of its text
    // and every naming of it counted. While __holdTimer is set the program's
    // timer waits, and the caption keeps its text; __releaseTimer() lets it
    // go on.
    window.__captionDraws = 0;
    window.__captionNames = 0;
    window.__holdTimer = false;
    const held = [];
    window.__releaseTimer = () => {
      window.__holdTimer = false;
      for (const callback of held.splice(0)) callback();
    };
    const drawImage = CanvasRenderingContext2D.prototype.drawImage;
    CanvasRenderingContext2D.prototype.drawImage = function(...args) {
      drawImage.apply(this, args);
      if (this.canvas.classList.contains('caption')) window.__captionDraws++;
    };
    const setAttribute = Element.prototype.setAttribute;
    Element.prototype.setAttribute = function(name, value) {
      setAttribute.call(this, name, value);
      if (name === 'aria-label' && this.classList.contains('caption')) window.__captionNames++;
    };
    const setTimeout = window.setTimeout;
    window.setTimeout = function(callback, ...rest) {
      if (typeof callback !== 'function') return setTimeout.call(this, callback, ...rest);
      return setTimeout.call(this, function(...args) {
        if (window.__holdTimer) held.push(() => callback.apply(this, args)); else callback.apply(this, args);
      }, ...rest);
    };

    const put = CanvasRenderingContext2D.prototype.putImageData;
    CanvasRenderingContext2D.prototype.putImageData = function(...args) {
      put.apply(this, args);
      window.__presents++;
      if (firstFramePresent === 0) {
        if (${captureFrame} === 1) pending = snapshot(this);
      } else if (window.__presents === firstFramePresent + ${captureFrame} - 1) {
        window.__captured = snapshot(this);
      }
    };
  })();`;
}

// The browser gets a HOME of its own in a temporary folder (its profile,
// dconf's cache and the like go there, not into the user's home), removed
// when the session closes. It talks to Puppeteer over a pipe, so it ends
// when the test's Node process does, however that ends.
// `env` adds to the browser's environment.
async function launch({env = {}} = {}) {
  const home = fs.mkdtempSync(path.join(os.tmpdir(), 'fire-web-home-'));
  const userDataDir = path.join(home, 'profile');
  const args = ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync'];
  if (typeof process.getuid === 'function' && process.getuid() === 0) {
    args.push('--no-sandbox');
  }
  let browser;
  try {
    browser = await puppeteer.launch({
      executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
      headless: true,
      pipe: true,
      userDataDir,
      args,
      env: {
        ...process.env,
        HOME: home,
        XDG_CONFIG_HOME: path.join(home, '.config'),
        XDG_CACHE_HOME: path.join(home, '.cache'),
        XDG_DATA_HOME: path.join(home, '.local', 'share'),
        ...env,
      },
    });
  } catch (error) {
    fs.rmSync(home, {recursive: true, force: true});
    throw error;
  }
  const server = await serve(webBuild);
  return {
    server,
    browser,
    home,
    async close() {
      await browser.close();
      await server.close();
      fs.rmSync(home, {recursive: true, force: true});
    },
  };
}

// Opens `file` (a path under the web build, e.g. 'site/Fire.html') at the
// given device pixel ratio, with the program's timer held from the start when
// `holdTimer`, and `css` added to the page's style. Returns the page and the
// errors it reports.
async function openProgram(session, file, {pixelRatio = 1, captureFrame = 3, holdTimer = false, css = ''} = {}) {
  const page = await session.browser.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(String(error)));
  page.on('console', (message) => {
    if (message.type() === 'error') errors.push(message.text());
  });
  page.on('requestfailed', (request) => errors.push(`${request.url()}: ${request.failure().errorText}`));
  await page.setViewport({width: 800, height: 600, deviceScaleFactor: pixelRatio});
  await page.evaluateOnNewDocument(instruments({captureFrame}));
  if (holdTimer) await page.evaluateOnNewDocument(() => { window.__holdTimer = true; });
  if (css !== '') {
    await page.evaluateOnNewDocument((text) => {
      document.addEventListener('DOMContentLoaded', () => {
        const style = document.createElement('style');
        style.textContent = text;
        document.head.append(style);
      });
    }, css);
  }
  await page.goto(session.server.url + file, {waitUntil: 'load'});
  return {page, errors};
}

// Waits until `predicate` (run in the page) is true; fails after `ms`.
async function waitInPage(page, predicate, arg, ms = 10000) {
  await page.waitForFunction(predicate, {timeout: ms, polling: 10}, arg);
}

async function presents(page) {
  return page.evaluate(() => window.__presents);
}

// The captured frame's bytes (red, green, blue, alpha per pixel).
async function capturedFrame(page) {
  await waitInPage(page, () => window.__captured !== null);
  return Buffer.from(await page.evaluate(() => window.__captured), 'base64');
}

// Passes when the program keeps drawing: `count` more presents come.
async function keepsRunning(page, count = 5) {
  const before = await presents(page);
  await waitInPage(page, (target) => window.__presents >= target, before + count);
}

async function endedText(page) {
  return page.evaluate(() => {
    const status = document.getElementById('status');
    return status && !status.hidden ? status.textContent : '';
  });
}

// After the program has ended, the timer must be stopped: no present comes
// in ten timer periods, and the frame keeps its picture.
async function staysStopped(page) {
  const before = await presents(page);
  await new Promise((resolve) => setTimeout(resolve, 250));
  return (await presents(page)) === before;
}

async function centreOfCanvas(page) {
  const box = await (await page.$('.form > canvas')).boundingBox();
  return {x: box.x + box.width / 2, y: box.y + box.height / 2};
}

// A screenshot of `element`: its size in device pixels and its pixels (red,
// green, blue, alpha), decoded by the page itself, as an image drawn on a
// canvas of its own.
async function shownPixels(page, element) {
  const png = await element.screenshot({type: 'png', encoding: 'base64'});
  const shown = await page.evaluate(async (data) => {
    const image = new Image();
    image.src = `data:image/png;base64,${data}`;
    await image.decode();
    const decoder = document.createElement('canvas');
    decoder.width = image.naturalWidth;
    decoder.height = image.naturalHeight;
    const context = decoder.getContext('2d');
    context.drawImage(image, 0, 0);
    return {width: decoder.width, height: decoder.height, data: window.__snapshot(context)};
  }, png);
  return {...shown, data: Buffer.from(shown.data, 'base64')};
}

// Two pictures of the same size: the pixels whose red, green or blue differ.
function differingPixels(a, b) {
  let differing = 0;
  for (let i = 0; i < a.length; i += 4) {
    if (a[i] !== b[i] || a[i + 1] !== b[i + 1] || a[i + 2] !== b[i + 2]) ++differing;
  }
  return differing;
}

// What the screen shows of the canvas against the canvas's own pixels: the
// number of device pixels that differ, out of `total`.
async function screenAgainstCanvas(page) {
  const element = await page.$('.form > canvas');
  const shown = await shownPixels(page, element);
  const own = await page.$eval('.form > canvas', (canvas) =>
    ({width: canvas.width, height: canvas.height, data: window.__snapshot(canvas.getContext('2d'))}));
  if (shown.width !== own.width || shown.height !== own.height) {
    return {size: `${shown.width}x${shown.height} shown for ${own.width}x${own.height}`};
  }
  return {differing: differingPixels(Buffer.from(own.data, 'base64'), shown.data), total: own.width * own.height};
}

// The caption as a person sees it: its accessible name, and how its bar on
// the screen compares with the same bar showing that name as the page's own
// text (see barShowing), or as `text` when given. Returns the name and the
// number of device pixels that differ.
async function captionAgainstText(page, text = undefined) {
  const bar = await page.$('.form .caption-bar');
  const caption = await page.$('.form .caption');
  const {name} = await page.accessibility.snapshot({root: caption, interestingOnly: false});
  const drawn = await shownPixels(page, bar);
  const laidOut = await barShowing(page, text === undefined ? name : text);
  if (drawn.width !== laidOut.width || drawn.height !== laidOut.height) {
    return {name, size: `${drawn.width}x${drawn.height} against ${laidOut.width}x${laidOut.height}`};
  }
  return {name, differing: differingPixels(drawn.data, laidOut.data)};
}

// The form's caption bar on the screen with `text` as the page's own text in
// the caption's place (a span laid out by the bar's CSS, then taken out
// again): its pixels.
async function barShowing(page, text) {
  const bar = await page.$('.form .caption-bar');
  const caption = await page.$('.form .caption');
  await page.evaluate((element, shown) => {
    const span = document.createElement('span');
    span.className = 'caption';
    span.id = 'caption-as-text';
    span.textContent = shown;
    element.replaceWith(span);
  }, caption, text);
  const laidOut = await shownPixels(page, bar);
  await page.evaluate((element) => document.getElementById('caption-as-text').replaceWith(element), caption);
  return laidOut;
}

module.exports = {
  captionAgainstText,
  screenAgainstCanvas,
  kSeed,
  launch,
  openProgram,
  waitInPage,
  presents,
  capturedFrame,
  keepsRunning,
  endedText,
  staysStopped,
  centreOfCanvas,
};
