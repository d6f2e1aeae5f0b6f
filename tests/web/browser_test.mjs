// The browser build in headless Chromium, driven through its DevTools protocol (puppeteer-core):
// the bot wins level 1 (on the simulated clock, faster than real time); the next page load reaches
// the main menu and finds level 2 still open; real touch events tap through to a fight on level 1
// and land a punch; a screenshot of the fight is not blank and shows the on-screen controls; the
// frame rate of five seconds of the fight is printed; the back gesture pauses it; that session,
// recorded in the browser's storage, replays to the same event log in a third page load. Where a
// desktop build is at hand (build/release/fistline, or FISTLINE_DESKTOP), its headless runs of the
// bot's fight and of the browser's recording give the same events. The site is served by
// scripts/serve-web, compressed. The game's event log (--events) and where its buttons are
// (--controls) reach the test through the console.
//
//   node tests/web/browser_test.mjs build/web/site [--only NAME]   (a later test needs the earlier ones)
//
// FISTLINE_CHROMIUM names the browser (default: chromium on PATH); FISTLINE_PUPPETEER the
// puppeteer-core folder (default: ~/.cache/fistline-web/node/node_modules/puppeteer-core, which
// scripts/web-test-deps installs).
import { createRequire } from 'node:module';
import { execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';

const require = createRequire(import.meta.url);
const home = process.env.HOME || os.homedir();
const puppeteer = require(process.env.FISTLINE_PUPPETEER ||
  path.join(home, '.cache/fistline-web/node/node_modules/puppeteer-core'));
const site = path.resolve(process.argv[2] || 'build/web/site');
const only = process.argv.indexOf('--only') > 0 ? process.argv[process.argv.indexOf('--only') + 1] : null;
const outDir = path.join(path.dirname(site), 'browser-test');
fs.mkdirSync(outDir, { recursive: true });

// ---- the site as scripts/serve-web serves it (on the loopback, any free port) ----
const here = path.dirname(new URL(import.meta.url).pathname);
const server = spawn(path.join(here, '../../scripts/serve-web'), ['--port', '0', '--site', site], { stdio: ['ignore', 'pipe', 'inherit'] });
const origin = await new Promise((resolve, reject) => {
  let out = '';
  server.stdout.on('data', (d) => {
    out += d;
    const m = /http:\/\/[\d.]+:\d+/.exec(out);
    if (m) resolve(m[0]);
  });
  server.on('exit', (code) => reject(new Error(`scripts/serve-web ended (${code}): ${out}`)));
});
process.on('exit', () => server.kill());

function findChromium() {
  if (process.env.FISTLINE_CHROMIUM) return process.env.FISTLINE_CHROMIUM;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    try { return execFileSync('which', [name]).toString().trim(); } catch { /* next */ }
  }
  throw new Error('no chromium on PATH (set FISTLINE_CHROMIUM)');
}
const args = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist', '--mute-audio'];
// Chromium's sandbox refuses to start as root; anyone else keeps it.
if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
const browser = await puppeteer.launch({ executablePath: findChromium(), headless: true, args, userDataDir: fs.mkdtempSync(path.join(os.tmpdir(), 'fistline-chromium-')) });

// ---- a page of the game and what its console says ----
const phone = { width: 844, height: 390, isMobile: true, hasTouch: true, deviceScaleFactor: 1 };

async function openGame(options, { keepLog, viewport } = {}) {
  const page = await browser.newPage();
  await page.setViewport(viewport || phone);
  const g = { page, events: [], controls: null, log: keepLog ? [] : null, waiters: [] };
  g.client = await page.createCDPSession();
  page.on('console', (m) => {
    const text = m.text();
    if (g.log) g.log.push(text);
    if (text.startsWith('{"controls"')) g.controls = JSON.parse(text).controls;
    else if (text.startsWith('{"frame"')) g.events.push(JSON.parse(text));
    for (const w of [...g.waiters]) w();
  });
  page.on('pageerror', (e) => { g.error = e.message; for (const w of [...g.waiters]) w(); });
  g.started = Date.now();
  await page.goto(`${origin}/?${options.map(encodeURIComponent).join('&')}`);
  return g;
}

