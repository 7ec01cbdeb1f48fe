#!/usr/bin/env python3
"""Serves a folder over HTTP on 127.0.0.1 and says where in one line once it listens.

A file with a precompressed copy beside it (FILE.br, FILE.gz) is sent as that copy,
with its Content-Encoding, to a browser that accepts the coding; otherwise as it is.

usage: web-serve.py FOLDER PORT   (PORT 0 takes a free port; the line names it)
"""
import datetime
import email.utils
import functools
import http.server
import os
import sys
import urllib.parse

# The precompressed copies, in the order they are preferred.
COPIES = (('br', '.br'), ('gzip', '.gz'))


def coding_weights(accept_encoding):
    """Each content coding an Accept-Encoding value names, with its weight (q)."""
    weights = {}
    for item in accept_encoding.split(','):
        name, _, parameters = item.partition(';')
        name = name.strip().lower()
        if not name:
            continue
        weight = 1.0
        for parameter in parameters.split(';'):
            key, _, value = parameter.partition('=')
            if key.strip().lower() == 'q':
                try:
                    weight = float(value)
                except ValueError:
                    weight = 0.0
        weights[name] = weight
    return weights


class SiteHandler(http.server.SimpleHTTPRequestHandler):
    # WebAssembly compiles while it downloads only when served with its own type.
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      '.wasm': 'application/wasm', '.js': 'text/javascript', '.html': 'text/html',
                      '.webmanifest': 'application/manifest+json', '.png': 'image/png'}

    def chosen_copy(self, path):
        """The coding and the file to send for path: a precompressed copy the browser accepts, or path itself."""
        weights = coding_weights(self.headers.get('Accept-Encoding', ''))
        for coding, suffix in COPIES:
            if weights.get(coding, weights.get('*', 0.0)) > 0 and os.path.isfile(path + suffix):
                return coding, path + suffix
        return None, path

    def unchanged_since_asked(self, modified):
        """True when If-Modified-Since (without If-None-Match) is no older than the file."""
        if 'If-Modified-Since' not in self.headers or 'If-None-Match' in self.headers:
            return False
        try:
            asked = email.utils.parsedate_to_datetime(self.headers['If-Modified-Since'])
        except (TypeError, IndexError, OverflowError, ValueError):
            return False
        if asked.tzinfo is None:
            asked = asked.replace(tzinfo=datetime.timezone.utc)
        return datetime.datetime.fromtimestamp(int(modified), datetime.timezone.utc) <= asked

    def send_head(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path) and urllib.parse.urlsplit(self.path).path.endswith('/'):
            path = os.path.join(path, 'index.html')
        if not os.path.isfile(path):
            return super().send_head()  # folders without their slash, listings and errors
        coding, sent = self.chosen_copy(path)
        try:
            file = open(sent, 'rb')
        except OSError:
            self.send_error(http.server.HTTPStatus.NOT_FOUND, 'File not found')
            return None
        status = os.fstat(file.fileno())
        if self.unchanged_since_asked(status.st_mtime):
            file.close()
            self.send_response(http.server.HTTPStatus.NOT_MODIFIED)
            self.send_header('Vary', 'Accept-Encoding')
            self.end_headers()
            return None
        self.send_response(http.server.HTTPStatus.OK)
        self.send_header('Content-Type', self.guess_type(path))
        if coding:
            self.send_header('Content-Encoding', coding)
        self.send_header('Vary', 'Accept-Encoding')
        self.send_header('Content-Length', str(status.st_size))
        self.send_header('Last-Modified', self.date_time_string(status.st_mtime))
        self.end_headers()
        return file

    def log_message(self, format, *args):
        pass


def main(argv):
    if len(argv) == 2 and argv[1] in ('-h', '--help'):
        print(__doc__.strip())
        return 0
    if len(argv) != 3 or not argv[2].isdigit():
        print('usage: web-serve.py FOLDER PORT', file=sys.stderr)
        return 2
    handler = functools.partial(SiteHandler, directory=argv[1])
    try:
        server = http.server.ThreadingHTTPServer(('127.0.0.1', int(argv[2])), handler)
    except OSError as error:
        print(f'web-serve.py: cannot listen on 127.0.0.1:{argv[2]}: {error.strerror}', file=sys.stderr)
        return 1
    print(f'Serving the demo on http://127.0.0.1:{server.server_address[1]}/ (Ctrl-C stops).', flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
