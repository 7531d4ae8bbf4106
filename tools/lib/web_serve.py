#!/usr/bin/env python3
"""Serves the browser site as a static host should: web_serve.py SITE [PORT]

Each file goes out as its precompressed copy beside it (NAME.br, else
NAME.gz) when the browser accepts that encoding, with the original's type;
the build's folder (named after its digest, so its files never change) is
cached for a year as immutable, and everything else (index.html, sw.js,
version.json) is revalidated on every use. A share posted to /share that
no service worker took (one not yet installed) is sent on to the page.
"""
import http.server
import os
import re
import sys

TYPES = {
    '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8',
    '.css': 'text/css; charset=utf-8', '.json': 'application/json',
    '.webmanifest': 'application/manifest+json', '.wasm': 'application/wasm',
    '.png': 'image/png', '.svg': 'image/svg+xml', '.cpp': 'text/plain; charset=utf-8',
    '.txt': 'text/plain; charset=utf-8',
}
BUILD_FOLDER = re.compile(r'^/[0-9a-f]{16}/')
ENCODINGS = (('br', '.br'), ('gzip', '.gz'))


class Handler(http.server.SimpleHTTPRequestHandler):
    """Static files with their precompressed copies and cache headers."""

    def send_head(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            if not self.path.split('?')[0].endswith('/'):
                return super().send_head()   # the redirect to the folder's /
            path = os.path.join(path, 'index.html')
        if not os.path.isfile(path):
            self.send_error(404)
            return None
        accepted = self.headers.get('Accept-Encoding', '')
        encoding, sent = None, path
        for name, suffix in ENCODINGS:
            if re.search(r'\b%s\b' % name, accepted) and os.path.isfile(path + suffix):
                encoding, sent = name, path + suffix
                break
        f = open(sent, 'rb')
        self.send_response(200)
        self.send_header('Content-Type', TYPES.get(os.path.splitext(path)[1], 'application/octet-stream'))
        self.send_header('Content-Length', str(os.fstat(f.fileno()).st_size))
        if encoding:
            self.send_header('Content-Encoding', encoding)
        self.send_header('Vary', 'Accept-Encoding')
        if BUILD_FOLDER.match(self.path):
            self.send_header('Cache-Control', 'public, max-age=31536000, immutable')
        else:
            self.send_header('Cache-Control', 'no-cache')
        self.send_header('X-Content-Type-Options', 'nosniff')
        self.end_headers()
        return f

    def do_POST(self):
        """A share the service worker did not take: on to the page."""
        if self.path.split('?')[0] != '/share':
            self.send_error(405)
            return
        self.rfile.read(int(self.headers.get('Content-Length') or 0))
        self.send_response(303)
        self.send_header('Location', '/')
        self.send_header('Content-Length', '0')
        self.end_headers()


def main():
    site = sys.argv[1]
    port = int(sys.argv[2]) if len(sys.argv) > 2 else 8052
    handler = lambda *a, **k: Handler(*a, directory=site, **k)  # noqa: E731
    server = http.server.ThreadingHTTPServer(('127.0.0.1', port), handler)
    print('serving %s at http://127.0.0.1:%d/' % (site, server.server_address[1]), flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == '__main__':
    main()
