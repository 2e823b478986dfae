#!/usr/bin/env python3
"""serve.py COMMAND...: serves the documents of the network tests on the loopback, on a port that the kernel
picks, and runs COMMAND with the server's URL as one more argument. COMMAND runs xmlhost with its trace on:
each failed parse must tell there why it failed. Exits 1 if the command fails or a reason is missing."""

import http.server
import os
import subprocess
import sys
import threading

LONG_TEXT = 'abcdefghij' * 20_000

DOCUMENTS = {
    '/docs/large.xml': '<r>' + ''.join(f'<i>{n}</i>' for n in range(100_000)) + '</r>',
    '/docs/entity.xml': '<!DOCTYPE r SYSTEM "large.dtd"><r>&e;</r>',
    '/docs/large.dtd': '<!ENTITY e SYSTEM "large.txt"><!-- ' + 'd' * 200_000 + ' -->',
    '/docs/large.txt': LONG_TEXT,
    '/docs/absent-dtd.xml': '<!DOCTYPE r SYSTEM "absent.dtd"><r/>',
    '/docs/away-dtd.xml': '<!DOCTYPE r SYSTEM "away.dtd"><r/>',
    '/outside.dtd': '<!ENTITY e "outside">',
}

# Each hop of a redirect is judged as the URL that it leads to.
REDIRECTS = {
    '/docs/moved.xml': '/docs/sub/../large.xml',
    '/docs/away.dtd': '../outside.dtd',
}

# What the trace must say of each document that is not there, after "xerces message: ".
REASONS = [
    "unable to read from socket for URL '{server}/docs/absent.xml: the server answered with HTTP status 404'",
    "unable to read from socket for URL '{server}/docs/absent.dtd: the server answered with HTTP status 404'",
    "{server}/docs/away.dtd: redirected to {server}/outside.dtd: refused: lies outside the document's folder",
]


class Documents(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        if self.path in REDIRECTS:
            self.send_response(302)
            self.send_header('Location', REDIRECTS[self.path])
            self.send_header('Content-Length', '0')
            self.end_headers()
            return
        body = DOCUMENTS.get(self.path)
        self.send_response(200 if body is not None else 404)
        data = (body if body is not None else 'absent').encode()
        self.send_header('Content-Length', str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def log_message(self, *arguments):
        pass


def main():
    server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), Documents)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    url = f'http://127.0.0.1:{server.server_address[1]}'
    # The server is on the loopback, where no proxy is wanted.
    environment = dict(os.environ, LC_ALL='C', no_proxy='127.0.0.1')
    run = subprocess.run(sys.argv[1:] + [url], capture_output=True, text=True, env=environment, check=False)
    server.shutdown()

    missing = [reason for reason in (r.format(server=url) for r in REASONS) if reason not in run.stderr]
    if run.returncode == 0 and not missing:
        return 0
    sys.stdout.write(run.stdout)
    sys.stdout.write(''.join(line for line in run.stderr.splitlines(True) if 'xerces message' in line
                             or not line.startswith('[trace]')))
    for reason in missing:
        print(f'the trace does not say: {reason}')
    return 1


if __name__ == '__main__':
    sys.exit(main())
