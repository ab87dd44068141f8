#!/usr/bin/env python3
"""An FTP server for Norvalo's tests, on 127.0.0.1 and a free port that it prints first.

--mode ftp (default): pyftpdlib with one user and a home folder; --read-limit throttles what
clients upload (bytes per second). --mode silent: accepts connections and never says a word
(for time-outs). Runs until it is terminated.
"""
import argparse
import logging
import socket
import sys
import time


def silent():
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.bind(("127.0.0.1", 0))
    listener.listen(16)
    print(listener.getsockname()[1], flush=True)
    held = []
    while True:
        connection, _ = listener.accept()
        held.append(connection)  # kept open, never answered


def ftp(args):
    from pyftpdlib.authorizers import DummyAuthorizer
    from pyftpdlib.handlers import FTPHandler, ThrottledDTPHandler
    from pyftpdlib.servers import FTPServer

    logging.basicConfig(stream=sys.stderr, level=logging.INFO, format="%(message)s")
    authorizer = DummyAuthorizer()
    authorizer.add_user(args.user, args.password, args.home, perm=args.perm)

    class Handler(FTPHandler):
        pass

    Handler.authorizer = authorizer
    Handler.auth_failed_timeout = 0  # answer a wrong password at once
    Handler.banner = "Norvalo test server ready."
    if args.read_limit > 0:
        class Throttled(ThrottledDTPHandler):
            pass
        Throttled.read_limit = args.read_limit
        Handler.dtp_handler = Throttled

    server = FTPServer(("127.0.0.1", 0), Handler)
    print(server.socket.getsockname()[1], flush=True)
    server.serve_forever(handle_exit=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--mode", choices=["ftp", "silent"], default="ftp")
    parser.add_argument("--user", default="norvalo")
    parser.add_argument("--password", default="")
    parser.add_argument("--home", default=".")
    parser.add_argument("--perm", default="elradfmwMT")
    parser.add_argument("--read-limit", type=int, default=0)
    args = parser.parse_args()
    if args.mode == "silent":
        silent()
    else:
        ftp(args)


if __name__ == "__main__":
    main()
