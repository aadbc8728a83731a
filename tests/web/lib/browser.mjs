// Headless Chromium for the tests: a fresh profile each launch, WebGL2 through SwiftShader, a
// phone's landscape viewport, and none of the browser's own traffic.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {execFileSync} from 'node:child_process';
import puppeteer from 'puppeteer-core';

// A phone held in landscape (CSS pixels); 2.6 device pixels per CSS pixel, as phones report.
export const kPhone = {width: 915, height: 412, deviceScaleFactor: 2.6, isMobile: true, hasTouch: true,
                       isLandscape: true};

export function findChromium(given) {
    const candidates = [given, process.env.CHROMIUM, '/usr/bin/chromium'].filter(Boolean);
    for (const candidate of candidates) {
        if (fs.existsSync(candidate)) {
            return candidate;
        }
    }
    try {
        return execFileSync('sh', ['-c', 'command -v chromium'], {encoding: 'utf8'}).trim() || null;
    } catch {
        return null;
    }
}

export async function launchBrowser(chromium) {
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'convoy-web-profile-'));
    const args = [
        // WebGL2 must work: SwiftShader draws it (no --disable-gpu, which would take it away).
        '--enable-unsafe-swiftshader',
        '--disable-background-networking',
        '--disable-component-update',
        '--disable-sync',
        '--no-first-run',
        '--disable-quic',
    ];
    // Chromium refuses to start its sandbox as root.
    if (process.getuid?.() === 0) {
        args.push('--no-sandbox');
    }
    const browser = await puppeteer.launch({
        executablePath: chromium,
        headless: true,
        args,
        userDataDir: profile,
        defaultViewport: kPhone,
    });
    return {
        browser,
        close: async () => {
            await browser.close().catch(() => {});
            fs.rmSync(profile, {recursive: true, force: true});
        },
    };
}
