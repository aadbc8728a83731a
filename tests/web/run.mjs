// Runs the browser tests of a built bundle:
//   node tests/web/run.mjs BUNDLE_DIR [--screenshots DIR] [--only ID,ID] [--timeout SECONDS]
//                          [--chromium PATH] [--params QUERY]
// BUNDLE_DIR is build/web (index.html, convoy.js, convoy.wasm, convoy.data, sw.js, ...).
// --params adds to every visit's query (e.g. quality=low). Exits 1 when a case fails, 2 on bad use.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {findChromium} from './lib/browser.mjs';
import {kGroups} from './cases.mjs';

const kUsage = 'usage: node run.mjs BUNDLE_DIR [--screenshots DIR] [--only ID,ID] [--timeout SECONDS] ' +
               '[--chromium PATH] [--params QUERY]';

function parseArgs(argv) {
    const o = {bundle: null, screenshots: null, only: null, timeoutMs: 600000, chromium: null, params: ''};
    for (let i = 0; i < argv.length; ++i) {
        const arg = argv[i];
        const value = () => {
            if (i + 1 >= argv.length) {
                throw new Error(`${arg} needs a value`);
            }
            return argv[++i];
        };
        if (arg === '--screenshots') {
            o.screenshots = path.resolve(value());
        } else if (arg === '--only') {
            o.only = new Set(value().split(',').filter(Boolean));
        } else if (arg === '--timeout') {
            const seconds = Number(value());
            if (!Number.isFinite(seconds) || seconds <= 0) {
                throw new Error(`--timeout: expected a positive number of seconds`);
            }
            o.timeoutMs = seconds * 1000;
        } else if (arg === '--chromium') {
            o.chromium = value();
        } else if (arg === '--params') {
            o.params = value().replace(/^\?/, '');
        } else if (arg === '-h' || arg === '--help') {
            console.log(kUsage);
            process.exit(0);
        } else if (arg.startsWith('-') || o.bundle) {
            throw new Error(`unexpected argument ${arg}`);
        } else {
            o.bundle = path.resolve(arg);
        }
    }
    if (!o.bundle) {
        throw new Error('no BUNDLE_DIR given');
    }
    if (!fs.existsSync(path.join(o.bundle, 'index.html'))) {
        throw new Error(`${o.bundle} has no index.html: not a built bundle`);
    }
    return o;
}

async function main() {
    let o;
    try {
        o = parseArgs(process.argv.slice(2));
    } catch (error) {
        console.error(`run.mjs: ${error.message}\n${kUsage}`);
        return 2;
    }
    const ids = new Set(kGroups.flatMap((g) => g.cases.map((c) => c.id)));
    for (const id of o.only || []) {
        if (!ids.has(id)) {
            console.error(`run.mjs: --only: no case ${id} (cases: ${[...ids].join(', ')})`);
            return 2;
        }
    }
    const chromium = findChromium(o.chromium);
    if (!chromium) {
        console.error('run.mjs: no Chromium found (tried --chromium, $CHROMIUM, /usr/bin/chromium, chromium on PATH)');
        return 2;
    }
    // Without --screenshots the pictures go to a temporary folder, removed at the end.
    const scratch = o.screenshots ? null : fs.mkdtempSync(path.join(os.tmpdir(), 'convoy-web-shots-'));
    const ctx = {...o, chromium, screenshots: o.screenshots || scratch};
    try {
        return await runGroups(o, ctx);
    } finally {
        if (scratch) {
            fs.rmSync(scratch, {recursive: true, force: true});
        }
    }
}

async function runGroups(o, ctx) {
    const failures = [];
    let passed = 0;
    for (const group of kGroups) {
        const cases = group.cases.filter((c) => !o.only || o.only.has(c.id));
        if (cases.length === 0) {
            continue;
        }
        const state = {};
        let broken = null;
        try {
            if (group.setup) {
                await group.setup(ctx, state);
            }
            for (const c of cases) {
                if (broken) {
                    console.log(`SKIP ${c.id}: ${c.title} (after ${broken} failed)`);
                    failures.push({id: c.id, message: `not run: ${broken} failed before it`});
                    continue;
                }
                const started = Date.now();
                try {
                    await c.run(ctx, state);
                    passed += 1;
                    console.log(`ok   ${c.id}: ${c.title} (${((Date.now() - started) / 1000).toFixed(1)} s)`);
                } catch (error) {
                    broken = c.id;
                    failures.push({id: c.id, message: error.stack || String(error)});
                    console.log(`FAIL ${c.id}: ${c.title}\n${indent(error.message || String(error))}`);
                }
            }
        } catch (error) {
            failures.push({id: group.name, message: `setup: ${error.stack || error}`});
            console.log(`FAIL ${group.name} (setup): ${error.message}`);
        } finally {
            if (group.teardown) {
                await group.teardown(ctx, state).catch((error) => console.log(`teardown ${group.name}: ${error}`));
            }
        }
    }
    if (failures.length > 0) {
        console.error(`\n${failures.length} case(s) failed, ${passed} passed: ${failures.map((f) => f.id).join(', ')}`);
        return 1;
    }
    console.log(`\nall ${passed} case(s) passed`);
    return 0;
}

function indent(text) {
    return text.split('\n').map((line) => `    ${line}`).join('\n');
}

process.exitCode = await main();
