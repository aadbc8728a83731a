// The page around the game: sizes the canvas, turns the page's URL parameters into the game's
// command line, mounts the browser's storage before main, takes the origin's single-game lock,
// unlocks audio and asks for fullscreen on the first tap, then loads convoy.js.
//
// Hooks on `Module` (the game calls them only if they exist):
//   Module.convoyPersist()      after each durable save: writes /convoy to IndexedDB (coalesced)
//   Module.convoyPersistDone()  a promise that settles once no write to IndexedDB is pending
//   Module.convoyTabLock        set before main: true when this tab holds the origin's game lock
//   Module.convoyPixelRatio()   the device pixel ratio the canvas is drawn at (capped)
'use strict';

// Phones report 2.6 to 3.5; drawing at more than 2 device pixels per CSS pixel costs a phone's
// GPU its 60 frames per second for detail nobody sees at arm's length.
const kMaxPixelRatio = 2;
const kGameScript = 'convoy.js';
const kLockName = 'convoy-game';
const kStorageRoot = '/convoy';
const kDataDir = '/convoy/data';
const kConfigDir = '/convoy/config';
// Without the Web Locks API another tab answers on this channel within this time, or is absent.
const kChannelAnswerMs = 300;

// The URL parameters the page passes on, each with the values it accepts. Anything else in the
// query is left out (with a console warning): the game's command line is never raw page input.
const kDecimal = /^[0-9]{1,20}$/;
const kParameters = [
    // ?autoplay alone is the plain flag; ?autoplay=drive|idle names the mode.
    {name: 'autoplay', accepts: (v) => v === '' || v === 'drive' || v === 'idle',
     to: (v) => (v === '' ? ['--autoplay'] : ['--autoplay=' + v])},
    {name: 'consent', accepts: (v) => v === 'agree' || v === 'decline', to: (v) => ['--consent', v]},
    {name: 'seed', accepts: (v) => kDecimal.test(v) && BigInt(v) <= 18446744073709551615n,
     to: (v) => ['--seed', v]},
    {name: 'level', accepts: (v) => smallNumber(v, 1000), to: (v) => ['--level', v]},
    {name: 'vehicle', accepts: (v) => smallNumber(v, 1000), to: (v) => ['--vehicle', v]},
    {name: 'screen', accepts: (v) => smallNumber(v, 1000), to: (v) => ['--screen', v]},
    {name: 'quality', accepts: (v) => v === 'auto' || v === 'low' || v === 'high',
     to: (v) => ['--quality', v]},
];

function smallNumber(text, max) {
    return /^[0-9]{1,4}$/.test(text) && Number(text) <= max;
}

// The game's arguments for a query string ("?autoplay&seed=7"): the known parameters in the
// table's order, then the storage directories. `warn` gets one line per parameter left out.
function convoyArguments(search, warn) {
    const query = new URLSearchParams(search);
    const args = [];
    const known = new Set();
    for (const p of kParameters) {
        known.add(p.name);
        const values = query.getAll(p.name);
        if (values.length === 0) {
            continue;
        }
        const value = values[values.length - 1];
        if (values.length > 1) {
            warn(`convoy: parameter ${p.name} given ${values.length} times; the last one counts`);
        }
        if (p.accepts(value)) {
            args.push(...p.to(value));
        } else {
            warn(`convoy: parameter ${p.name}=${JSON.stringify(value).slice(0, 40)} ignored: ` +
                 'not an accepted value');
        }
    }
    for (const name of new Set(query.keys())) {
        if (!known.has(name)) {
            warn(`convoy: unknown parameter ${JSON.stringify(name).slice(0, 40)} ignored (known: ` +
                 kParameters.map((p) => p.name).join(', ') + ')');
        }
    }
    args.push('--data-dir', kDataDir, '--config-dir', kConfigDir);
    return args;
}

if (typeof window === 'undefined') {
    // Loaded by the tests under Node: only the pure parts.
    module.exports = {convoyArguments, kMaxPixelRatio};
} else {
    startShell();
}

