// What the page's Chromium tests share: the browser, an emulated phone tab that collects what its
// console says, and the page's hook.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

export const PHONE = { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true };

export class Failure extends Error {}

export const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

function chromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  return execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim();
}

export function launch(profile) {
  return puppeteer.launch({
    executablePath: chromium(),
    headless: 'new',
    userDataDir: profile,
    args: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist',
      // Only root needs it: Chromium refuses to start its sandbox as root.
      ...(process.geteuid() === 0 ? ['--no-sandbox'] : [])],
  });
}

// A tab of `browser` (its first one unless `fresh`) emulating the phone (or `viewport`); its
// console's warnings and errors and its page errors go into `said`.
export async function phoneTab(browser, said, fresh = false, viewport = PHONE) {
  const page = (!fresh && (await browser.pages())[0]) || (await browser.newPage());
  page.on('console', (message) => {
    const type = message.type();
    if (type === 'warn' || type === 'error') said.push(type + ': ' + message.text());
  });
  page.on('pageerror', (error) => said.push('page error: ' + error.message));
  await page.emulate({ viewport, userAgent: await browser.userAgent() });
  return page;
}

// Loads `url` and waits for the first drawn frame; returns its time from navigation.
export async function firstFrame(page, url) {
  await page.goto(url);
  await page.waitForFunction(() => window.mergeBattle && window.mergeBattle.firstFrameMs !== null,
    { timeout: 60000 });
  return page.evaluate(() => window.mergeBattle.firstFrameMs);
}

// The game's answer to a script line, as the page's hook gives it.
export async function ask(page, line) {
  const text = await page.evaluate((l) => window.mergeBattle.command(l), line);
  const answer = JSON.parse(text);
  if (answer && answer.error) throw new Failure(line + ': ' + answer.error);
  return answer;
}

// Screen pixels of the game are CSS pixels times the pixel ratio.
export const css = (point) => ({ x: point.x / PHONE.deviceScaleFactor, y: point.y / PHONE.deviceScaleFactor });

// One finger through the DevTools session `cdp`, at a game screen pixel (none: lifted).
export async function touch(cdp, type, point) {
  await cdp.send('Input.dispatchTouchEvent', { type, touchPoints: point ? [{ ...css(point), id: 1 }] : [] });
}

// Held over a few frames: a touch that goes down and up inside one frame is not seen.
export async function tap(cdp, point) {
  await touch(cdp, 'touchStart', point);
  await pause(150);
  await touch(cdp, 'touchEnd', null);
  await pause(100);
}

// The middle of the active button of that name in game screen pixels, or null.
export async function buttonAt(page, name) {
  const found = (await ask(page, 'ui')).find((e) => e.name === name && e.kind === 'button');
  return found ? { x: found.screen.x, y: found.screen.y } : null;
}

// The next page loaded in `page` starts on the store file at `store`: it is written into the save
// folder once IndexedDB's copy is loaded, before main opens it, as if IndexedDB had brought it.
export async function startOnStore(page, store) {
  await page.evaluateOnNewDocument((bytes) => {
    let module;
    Object.defineProperty(window, 'Module', {
      configurable: true,
      get: () => module,
      set(value) {
        // The game's script assigns the same object again.
        if (value === module) return;
        module = value;
        const started = value.onRuntimeInitialized;
        value.onRuntimeInitialized = () => {
          value.FS.writeFile('/save/prefs.db', Uint8Array.from(atob(bytes), (c) => c.charCodeAt(0)));
          if (started) started();
        };
      },
    });
  }, fs.readFileSync(store).toString('base64'));
}

// Runs `body(browser, said)` in a browser on a fresh profile under `work` and prints the line it
// returns; a failure is printed after `name` and fails the process, and so does anything in
// `said` (what the console said that the game did not write) but the lines `allowed` matches.
export async function inFreshBrowser(work, name, body, allowed = /$^/) {
  const profile = path.join(work, 'profile');
  fs.rmSync(profile, { recursive: true, force: true });
  const said = [];
  const browser = await launch(profile);
  try {
    const done = await body(browser, said);
    const unexpected = said.filter((line) => !allowed.test(line));
    if (unexpected.length) throw new Failure('the console holds what the game did not write:\n  ' + unexpected.join('\n  '));
    console.log(done);
  } catch (error) {
    console.error(`${name}: ${error.message}`);
    process.exitCode = 1;
  } finally {
    await browser.close();
  }
}
