"""Hands a report to VURNA, the print-preview server of the user's desktop
session, as one conversation. Standard library only; the same calls as the
C library libvurna-client.

    import vurna_client
    c = vurna_client.connect()        # checks the runtime folder and the server's user
    c.open()                          # vurna_client.Busy while another conversation is open
    c.exec("SETPAGE(80,60,VERTICAL)")
    c.exec("PRINT(Total due)")
    print(c.close())                  # 2: the commands VURNA confirmed

Every failure raises a subclass of vurna_client.Error whose status names it
as the C library does ("no_server", "unsafe", "busy", "refused", "lost",
"bad_answer", "too_long", "misuse", "system", "timeout") and whose text says
in one line what failed and why. connect(timeout=SECONDS) bounds every wait
of the connection (taking it, taking the commands, each answer), as
vurna_set_timeout() does in C; past it Timeout is raised. Before it sends a byte, connect() checks that the
runtime folder is a real folder of the user's own that neither its group
nor others may write to, and that the server on the socket runs as the same
user; otherwise it raises Unsafe.
"""

import errno
import os
import pwd
import socket
import stat
import struct
import time
from typing import Optional, Tuple, Union

__all__ = ["connect", "Client", "Error", "NoServer", "Unsafe", "Busy", "Refused", "Lost",
           "BadAnswer", "TooLong", "Misuse", "SystemFailure", "Timeout", "MAX_COMMAND_BYTES",
           "choose_runtime_folder"]

Text = Union[str, bytes, bytearray]

# A line of 1 MiB on the wire less the "EXEC " before the command.
MAX_COMMAND_BYTES = 1048571
# The same for the folder of a FOLDER message, less its "FOLDER ".
_MAX_FOLDER_BYTES = 1048569
TOPIC = "System"
_SERVICE = "VURNA"
# The wire's messages and answers (the C library takes them from VURNA's
# wire module; a test holds these equal to it).
_OPEN = b"OPEN"
_EXEC = b"EXEC"
_FOLDER = b"FOLDER"
_CLOSE = b"CLOSE"
_WINDOW = b"WINDOW"
_OK = "OK"
_REFUSED = "REFUSED"
_ERROR = "ERROR"
_REFUSED_BUSY = "busy"
_FLUSH_BYTES = 64 * 1024
_MAX_ANSWER_BYTES = 4096


class Error(Exception):
    """A failed call; str(error) says what failed and why."""
    status = "error"

    def __init__(self, message: str, answer: str = "") -> None:
        super().__init__(message)
        self.answer = answer


class NoServer(Error):
    """Nothing listens on the socket (no VURNA runs for this user)."""
    status = "no_server"


class Unsafe(Error):
    """The runtime folder or the server is not the user's own: nothing was sent."""
    status = "unsafe"


class Busy(Error):
    """Another conversation is open; try again later."""
    status = "busy"


class Refused(Error):
    """VURNA refused the conversation for another reason (see answer)."""
    status = "refused"


class Lost(Error):
    """The connection broke before VURNA answered."""
    status = "lost"


class BadAnswer(Error):
    """VURNA answered ERROR, something unexpected, or another count."""
    status = "bad_answer"


class TooLong(Error):
    """A command longer than MAX_COMMAND_BYTES: not sent, the conversation goes on."""
    status = "too_long"


class Misuse(Error):
    """A call out of order, or a text holding a line end: nothing was sent."""
    status = "misuse"


class SystemFailure(Error):
    """The system refused a resource (a socket)."""
    status = "system"


class Timeout(Error):
    """VURNA did not take the connection, the commands or did not answer
    within the time given to connect(); the connection ended."""
    status = "timeout"


def _without_trailing_slashes(folder: str) -> str:
    return folder.rstrip("/") or "/"


def _unfit_reason(folder: str) -> str:
    try:
        st = os.lstat(folder)
    except OSError as e:
        return "the runtime folder %s: %s" % (folder, e.strerror)
    return unsafe_folder_reason(folder, st, os.getuid())


def choose_runtime_folder() -> Tuple[str, str]:
    """The folder VURNA serves in, by the server's own rule (vurna(1), THE
    CONVERSATION SERVICE), and why $XDG_RUNTIME_DIR was passed over (""
    when it was not)."""
    fallback = "/tmp/vurna-%d" % os.getuid()
    xdg = os.environ.get("XDG_RUNTIME_DIR")
    if not xdg:
        login = "/run/user/%d" % os.getuid()
        reason = _unfit_reason(login)
        return (fallback, "XDG_RUNTIME_DIR is unset and " + reason) if reason else (login, "")
    folder = _without_trailing_slashes(xdg)
    reason = _unfit_reason(folder)
    return (fallback, reason) if reason else (folder, "")


