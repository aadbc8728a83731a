// The browser tests of the bundle. Each case is an async function of the run's context; cases
// of one group share a browser profile and run in order (a later one builds on the earlier's
// stored progress), and a group stops at its first failure.
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {createRequire} from 'node:module';
import {fileURLToPath} from 'node:url';
import {kPhone, launchBrowser} from './lib/browser.mjs';
import {ConsoleLog, parseSummary} from './lib/console_log.mjs';
import {startServer} from './lib/server.mjs';

// What the game writes and names, as these tests expect it.
// The refusal a second tab of the origin logs (the data-directory lock's message).
export const kSecondCopyText = 'in use by another copy of the game';
// Logged for each button a pointer reaches: PREFIX + the button's object name.
export const kPressedPrefix = 'ui: pressed ';
// Object names of the buttons the routes below go through.
export const kConsentButton = 'GDPRAgree';
export const kMainMenuMarker = 'PlayClicked';
export const kLevelSelectionMarker = 'selectNextButton';
export const kPauseButton = 'pauseButtonPress';
export const kObjectiveOkButton = 'okButtonObjectiveDialogue';
export const kPauseDialogMarker = 'resumeButton';

const here = path.dirname(fileURLToPath(import.meta.url));
const shellFile = path.join(here, '..', '..', 'web', 'shell.js');
const {kMaxPixelRatio} = createRequire(import.meta.url)(shellFile);

// ---- helpers ---------------------------------------------------------------------------------

async function newGamePage(ctx, browser, label) {
    const page = await browser.newPage();
    const log = new ConsoleLog(page, label);
    return {page, log};
}

function visitUrl(ctx, base, query) {
    const extra = ctx.params ? (query ? '&' : '?') + ctx.params : '';
    return `${base}index.html${query}${extra}`;
}

// Loads the page and waits for the summary line of its run; returns the summary.
async function playVisit(ctx, {page, log}, url) {
    const from = log.mark();
    const response = await page.goto(url, {waitUntil: 'load'});
    const summary = await log.waitFor('summary line (JSON with "result")', (text) => parseSummary(text),
                                      {from, timeoutMs: ctx.timeoutMs});
    return {summary, response};
}

// The shell hides its loading card once main has run and the first frame is up.
async function waitForGameStarted(ctx, {page, log}) {
    try {
        await page.waitForFunction(() => document.getElementById('loading').hidden, {timeout: ctx.timeoutMs});
    } catch (error) {
        throw new Error(`the game did not start (loading card still shown): ${error.message}\n${log.tail()}`);
    }
}

async function persistDone(page) {
    await page.evaluate(() => window.Module && Module.convoyPersistDone ? Module.convoyPersistDone() : null);
}

async function buttonsOf(page) {
    try {
        return await page.evaluate(() => (window.Module && typeof Module.convoyButtons === 'function'
            ? Module.convoyButtons() : null));
    } catch {
        return null;  // the page is navigating or gone
    }
}

function sameButtons(a, b) {
    return a !== null && b !== null && JSON.stringify(a) === JSON.stringify(b);
}

async function nextFrames(page) {
    await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
}

async function tapButton(page, button) {
    const origin = await page.evaluate(() => {
        const r = document.getElementById('canvas').getBoundingClientRect();
        return {x: r.left, y: r.top};
    });
    await page.touchscreen.tap(origin.x + button.x + button.w / 2, origin.y + button.y + button.h / 2);
}

function pressedLine(name) {
    const expected = kPressedPrefix + name;
    return (text) => {
        const at = text.indexOf(expected);
        return at >= 0 && (at + expected.length === text.length || /\s/.test(text[at + expected.length]));
    };
}

// Waits until the current screen lists a button for which `ready(list)` holds, answering the
// consent dialog (first start of a profile) on the way. Returns the list.
async function waitForScreen(ctx, {page, log}, what, ready) {
    const deadline = Date.now() + ctx.timeoutMs;
    let last = null;
    while (Date.now() < deadline) {
        last = await buttonsOf(page);
        if (last && ready(last)) {
            return last;
        }
        const consent = last && last.find((b) => b.name === kConsentButton);
        if (consent) {
            const from = log.mark();
            await tapButton(page, consent);
            await log.waitFor(`"${kPressedPrefix}${kConsentButton}"`, pressedLine(kConsentButton), {from});
        }
        await new Promise((resolve) => setTimeout(resolve, 200));
    }
    throw new Error(`never reached ${what}; Module.convoyButtons() gave ${JSON.stringify(last)}\n${log.tail()}`);
}