// Resolves once test() holds (checked at each console line), or fails after the time.
function until(g, what, test, seconds) {
  return new Promise((resolve, reject) => {
    const check = () => {
      if (g.error) return done(() => reject(new Error(`page error while waiting for ${what}: ${g.error}`)));
      const v = test();
      if (v) done(() => resolve(v));
    };
    const timer = setTimeout(() => done(() => reject(new Error(`no ${what} within ${seconds} s`))), seconds * 1000);
    const done = (f) => { clearTimeout(timer); g.waiters.splice(g.waiters.indexOf(check), 1); f(); };
    g.waiters.push(check);
    check();
  });
}

const button = (g, test) => g.controls && g.controls.buttons.find(test);
const centre = (b) => ({ x: b.rect[0] + b.rect[2] / 2, y: b.rect[1] + b.rect[3] / 2 });
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Real touch events, one finger each: down, moved, up (several can be down at once).
const finger = (g, at) => g.page.touchscreen.touchStart(at.x, at.y);
async function tap(g, at) {
  const f = await finger(g, at);
  await sleep(80);
  await f.end();
}

// Taps the button until the next screen shows (a full-screen advert may cover the first taps).
async function tapThrough(g, what, test, next, seconds = 40) {
  const end = Date.now() + seconds * 1000;
  while (Date.now() < end) {
    const b = await until(g, what, () => button(g, test), Math.max(1, (end - Date.now()) / 1000));
    await sleep(300); // a player's look before the tap
    await tap(g, centre(b));
    try {
      return await until(g, `what follows ${what}`, next, 3);
    } catch { /* not yet: again */ }
  }
  throw new Error(`tapping ${what} led nowhere within ${seconds} s`);
}

// ---- PNG pixels (8-bit RGB or RGBA, as Chromium writes them) ----
function decodePng(buf) {
  let pos = 8, width = 0, height = 0, channels = 0;
  const idat = [];
  while (pos < buf.length) {
    const len = buf.readUInt32BE(pos), type = buf.toString('ascii', pos + 4, pos + 8);
    const data = buf.subarray(pos + 8, pos + 8 + len);
    if (type === 'IHDR') { width = data.readUInt32BE(0); height = data.readUInt32BE(4); channels = data[9] === 6 ? 4 : 3; }
    if (type === 'IDAT') idat.push(data);
    pos += 12 + len;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat)), stride = width * channels;
  const px = Buffer.alloc(height * stride);
  for (let y = 0; y < height; y++) {
    const f = raw[y * (stride + 1)], row = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let i = 0; i < stride; i++) {
      const a = i >= channels ? px[y * stride + i - channels] : 0, b = y > 0 ? px[(y - 1) * stride + i] : 0;
      const c = i >= channels && y > 0 ? px[(y - 1) * stride + i - channels] : 0;
      const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
      const pred = [0, a, b, (a + b) >> 1, pa <= pb && pa <= pc ? a : pb <= pc ? b : c][f];
      px[y * stride + i] = (row[i] + pred) & 255;
    }
  }
  return { width, height, at: (x, y) => { const o = (Math.round(y) * width + Math.round(x)) * channels; return [px[o], px[o + 1], px[o + 2]]; } };
}

// ---- the tests ----
const results = [];
async function test(name, body) {
  if (only && only !== name) return;
  const t = Date.now();
  try {
    await body();
    results.push([name, true]);
    console.log(`ok     ${name} (${((Date.now() - t) / 1000).toFixed(1)} s)`);
  } catch (e) {
    results.push([name, false]);
    console.log(`FAILED ${name}: ${e.message}`);
  }
}

