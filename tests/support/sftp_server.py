#!/usr/bin/env python3
"""An SFTP server for Norvalo's tests, on 127.0.0.1 and a free port that it prints first.

Paramiko with one user and password, and a host key of its own: --host-key names an ECDSA key
file, made when it does not exist (its public line is written beside it, with the suffix .pub).
The user's files live under --home, which the client sees as "/" (its login folder). Nothing of
the machine's own accounts or SSH server is touched. Logins and file operations go to standard
error. --no-rename-over: a rename onto a name that exists fails, as it does with OpenSSH's
sftp-server (which links the new name and refuses an existing one). Runs until it is terminated.
"""
import argparse
import logging
import os
import posixpath
import socket
import sys
import threading

import paramiko


def load_host_key(path):
    if os.path.exists(path):
        return paramiko.ECDSAKey(filename=path)
    key = paramiko.ECDSAKey.generate(bits=256)
    key.write_private_key_file(path)
    with open(path + ".pub", "w") as public:
        public.write("%s %s\n" % (key.get_name(), key.get_base64()))
    return key


class Server(paramiko.ServerInterface):
    def __init__(self, user, password):
        self.user = user
        self.password = password

    def get_allowed_auths(self, username):
        return "password"

    def check_auth_password(self, username, password):
        if username == self.user and password == self.password:
            print("login ok %s" % username, file=sys.stderr, flush=True)
            return paramiko.AUTH_SUCCESSFUL
        print("login failed %s" % username, file=sys.stderr, flush=True)
        return paramiko.AUTH_FAILED

    def check_channel_request(self, kind, chanid):
        if kind == "session":
            return paramiko.OPEN_SUCCEEDED
        return paramiko.OPEN_FAILED_ADMINISTRATIVELY_PROHIBITED


class Handle(paramiko.SFTPHandle):
    def stat(self):
        try:
            return paramiko.SFTPAttributes.from_stat(os.fstat(self.readfile.fileno()))
        except OSError as error:
            return paramiko.SFTPServer.convert_errno(error.errno)

    def chattr(self, attr):
        return paramiko.SFTP_OK


class Files(paramiko.SFTPServerInterface):
    root = "."
    rename_over = True

    def canonicalize(self, path):
        return posixpath.normpath(posixpath.join("/", path))

    def _real(self, path):
        return os.path.join(self.root, self.canonicalize(path).lstrip("/"))

    def list_folder(self, path):
        real = self._real(path)
        try:
            entries = []
            for name in os.listdir(real):
                attributes = paramiko.SFTPAttributes.from_stat(os.stat(os.path.join(real, name)))
                attributes.filename = name
                entries.append(attributes)
            return entries
        except OSError as error:
            return paramiko.SFTPServer.convert_errno(error.errno)

    def stat(self, path):
        try:
            return paramiko.SFTPAttributes.from_stat(os.stat(self._real(path)))
        except OSError as error:
            return paramiko.SFTPServer.convert_errno(error.errno)

    lstat = stat

    def open(self, path, flags, attr):
        real = self._real(path)
        try:
            fd = os.open(real, flags, 0o600)
        except OSError as error:
            return paramiko.SFTPServer.convert_errno(error.errno)
        if flags & os.O_WRONLY:
            mode = "ab" if flags & os.O_APPEND else "wb"
        elif flags & os.O_RDWR:
            mode = "a+b" if flags & os.O_APPEND else "r+b"
        else:
            mode = "rb"
        handle = Handle(flags)
        handle.filename = real
        handle.readfile = handle.writefile = os.fdopen(fd, mode)
        print("open %s" % self.canonicalize(path), file=sys.stderr, flush=True)
        return handle

    def remove(self, path):
        try:
            os.remove(self._real(path))
        except OSError as error:
            return paramiko.SFTPServer.convert_errno(error.errno)
        print("remove %s" % self.canonicalize(path), file=sys.stderr, flush=True)
        return paramiko.SFTP_OK

    def rename(self, oldpath, newpath):
        if not self.rename_over and os.path.lexists(self._real(newpath)):
            print("rename refused %s" % self.canonicalize(newpath), file=sys.stderr, flush=True)
            return paramiko.SFTP_FAILURE
        try:
            os.rename(self._real(oldpath), self._real(newpath))
        except OSError as error:
            return paramiko.SFTPServer.convert_errno(error.errno)
        print("rename %s %s" % (self.canonicalize(oldpath), self.canonicalize(newpath)), file=sys.stderr, flush=True)
        return paramiko.SFTP_OK

    def mkdir(self, path, attr):
        try:
            os.mkdir(self._real(path))
        except OSError as error:
            return paramiko.SFTPServer.convert_errno(error.errno)
        print("mkdir %s" % self.canonicalize(path), file=sys.stderr, flush=True)
        return paramiko.SFTP_OK

    def rmdir(self, path):
        try:
            os.rmdir(self._real(path))
        except OSError as error:
            return paramiko.SFTPServer.convert_errno(error.errno)
        return paramiko.SFTP_OK

    def chattr(self, path, attr):
        return paramiko.SFTP_OK

    setstat = chattr


def serve(connection, host_key, args):
    transport = paramiko.Transport(connection)
    transport.add_server_key(host_key)
    transport.set_subsystem_handler("sftp", paramiko.SFTPServer, Files)
    try:
        transport.start_server(server=Server(args.user, args.password))
    except (paramiko.SSHException, EOFError, OSError):
        return
    transport.join()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--user", default="norvalo")
    parser.add_argument("--password", default="")
    parser.add_argument("--home", default=".")
    parser.add_argument("--host-key", required=True)
    parser.add_argument("--no-rename-over", action="store_true")
    args = parser.parse_args()
    logging.basicConfig(stream=sys.stderr, level=logging.WARNING)
    Files.root = os.path.abspath(args.home)
    Files.rename_over = not args.no_rename_over
    host_key = load_host_key(args.host_key)

    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", 0))
    listener.listen(16)
    print(listener.getsockname()[1], flush=True)
    while True:
        connection, _ = listener.accept()
        threading.Thread(target=serve, args=(connection, host_key, args), daemon=True).start()


if __name__ == "__main__":
    main()