const has = (name) => (list) => list.some((b) => b.name === name);

// Each route loads the page afresh and brings it to one state; it returns the buttons to tap
// there and the whole list (to tell later whether the state is still the same).
const kRoutes = [
    {screen: 'main menu', async open(ctx, game) {
        await game.page.goto(visitUrl(ctx, ctx.base, ''), {waitUntil: 'load'});
        const list = await waitForScreen(ctx, game, 'the main menu', has(kMainMenuMarker));
        return {targets: list, list};
    }},
    {screen: 'level selection', async open(ctx, game) {
        await game.page.goto(visitUrl(ctx, ctx.base, '?screen=3'), {waitUntil: 'load'});
        const list = await waitForScreen(ctx, game, 'the level selection', has(kLevelSelectionMarker));
        return {targets: list, list};
    }},
    {screen: 'pause dialog', async open(ctx, game, beforePause) {
        // The autoplay goes through the menus and the objective, then leaves the vehicle idle.
        await game.page.goto(visitUrl(ctx, ctx.base, '?autoplay=idle&seed=7'), {waitUntil: 'load'});
        const level = await waitForScreen(ctx, game, 'the level without its objective dialog',
                                          (l) => has(kPauseButton)(l) && !has(kObjectiveOkButton)(l));
        if (beforePause) {
            await beforePause();
        }
        // A full-screen ad may come up over the level at any moment (its schedule follows the
        // profile's earlier visits): a tap then reaches only the ad, so it is tapped again
        // once the ad has gone.
        const deadline = Date.now() + ctx.timeoutMs;
        for (let current = level;;) {
            const from = game.log.mark();
            await tapButton(game.page, current.find((b) => b.name === kPauseButton));
            try {
                await game.log.waitFor(`"${kPressedPrefix}${kPauseButton}"`, pressedLine(kPauseButton),
                                       {from, timeoutMs: 5000});
                break;
            } catch (error) {
                if (Date.now() > deadline) {
                    throw error;
                }
                current = await waitForScreen(ctx, game, 'the level again',
                                              (l) => has(kPauseButton)(l) && !has(kObjectiveOkButton)(l));
            }
        }
        const list = await waitForScreen(ctx, game, 'the pause dialog', has(kPauseDialogMarker));
        // The dialog's own buttons: what the level did not list before it (the objective's
        // OK is the level's, should its dialog come back over a restart).
        const before = new Set([...level.map((b) => b.name), kObjectiveOkButton]);
        return {targets: list.filter((b) => !before.has(b.name)), list};
    }},
];

// ---- cases -----------------------------------------------------------------------------------

// The page's query turns into the game's command line through a whitelist (no browser needed).
async function shellArguments() {
    const {convoyArguments} = createRequire(import.meta.url)(shellFile);
    const dirs = ['--data-dir', '/convoy/data', '--config-dir', '/convoy/config'];
    const cases = [
        {query: '?autoplay&seed=7', args: ['--autoplay', '--seed', '7'], warnings: 0},
        {query: '?seed=7&autoplay', args: ['--autoplay', '--seed', '7'], warnings: 0},
        {query: '', args: [], warnings: 0},
        {query: '?autoplay=idle&level=3&vehicle=2&quality=low&consent=decline&screen=3',
         args: ['--autoplay=idle', '--consent', 'decline', '--level', '3', '--vehicle', '2', '--screen', '3',
                '--quality', 'low'], warnings: 0},
        {query: '?seed=18446744073709551615', args: ['--seed', '18446744073709551615'], warnings: 0},
        {query: '?seed=18446744073709551616', args: [], warnings: 1},
        {query: '?seed=-1', args: [], warnings: 1},
        {query: '?seed=7%20--frames%201', args: [], warnings: 1},
        {query: '?level=1001', args: [], warnings: 1},
        {query: '?level=2;rm', args: [], warnings: 1},
        {query: '?vehicle=', args: [], warnings: 1},
        {query: '?quality=ultra', args: [], warnings: 1},
        {query: '?autoplay=--config', args: [], warnings: 1},
        {query: '?data-dir=/etc&log=-', args: [], warnings: 2},
        {query: '?level=1&level=2', args: ['--level', '2'], warnings: 1},
    ];
    for (const c of cases) {
        const warnings = [];
        const args = convoyArguments(c.query, (line) => warnings.push(line));
        assert.deepEqual(args, [...c.args, ...dirs], `arguments for "${c.query}"`);
        assert.equal(warnings.length, c.warnings, `warnings for "${c.query}": ${JSON.stringify(warnings)}`);
        for (const line of warnings) {
            assert.match(line, /^convoy: (unknown )?parameter /, `warning for "${c.query}" names the parameter`);
        }
    }
}

