// The servers of the browser checks, the benchmark and the audit: a static
// file server on localhost whose mounts (URL prefixes) serve one folder
// each, and the site's own server, tools/lib/web_serve.py.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.mjs': 'text/javascript',
  '.wasm': 'application/wasm', '.png': 'image/png', '.cpp': 'text/plain; charset=utf-8',
  '.css': 'text/css', '.json': 'application/json', '.webmanifest': 'application/manifest+json',
};

// Serves MOUNTS ({'/prefix/': folder}) on a free port, every answer with
// HEADERS besides its type; resolves to the server and its address.
export function serve(folders, headers = {}) {
  const mounts = {};
  for (const prefix in folders) mounts[prefix] = path.resolve(folders[prefix]);
  const prefixes = Object.keys(mounts).sort((a, b) => b.length - a.length);
  const server = http.createServer((request, response) => {
    let name = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
    const prefix = prefixes.find((p) => name.startsWith(p));
    if (name.endsWith('/')) name += 'index.html';
    const file = path.join(mounts[prefix], path.normalize(name.slice(prefix.length)));
    if (!file.startsWith(mounts[prefix])) {
      response.writeHead(403);
      response.end();
      return;
    }
    fs.readFile(file, (error, data) => {
      if (error) {
        response.writeHead(404);
        response.end();
        return;
      }
      response.writeHead(200, { ...headers, 'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream' });
      response.end(data);
    });
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () =>
      resolve({ server, url: `http://127.0.0.1:${server.address().port}/` }));
  });
}

// Starts tools/lib/web_serve.py (from the checkout at ROOT) on SITE, its
// errors to STDERR ('inherit' or 'ignore'): the server and its address.
export function serveSite(root, site, stderr = 'ignore') {
  const server = spawn('python3', ['-u', path.join(root, 'tools/lib/web_serve.py'), site, '0'],
    { stdio: ['ignore', 'pipe', stderr] });
  return new Promise((resolve, reject) => {
    server.stdout.on('data', (d) => {
      const found = /at (http:\S+)/.exec(String(d));
      if (found) resolve({ server, url: found[1] });
    });
    server.on('exit', () => reject(new Error('web_serve.py ended')));
  });
}
