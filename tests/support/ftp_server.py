#!/usr/bin/env python3
"""An FTP server for Norvalo's tests, on 127.0.0.1 and a free port that it prints first.

--mode ftp (default): pyftpdlib with one user and a home folder; --read-limit throttles what
clients upload (bytes per second); --tls-cert and --tls-key make it offer FTP over TLS ("AUTH
TLS"), without them it refuses that command. --stall-after N: each upload stops being read after N
bytes (what has arrived is written out), as a server whose network or disk stalls in the middle;
--drop-after N: each upload's data and control connections are cut (reset) after N bytes, as a
server that goes away in the middle. --mode silent: accepts connections and never says a
word (for time-outs). --mode record: passes connections on to --target-port and appends every byte
of both directions to --record (what anyone on the network would read). Runs until it is terminated.
"""
import argparse
import logging
import socket
import sys
import threading


def silent():
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.bind(("127.0.0.1", 0))
    listener.listen(16)
    print(listener.getsockname()[1], flush=True)
    held = []
    while True:
        connection, _ = listener.accept()
        held.append(connection)  # kept open, never answered


def record(args):
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.bind(("127.0.0.1", 0))
    listener.listen(16)
    print(listener.getsockname()[1], flush=True)
    lock = threading.Lock()

    def pump(source, target):
        try:
            while True:
                data = source.recv(65536)
                if not data:
                    break
                with lock, open(args.record, "ab") as out:
                    out.write(data)
                target.sendall(data)
        except OSError:
            pass
        finally:
            for end in (source, target):
                try:
                    end.shutdown(socket.SHUT_RDWR)
                except OSError:
                    pass

    while True:
        client, _ = listener.accept()
        server = socket.create_connection(("127.0.0.1", args.target_port))
        threading.Thread(target=pump, args=(client, server), daemon=True).start()
        threading.Thread(target=pump, args=(server, client), daemon=True).start()


def faulty_data_handler(base, stall_after, drop_after):
    import struct

    def reset(sock):
        # A linger time of zero: the close sends a reset, as a connection that is cut.
        try:
            sock.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
        except OSError:
            pass

    class Faulty(base):
        def handle_read(self):
            super().handle_read()
            if self.file_obj is None or self.file_obj.closed:
                return
            if stall_after and self.tot_bytes_received >= stall_after:
                self.file_obj.flush()
                self.del_channel()  # never read again: the client's bytes pile up unread
                print("stalled after %d bytes" % self.tot_bytes_received, file=sys.stderr, flush=True)
            elif drop_after and self.tot_bytes_received >= drop_after:
                self.file_obj.flush()
                print("dropped after %d bytes" % self.tot_bytes_received, file=sys.stderr, flush=True)
                control = self.cmd_channel
                reset(self.socket)
                reset(control.socket)
                control.close()

        handle_read_event = handle_read

    return Faulty


def ftp(args):
    from pyftpdlib.authorizers import DummyAuthorizer
    from pyftpdlib.handlers import FTPHandler, ThrottledDTPHandler
    from pyftpdlib.servers import FTPServer

    base = FTPHandler
    if args.tls_cert:
        from pyftpdlib.handlers import TLS_FTPHandler
        base = TLS_FTPHandler

    logging.basicConfig(stream=sys.stderr, level=logging.INFO, format="%(message)s")
    authorizer = DummyAuthorizer()
    authorizer.add_user(args.user, args.password, args.home, perm=args.perm)

    class Handler(base):
        pass

    if args.tls_cert:
        from pyftpdlib.handlers import TLS_DTPHandler

        class DataHandler(TLS_DTPHandler):
            # pyftpdlib 1.5.7 drops a data connection that reads while its TLS handshake is still
            # under way (clients that start the handshake at once, as libcurl does); later
            # releases count that state as readable, and so does this one.
            def readable(self):
                return self._ssl_accepting or super().readable()

        Handler.certfile = args.tls_cert
        Handler.keyfile = args.tls_key
        Handler.dtp_handler = DataHandler

    Handler.authorizer = authorizer
    Handler.auth_failed_timeout = 0  # answer a wrong password at once
    Handler.banner = "Norvalo test server ready."
    if args.read_limit > 0:
        class Throttled(ThrottledDTPHandler):
            pass
        Throttled.read_limit = args.read_limit
        Handler.dtp_handler = Throttled
    if args.stall_after > 0 or args.drop_after > 0:
        Handler.dtp_handler = faulty_data_handler(Handler.dtp_handler, args.stall_after, args.drop_after)

    server = FTPServer(("127.0.0.1", 0), Handler)
    print(server.socket.getsockname()[1], flush=True)
    server.serve_forever(handle_exit=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--mode", choices=["ftp", "silent", "record"], default="ftp")
    parser.add_argument("--user", default="norvalo")
    parser.add_argument("--password", default="")
    parser.add_argument("--home", default=".")
    parser.add_argument("--perm", default="elradfmwMT")
    parser.add_argument("--read-limit", type=int, default=0)
    parser.add_argument("--stall-after", type=int, default=0)
    parser.add_argument("--drop-after", type=int, default=0)
    parser.add_argument("--tls-cert", default="")
    parser.add_argument("--tls-key", default="")
    parser.add_argument("--target-port", type=int, default=0)
    parser.add_argument("--record", default="")
    args = parser.parse_args()
    if args.mode == "silent":
        silent()
    elif args.mode == "record":
        record(args)
    else:
        ftp(args)


if __name__ == "__main__":
    main()