const mainMenu = (b) => b.screen === 'MainMenu' && b.name === 'PlayLevels';
const levelOpen = (n) => (b) => b.screen === 'LevelSelection' && b.labels.includes(String(n)) && !b.locked;
const won = (g) => g.events.find((e) => e.event === 'screen' && e.name === 'LevelComplete' && e.what === 'shown');
// Resolves once the run has ended and its last copy to IndexedDB is done.
const runEnded = (g, seconds) => g.page.waitForFunction(() => Module.persisted > 0 && Module.persistIdle(),
  { timeout: seconds * 1000, polling: 100 });

// The desktop build's headless run with these options: its event lines.
const desktop = process.env.FISTLINE_DESKTOP || path.join(site, '../../release/fistline');
function desktopEvents(options) {
  const data = fs.mkdtempSync(path.join(os.tmpdir(), 'fistline-desktop-'));
  try {
    const out = execFileSync(desktop, ['--headless', '--data-dir', data, ...options], { stdio: ['ignore', 'pipe', 'pipe'] });
    return out.toString().split('\n').filter((l) => l.startsWith('{"frame"'));
  } finally {
    fs.rmSync(data, { recursive: true });
  }
}

// Three page loads share what they show: the bot's fight stores progress, the next load finds it
// and plays by touch while recording, the last replays that recording.
let botWon = false, recorded = null;

await test('the bot wins level 1', async () => {
  // On the simulated clock the bot's run repeats itself exactly, whatever the machine's speed;
  // twenty frames stepped for each one drawn, on a small page, play it well faster than real time.
  // The page has the desktop's 16:9 (the camera, and so the fight, follows the screen's shape).
  const bot = ['--events', '--autoplay', '--autoplay-level=1', '--seed=1'];
  const g = await openGame([...bot, '--steps-per-frame=20'], { keepLog: true, viewport: { ...phone, width: 640, height: 360 } });
  let w;
  try {
    w = await until(g, 'level 1 won', () => won(g), 900);
  } finally {
    fs.writeFileSync(path.join(outDir, 'bot-level1-events.jsonl'), g.log.filter((l) => l.startsWith('{"frame"')).join('\n') + '\n');
  }
  console.log(`       won: ${JSON.stringify(w)} after ${((Date.now() - g.started) / 1000).toFixed(1)} s`);
  // The first load, before the offline cache stands between: what came over the wire.
  const sizes = await g.page.evaluate(() => [performance.getEntriesByType('navigation')[0], ...performance.getEntriesByType('resource')]
    .filter((e) => new URL(e.name).origin === location.origin).map((e) => [new URL(e.name).pathname, e.encodedBodySize, e.decodedBodySize]));
  const sum = (i) => sizes.reduce((t, e) => t + e[i], 0);
  const wasm = sizes.find((e) => e[0].endsWith('.wasm'));
  if (!wasm || wasm[1] >= wasm[2]) throw new Error(`the .wasm came uncompressed: ${JSON.stringify(sizes)}`);
  console.log(`       download: ${(sum(1) / 1e6).toFixed(2)} MB compressed, ${(sum(2) / 1e6).toFixed(2)} MB unpacked, ${sizes.length} files`);
  // The same fight as the desktop's, event for event, where a desktop build is at hand.
  if (fs.existsSync(desktop)) {
    const want = desktopEvents([...bot.map((a) => a.split('=')).flat(), '--frames', String(w.frame + 1)]);
    const got = g.log.filter((l) => l.startsWith('{"frame"') && JSON.parse(l).frame <= w.frame);
    const at = want.findIndex((l, i) => l !== got[i]);
    if (at >= 0 || want.length !== got.length)
      throw new Error(`the browser's fight parts from the desktop's at event ${at} of ${want.length}:\n  desktop ${want[at]}\n  browser ${got[at]}`);
    console.log(`       the desktop's fight, event for event (${want.length} events)`);
  } else {
    console.log(`       (no desktop build at ${desktop}: not compared)`);
  }
  // The level opened is saved at once; stored in IndexedDB once the copy after that save is done.
  await g.page.waitForFunction(() => Module.persisted > 0 && Module.persistIdle(), { timeout: 20000 });
  await g.page.close();
  botWon = true;
});

