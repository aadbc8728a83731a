// A static file server for a bundle directory on 127.0.0.1 (a port the system picks), with the
// MIME types the browser insists on (application/wasm for streaming compilation). stop() closes
// it and every open connection, so that a test can take the site away mid-visit.
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';

const kTypes = {
    '.html': 'text/html; charset=utf-8',
    '.js': 'text/javascript; charset=utf-8',
    '.mjs': 'text/javascript; charset=utf-8',
    '.wasm': 'application/wasm',
    '.data': 'application/octet-stream',
    '.webmanifest': 'application/manifest+json',
    '.json': 'application/json',
    '.png': 'image/png',
    '.svg': 'image/svg+xml',
    '.css': 'text/css; charset=utf-8',
};

export async function startServer(root, port = 0) {
    const base = path.resolve(root);
    const sockets = new Set();
    const requests = [];
    const server = http.createServer((req, res) => {
        const url = new URL(req.url, 'http://127.0.0.1');
        requests.push(url.pathname);
        let name;
        try {
            name = decodeURIComponent(url.pathname);
        } catch {
            res.writeHead(400).end('bad path\n');
            return;
        }
        if (name.endsWith('/')) {
            name += 'index.html';
        }
        const file = path.join(base, path.normalize(name));
        if (file !== base && !file.startsWith(base + path.sep)) {
            res.writeHead(403).end('outside the bundle\n');
            return;
        }
        fs.stat(file, (error, stat) => {
            if (error || !stat.isFile()) {
                res.writeHead(404, {'Content-Type': 'text/plain'}).end(`not found: ${name}\n`);
                return;
            }
            res.writeHead(200, {
                'Content-Type': kTypes[path.extname(file)] || 'application/octet-stream',
                'Content-Length': stat.size,
                // Only the service worker may keep copies: the offline visit must not pass
                // thanks to the HTTP cache.
                'Cache-Control': 'no-store',
            });
            if (req.method === 'HEAD') {
                res.end();
            } else {
                fs.createReadStream(file).pipe(res);
            }
        });
    });
    server.on('connection', (socket) => {
        sockets.add(socket);
        socket.on('close', () => sockets.delete(socket));
    });
    await new Promise((resolve, reject) => {
        server.once('error', reject);
        server.listen(port, '127.0.0.1', resolve);
    });
    const address = server.address();
    return {
        port: address.port,
        url: `http://127.0.0.1:${address.port}/`,
        requests,
        stop: () => new Promise((resolve) => {
            server.close(() => resolve());
            for (const socket of sockets) {
                socket.destroy();
            }
        }),
    };
}