function startShell() {
    const canvas = document.getElementById('canvas');
    const loading = document.getElementById('loading');
    const status = document.getElementById('status');
    const notice = document.getElementById('notice');

    function showNotice(title, text) {
        loading.hidden = true;
        notice.querySelector('h1').textContent = title;
        notice.querySelector('p').textContent = text;
        notice.hidden = false;
    }

    // SDL sizes the canvas (and reports its drawable size) by window.devicePixelRatio: the
    // game sees the capped ratio, so that it draws at the ratio the shell sizes the canvas to.
    const deviceRatio = (() => {
        const own = Object.getOwnPropertyDescriptor(window, 'devicePixelRatio') ||
                    Object.getOwnPropertyDescriptor(Window.prototype, 'devicePixelRatio');
        return own && own.get ? () => own.get.call(window) : () => (own && own.value) || 1;
    })();
    function pixelRatio() {
        return Math.min(deviceRatio() || 1, kMaxPixelRatio);
    }
    Object.defineProperty(window, 'devicePixelRatio', {configurable: true, get: pixelRatio});

    // The drawing buffer follows the canvas's CSS size (the whole viewport) at the capped ratio.
    function fitCanvas() {
        const rect = canvas.getBoundingClientRect();
        const ratio = pixelRatio();
        const width = Math.max(1, Math.round(rect.width * ratio));
        const height = Math.max(1, Math.round(rect.height * ratio));
        if (canvas.width !== width || canvas.height !== height) {
            canvas.width = width;
            canvas.height = height;
        }
    }
    fitCanvas();
    window.addEventListener('resize', fitCanvas);
    window.addEventListener('orientationchange', fitCanvas);
    if (window.visualViewport) {
        window.visualViewport.addEventListener('resize', fitCanvas);
    }

    if (!document.createElement('canvas').getContext('webgl2')) {
        showNotice('WebGL 2 is not available',
                   'Convoy draws with WebGL 2, which this browser does not offer (or has switched off). ' +
                   'A current Chrome, Firefox or Safari runs it; check that hardware acceleration is on.');
        return;
    }
    canvas.addEventListener('webglcontextlost', (event) => {
        event.preventDefault();
        showNotice('The graphics stopped', 'The browser took the game\'s WebGL context away. Reload the page.');
    });

    // Emscripten's runtime pieces: exported on Module when the build asks, else globals of
    // convoy.js (a classic script), which is how the default build leaves them.
    const runtime = (name) => Module[name] || globalThis[name];

    let syncing = false;
    let again = false;
    let idle = [];
    function persist() {
        if (syncing) {
            again = true;
            return;
        }
        const FS = runtime('FS');
        if (!FS) {
            return;
        }
        syncing = true;
        FS.syncfs(false, (error) => {
            if (error) {
                console.warn('convoy: saving to the browser\'s storage failed:', error);
            }
            syncing = false;
            if (again) {
                again = false;
                persist();
            } else {
                const waiting = idle;
                idle = [];
                waiting.forEach((resolve) => resolve());
            }
        });
    }

    const lastErrors = [];
    const Module = {
        canvas,
        arguments: convoyArguments(location.search, (line) => console.warn(line)),
        preRun: [() => {
            const FS = runtime('FS');
            const IDBFS = runtime('IDBFS');
            FS.mkdir(kStorageRoot);
            if (!IDBFS) {
                console.warn('convoy: no IDBFS in this build; progress lasts until the page closes');
            } else {
                FS.mount(IDBFS, {}, kStorageRoot);
            }
            const dependency = 'convoy-storage';
            runtime('addRunDependency')(dependency);
            FS.syncfs(true, (error) => {
                if (error) {
                    console.warn('convoy: reading the browser\'s storage failed; starting without it:', error);
                }
                for (const dir of [kDataDir, kConfigDir]) {
                    if (!FS.analyzePath(dir).exists) {
                        FS.mkdir(dir);
                    }
                }
                runtime('removeRunDependency')(dependency);
            });
        }],
        postRun: [() => {
            // main has set up its loop; the loop's first frame is drawn in the next animation frame.
            requestAnimationFrame(() => requestAnimationFrame(() => { loading.hidden = true; }));
        }],
        print: (line) => console.log(line),
        printErr: (line) => {
            console.error(line);
            lastErrors.push(line);
            if (lastErrors.length > 3) {
                lastErrors.shift();
            }
        },
        setStatus: (text) => { status.textContent = text || 'Starting...'; },
        onExit: (code) => {
            if (code !== 0) {
                showNotice('Convoy stopped', lastErrors.join('\n') || `exit status ${code}`);
            }
        },
        onAbort: (what) => showNotice('Convoy stopped', String(what || lastErrors.join('\n'))),
        // A run that stops before its frames (another tab has the game, a file that cannot
        // be used) says why here, where the desktop opens a small window of its own.
        convoyShowMessage: (title, text) => showNotice(title, text),
        // The game has ended (its Exit button, or the end of an autoplay): the page stays.
        convoyEnded: (code) => showNotice('Convoy has ended',
                                          code === 0 ? 'Reload the page to play again.'
                                                     : lastErrors.join('\n') || `exit status ${code}`),
        convoyPersist: persist,
        convoyPersistDone: () => (syncing ? new Promise((resolve) => idle.push(resolve)) : Promise.resolve()),
        convoyPixelRatio: pixelRatio,
        convoyTabLock: false,
    };
    window.Module = Module;
    document.addEventListener('visibilitychange', () => {
        if (document.visibilityState === 'hidden') {
            persist();
        }
    });

    unlockOnFirstGesture(Module);

    if ('serviceWorker' in navigator) {
        // A known worker stays as it is; the browser checks sw.js for a new bundle on each visit.
        navigator.serviceWorker.register('sw.js', {scope: './'}).catch((error) => {
            console.warn('convoy: no offline copy (service worker not registered):', error);
        });
    }

    takeGameLock().then((held) => {
        Module.convoyTabLock = held;
        const script = document.createElement('script');
        script.src = kGameScript;
        script.async = false;
        script.onerror = () => showNotice('Convoy could not load',
                                          `${kGameScript} did not load; check the connection and reload.`);
        document.body.appendChild(script);
    });
}