def unsafe_folder_reason(folder: str, st: os.stat_result, uid: int) -> str:
    """Why a folder with these attributes may not hold the user's socket, or ""."""
    if stat.S_ISLNK(st.st_mode):
        return "the runtime folder %s is a symbolic link" % folder
    if not stat.S_ISDIR(st.st_mode):
        return "the runtime folder %s is not a folder" % folder
    if st.st_uid != uid:
        why = "the runtime folder %s belongs to user %d, not to this user (%d)" % (
            folder, st.st_uid, uid)
        if folder != "/tmp/vurna-%d" % uid:
            return why
        try:
            owner = "user " + pwd.getpwuid(st.st_uid).pw_name
        except KeyError:
            owner = "user %d" % st.st_uid
        return why + (": %s made it first; have that user or the administrator remove it, or set "
                      "XDG_RUNTIME_DIR to a folder of your own with mode 0700" % owner)
    if st.st_mode & (stat.S_IWGRP | stat.S_IWOTH):
        return "the runtime folder %s can be written by others (mode %04o)" % (
            folder, stat.S_IMODE(st.st_mode))
    return ""


def _digits(text: str) -> bool:
    return bool(text) and all("0" <= c <= "9" for c in text)


def _confirmed_count(answer: str) -> Tuple[int, int]:
    """The n and w of an "OK <n>" or "OK <n> <w>" answer (ASCII digits
    only), -1 for each that is not there."""
    prefix = _OK + " "
    if not answer.startswith(prefix):
        return -1, -1
    numbers = answer[len(prefix):].split(" ")
    if len(numbers) > 2 or not all(_digits(n) for n in numbers):
        return -1, -1
    return int(numbers[0]), int(numbers[1]) if len(numbers) == 2 else -1


def _check_folder(folder: str) -> None:
    try:
        st = os.lstat(folder)
    except OSError as e:
        raise NoServer("no VURNA server is running (the runtime folder %s: %s)"
                       % (folder, e.strerror)) from None
    reason = unsafe_folder_reason(folder, st, os.getuid())
    if reason:
        raise Unsafe("refused to send: " + reason)


def _check_peer(sock: socket.socket, path: str) -> None:
    peer = "the server on " + path
    try:
        cred = sock.getsockopt(socket.SOL_SOCKET, socket.SO_PEERCRED, struct.calcsize("3i"))
        _pid, uid, _gid = struct.unpack("3i", cred)
    except OSError as e:
        raise Unsafe("refused to send: cannot learn which user %s runs as: %s"
                     % (peer, e.strerror)) from None
    if uid != os.getuid():
        raise Unsafe("refused to send: %s runs as user %d, not as this user (%d)"
                     % (peer, uid, os.getuid()))


