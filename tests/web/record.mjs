// A session recorded in the page (?record=1), in Debian's Chromium: touches and the browser's
// own frame times go into the recording, which the native game then replays to the same
// fingerprints.
// usage: node record.mjs URL WORK_DIR MERGE_BATTLE SOURCE_DIR   (CHROMIUM names the browser)
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { Failure, buttonAt, firstFrame, inFreshBrowser, pause, phoneTab, tap } from './browser.mjs';

const [url, work, native, source] = process.argv.slice(2);

// What the native game printed replaying `file`.
function replayNatively(file) {
  try {
    return execFileSync(native, ['--replay', file, '--assets', path.join(source, 'assets')],
      { encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] });
  } catch (error) {
    throw new Failure('the native replay failed: ' + (error.stderr || error.message));
  }
}

await inFreshBrowser(work, 'record', async (browser, said) => {
  const page = await phoneTab(browser, said);
  const cdp = await page.createCDPSession();
  await firstFrame(page, url + '?record=1');
  await pause(500);
  const battle = await buttonAt(page, 'Battle');
  if (!battle) throw new Failure('no Battle on the screen');
  await tap(cdp, battle);
  // Past a fingerprint: the recording is flushed at each.
  await pause(3000);
  const text = await page.evaluate(() => window.mergeBattle.recording());
  if (!text) throw new Failure('the page kept no recording');
  if (!/^touch down \S+ \S+ -?\d+$/m.test(text) || !/^frame \d+ \S+$/m.test(text)) {
    throw new Failure('the recording holds no touch or no frame time of its own:\n' + text.slice(0, 600));
  }
  const file = path.join(work, 'page-recording.txt');
  fs.writeFileSync(file, text);
  const printed = replayNatively(file);
  const checks = [...text.matchAll(/^fingerprint (\d+) /gm)].map((m) => Number(m[1]));
  const replayed = /replayed (\d+) frames/.exec(printed);
  if (!checks.length || !replayed || Number(replayed[1]) < checks[checks.length - 1]) {
    throw new Failure('the replay did not reach the last fingerprint: ' + printed.slice(-300));
  }
  return `recorded in Chromium and replayed natively: ${replayed[1]} frames, ${checks.length} fingerprint(s) the same`;
});