// The manifest names the game and its icons, and each icon is a PNG of the size it claims.
async function manifestAndIcons(ctx) {
    const text = fs.readFileSync(path.join(ctx.bundle, 'manifest.webmanifest'), 'utf8');
    const manifest = JSON.parse(text);
    assert.equal(manifest.name, 'Convoy');
    assert.equal(manifest.display, 'fullscreen');
    assert.equal(manifest.orientation, 'landscape');
    assert.deepEqual(manifest.icons.map((i) => i.sizes).sort(), ['192x192', '512x512']);
    for (const icon of manifest.icons) {
        const png = fs.readFileSync(path.join(ctx.bundle, icon.src));
        assert.equal(png.subarray(1, 4).toString('latin1'), 'PNG', `${icon.src} is a PNG`);
        const size = `${png.readUInt32BE(16)}x${png.readUInt32BE(20)}`;
        assert.equal(size, icon.sizes, `${icon.src} is ${size}, the manifest says ${icon.sizes}`);
    }
    const sw = fs.readFileSync(path.join(ctx.bundle, 'sw.js'), 'utf8');
    assert.ok(!sw.includes('__CONVOY_BUILD__'), 'sw.js in the bundle carries its build stamp');
}

async function firstVisitWinsLevel1(ctx, s) {
    s.game = await newGamePage(ctx, s.browser, 'first visit');
    const {summary} = await playVisit(ctx, s.game, visitUrl(ctx, s.server.url, '?autoplay&seed=7'));
    assert.equal(summary.result, 'win', `summary ${JSON.stringify(summary)}`);
    assert.equal(summary.level, 1, `summary ${JSON.stringify(summary)}`);
    await persistDone(s.game.page);
}

async function reloadPlaysLevel2(ctx, s) {
    s.game.log.label = 'second visit';
    const {summary} = await playVisit(ctx, s.game, visitUrl(ctx, s.server.url, '?autoplay&seed=7'));
    assert.equal(summary.level, 2, `the progress of the first visit was not kept: ${JSON.stringify(summary)}`);
    assert.equal(summary.result, 'win', `summary ${JSON.stringify(summary)}`);
    await persistDone(s.game.page);
}

async function offlineVisitPlays(ctx, s) {
    const {page} = s.game;
    const worker = await page.evaluate(async () => {
        const registration = await navigator.serviceWorker.getRegistration();
        if (!registration) {
            return 'no service worker is registered';
        }
        if (!registration.active) {
            return `the service worker is not active (installing: ${!!registration.installing}, waiting: ` +
                   `${!!registration.waiting})`;
        }
        return navigator.serviceWorker.controller ? 'controls the page' : 'does not control the page';
    });
    assert.equal(worker, 'controls the page', 'after two visits the service worker should control the page');
    await s.server.stop();
    s.serverStopped = true;
    await page.setCacheEnabled(false);
    s.game.log.label = 'offline visit';
    const {summary, response} = await playVisit(ctx, s.game, visitUrl(ctx, s.server.url, '?autoplay&seed=7'));
    assert.ok(response && response.fromServiceWorker(), 'the offline page did not come from the service worker');
    assert.equal(summary.level, 3, `summary ${JSON.stringify(summary)}`);
    assert.equal(summary.result, 'win', `summary ${JSON.stringify(summary)}`);
}