let g = null;
await test('main menu', async () => {
  g = await openGame(['--events', '--controls', '--seed=1', 'record=touches']);
  await until(g, 'main menu', () => button(g, mainMenu), 30);
  console.log(`       page load to main menu: ${((Date.now() - g.started) / 1000).toFixed(2)} s`);
});

await test('level 2 is still open after a reload', async () => {
  if (!botWon) throw new Error('needs "the bot wins level 1"');
  if (!g) throw new Error('needs "main menu"');
  await tapThrough(g, 'PLAY', mainMenu, () => button(g, (b) => b.screen === 'LevelSelection'));
  await until(g, 'level 2 open', () => button(g, levelOpen(2)), 20);
});

await test('touches to a level-1 fight, a punch lands, screenshot, frame rate', async () => {
  if (!g) throw new Error('needs "main menu"');
  const fighter1 = (b) => b.screen === 'CharacterSelection' && b.name === 'Fighter1';
  const fight = (b) => b.screen === 'CharacterSelection' && b.labels.includes('FIGHT!');
  const inFight = () => g.controls && g.controls.PUNCH && g.controls.stick && g.controls;
  if (!button(g, levelOpen(1))) await tapThrough(g, 'PLAY', mainMenu, () => button(g, levelOpen(1)));
  await tapThrough(g, 'level 1', levelOpen(1), () => button(g, fighter1));
  await tapThrough(g, 'the first fighter', fighter1, () => button(g, fight));
  await tapThrough(g, 'FIGHT!', fight, inFight);
  const c = await until(g, 'the fight\'s controls', inFight, 60);
  const fighter = g.events.filter((e) => e.event === 'scene').pop();
  // One finger holds the stick toward the enemies while another taps PUNCH: several at once.
  const stick = { x: c.stick[0], y: c.stick[1] }, punch = { x: c.PUNCH[0], y: c.PUNCH[1] };
  const landed = () => g.events.find((e) => e.event === 'hit' && e.attacker && /Fighter|Player/.test(e.attacker));
  if (process.env.FISTLINE_WEB_DEBUG) await g.page.screenshot({ path: path.join(outDir, 'fight-start.png') });
  const hold = await finger(g, stick);
  await hold.move(stick.x + 40, stick.y);
  for (let i = 0; i < 60 && !landed(); i++) {
    if (i === 5) await hold.move(stick.x, stick.y);
    await tap(g, punch);
    await sleep(220);
  }
  await hold.end();
  const hit = landed();
  if (process.env.FISTLINE_WEB_DEBUG) console.log(JSON.stringify(c), g.events.filter((e) => e.event === 'attack' || e.event === 'scene').map((e) => JSON.stringify(e)).join('\n'));
  if (!hit) throw new Error(`no punch landed in the fight "${fighter.name}" (attacks: ${g.events.filter((e) => e.event === 'attack').length})`);
  console.log(`       punch landed at frame ${hit.frame}: ${JSON.stringify(hit)}`);
  const shot = path.join(outDir, 'fight.png');
  await g.page.screenshot({ path: shot });
  const img = decodePng(fs.readFileSync(shot));
  const colours = new Set();
  for (let y = 0; y < img.height; y += 3) for (let x = 0; x < img.width; x += 3) colours.add(img.at(x, y).join());
  if (colours.size < 200) throw new Error(`the fight's screenshot looks blank (${colours.size} colours): ${shot}`);
  // The on-screen controls are drawn: the PUNCH button's centre differs from the picture a little
  // way left of the button's edge, and so does the stick's.
  const differs = (p, q) => p.reduce((s, v, i) => s + Math.abs(v - q[i]), 0) > 30;
  const hud = [[punch, -70], [stick, 70]].filter(([at, off]) => differs(img.at(at.x, at.y), img.at(at.x + off, at.y)));
  if (hud.length < 1) throw new Error(`the controls do not show in the screenshot: ${shot}`);
  console.log(`       screenshot ${shot}: ${colours.size} colours`);
  // Five seconds of the fight: one game frame per animation frame.
  const f = await g.page.evaluate(() => new Promise((resolve) => {
    const times = [];
    const step = (t) => { times.push(t); if (t - times[0] < 5000) requestAnimationFrame(step); else resolve(times); };
    requestAnimationFrame(step);
  }));
  const gaps = f.slice(1).map((t, i) => t - f[i]).sort((a, b) => a - b);
  console.log(`       frame rate over 5 s of the fight: ${((f.length - 1) / ((f[f.length - 1] - f[0]) / 1000)).toFixed(1)} fps, median frame ${gaps[gaps.length >> 1].toFixed(1)} ms, slowest ${gaps[gaps.length - 1].toFixed(1)} ms`);
  // The back gesture is Esc: it pauses the fight.
  await g.page.evaluate(() => history.back());
  await until(g, 'the fight paused by the back gesture', () => g.events.find((e) => e.event === 'pause' && e.paused === true), 10);
  // The page's stop ends the session: the recording is complete, in the browser's storage.
  await g.page.evaluate(() => document.getElementById('rec').click());
  await g.page.waitForFunction(() => !document.getElementById('recorded').hidden, { timeout: 20000 });
  const text = await g.page.evaluate(() => Module.fistlineRecording('touches'));
  const end = /^(\d+) end$/m.exec(text || '');
  if (!end) throw new Error(`the recording has no end: ${(text || '').slice(-200)}`);
  const offered = await g.page.evaluate(() => document.getElementById('recdownload').download);
  if (offered !== 'touches.replay') throw new Error(`the stopped recording is offered as "${offered}"`);
  fs.writeFileSync(path.join(outDir, 'touches.replay'), text);
  fs.writeFileSync(path.join(outDir, 'touches-events.jsonl'), g.events.map((e) => JSON.stringify(e)).join('\n') + '\n');
  recorded = { frames: +end[1], events: g.events.map((e) => JSON.stringify(e)) };
  console.log(`       recorded ${recorded.frames} frames, ${recorded.events.length} events, ${text.length} bytes`);
  await g.page.close();
});

