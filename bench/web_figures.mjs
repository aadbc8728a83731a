// The web build's own figures, from one run (node bench/web_figures.mjs; scripts/web
// --build-only and the release preset first, and `npm ci` in tests/web for puppeteer-core):
//   bundle      the whole of build/web gzipped (-9), against 4 MiB
//   first frame seconds from opening the page to the game's first drawn frame (the loading
//               card goes), headless Chromium as a phone on loopback, against 3 s
//   wasm/native CPU per headless frame under Node.js over the native one (level 1, seed 7,
//               the computer driving, from the first frame to the win, start-up left out and
//               the module compiled before the start), against 1.6
//   level 5 fps the page's frames per second over 10 s of level 5 at quality low, autoplay
//               driving, at 915x412 CSS pixels x 2.6, in headless Chromium's software WebGL;
//               beside it the floor: bench/web_floor/index.html, a page that draws only the
//               scale-up of an empty half-size frame on a canvas of the same size
//   node bench/web_figures.mjs [--native build/release/src/app/convoy] [--bundle build/web]
import {spawnSync} from 'node:child_process';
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

// The CPU per frame of one headless run of level 1 (seed 7, the computer driving, every
// level open) from its first frame to its win, as the program itself reports it with
// --frame-cpu: the start-up is left out.
function frameCpu(command, commandArgs) {
    const home = fs.mkdtempSync(path.join(os.tmpdir(), 'convoy-bench-'));
    try {
        fs.mkdirSync(path.join(home, 'd'));
        fs.writeFileSync(path.join(home, 'd', 'prefs.json'), JSON.stringify(
            {GDPRPolicy: 1, cash: 100000, levelno: 1, unlocklevelno: 10, vehicle: 0, vehicle0lock: 1}));
        const run = spawnSync(command, [...commandArgs, '--headless', '--autoplay', '--screen', '5', '--level', '1',
                                        '--seed', '7', '--frame-cpu', '1', '--data-dir', path.join(home, 'd'),
                                        '--config-dir', path.join(home, 'c')],
                              {encoding: 'utf8'});
        const m = run.stderr.match(/frame cpu: \d+ frames from frame 1, ([\d.]+) us per frame/);
        if (run.status !== 0 || !m) {
            throw new Error(`${command}: no frame cpu line (exit ${run.status}): ${run.stderr.slice(-300)}`);
        }
        return Number(m[1]) / 1e6;
    } finally {
        fs.rmSync(home, {recursive: true, force: true});
    }
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

// The WebAssembly frame against the native one, run by run (they alternate, so that the shared
// machine's load falls on both alike), as the median of seven ratios. V8 compiles the module
// lazily and re-compiles hot functions in the background while the first frames run, and the
// process's CPU counts those compiler threads: `eager` runs Node.js with the whole module
// compiled by the optimising compiler before the program starts (so compiling is start-up),
// `node` as it comes.
function frameRatio() {
    const program = path.join(bundle, 'headless/convoy.js');
    const eagerFlags = ['--no-liftoff', '--no-wasm-lazy-compilation'];
    const nat = [];
    const eager = [];
    const plain = [];
    for (let i = 0; i < 7; ++i) {
        nat.push(frameCpu(native, []));
        eager.push(frameCpu(process.execPath, [...eagerFlags, program]));
        plain.push(frameCpu(process.execPath, [program]));
    }
    return {
        nat: median(nat),
        eager: median(eager),
        plain: median(plain),
        ratio: median(eager.map((e, i) => e / nat[i])),
        plainRatio: median(plain.map((p, i) => p / nat[i])),
    };
}

async function browserFigures() {
    const {launchBrowser, findChromium} = await import(path.join(root, 'tests/web/lib/browser.mjs'));
    const {startServer} = await import(path.join(root, 'tests/web/lib/server.mjs'));
    const server = await startServer(bundle);
    const floorServer = await startServer(path.join(root, 'bench/web_floor'));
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
                await pollPage(page, () => {
                    const names = typeof Module !== 'undefined' && Module.convoyButtons
                                      ? Module.convoyButtons().map((b) => b.name) : [];
                    return names.includes('pauseButtonPress') && !names.includes('okButtonObjectiveDialogue');
                }, 60000);
                break;
            } catch (error) {
                if (attempt >= 3) {
                    throw new Error(`level 5 never started: ${errors.slice(-3).join(' | ') || error.message}`);
                }
            }
        }
        await new Promise((resolve) => setTimeout(resolve, 3000));  // the drive under way
        const fps = await page.evaluate(countFrames);
        // The floor, in the same browser at once: the page that draws only the scale-up.
        const floor = await browser.newPage();
        await floor.goto(`${floorServer.url}index.html`);
        await new Promise((resolve) => setTimeout(resolve, 2000));
        const floorFps = await floor.evaluate(countFrames);
        return {firstFrame, fps, floorFps};
    } finally {
        await close();
        await server.stop();
        await floorServer.stop();
    }
}

// Waits until `predicate` holds in the page, asking from here every 200 ms. (The page's own
// waitForFunction was seen to miss a predicate that had long held after this navigation.)
async function pollPage(page, predicate, timeoutMs) {
    const until = Date.now() + timeoutMs;
    for (;;) {
        if (await page.evaluate(predicate).catch(() => false)) {
            return;
        }
        if (Date.now() > until) {
            throw new Error(`waited ${timeoutMs} ms`);
        }
        await new Promise((resolve) => setTimeout(resolve, 200));
    }
}

// The page's frames per second over 10 s of requestAnimationFrame.
function countFrames() {
    return new Promise((resolve) => {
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
    });
}

const mib = gzippedBytes(bundle) / (1024 * 1024);
console.log(`bundle gzipped:            ${mib.toFixed(2)} MiB (target <= 4)`);
const b = await browserFigures();
console.log(`first frame:               ${b.firstFrame.toFixed(2)} s (target <= 3)`);
console.log(`level 5, low, page fps:    ${b.fps.toFixed(1)} (target 60); the floor page ${b.floorFps.toFixed(1)}, ` +
            `the game ${(100 * b.fps / b.floorFps).toFixed(0)}% of it`);
const f = frameRatio();
const us = (seconds) => `${(seconds * 1e6).toFixed(1)} us`;
console.log(`headless frame, CPU:       wasm ${us(f.eager)} (compiled first), native ${us(f.nat)}, ` +
            `ratio ${f.ratio.toFixed(2)} (target <= 1.6)`);
console.log(`  with Node.js as it comes: wasm ${us(f.plain)}, ratio ${f.plainRatio.toFixed(2)} ` +
            `(V8's compiler threads counted in the frames)`);
