// The web build's own figures, from one run (node bench/web_figures.mjs; scripts/web
// --build-only and the release preset first, and `npm ci` in tests/web for puppeteer-core):
//   bundle      the whole of build/web gzipped (-9), against 4 MiB
//   first frame seconds from opening the page to the game's first drawn frame (the loading
//               card goes), headless Chromium as a phone on loopback, against 3 s
//   wasm/native CPU of the headless frames under Node.js over the native ones (the same seed
//               and command line, level 4 driven by the computer; frames 1500 to 7000 (it is won at 7374), the
//               start-up and WebAssembly's compiling left out), against 1.6
//   level 5 fps the page's frames per second over 10 s of level 5 at quality low, autoplay
//               driving, at 915x412 CSS pixels x 2.6, in headless Chromium's software WebGL
//   node bench/web_figures.mjs [--native build/release/src/app/convoy] [--bundle build/web]
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import {fileURLToPath} from 'node:url';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const args = process.argv.slice(2);
const option = (name, fallback) => {
    const at = args.indexOf(name);
    return at >= 0 && at + 1 < args.length ? args[at + 1] : fallback;
};
const native = path.resolve(option('--native', path.join(root, 'build/release/src/app/convoy')));
const bundle = path.resolve(option('--bundle', path.join(root, 'build/web')));

function gzippedBytes(dir) {
    let total = 0;
    for (const entry of fs.readdirSync(dir, {withFileTypes: true})) {
        const file = path.join(dir, entry.name);
        total += entry.isDirectory() ? gzippedBytes(file) : zlib.gzipSync(fs.readFileSync(file), {level: 9}).length;
    }
    return total;
}

// CPU seconds (user + system) of one run of `command args`, through the shell's `times`.
function cpuSeconds(command, commandArgs) {
    const home = fs.mkdtempSync(path.join(os.tmpdir(), 'convoy-bench-'));
    try {
        // Every level open, so that a long level can be driven.
        fs.mkdirSync(path.join(home, 'd'));
        fs.writeFileSync(path.join(home, 'd', 'prefs.json'), JSON.stringify(
            {GDPRPolicy: 1, cash: 100000, levelno: 4, unlocklevelno: 10, vehicle: 0, vehicle0lock: 1}));
        const quoted = [command, ...commandArgs, '--data-dir', path.join(home, 'd'), '--config-dir', path.join(home, 'c')]
                           .map((a) => `'${a.replace(/'/g, `'\\''`)}'`).join(' ');
        const out = execFileSync('bash', ['-c', `${quoted} >/dev/null; times`], {encoding: 'utf8'});
        const lines = out.trim().split('\n');
        const [user, sys] = lines[lines.length - 1].split(/\s+/).map((t) => {
            const m = t.match(/(\d+)m([\d.]+)s/);
            return Number(m[1]) * 60 + Number(m[2]);
        });
        return user + sys;
    } finally {
        fs.rmSync(home, {recursive: true, force: true});
    }
}

function frameRatio() {
    // Level 4 (the long haul) driven by the computer: the frames between the 1500th and the
    // 7000th, so that the start-up and WebAssembly's compiling (which goes on through the
    // first seconds) are left out.
    const level = ['--headless', '--autoplay', '--screen', '5', '--level', '4', '--seed', '7', '--frames'];
    const first = 1500;
    const frames = 5500;
    // The shell's `times` counts in hundredths of a second: five runs of each, alternating.
    const per = (cmd, pre) => {
        let long = 0;
        let short = 0;
        for (let i = 0; i < 5; ++i) {
            long += cpuSeconds(cmd, [...pre, ...level, String(first + frames)]);
            short += cpuSeconds(cmd, [...pre, ...level, String(first)]);
        }
        return (long - short) / (5 * frames);
    };
    const web = per(process.execPath, [path.join(bundle, 'headless/convoy.js')]);
    const nat = per(native, []);
    return {web, nat, ratio: web / nat};
}

async function browserFigures() {
    const {launchBrowser, findChromium} = await import(path.join(root, 'tests/web/lib/browser.mjs'));
    const {startServer} = await import(path.join(root, 'tests/web/lib/server.mjs'));
    const server = await startServer(bundle);
    const {browser, close} = await launchBrowser(findChromium());
    try {
        const page = await browser.newPage();
        const errors = [];
        page.on('console', (m) => m.type() === 'error' && errors.push(m.text()));
        const opened = Date.now();
        await page.goto(`${server.url}index.html`);
        await page.waitForFunction(() => document.getElementById('loading').hidden, {timeout: 60000, polling: 20});
        const firstFrame = (Date.now() - opened) / 1000;
        // Every level open, then level 5 at quality low with the computer driving. The game of
        // the page the progress is written from may store its own over it before the page
        // goes: then it is written again from the refusing page, up to three times.
        for (let attempt = 1;; ++attempt) {
            await page.waitForFunction(() => typeof FS !== 'undefined' && FS.analyzePath('/convoy/data').exists);
            await page.evaluate(() => new Promise((resolve) => {
                const prefs = {GDPRPolicy: 1, cash: 100000, levelno: 5, unlocklevelno: 10, vehicle: 0, vehicle0lock: 1};
                FS.writeFile('/convoy/data/prefs.json', JSON.stringify(prefs));
                FS.syncfs(false, resolve);
            }));
            await page.goto(`${server.url}index.html?autoplay&screen=5&level=5&quality=low&seed=1`);
            try {
                await page.waitForFunction(() => {
                    const names = typeof Module !== 'undefined' && Module.convoyButtons
                                      ? Module.convoyButtons().map((b) => b.name) : [];
                    return names.includes('pauseButtonPress') && !names.includes('okButtonObjectiveDialogue');
                }, {timeout: 60000, polling: 200});
                break;
            } catch (error) {
                if (attempt >= 3) {
                    throw new Error(`level 5 never started: ${errors.slice(-3).join(' | ') || error.message}`);
                }
            }
        }
        await new Promise((resolve) => setTimeout(resolve, 3000));  // the drive under way
        const fps = await page.evaluate(() => new Promise((resolve) => {
            let frames = 0;
            const start = performance.now();
            const tick = () => {
                ++frames;
                if (performance.now() - start < 10000) {
                    requestAnimationFrame(tick);
                } else {
                    resolve(frames / ((performance.now() - start) / 1000));
                }
            };
            requestAnimationFrame(tick);
        }));
        return {firstFrame, fps};
    } finally {
        await close();
        await server.stop();
    }
}

const mib = gzippedBytes(bundle) / (1024 * 1024);
console.log(`bundle gzipped:            ${mib.toFixed(2)} MiB (target <= 4)`);
const b = await browserFigures();
console.log(`first frame:               ${b.firstFrame.toFixed(2)} s (target <= 3)`);
console.log(`level 5, low, page fps:    ${b.fps.toFixed(1)} (target 60)`);
const f = frameRatio();
console.log(`headless frame, CPU:       wasm ${(f.web * 1e6).toFixed(1)} us, native ${(f.nat * 1e6).toFixed(1)} us, ` +
            `ratio ${f.ratio.toFixed(2)} (target <= 1.6)`);
