# A real FTP server on loopback for the archive engine's FTP tests:
#   python3 ftpserver.py ROOT
# prints its port and serves until it is ended. User "pluvo" may write, "bralec" only read;
# files whose names begin with "poln" fill the disk after 5000 bytes. The PASV replies name
# another address (192.0.2.1), which the client must not follow.
import errno
import os
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.filesystems import AbstractedFS
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer


class FullFile:
    def __init__(self, f, room):
        self._f = f
        self._room = room

    def write(self, data):
        if len(data) > self._room:
            raise OSError(errno.ENOSPC, "No space left on device")
        self._room -= len(data)
        return self._f.write(data)

    def __getattr__(self, name):
        return getattr(self._f, name)


class FillingFS(AbstractedFS):
    def open(self, filename, mode):
        f = super().open(filename, mode)
        if "w" in mode and os.path.basename(filename).startswith("poln"):
            return FullFile(f, 5000)
        return f


def main():
    root = sys.argv[1]
    authorizer = DummyAuthorizer()
    authorizer.add_user("pluvo", "ge slo", root, perm="elradfmwMT")
    authorizer.add_user("bralec", "beri", root, perm="elr")
    handler = FTPHandler
    handler.authorizer = authorizer
    handler.abstracted_fs = FillingFS
    handler.masquerade_address = "192.0.2.1"
    server = FTPServer(("127.0.0.1", 0), handler)
    print(server.socket.getsockname()[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
