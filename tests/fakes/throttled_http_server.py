#!/usr/bin/env python3
"""Serves the files of a directory on 127.0.0.1 at a capped rate, with byte
ranges, so that a download takes long enough to be cut short and resumed.

    throttled_http_server.py DIRECTORY BYTES_PER_SECOND

Prints "port N" once it listens, and "resumed NAME at BYTE" for each request
that asks for a file from somewhere after its start. Each connection gets the
rate on its own.
"""
import http.server
import os
import re
import sys
import time

directory, rate = sys.argv[1], int(sys.argv[2])
CHUNK = 1024


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def send_body(self, head_only):
        name = os.path.basename(self.path.split("?")[0])
        path = os.path.join(directory, name)
        if not name or not os.path.isfile(path):
            self.send_error(404)
            return
        size = os.path.getsize(path)
        start, end = 0, size - 1
        match = re.match(r"bytes=(\d*)-(\d*)$", self.headers.get("Range", ""))
        if match and match.group(1):
            start = int(match.group(1))
            if match.group(2):
                end = min(int(match.group(2)), size - 1)
        if start >= size:
            self.send_response(416)
            self.send_header("Content-Range", "bytes */%d" % size)
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        if start > 0 and not head_only:
            print("resumed %s at %d" % (name, start), flush=True)
        self.send_response(206 if match else 200)
        self.send_header("Content-Type", "video/mp4")
        self.send_header("Accept-Ranges", "bytes")
        self.send_header("Content-Length", str(end - start + 1))
        if match:
            self.send_header("Content-Range", "bytes %d-%d/%d" % (start, end, size))
        self.end_headers()
        if head_only:
            return
        with open(path, "rb") as media:
            media.seek(start)
            left = end - start + 1
            while left > 0:
                data = media.read(min(CHUNK, left))
                if not data:
                    break
                try:
                    self.wfile.write(data)
                except (BrokenPipeError, ConnectionResetError):
                    return
                left -= len(data)
                time.sleep(len(data) / rate)

    def do_GET(self):
        self.send_body(False)

    def do_HEAD(self):
        self.send_body(True)


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
server.daemon_threads = True
print("port %d" % server.server_address[1], flush=True)
server.serve_forever()