// The canvas fills the viewport at the device's pixel ratio up to the cap, and follows the
// viewport; in portrait the turn card covers it.
async function canvasFollowsViewport(ctx, s) {
    const game = await newGamePage(ctx, s.browser, 'layout');
    await game.page.goto(visitUrl(ctx, ctx.base, ''), {waitUntil: 'load'});
    await waitForGameStarted(ctx, game);
    const cases = [
        {what: 'phone, landscape', viewport: kPhone, ratio: kMaxPixelRatio, turn: false},
        {what: 'phone, portrait', viewport: {...kPhone, width: kPhone.height, height: kPhone.width,
                                             isLandscape: false}, ratio: kMaxPixelRatio, turn: true},
        {what: 'tablet, landscape', viewport: {...kPhone, width: 1180, height: 820, deviceScaleFactor: 1.5},
         ratio: 1.5, turn: false},
        {what: 'desktop', viewport: {width: 1280, height: 720, deviceScaleFactor: 1, isMobile: false,
                                     hasTouch: false}, ratio: 1, turn: false},
    ];
    for (const c of cases) {
        await game.page.setViewport(c.viewport);
        const want = {css: [c.viewport.width, c.viewport.height],
                      buffer: [Math.round(c.viewport.width * c.ratio), Math.round(c.viewport.height * c.ratio)],
                      turn: c.turn};
        const got = () => game.page.evaluate(() => {
            const canvas = document.getElementById('canvas');
            const rect = canvas.getBoundingClientRect();
            return {css: [Math.round(rect.width), Math.round(rect.height)], buffer: [canvas.width, canvas.height],
                    turn: getComputedStyle(document.getElementById('turn')).display !== 'none'};
        });
        // The game may size its drawing buffer a frame after the resize event.
        let seen = null;
        for (let tries = 0; tries < 20; ++tries) {
            await nextFrames(game.page);
            seen = await got();
            if (JSON.stringify(seen) === JSON.stringify(want)) {
                break;
            }
        }
        assert.deepEqual(seen, want, `${c.what}: canvas (CSS size, drawing buffer) and turn card`);
    }
    await game.page.close();
}

// Saves asked for in a burst make one write to IndexedDB and one more after it, never two at once.
async function persistCoalesces(ctx, s) {
    const game = await newGamePage(ctx, s.browser, 'persist');
    await game.page.goto(visitUrl(ctx, ctx.base, ''), {waitUntil: 'load'});
    await waitForGameStarted(ctx, game);
    const counts = await game.page.evaluate(async () => {
        await Module.convoyPersistDone();
        const fs = window.FS || Module.FS;
        const syncfs = fs.syncfs;
        const seen = {writes: 0, reads: 0, most: 0};
        let running = 0;
        fs.syncfs = (populate, callback) => {
            seen[populate ? 'reads' : 'writes'] += 1;
            seen.most = Math.max(seen.most, ++running);
            syncfs.call(fs, populate, (error) => {
                --running;
                callback(error);
            });
        };
        for (let i = 0; i < 5; ++i) {
            Module.convoyPersist();
        }
        await Module.convoyPersistDone();
        fs.syncfs = syncfs;
        return seen;
    });
    assert.deepEqual(counts, {writes: 2, reads: 0, most: 1}, 'five saves in a burst: one write, then one more');
    await game.page.close();
}

// The page's canvases offer no WebGL 2 (the shell then leaves the game unloaded).
async function withoutWebgl2(page) {
    await page.evaluateOnNewDocument(() => {
        const getContext = HTMLCanvasElement.prototype.getContext;
        HTMLCanvasElement.prototype.getContext = function (type, ...rest) {
            return type === 'webgl2' ? null : getContext.call(this, type, ...rest);
        };
    });
}

