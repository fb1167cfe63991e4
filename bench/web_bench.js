// The web benchmark: our pages against a page written by hand in plain
// JavaScript (bench/web_peer.html), in one headless Chromium session. Each
// page runs alone for a while, in turns (ours, the peer, ours, ...), and the
// benchmark prints for each the CPU time per second of the pages' renderer
// processes and of all the browser's processes, and the frame time: each timer callback
// (our page's setTimeout, the peer's setInterval) timed in the page at the
// isolated page's clock precision.
//
//   node bench/web_bench.js [--seconds=S] [--rounds=N]
//
// Needs the web build (cmake --preset web && cmake --build --preset web) and
// npm ci; scripts/bench --web runs it.

'use strict';

const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const puppeteer = require('puppeteer-core');

const {serve} = require('../tests/web/support/site_server');

const root = path.resolve(__dirname, '..');

function option(name, fallback) {
  const prefix = `--${name}=`;
  const arg = process.argv.slice(2).find((a) => a.startsWith(prefix));
  if (arg === undefined) return fallback;
  const value = Number(arg.slice(prefix.length));
  if (!Number.isFinite(value) || value <= 0) {
    console.error(`web_bench: --${name} takes a positive number`);
    process.exit(2);
  }
  return value;
}

// Times every timer callback the page schedules, before the page's own
// scripts run.
const kTimeCallbacks = `(() => {
  window.__frameTimes = [];
  const wrap = (real) => function(callback, ...rest) {
    if (typeof callback !== 'function') return real.call(this, callback, ...rest);
    return real.call(this, function(...args) {
      const start = performance.now();
      try { return callback.apply(this, args); } finally { window.__frameTimes.push(performance.now() - start); }
    }, ...rest);
  };
  window.setTimeout = wrap(window.setTimeout);
  window.setInterval = wrap(window.setInterval);
})();`;

// The CPU time (user and system) of the browser's processes so far, read
// from /proc (Chromium's own figure is refreshed too seldom), in seconds,
// keyed by process id and telling the renderers from the rest.
const kTicksPerSecond = 100;  // USER_HZ on Linux
function processCpuSeconds(pid) {
  try {
    const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
    const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    return (Number(fields[11]) + Number(fields[12])) / kTicksPerSecond;  // utime, stime
  } catch {
    return 0;  // the process has ended
  }
}

// A renderer of the browser's own user interface (its tab strip and the
// like, drawn by WebUI pages even when headless), not of a page: it repaints
// a tab's title when the title changes.
function rendersTheBrowserItself(pid) {
  try {
    return fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8').split('\0').includes('--top-chrome-webui');
  } catch {
    return false;
  }
}

async function browserCpuSeconds(cdp) {
  const {processInfo} = await cdp.send('SystemInfo.getProcessInfo');
  const cpu = new Map();
  for (const p of processInfo) {
    const renderer = p.type === 'renderer' && !rendersTheBrowserItself(p.id);
    cpu.set(p.id, {renderer, seconds: processCpuSeconds(p.id)});
  }
  return cpu;
}

// CPU used between two readings by the processes alive at the second: the
// pages' renderers', and all of the browser's (its own process and its user
// interface's renderer, the GPU process that composites, the pages'
// renderers).
function cpuBetween(before, after) {
  const used = {renderer: 0, all: 0};
  for (const [pid, {renderer, seconds}] of after) {
    const spent = seconds - (before.has(pid) ? before.get(pid).seconds : 0);
    used.all += spent;
    if (renderer) used.renderer += spent;
  }
  return used;
}

function mean(values) {
  return values.length === 0 ? 0 : values.reduce((a, b) => a + b, 0) / values.length;
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted.length === 0 ? 0 : sorted[Math.floor(sorted.length / 2)];
}

async function measure(browser, cdp, url, seconds) {
  const page = await browser.newPage();
  await page.setViewport({width: 700, height: 600, deviceScaleFactor: 1});
  await page.evaluateOnNewDocument(kTimeCallbacks);
  await page.goto(url, {waitUntil: 'load'});
  await new Promise((done) => setTimeout(done, 1000));  // past the start-up
  const isolated = await page.evaluate(() => window.crossOriginIsolated);
  const skip = await page.evaluate(() => window.__frameTimes.length);
  const cpuBefore = await browserCpuSeconds(cdp);
  const before = process.hrtime.bigint();
  await new Promise((done) => setTimeout(done, seconds * 1000));
  const cpuAfter = await browserCpuSeconds(cdp);
  const elapsed = Number(process.hrtime.bigint() - before) / 1e9;
  const times = (await page.evaluate(() => window.__frameTimes)).slice(skip);
  await page.close();
  const used = cpuBetween(cpuBefore, cpuAfter);
  return {cpuPerSecond: used.renderer / elapsed, allPerSecond: used.all / elapsed, frames: times, isolated};
}