await test('the recording replays to the same event log in the next page load', async () => {
  if (!recorded) throw new Error('needs the touches test\'s recording');
  // Each frame keeps its recorded duration, so a replay may step faster than it was played.
  const r = await openGame(['--events', 'replay=touches', '--steps-per-frame=10']);
  await runEnded(r, 300);
  const got = r.events.map((e) => JSON.stringify(e));
  const first = recorded.events.findIndex((e, i) => e !== got[i]);
  if (first >= 0 || got.length !== recorded.events.length)
    throw new Error(`the replay parts from the recording at event ${first} of ${recorded.events.length} (${got.length} replayed):\n` +
      `  recorded ${recorded.events[first]}\n  replayed ${got[first]}`);
  console.log(`       ${got.length} events the same over ${recorded.frames} frames`);
  // And the desktop plays the browser's recording the same.
  if (fs.existsSync(desktop)) {
    const want = desktopEvents(['--events', '--replay', path.join(outDir, 'touches.replay')]).map((l) => JSON.stringify(JSON.parse(l)));
    const at = want.findIndex((l, i) => l !== got[i]);
    if (at >= 0 || want.length !== got.length)
      throw new Error(`the desktop plays the recording otherwise from event ${at} of ${got.length}:\n  browser ${got[at]}\n  desktop ${want[at]}`);
    console.log('       and the desktop plays it the same');
  }
  await r.page.close();
});

await browser.close();
server.kill();
const failed = results.filter((r) => !r[1]).length;
console.log(`${results.length - failed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
