// What the page's Chromium tests share: the browser, an emulated phone tab that collects what its
// console says, and the page's hook.
import { execFileSync } from 'node:child_process';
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

// A tab of `browser` (its first one unless `fresh`) emulating the phone; its console's warnings
// and errors and its page errors go into `said`.
export async function phoneTab(browser, said, fresh = false) {
  const page = (!fresh && (await browser.pages())[0]) || (await browser.newPage());
  page.on('console', (message) => {
    const type = message.type();
    if (type === 'warn' || type === 'error') said.push(type + ': ' + message.text());
  });
  page.on('pageerror', (error) => said.push('page error: ' + error.message));
  await page.emulate({ viewport: PHONE, userAgent: await browser.userAgent() });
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