async function main() {
  const seconds = option('seconds', 5);
  const rounds = option('rounds', 6);
  const needed = ['build/web/site/Fire.html', 'build/web/site/Emberlux_.wasm', 'node_modules/puppeteer-core/package.json'];
  for (const file of needed) {
    if (!fs.existsSync(path.join(root, file))) {
      console.error(`web_bench: ${file} is missing (cmake --preset web && cmake --build --preset web; npm ci)`);
      process.exit(2);
    }
  }
  const server = await serve(root, {'Cross-Origin-Opener-Policy': 'same-origin',
    'Cross-Origin-Embedder-Policy': 'require-corp'});
  // The browser's profile, and a HOME of its own for what Chromium writes
  // beside it (crash reports, dconf), all removed at the end.
  const home = fs.mkdtempSync(path.join(os.tmpdir(), 'fire-web-bench-'));
  const userDataDir = path.join(home, 'profile');
  const args = ['--disable-gpu', '--no-first-run', '--disable-background-networking', '--disable-component-update',
    '--disable-background-timer-throttling', '--disable-renderer-backgrounding'];
  if (typeof process.getuid === 'function' && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({executablePath: process.env.CHROMIUM || '/usr/bin/chromium', headless: true,
    userDataDir, args, env: {...process.env, HOME: home, XDG_CONFIG_HOME: path.join(home, '.config'),
      XDG_CACHE_HOME: path.join(home, '.cache'), XDG_DATA_HOME: path.join(home, '.local', 'share')}});
  try {
    const cdp = await browser.target().createCDPSession();
    const pages = [['Fire.html', 'build/web/site/Fire.html'], ['Emberlux_.html', 'build/web/site/Emberlux_.html'],
      ['peer (JS)', 'bench/web_peer.html']];
    const results = new Map(pages.map(([name]) => [name, {cpu: [], all: [], frames: [], frameMeans: [], isolated: true}]));
    for (let round = 0; round < rounds; ++round) {
      for (const [name, file] of pages) {
        const r = await measure(browser, cdp, server.url + file, seconds);
        const entry = results.get(name);
        entry.cpu.push(r.cpuPerSecond);
        entry.all.push(r.allPerSecond);
        entry.frames.push(...r.frames);
        entry.frameMeans.push(mean(r.frames));
        entry.isolated = entry.isolated && r.isolated;
      }
    }
    const version = (await browser.version()).replace(/^[^/]*\//, '');
    console.log('### The pages against a hand-written JavaScript page\n');
    console.log(`In one headless Chromium ${version} session, ${rounds} rounds, in each every page alone for ` +
                `${seconds} s. Renderer CPU: CPU time per second of the pages' renderer processes; browser CPU adds ` +
                'the browser\'s own process, its interface\'s renderer and the GPU process; the frame is each timer ' +
                'callback, timed in the page.\n');
    console.log('| page | renderer CPU | browser CPU | frames | frame median | frame mean |');
    console.log('|---|---:|---:|---:|---:|---:|');
    for (const [name] of pages) {
      const {cpu, all, frames, isolated} = results.get(name);
      const cpuText = (seconds) => `${(seconds * 1000).toFixed(1)} ms/s`;
      console.log(`| ${name} | ${cpuText(median(cpu))} | ${cpuText(median(all))} | ${frames.length} | ` +
                  `${(median(frames) * 1000).toFixed(0)} us | ${(mean(frames) * 1000).toFixed(0)} us` +
                  (isolated ? '' : ' (clock not isolated: 100 us steps)') + ' |');
    }
    // Each turn of ours against the peer's turn of the same round, next to
    // it in time: the median of those ratios, and their range. The machine's
    // load drifts over a run; a round's turns see nearly the same load.
    const peer = results.get('peer (JS)');
    const paired = (ours, key) => {
      const ratios = ours[key].map((value, round) => value / peer[key][round]);
      return `${median(ratios).toFixed(2)}x (${Math.min(...ratios).toFixed(2)}-${Math.max(...ratios).toFixed(2)})`;
    };
    console.log('\nOurs / the peer\'s turn of the same round: median (range) of the rounds\' ratios.\n');
    console.log('| page | renderer CPU | browser CPU | frame (mean) |');
    console.log('|---|---:|---:|---:|');
    for (const name of ['Fire.html', 'Emberlux_.html']) {
      const ours = results.get(name);
      console.log(`| ${name} | ${paired(ours, 'cpu')} | ${paired(ours, 'all')} | ${paired(ours, 'frameMeans')} |`);
    }
  } finally {
    await browser.close();
    await server.close();
    fs.rmSync(home, {recursive: true, force: true});
  }
}

main().catch((error) => {
  console.error(`web_bench: ${error.message}`);
  process.exit(1);
});