// Without WebGL 2 the page says so and does not load the game.
async function noWebgl2Notice(ctx, s) {
    const game = await newGamePage(ctx, s.browser, 'no WebGL 2');
    await withoutWebgl2(game.page);
    const requested = [];
    game.page.on('request', (request) => requested.push(new URL(request.url()).pathname));
    await game.page.goto(visitUrl(ctx, ctx.base, ''), {waitUntil: 'load'});
    const notice = await game.page.evaluate(() => {
        const card = document.getElementById('notice');
        return card.hidden ? null : card.innerText;
    });
    assert.ok(notice && notice.includes('WebGL 2'), `the notice says what is missing: ${notice}`);
    const loaded = requested.filter((p) => /convoy\.(js|wasm|data)$/.test(p));
    assert.deepEqual(loaded, [], 'the game was fetched though it cannot run');
    assert.equal(game.log.find((text, type) => type === 'pageerror'), null, 'an uncaught error');
    await game.page.close();
}

async function secondTabIsRefused(ctx, s) {
    const first = await newGamePage(ctx, s.browser, 'first tab');
    await first.page.goto(visitUrl(ctx, ctx.base, ''), {waitUntil: 'load'});
    await waitForGameStarted(ctx, first);
    assert.equal(await first.page.evaluate(() => Module.convoyTabLock), true, 'the first tab holds the lock');

    const second = await newGamePage(ctx, s.browser, 'second tab');
    await second.page.goto(visitUrl(ctx, ctx.base, ''), {waitUntil: 'load'});
    assert.equal(await second.page.evaluate(() => Module.convoyTabLock), false, 'the second tab has no lock');
    await second.log.waitFor(`refusal ("${kSecondCopyText}")`, (text) => text.includes(kSecondCopyText),
                             {timeoutMs: ctx.timeoutMs});
    assert.equal(first.log.find((text) => text.includes(kSecondCopyText)), null, 'the first tab was refused too');
    // The player reads it on the page, where the game would be.
    const shown = await second.page.evaluate(() => {
        const notice = document.getElementById('notice');
        return notice.hidden ? null : notice.textContent;
    });
    assert.ok(shown && shown.includes(kSecondCopyText), `the second tab's page does not show the refusal: ${shown}`);

    // Once the first tab is gone, the game starts in the other.
    await first.page.close();
    await second.page.waitForFunction(async () => {
        const {held} = await navigator.locks.query();
        return !held.some((lock) => lock.name === 'convoy-game');
    }, {timeout: 30000});
    const from = second.log.mark();
    await second.page.reload({waitUntil: 'load'});
    await waitForGameStarted(ctx, second);
    assert.equal(await second.page.evaluate(() => Module.convoyTabLock), true, 'the lock came free');
    assert.equal(second.log.find((text) => text.includes(kSecondCopyText), from), null, 'refused again');
    await second.page.close();
}

async function tapsReachButtons(ctx, s) {
    const game = await newGamePage(ctx, s.browser, 'taps');
    // Link buttons (privacy policy, rate us, more games) open a tab through window.open: it is
    // recorded instead, so that the taps stay on the game's page.
    await game.page.evaluateOnNewDocument(() => {
        window.convoyOpened = [];
        window.open = (url, target, features) => {
            window.convoyOpened.push({url: String(url), target, features});
            return null;
        };
    });
    const opened = [];
    const reached = [];
    for (const route of kRoutes) {
        let state = await route.open(ctx, game);
        assert.ok(state.targets.length > 0, `the ${route.screen} lists no buttons`);
        const names = state.targets.map((b) => b.name);
        let fresh = true;
        for (const name of names) {
            if (!fresh) {
                state = await route.open(ctx, game);
            }
            const button = state.targets.find((b) => b.name === name);
            assert.ok(button, `${route.screen}: button ${name} is not listed after reopening`);
            const from = game.log.mark();
            await tapButton(game.page, button);
            await game.log.waitFor(`"${kPressedPrefix}${name}" after a tap at the centre of ${name} on the ` +
                                   `${route.screen} (${JSON.stringify(button)})`, pressedLine(name),
                                   {from, timeoutMs: 15000});
            const other = game.log.find((text) => text.includes(kPressedPrefix) && !pressedLine(name)(text), from);
            assert.equal(other, null, `a tap on ${name} (${route.screen}) also reached: ${other}`);
            reached.push(`${route.screen}: ${name}`);
            await nextFrames(game.page).catch(() => {});
            for (const link of await game.page.evaluate(() => window.convoyOpened.splice(0))) {
                assert.equal(link.target, '_blank', `${name} opened ${link.url} in ${link.target}, not a new tab`);
                assert.match(String(link.features), /noopener/, `${name} opened ${link.url} without noopener`);
                opened.push(`${name} -> ${link.url}`);
            }
            // A tap that changed the screen, opened a dialog or brought a full-screen ad (its
            // SDK shows it some frames later) needs the route again.
            await new Promise((resolve) => setTimeout(resolve, 1000));
            fresh = sameButtons(state.list, await buttonsOf(game.page));
        }
    }
    console.log(`    reached ${reached.length} buttons: ${reached.join(', ')}`);
    console.log(`    links opened in a new tab: ${opened.join(', ') || 'none'}`);
    await game.page.close();
}

