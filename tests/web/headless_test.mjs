// The headless game for Node.js against the desktop's: the same command line, the same
// seed, one level-1 autoplay each, each in a data folder of its own. The WebAssembly run must
// end as the native one does (result, level, stored level, cash).
//   node tests/web/headless_test.mjs NATIVE_CONVOY WEB_HEADLESS_JS
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

const [native, web] = process.argv.slice(2);
if (!native || !web) {
    console.error('usage: node tests/web/headless_test.mjs NATIVE_CONVOY WEB_HEADLESS_JS');
    process.exit(2);
}

function summary(command, args, label) {
    const home = mkdtempSync(join(tmpdir(), `convoy-${label}-`));
    try {
        const flags = ['--headless', '--autoplay', '--seed', '7', '--data-dir', join(home, 'data'),
            '--config-dir', join(home, 'config')];
        const out = execFileSync(command, [...args, ...flags], {
            encoding: 'utf8',
            env: { ...process.env, HOME: home, XDG_DATA_HOME: join(home, 'share'), XDG_CONFIG_HOME: join(home, 'cfg') },
        });
        const line = out.trim().split('\n').pop();
        return JSON.parse(line);
    } finally {
        rmSync(home, { recursive: true, force: true });
    }
}

const a = summary(native, [], 'native');
const b = summary(process.execPath, [web], 'wasm');
console.log(`native: ${JSON.stringify(a)}`);
console.log(`wasm:   ${JSON.stringify(b)}`);
const problems = ['result', 'level', 'stored_level', 'cash'].filter((key) => a[key] !== b[key]);
if (a.result !== 'win') {
    problems.push('the native autoplay did not win level 1');
}
if (problems.length > 0) {
    console.error(`the WebAssembly autoplay differs from the native one in: ${problems.join(', ')}`);
    process.exit(1);
}
console.log('headless WebAssembly autoplay matches the native one');
