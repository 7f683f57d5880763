// The browser the end-to-end tests drive: Debian's chromium (or the one
// VARNEL_CHROMIUM names), launched without its sandbox only as root, where
// the sandbox cannot start.
import fs from 'node:fs';
import path from 'node:path';
import { chromium } from 'playwright-core';

export function findChromium() {
  if (process.env.VARNEL_CHROMIUM) return process.env.VARNEL_CHROMIUM;
  for (const dir of (process.env.PATH || '').split(':')) {
    const candidate = path.join(dir, 'chromium');
    if (fs.existsSync(candidate)) return candidate;
  }
  throw new Error('no chromium on the PATH');
}

export function launchChromium() {
  const root = process.getuid && process.getuid() === 0;
  return chromium.launch({ executablePath: findChromium(), args: root ? ['--no-sandbox'] : [] });
}