async function screenshots(ctx, s) {
    fs.mkdirSync(ctx.screenshots, {recursive: true});
    const game = await newGamePage(ctx, s.browser, 'screenshots');
    const shoot = async (name) => {
        await nextFrames(game.page);
        const file = path.join(ctx.screenshots, name);
        await game.page.screenshot({path: file});
        return file;
    };
    const files = [];
    await kRoutes[0].open(ctx, game);
    files.push(await shoot('menu.png'));
    await kRoutes[2].open(ctx, game, async () => files.push(await shoot('level.png')));
    files.push(await shoot('pause.png'));
    for (const file of files) {
        assert.ok(fs.statSync(file).size > 0, `${file} is empty`);
    }
    console.log(`    wrote ${files.join(', ')}`);
    await game.page.close();
}

// A changed bundle gets a new stamp; its service worker takes over once no tab runs the old
// one, deletes the old cache, and serves the new files. The pages run without WebGL 2, so the
// game stays unloaded: in headless Chromium a page with a SwiftShader WebGL context stalls the
// service worker's update checks (seen with Chromium 156), and the worker's part needs no game.
async function updateReplacesOldCache(ctx, s) {
    const cacheNames = (page) => page.evaluate(() => caches.keys());
    const newPage = async (label) => {
        const game = await newGamePage(ctx, s.browser, label);
        await withoutWebgl2(game.page);
        return game;
    };
    const first = await newPage('update: old bundle');
    await first.page.goto(visitUrl(ctx, ctx.base, ''), {waitUntil: 'load'});
    // Without WebGL 2 the shell does not register the worker: this visit does.
    await first.page.evaluate(() => navigator.serviceWorker.register('sw.js', {scope: './'}).then(() => null));
    await first.page.waitForFunction(async () => {
        const registration = await navigator.serviceWorker.getRegistration();
        return registration && registration.active && registration.active.state === 'activated';
    }, {timeout: 60000});
    const old = await cacheNames(first.page);
    assert.equal(old.length, 1, `one cache for the bundle: ${old}`);
    await first.page.close();

    // The build again, with a changed page.
    const page = path.join(s.copy, 'index.html');
    fs.writeFileSync(page, fs.readFileSync(page, 'utf8').replace('<head>', '<head>\n<meta name="convoy-test" content="new">'));
    stamp(s.copy);
    const renamed = fs.readFileSync(path.join(s.copy, 'sw.js'), 'utf8').match(/const kBuild = '([0-9a-f]+)'/);
    assert.ok(renamed && !old.includes(`convoy-${renamed[1]}`), `the changed bundle has a new stamp: ${renamed}`);

    // This visit finds the new worker and installs it; it waits while this tab runs the old one.
    const second = await newPage('update: install');
    await second.page.goto(visitUrl(ctx, ctx.base, ''), {waitUntil: 'load'});
    await second.page.waitForFunction(async () => {
        const registration = await navigator.serviceWorker.getRegistration();
        return registration.waiting !== null;
    }, {timeout: 60000}).catch(async (error) => {
        const state = await second.page.evaluate(async () => {
            const r = await navigator.serviceWorker.getRegistration();

            return JSON.stringify({installing: r.installing && r.installing.state, waiting: r.waiting && r.waiting.state,
                                   active: r.active && r.active.state, controlled: !!navigator.serviceWorker.controller,
                                   caches: await caches.keys()});
        }).catch(() => 'unknown');
        throw new Error(`the new service worker was not installed (${state}): ${error.message}\n${second.log.tail()}`);
    });
    await second.page.close();

    const third = await newPage('update: new bundle');
    await third.page.goto(visitUrl(ctx, ctx.base, ''), {waitUntil: 'load'});
    const want = [`convoy-${renamed[1]}`];
    await third.page.waitForFunction((names) => caches.keys().then((k) => JSON.stringify(k) === names),
                                     {timeout: 60000}, JSON.stringify(want)).catch(async () => {
        throw new Error(`the old cache stayed: ${JSON.stringify(await cacheNames(third.page))}, want ${want}`);
    });
    await third.page.reload({waitUntil: 'load'});
    const marker = await third.page.evaluate(() => !!document.querySelector('meta[name="convoy-test"]'));
    assert.ok(marker, 'the new worker serves the old page');
    await third.page.close();
}