// Resolves to whether this tab holds the origin's single-game lock, held until the page goes.
function takeGameLock() {
    if (navigator.locks && navigator.locks.request) {
        return new Promise((resolve) => {
            navigator.locks.request(kLockName, {ifAvailable: true}, (lock) => {
                resolve(lock !== null);
                // The lock lasts as long as this promise stays pending: the page's life.
                return lock === null ? undefined : new Promise(() => {});
            }).catch((error) => {
                console.warn('convoy: the game lock could not be asked for:', error);
                resolve(true);
            });
        });
    }
    if (typeof BroadcastChannel === 'function') {
        // Ask whether a tab holds the game; one that does answers. Two tabs opened within the
        // answer time can both start: the fallback is only as good as this channel allows.
        return new Promise((resolve) => {
            const channel = new BroadcastChannel(kLockName);
            let answered = false;
            channel.onmessage = (event) => {
                if (event.data === 'held') {
                    answered = true;
                }
            };
            channel.postMessage('who');
            setTimeout(() => {
                if (answered) {
                    channel.close();
                    resolve(false);
                    return;
                }
                channel.onmessage = (event) => {
                    if (event.data === 'who') {
                        channel.postMessage('held');
                    }
                };
                resolve(true);
            }, kChannelAnswerMs);
        });
    }
    return Promise.resolve(true);
}

// Browsers start audio suspended and allow fullscreen only from a user's gesture: the first
// tap or key asks for fullscreen (landscape where the browser lets a page lock it), and every
// gesture resumes any suspended audio context (the game's may be made after the first one).
function unlockOnFirstGesture(Module) {
    const contexts = new Set();
    for (const name of ['AudioContext', 'webkitAudioContext']) {
        const Base = window[name];
        if (typeof Base === 'function') {
            window[name] = class extends Base {
                constructor(...args) {
                    super(...args);
                    contexts.add(this);
                }
            };
        }
    }
    let first = true;
    const onGesture = () => {
        const sdl = Module.SDL2 && Module.SDL2.audioContext;
        for (const context of sdl ? [...contexts, sdl] : contexts) {
            if (context.state === 'suspended') {
                context.resume().catch(() => {});
            }
        }
        if (!first) {
            return;
        }
        first = false;
        const root = document.documentElement;
        if (root.requestFullscreen && !document.fullscreenElement) {
            root.requestFullscreen({navigationUI: 'hide'})
                .then(() => screen.orientation && screen.orientation.lock && screen.orientation.lock('landscape'))
                .catch(() => {});
        }
    };
    // The events that carry a user activation (a touch's pointerdown does not; its touchend does).
    for (const type of ['pointerup', 'touchend', 'keydown']) {
        window.addEventListener(type, onGesture, {capture: true, passive: true});
    }
}