def _timeout_text(seconds: float) -> str:
    ms = max(1, round(seconds * 1000))
    return "%d s" % (ms // 1000) if ms % 1000 == 0 else "%d.%03d s" % (ms // 1000, ms % 1000)


def connect(folder: Optional[str] = None, timeout: Optional[float] = None) -> "Client":
    """Connects to the VURNA socket in folder (the runtime folder when None
    or empty, see choose_runtime_folder) after checking the folder and the
    server's user. timeout (seconds; None or 0: no limit) bounds every
    wait of this connection: the connect, sending, and each answer."""
    if timeout is not None and (isinstance(timeout, bool) or not isinstance(timeout, (int, float))):
        raise TypeError("timeout must be a number of seconds or None, not %s"
                        % type(timeout).__name__)
    if timeout is not None and not 0 <= timeout <= 2e6:
        raise Misuse("a time-out is a number of seconds from 0 (no limit) to 2000000")
    passed_over = ""
    if folder:
        folder = _without_trailing_slashes(folder)
    else:
        folder, passed_over = choose_runtime_folder()
    try:
        return _reach(folder, timeout or None)
    except Error as e:
        if passed_over:
            e.args = ("%s; %s, so VURNA serves in %s instead" % (e, passed_over, folder),)
        raise


def _reach(folder: str, timeout: Optional[float]) -> "Client":
    _check_folder(folder)
    path = os.path.join(folder, _SERVICE)
    try:
        sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    except OSError as e:
        raise SystemFailure("cannot make a socket: %s" % e.strerror) from None
    if timeout:
        # A local connect waits while the server's queue is full (a stopped
        # server) as long as the send time-out allows.
        ms = max(1, round(timeout * 1000))
        sock.setsockopt(socket.SOL_SOCKET, socket.SO_SNDTIMEO,
                        struct.pack("ll", ms // 1000, ms % 1000 * 1000))
    try:
        sock.connect(path)
    except OSError as e:
        sock.close()
        if timeout and e.errno in (errno.EAGAIN, errno.EINPROGRESS):
            raise Timeout("the server on %s did not take the connection within %s"
                          % (path, _timeout_text(timeout))) from None
        raise NoServer("no VURNA server is running (%s: %s)"
                       % (path, e.strerror or e)) from None
    sock.settimeout(timeout)
    try:
        _check_peer(sock, path)
    except Error:
        sock.close()
        raise
    return Client(sock, timeout)


def _needs_folder(command: bytes) -> bool:
    """Whether a command may name a picture by a relative name: a PICTURE
    command (any case, blanks around) whose argument does not start with
    '/'. The folder goes to VURNA before the first such command only."""
    text = command.strip(b" ")
    word, paren, rest = text.partition(b"(")
    return bool(paren) and word.upper() == b"PICTURE" and not rest.startswith(b"/")


def _folder_problem(folder: bytes) -> str:
    if len(folder) > _MAX_FOLDER_BYTES:
        return ("a folder of %d bytes is longer than the %d bytes that fit in one line"
                % (len(folder), _MAX_FOLDER_BYTES))
    if folder and not folder.startswith(b"/"):
        return "the folder is no absolute path (it must start with '/')"
    if b"\0" in folder:
        return "the folder holds a NUL byte"
    if _has_line_end(folder):
        return "the folder holds a line end (CR or LF)"
    return ""


def _has_line_end(data: bytes) -> bool:
    return b"\n" in data or b"\r" in data


def _as_bytes(text: Text, what: str) -> bytes:
    if isinstance(text, (bytes, bytearray)):
        return bytes(text)
    if isinstance(text, str):
        return text.encode("utf-8")
    raise TypeError("%s must be str or bytes, not %s" % (what, type(text).__name__))


class Client:
    """One connection to VURNA; made by connect().

    sent: the commands sent in this conversation; answer: VURNA's last
    answer line ("OK", "OK 3", "REFUSED busy" ...), "" when there was none.
    """

    def __init__(self, sock: socket.socket, timeout: Optional[float] = None) -> None:
        self._sock: Optional[socket.socket] = sock
        self._timeout = timeout
        self._state = "connected"
        self._out = bytearray()
        self.sent = 0
        self.answer = ""
        self._picture_folder: Optional[bytes] = None  # None: the working folder
        self._folder_sent = b""

    def __enter__(self) -> "Client":
        return self

    def __exit__(self, *exc: object) -> bool:
        self.abandon()
        return False

    def abandon(self) -> None:
        """Ends the connection without CLOSE; VURNA keeps what arrived."""
        if self._sock is not None:
            self._sock.close()
        self._sock = None
        self._state = "ended"
        self._out.clear()

    def open(self, topic: Text = TOPIC) -> None:
        """Opens the conversation; raises Busy while another one is open."""
        if self._state != "connected":
            raise Misuse("a conversation is already open" if self._state == "open"
                         else "not connected: connect first")
        topic = _as_bytes(topic, "a topic")
        if _has_line_end(topic):
            raise Misuse("a topic cannot hold a line end")
        self._out += _OPEN + b" " + topic + b"\n"
        self._exchange("at OPEN")
        if self.answer == _OK:
            self._state = "open"
            return
        self.abandon()
        self._raise_refusal()
        if self.answer.startswith(_ERROR + " "):
            raise BadAnswer("the server answered: " + self.answer, self.answer)
        raise BadAnswer("unexpected answer to OPEN: " + self.answer, self.answer)

    def set_picture_folder(self, folder: Optional[Text]) -> None:
        """The folder in which VURNA takes the relative file names of later
        PICTURE commands, as open() takes a relative name: by default the
        process's working folder when the command is sent. folder: an
        absolute path (str, or bytes that need not be UTF-8); None goes back
        to the working folder; "" sends none, and VURNA takes the names in
        its own working folder. The folder goes to VURNA (a FOLDER message)
        only before the first such command and when it has changed, so a
        report without relative picture names reaches an older VURNA as
        before. A relative folder raises Misuse, one too long TooLong."""
        if folder is None:
            self._picture_folder = None
            return
        data = _as_bytes(folder, "a folder")
        problem = _folder_problem(data)
        if problem:
            raise (TooLong if len(data) > _MAX_FOLDER_BYTES else Misuse)(problem)
        self._picture_folder = data

    def _send_folder(self) -> None:
        folder = self._picture_folder
        if folder is None:
            try:
                folder = os.getcwdb()
            except OSError:
                folder = b""
        if _folder_problem(folder):
            folder = b""
        if folder == self._folder_sent:
            return
        self._out += _FOLDER + b" " + folder + b"\n"
        self._folder_sent = folder

    def exec(self, command: Text) -> None:
        """Sends one printer command (str, or bytes sent as they are); a
        command that with the "EXEC " before it is longer than the line
        bound MAX_COMMAND_BYTES raises TooLong, and the conversation goes on."""
        data = _as_bytes(command, "a command")
        if self._state != "open":
            raise Misuse("no conversation is open")
        if _has_line_end(data):
            raise Misuse("a command cannot hold a line end (CR or LF)")
        if len(data) > MAX_COMMAND_BYTES:
            raise TooLong("a command of %d bytes is longer than the %d bytes that fit in one "
                          "line; it was not sent" % (len(data), MAX_COMMAND_BYTES))
        if _needs_folder(data):
            self._send_folder()
        self._out += _EXEC + b" " + data + b"\n"
        self.sent += 1
        if len(self._out) >= _FLUSH_BYTES:
            self._flush("while sending")

    def close(self) -> int:
        """Closes the conversation; returns the number of commands VURNA
        confirmed. VURNA then shows the report in a new preview window."""
        return self._close(False)[0]

    def close_numbered(self) -> Tuple[int, int]:
        """Closes the conversation as close() does and returns (confirmed,
        window): window is the number the title of the window filled shows,
        "(2) VURNA 1.0" for 2 (it changes when the user closes a window
        before it), 0 when the user closed that window meanwhile. A VURNA
        older than this call raises BadAnswer ("ERROR unknown message") and
        has kept the commands all the same."""
        return self._close(True)

    def _close(self, ask_window: bool) -> Tuple[int, int]:
        if self._state != "open":
            raise Misuse("no conversation is open")
        self._out += _CLOSE + (b" " + _WINDOW if ask_window else b"") + b"\n"
        self._exchange("at CLOSE")
        self.abandon()
        confirmed, window = _confirmed_count(self.answer)
        if confirmed == self.sent and (window >= 0) == ask_window:
            return confirmed, window
        if confirmed >= 0 and confirmed != self.sent:
            raise BadAnswer("sent %d commands, the server answered: %s"
                            % (self.sent, self.answer), self.answer)
        if self.answer.startswith(_ERROR + " "):
            raise BadAnswer("the server answered: " + self.answer +
                            (" (a VURNA that gives no window numbers)" if ask_window else ""),
                            self.answer)
        raise BadAnswer("unexpected answer to CLOSE: " + self.answer, self.answer)

    def _flush(self, during: str) -> None:
        try:
            self._sock.sendall(self._out)
        except socket.timeout:
            self._timed_out(during)
        except OSError as e:
            self._lost(during, e)
        self._out.clear()

    def _exchange(self, during: str) -> None:
        self._flush(during)
        got = self._read_answer()
        if got is None:
            self._timed_out(during)
        if not got:
            self._lost(during, None)

    def _timed_out(self, during: str) -> None:
        self.abandon()
        raise Timeout("VURNA did not answer %s within %s" % (during, _timeout_text(self._timeout or 0)))

    def _read_answer(self) -> Optional[bool]:
        """True with the line in answer; False at the end of the connection;
        None when the time-out passed first."""
        line = bytearray()
        self.answer = ""
        deadline = time.monotonic() + self._timeout if self._timeout else None
        try:
            while len(line) < _MAX_ANSWER_BYTES:
                if deadline is not None:
                    left = deadline - time.monotonic()
                    if left <= 0:
                        return None
                    self._sock.settimeout(left)
                ch = self._sock.recv(1)
                if not ch:
                    return False
                if ch == b"\n":
                    if line.endswith(b"\r"):
                        del line[-1]
                    self.answer = line.decode("utf-8", "replace")
                    return True
                line += ch
        except socket.timeout:
            return None
        except OSError:
            return False
        finally:
            if deadline is not None and self._sock is not None:
                self._sock.settimeout(self._timeout)
        return False

    def _raise_refusal(self) -> None:
        if self.answer == _REFUSED + " " + _REFUSED_BUSY:
            raise Busy("VURNA refused the conversation: another conversation is open", self.answer)
        if self.answer.startswith(_REFUSED + " "):
            raise Refused("VURNA refused the conversation: " + self.answer, self.answer)

    def _lost(self, during: str, err: Optional[OSError]) -> None:
        """The connection broke: an ERROR or a refusal VURNA sent before it
        ended says why."""
        said = self._read_answer() is True
        self.abandon()
        if said:
            self._raise_refusal()
        said = said and self.answer.startswith(_ERROR + " ")
        if said:
            raise BadAnswer("the server answered: " + self.answer, self.answer)
        reason = " (%s)" % err.strerror if err is not None and err.strerror else ""
        raise Lost("the connection to VURNA was lost %s%s" % (during, reason))