function stamp(dir) {
    const template = path.join(here, '..', '..', 'web', 'sw.js');
    const script = path.join(here, '..', '..', 'web', 'stamp.cmake');
    execFileSync('cmake', [`-DTEMPLATE=${template}`, `-DDIR=${dir}`, '-P', script], {stdio: 'pipe'});
}

// ---- groups ----------------------------------------------------------------------------------

async function withBrowserAndServer(ctx, s) {
    s.server = await startServer(ctx.bundle);
    ctx.base = s.server.url;
    s.launched = await launchBrowser(ctx.chromium);
    s.browser = s.launched.browser;
}

// The update case changes the bundle: it works on a copy.
async function withCopiedBundle(ctx, s) {
    s.copy = fs.mkdtempSync(path.join(os.tmpdir(), 'convoy-web-bundle-'));
    fs.cpSync(ctx.bundle, s.copy, {recursive: true});
    await withBrowserAndServer({...ctx, bundle: s.copy}, s);
    ctx.base = s.server.url;
}

async function closeBrowserAndServer(ctx, s) {
    if (s.launched) {
        await s.launched.close();
    }
    if (s.server && !s.serverStopped) {
        await s.server.stop();
    }
    if (s.copy) {
        fs.rmSync(s.copy, {recursive: true, force: true});
    }
}

export const kGroups = [
    {name: 'shell', cases: [
        {id: 'arguments', title: 'URL parameters map to the game\'s arguments through a whitelist', run: shellArguments},
        {id: 'manifest', title: 'the manifest\'s icons are PNGs of their stated sizes; sw.js is stamped',
         run: manifestAndIcons},
    ]},
    {name: 'progress', setup: withBrowserAndServer, teardown: closeBrowserAndServer, cases: [
        {id: 'a', title: '?autoplay&seed=7 wins level 1', run: firstVisitWinsLevel1},
        {id: 'b', title: 'a reload plays level 2 (progress kept in IndexedDB)', run: reloadPlaysLevel2},
        {id: 'c', title: 'with the server down and no HTTP cache, the service worker serves a visit that plays',
         run: offlineVisitPlays},
    ]},
    {name: 'update', setup: withCopiedBundle, teardown: closeBrowserAndServer, cases: [
        {id: 'update', title: 'a changed bundle replaces the old cache once no tab runs it', run: updateReplacesOldCache},
    ]},
    {name: 'page', setup: withBrowserAndServer, teardown: closeBrowserAndServer, cases: [
        {id: 'layout', title: 'the canvas fills the viewport at the capped pixel ratio; portrait shows the turn card',
         run: canvasFollowsViewport},
        {id: 'persist', title: 'a burst of saves makes one write to IndexedDB at a time, and one after it',
         run: persistCoalesces},
        {id: 'webgl', title: 'without WebGL 2 the page says so and fetches no game', run: noWebgl2Notice},
        {id: 'd', title: 'a second tab of the origin is refused; it starts once the first is gone',
         run: secondTabIsRefused},
        {id: 'e', title: 'taps at the drawn centres reach the buttons of the menu, level selection, pause dialog',
         run: tapsReachButtons},
        {id: 'f', title: 'screenshots of the menu, a level and the pause dialog', run: screenshots},
    ]},
];
