// Everything a page writes to its console (and its uncaught errors), kept in order, with waits
// for a line that matches. A failed wait names what was awaited and shows the last lines.
export class ConsoleLog {
    constructor(page, label) {
        this.label = label;
        this.lines = [];
        this.waiters = new Set();
        page.on('console', (message) => this.add(message.type(), message.text()));
        page.on('pageerror', (error) => this.add('pageerror', String(error && error.message || error)));
    }

    add(type, text) {
        this.lines.push({type, text});
        for (const waiter of [...this.waiters]) {
            waiter();
        }
    }

    // The position of the next line: waits starting there see only lines written after it.
    mark() {
        return this.lines.length;
    }

    find(predicate, from = 0) {
        for (let i = from; i < this.lines.length; ++i) {
            const found = predicate(this.lines[i].text, this.lines[i].type);
            if (found) {
                return found === true ? this.lines[i].text : found;
            }
        }
        return null;
    }

    // Resolves with the first line from `from` on for which predicate(text, type) is truthy
    // (with the predicate's value when that is not just true).
    waitFor(what, predicate, {from = 0, timeoutMs = 30000} = {}) {
        return new Promise((resolve, reject) => {
            let next = from;
            const check = () => {
                for (; next < this.lines.length; ++next) {
                    const found = predicate(this.lines[next].text, this.lines[next].type);
                    if (found) {
                        done();
                        resolve(found === true ? this.lines[next].text : found);
                        return;
                    }
                }
            };
            const timer = setTimeout(() => {
                done();
                reject(new Error(`${this.label}: no ${what} within ${timeoutMs / 1000} s\n${this.tail()}`));
            }, timeoutMs);
            const done = () => {
                clearTimeout(timer);
                this.waiters.delete(check);
            };
            this.waiters.add(check);
            check();
        });
    }

    tail(count = 20) {
        const shown = this.lines.slice(-count).map((l) => `    [${l.type}] ${l.text.slice(0, 300)}`);
        return `  last console lines of ${this.label}:\n` + (shown.join('\n') || '    (none)');
    }
}

// The game's summary line at the end of a run: a JSON object with a "result".
export function parseSummary(text) {
    if (!text.startsWith('{')) {
        return null;
    }
    try {
        const value = JSON.parse(text);
        return value && typeof value === 'object' && 'result' in value ? value : null;
    } catch {
        return null;
    }
}
