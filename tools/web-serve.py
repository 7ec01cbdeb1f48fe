#!/usr/bin/env python3
"""Serves a folder over HTTP on 127.0.0.1 and says where in one line once it listens.

usage: web-serve.py FOLDER PORT   (PORT 0 takes a free port; the line names it)
"""
import functools
import http.server
import sys


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    # WebAssembly compiles while it downloads only when served with its own type.
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      '.wasm': 'application/wasm', '.js': 'text/javascript',
                      '.data': 'application/octet-stream'}

    def log_message(self, format, *args):
        pass


def main(argv):
    if len(argv) == 2 and argv[1] in ('-h', '--help'):
        print(__doc__.strip())
        return 0
    if len(argv) != 3 or not argv[2].isdigit():
        print('usage: web-serve.py FOLDER PORT', file=sys.stderr)
        return 2
    handler = functools.partial(QuietHandler, directory=argv[1])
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
