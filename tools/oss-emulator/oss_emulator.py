#!/usr/bin/python3
"""Local stand-in for the object-storage service.

Serves DIR/<bucket>/<key> over the signed REST protocol (GET, HEAD with
objectMeta), accepts absolute-form targets so libcurl can reach it through
http_proxy, and takes scripted faults and clock shifts through an unsigned
control interface under /_emulator/.  Standard library only, so it runs on
any Debian with /usr/bin/python3.
"""

import argparse
import base64
import collections
import ctypes
import email.utils
import fcntl
import hmac
import hashlib
import http
import http.server
import itertools
import json
import mimetypes
import os
import re
import secrets
import signal
import socket
import stat
import struct
import sys
import termios
import threading
import time
import urllib.parse
from datetime import datetime, timezone
from xml.sax.saxutils import escape as xml_escape

DEFAULT_ENDPOINT_HOST = "oss-accelerate.storage.test"
DEFAULT_ACCESS_KEY_ID = "BIPA7hBd9PxJ7iTz4rBq8Zf0"
DEFAULT_ACCESS_KEY_SECRET = "Zr4mQ8wXc2Ln6TbV0ydK9sPe3HfJ7u"
MAX_SKEW_SECONDS = 15 * 60
CONTROL_PREFIX = "/_emulator/"
REQUEST_LOG_LIMIT = 10000
SEND_CHUNK = 8 << 20
COPY_CHUNK = 1 << 20
# How long a reset waits for already queued body bytes to reach the peer.
RESET_DRAIN_SECONDS = 5.0

# Query parameters that take part in the signed resource.
SIGNED_SUBRESOURCES = frozenset("""
    acl location bucketInfo stat referer cors website restore logging symlink
    qos uploadId uploads partNumber response-content-type
    response-content-language response-expires response-cache-control
    response-content-disposition response-content-encoding append position
    lifecycle delete live status comp vod startTime endTime x-oss-process
    security-token objectMeta callback callback-var tagging policy
    requestPayment x-oss-traffic-limit encryption qosInfo versioning versionId
    versions x-oss-request-payer sequential inventory inventoryId
    continuation-token worm wormId wormExtend
""".split())

BUCKET_RE = re.compile(r"[a-z0-9][a-z0-9\-]{1,61}[a-z0-9]")
IPV4_RE = re.compile(r"((25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9][0-9]|[0-9])\.){3}"
                     r"(25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9][0-9]|[0-9])")
AUTH_RE = re.compile(r"OSS ([^:\s]+):(\S+)")
RANGE_RE = re.compile(r"bytes=(\d*)-(\d*)")

ERROR_TEXTS = {
    400: ("InvalidArgument", "The request is invalid."),
    403: ("AccessDenied", "Access denied."),
    404: ("NoSuchKey", "The specified key does not exist."),
    500: ("InternalError", "We encountered an internal error. Please try again."),
    502: ("BadGateway", "The gateway received an invalid response."),
    503: ("ServiceUnavailable", "Please reduce your request rate."),
    504: ("GatewayTimeout", "The gateway timed out."),
}


class Crc64:
    """CRC-64/XZ through liblzma, so the value is computed apart from the client's code."""

    def __init__(self):
        fn = ctypes.CDLL("liblzma.so.5").lzma_crc64
        fn.restype = ctypes.c_uint64
        fn.argtypes = [ctypes.c_void_p, ctypes.c_size_t, ctypes.c_uint64]
        self._fn = fn

    def update(self, crc, data, length=None):
        if length is None:
            length = len(data)
        if length == 0:
            return crc
        if isinstance(data, bytes):
            return self._fn(data, length, crc)
        return self._fn((ctypes.c_char * len(data)).from_buffer(data), length, crc)

    def of_file(self, fd, size):
        buf = bytearray(COPY_CHUNK)
        crc, offset = 0, 0
        while offset < size:
            n = os.preadv(fd, [buf], offset)
            if n == 0:
                break
            crc = self.update(crc, buf, n)
            offset += n
        return crc


CRC64 = Crc64()


def injected_error_text(status):
    """Code and message of an injected failure's document."""
    if status in ERROR_TEXTS:
        return ERROR_TEXTS[status]
    try:
        return http.HTTPStatus(status).phrase.replace(" ", ""), "Injected failure."
    except ValueError:
        return "ServerError", "Injected failure."


def http_date(seconds):
    return email.utils.formatdate(seconds, usegmt=True)


def iso8601_utc(seconds):
    stamp = datetime.fromtimestamp(seconds, tz=timezone.utc)
    return stamp.strftime("%Y-%m-%dT%H:%M:%S.") + "%03dZ" % (stamp.microsecond // 1000)


def text_of(raw):
    """Readable form of key bytes for logs and error documents (keys may be GBK)."""
    return raw.decode("utf-8", errors="backslashreplace")


def split_query(query):
    """(name, value) byte pairs, percent-decoded; '+' stays literal as the client encodes blanks as %20."""
    pairs = []
    for piece in query.split("&"):
        if piece:
            name, _, value = piece.partition("=")
            pairs.append((urllib.parse.unquote_to_bytes(name), urllib.parse.unquote_to_bytes(value)))
    return pairs


def canonical_string(method, headers, resource, query_pairs):
    """The text the client signs, rebuilt from what arrived (bytes, since keys may be GBK)."""

    def header(name):
        return (headers.get(name) or "").strip().encode("latin-1")

    lines = [method.encode("ascii"), header("Content-MD5"), header("Content-Type"), header("Date")]
    text = b"\n".join(lines) + b"\n"
    oss_headers = collections.defaultdict(list)
    for name, value in headers.items():
        lname = name.strip().lower()
        if lname.startswith("x-oss-"):
            oss_headers[lname.encode("latin-1")].append(value.strip().encode("latin-1"))
    for lname in sorted(oss_headers):
        text += lname + b":" + b",".join(oss_headers[lname]) + b"\n"
    text += resource
    signed = sorted((n, v) for n, v in query_pairs if n.decode("latin-1") in SIGNED_SUBRESOURCES)
    for index, (name, value) in enumerate(signed):
        text += (b"?" if index == 0 else b"&") + name + (b"=" + value if value else b"")
    return text


def sign(secret, text):
    return base64.b64encode(hmac.new(secret.encode("utf-8"), text, hashlib.sha1).digest()).decode("ascii")


def key_problem(key):
    """Why a key cannot name a file under the bucket folder, or None when it can."""
    if not key:
        return "The object key is empty."
    if len(key) > 1023:
        return "The object key is longer than 1023 bytes."
    if key[:1] in (b"/", b"\\"):
        return "The object key must not begin with '/' or '\\'."
    if b"\0" in key:
        return "The object key must not contain a NUL byte."
    if any(part in (b"", b".", b"..") for part in key.split(b"/")):
        return "The object key must not contain empty, '.' or '..' path segments."
    return None


class Fault:
    INT_FIELDS = ("fail_count", "fail_status", "reset_after", "reset_count", "error_status", "rate_limit_bps")
    BOOL_FIELDS = ("fail_body", "wrong_crc", "no_content_length")

    def __init__(self, fields):
        if not isinstance(fields, dict):
            raise ValueError("the fault must be a JSON object")
        known = set(self.INT_FIELDS) | set(self.BOOL_FIELDS) | {"stall_seconds", "error_body"}
        unknown = sorted(set(fields) - known)
        if unknown:
            raise ValueError("unknown fields field(s): " + ", ".join(unknown))
        for name in self.INT_FIELDS:
            value = fields.get(name)
            if value is not None and (isinstance(value, bool) or not isinstance(value, int) or value < 0):
                raise ValueError(name + " must be a non-negative integer")
        for name in self.BOOL_FIELDS:
            if not isinstance(fields.get(name, False), bool):
                raise ValueError(name + " must be true or false")
        stall = fields.get("stall_seconds", 0)
        if isinstance(stall, bool) or not isinstance(stall, (int, float)) or stall < 0:
            raise ValueError("stall_seconds must be a non-negative number")
        for name in ("fail_status", "error_status"):
            if name in fields and not 200 <= fields[name] <= 599:
                raise ValueError(name + " must be an HTTP status from 200 to 599")
        if "error_body" in fields and not isinstance(fields["error_body"], str):
            raise ValueError("error_body must be a string")
        if "error_body" in fields and "error_status" not in fields:
            raise ValueError("error_body needs error_status")
        if fields.get("rate_limit_bps") == 0:
            raise ValueError("rate_limit_bps must be positive")
        self.fail_count = fields.get("fail_count", 0)
        self.fail_status = fields.get("fail_status", 503)
        self.fail_body = fields.get("fail_body", False)
        self.reset_after = fields.get("reset_after")
        self.reset_count = fields.get("reset_count")
        self.stall_seconds = stall
        self.wrong_crc = fields.get("wrong_crc", False)
        self.no_content_length = fields.get("no_content_length", False)
        self.error_status = fields.get("error_status")
        self.error_body = fields.get("error_body", "")
        self.rate_limit_bps = fields.get("rate_limit_bps")
        self.requests_seen = 0
        self.resets_done = 0


class Faults:
    def __init__(self):
        self._lock = threading.Lock()
        self._by_object = {}

    def set(self, bucket, key, fault):
        with self._lock:
            self._by_object[(bucket, key)] = fault

    def remove(self, bucket, key):
        with self._lock:
            self._by_object.pop((bucket, key), None)

    def clear(self):
        with self._lock:
            self._by_object.clear()

    def plan(self, bucket, key, method):
        """What this request of the object suffers: (fault, fail_now, reset_now); counts it."""
        with self._lock:
            fault = self._by_object.get((bucket, key))
            if fault is None:
                return None, False, False
            fault.requests_seen += 1
            fail_now = fault.error_status is None and fault.requests_seen <= fault.fail_count
            reset_now = (method == "GET" and not fail_now and fault.error_status is None
                         and fault.reset_after is not None
                         and (fault.reset_count is None or fault.resets_done < fault.reset_count))
            if reset_now:
                fault.resets_done += 1
            return fault, fail_now, reset_now


class CrcCache:
    """CRC of each file version, so a 1 GiB object is hashed once, not on every request."""

    def __init__(self):
        self._lock = threading.Lock()
        self._values = {}

    @staticmethod
    def _identity(st):
        return (st.st_dev, st.st_ino, st.st_size, st.st_mtime_ns, st.st_ctime_ns)

    def get(self, fd, st):
        ident = self._identity(st)
        with self._lock:
            value = self._values.get(ident)
        if value is None:
            value = CRC64.of_file(fd, st.st_size)
            self.put(st, value)
        return value

    def put(self, st, value):
        with self._lock:
            if len(self._values) > 4096:
                self._values.clear()
            self._values[self._identity(st)] = value


class EmulatorServer(http.server.ThreadingHTTPServer):
    daemon_threads = True
    request_queue_size = 128

    def __init__(self, address, settings):
        if ":" in address[0]:
            self.address_family = socket.AF_INET6
        super().__init__(address, RequestHandler)
        self.root = os.fsencode(os.path.abspath(settings.root))
        self.endpoint_host = settings.endpoint_host.lower().rstrip(".")
        self.access_key_id = settings.access_key_id
        self.access_key_secret = settings.access_key_secret
        self.faults = Faults()
        self.crc_cache = CrcCache()
        self.clock_offset = 0
        self.requests = collections.deque(maxlen=REQUEST_LOG_LIMIT)
        self.requests_lock = threading.Lock()
        self._ids = itertools.count(1)
        self._id_prefix = secrets.token_hex(4).upper()
        self._reset_sockets = set()
        self._reset_lock = threading.Lock()

    def now(self):
        return time.time() + self.clock_offset

    def new_request_id(self):
        # Random per run, then milliseconds and a counter: 24 hex digits, unique within a run.
        return "%s%010X%06X" % (self._id_prefix, time.time_ns() // 1000000 % (1 << 40),
                                next(self._ids) % (1 << 24))

    def mark_reset(self, sock):
        with self._reset_lock:
            self._reset_sockets.add(id(sock))

    def shutdown_request(self, request):
        # A reset connection must close without the FIN that a normal shutdown sends first.
        with self._reset_lock:
            reset = id(request) in self._reset_sockets
            self._reset_sockets.discard(id(request))
        if reset:
            self.close_request(request)
        else:
            super().shutdown_request(request)


class RequestError(Exception):
    def __init__(self, status, code, message, extra=None):
        super().__init__(message)
        self.status, self.code, self.message, self.extra = status, code, message, extra or {}


class RequestHandler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "OssEmulator/1.0"
    disable_nagle_algorithm = True

    # ---- plumbing ---------------------------------------------------------

    def do_GET(self):
        self.request_id = self.server.new_request_id()
        self.status_sent = 0
        self.body_sent = 0
        self.note = ""
        control = self.path.startswith(CONTROL_PREFIX)
        # Control requests stay out of the request log; others enter it as their status goes out.
        self.recorded = control
        try:
            if control:
                self.handle_control()
            else:
                self.handle_storage()
        except (BrokenPipeError, ConnectionResetError):
            self.close_connection = True
            self.note += " (client went away)"
        finally:
            self.record_request()
            self.log_line()

    do_HEAD = do_PUT = do_DELETE = do_POST = do_OPTIONS = do_PATCH = do_GET

    def log_request(self, code="-", size="-"):
        # One line per request is written by log_line, once the body is out.
        pass

    def log_line(self):
        sys.stderr.write('%s "%s" %s %d %s%s\n' % (
            self.client_address[0], self.requestline, self.status_sent, self.body_sent,
            self.request_id, self.note))
        sys.stderr.flush()

    def send_error(self, code, message=None, explain=None):
        # Malformed requests still get a request id and an error document.
        self.request_id = getattr(self, "request_id", None) or self.server.new_request_id()
        self.close_connection = True
        status_code, default_message = ERROR_TEXTS.get(code, ("InvalidRequest", "The request is invalid."))
        body = self.error_document(status_code, message or default_message, {}, "")
        self.body_sent = 0
        self.send_bytes(code, body, "application/xml")
        self.note = " (%s)" % (message or default_message)
        self.log_line()

    def start_response(self, status, headers):
        self.status_sent = status
        # Logged before the client can see the answer, so it may query the log right after.
        self.record_request()
        self.send_response_only(status)
        self.send_header("Date", http_date(self.server.now()))
        self.send_header("x-oss-request-id", self.request_id)
        self.send_header("Server", self.server_version)
        for name, value in headers:
            self.send_header(name, value)
        self.end_headers()

    def send_bytes(self, status, body, content_type, extra_headers=()):
        headers = [("Content-Type", content_type), ("Content-Length", str(len(body)))]
        headers.extend(extra_headers)
        self.start_response(status, headers)
        if self.command != "HEAD" and body:
            self.wfile.write(body)
            self.body_sent = len(body)

    def error_document(self, code, message, extra, host_id):
        parts = ['<?xml version="1.0" encoding="UTF-8"?><Error>']
        fields = [("Code", code), ("Message", message), ("RequestId", self.request_id), ("HostId", host_id)]
        fields.extend(extra.items())
        for name, value in fields:
            parts.append("<%s>%s</%s>" % (name, xml_escape(str(value)), name))
        parts.append("</Error>")
        return "".join(parts).encode("utf-8")

    def send_storage_error(self, error, host_id):
        body = self.error_document(error.code, error.message, error.extra, host_id)
        self.note = " " + error.code
        if self.command == "HEAD":
            self.start_response(error.status, [("Content-Length", "0")])
        else:
            self.send_bytes(error.status, body, "application/xml")

    def body_error(self, status, code, message):
        # The rest of the stream cannot be framed any more, so the connection ends with this answer.
        self.close_connection = True
        return RequestError(status, code, message)

    def read_body_chunks(self):
        """Yields the request body (Content-Length or chunked) piece by piece."""
        if "chunked" in self.headers.get("Transfer-Encoding", "").lower():
            while True:
                size_line = self.rfile.readline(1024)
                if not size_line:
                    raise self.body_error(400, "IncompleteBody", "The request body ended early.")
                try:
                    size = int(size_line.split(b";")[0].strip(), 16)
                except ValueError:
                    raise self.body_error(400, "InvalidArgument", "A chunk size is not a hex number.") from None
                if size == 0:
                    while self.rfile.readline(1024) not in (b"\r\n", b"\n", b""):
                        pass
                    return
                while size:
                    piece = self.rfile.read(min(size, COPY_CHUNK))
                    if not piece:
                        raise self.body_error(400, "IncompleteBody", "The request body ended early.")
                    size -= len(piece)
                    yield piece
                self.rfile.readline(16)
            return
        length_text = self.headers.get("Content-Length")
        if length_text is None:
            if self.command in ("PUT", "POST"):
                raise self.body_error(411, "MissingContentLength", "The request needs a Content-Length.")
            return
        try:
            remaining = int(length_text)
        except ValueError:
            raise self.body_error(400, "InvalidArgument", "The Content-Length is not a number.") from None
        if remaining < 0:
            raise self.body_error(400, "InvalidArgument", "The Content-Length is negative.")
        while remaining:
            piece = self.rfile.read(min(remaining, COPY_CHUNK))
            if not piece:
                raise self.body_error(400, "IncompleteBody", "The request body ended early.")
            remaining -= len(piece)
            yield piece

    def drain_body(self):
        for _ in self.read_body_chunks():
            pass

    def record_request(self):
        if getattr(self, "recorded", True):
            return
        self.recorded = True
        entry = {
            "method": self.command,
            "target": self.path,
            "host": self.headers.get("Host", ""),
            "headers": dict(self.headers.items()),
            "status": self.status_sent,
        }
        with self.server.requests_lock:
            self.server.requests.append(entry)

    # ---- storage requests -------------------------------------------------

    def handle_storage(self):
        host_id = ""
        try:
            self.drain_body()
            target = self.parse_target()
            host_id = target["host_id"]
            self.serve_object(target)
        except RequestError as error:
            self.send_storage_error(error, host_id)

    def parse_target(self):
        target = self.path
        if "://" in target:
            parts = urllib.parse.urlsplit(target)
            if parts.scheme.lower() != "http":
                raise RequestError(400, "InvalidArgument", "Only plain http targets are served.")
            authority, path, query = parts.netloc, parts.path or "/", parts.query
        else:
            authority = self.headers.get("Host", "")
            path, _, query = target.partition("?")
        host = authority.rpartition("@")[2]
        if host.startswith("["):
            host = host[1:host.find("]")]
        else:
            host = host.partition(":")[0]
        host = host.lower().rstrip(".")
        path = path.partition("#")[0]
        if IPV4_RE.fullmatch(host):
            bucket_text, _, key_text = path[1:].partition("/")
            bucket = urllib.parse.unquote(bucket_text)
        elif host.endswith("." + self.server.endpoint_host):
            bucket = host[:-len(self.server.endpoint_host) - 1]
            key_text = path[1:]
        else:
            raise RequestError(400, "InvalidArgument",
                               "The host %r is neither an IPv4 address nor a bucket under %s."
                               % (host, self.server.endpoint_host))
        if not BUCKET_RE.fullmatch(bucket):
            raise RequestError(400, "InvalidBucketName", "The specified bucket is not valid.",
                               {"BucketName": bucket})
        host_id = "%s.%s" % (bucket, self.server.endpoint_host)
        key = urllib.parse.unquote_to_bytes(key_text)
        return {"bucket": bucket, "key": key, "query": split_query(query), "host_id": host_id}

    def check_request(self, target):
        bucket, key = target["bucket"], target["key"]
        if self.command not in ("GET", "HEAD"):
            raise RequestError(405, "MethodNotAllowed",
                               "The specified method is not allowed against this resource.",
                               {"Method": self.command, "ResourceType": "Object"})
        if not key:
            raise RequestError(501, "NotImplemented", "Only object requests are served.")
        problem = key_problem(key)
        if problem:
            raise RequestError(400, "InvalidObjectName", problem, {"Key": text_of(key)})
        if not os.path.isdir(os.path.join(self.server.root, bucket.encode("ascii"))):
            raise RequestError(404, "NoSuchBucket", "The specified bucket does not exist.",
                               {"BucketName": bucket})
        self.check_signature(bucket, key, target["query"])

    def check_signature(self, bucket, key, query_pairs):
        authorization = self.headers.get("Authorization")
        if authorization is None:
            raise RequestError(403, "AccessDenied", "Anonymous access is forbidden for this object.")
        match = AUTH_RE.fullmatch(authorization.strip())
        if not match:
            raise RequestError(400, "InvalidArgument", "Authorization header is invalid.",
                               {"Authorization": authorization})
        key_id, provided = match.groups()
        if key_id != self.server.access_key_id:
            raise RequestError(403, "InvalidAccessKeyId",
                               "The OSS Access Key Id you provided does not exist in our records.",
                               {"OSSAccessKeyId": key_id})
        date_text = self.headers.get("Date", "")
        try:
            when = email.utils.parsedate_to_datetime(date_text).timestamp()
        except (TypeError, ValueError, IndexError, OverflowError):
            raise RequestError(403, "AccessDenied", "OSS authentication requires a valid Date.") from None
        now = self.server.now()
        if abs(when - now) > MAX_SKEW_SECONDS:
            raise RequestError(403, "RequestTimeTooSkewed",
                               "The difference between the request time and the current time is too large.",
                               {"RequestTime": date_text, "ServerTime": iso8601_utc(now),
                                "MaxAllowedSkewMilliseconds": MAX_SKEW_SECONDS * 1000})
        resource = b"/" + bucket.encode("ascii") + b"/" + key
        text = canonical_string(self.command, self.headers, resource, query_pairs)
        expected = sign(self.server.access_key_secret, text)
        if not hmac.compare_digest(expected.encode("ascii"), provided.encode("latin-1")):
            raise RequestError(403, "SignatureDoesNotMatch",
                               "The request signature we calculated does not match the signature you "
                               "provided. Check your key and signing method.",
                               {"StringToSign": text_of(text), "OSSAccessKeyId": key_id,
                                "SignatureProvided": provided})

    def serve_object(self, target):
        self.check_request(target)
        bucket, key = target["bucket"], target["key"]
        fault, fail_now, reset_now = self.server.faults.plan(bucket, key, self.command)
        if fault is not None and fault.error_status is not None:
            self.note = " fault error_status"
            self.send_bytes(fault.error_status, fault.error_body.encode("utf-8"), "text/plain; charset=utf-8")
            return
        if fail_now:
            self.note = " fault fail_count"
            if fault.fail_body:
                code, message = injected_error_text(fault.fail_status)
                body = self.error_document(code, message, {}, target["host_id"])
                self.send_bytes(fault.fail_status, body, "application/xml")
            else:
                self.send_bytes(fault.fail_status, b"", "application/xml")
            return
        path = os.path.join(self.server.root, bucket.encode("ascii"), key)
        try:
            fd = os.open(path, os.O_RDONLY | os.O_CLOEXEC)
        except (FileNotFoundError, NotADirectoryError, IsADirectoryError):
            raise RequestError(404, "NoSuchKey", "The specified key does not exist.",
                               {"Key": text_of(key)}) from None
        try:
            st = os.fstat(fd)
            if not stat.S_ISREG(st.st_mode):
                raise RequestError(404, "NoSuchKey", "The specified key does not exist.", {"Key": text_of(key)})
            self.send_object(fd, st, key, fault, reset_now)
        finally:
            os.close(fd)

    def send_object(self, fd, st, key, fault, reset_now):
        size = st.st_size
        crc = self.server.crc_cache.get(fd, st)
        if fault is not None and fault.wrong_crc:
            crc ^= 0x5A5A5A5A5A5A5A5A
        status, start, length = 200, 0, size
        headers = []
        requested = self.parse_range(size)
        if requested is not None:
            status, (start, length) = 206, requested
            headers.append(("Content-Range", "bytes %d-%d/%d" % (start, start + length - 1, size)))
        content_type = mimetypes.guess_type(text_of(key))[0] or "application/octet-stream"
        headers += [
            ("Content-Type", content_type),
            ("Accept-Ranges", "bytes"),
            ("ETag", '"%016X%016X"' % (crc, size)),
            ("Last-Modified", http_date(st.st_mtime)),
            ("x-oss-object-type", "Normal"),
            ("x-oss-hash-crc64ecma", str(crc)),
        ]
        if fault is not None and fault.no_content_length:
            headers.append(("Connection", "close"))
        else:
            headers.append(("Content-Length", str(length)))
        self.start_response(status, headers)
        if self.command == "HEAD":
            return
        if fault is None:
            self.send_file_range(fd, start, length)
            return
        self.note = " faults"
        reset_at = min(fault.reset_after, length) if reset_now else None
        stall_at = length // 2 if fault.stall_seconds else None
        self.send_file_range(fd, start, length, reset_at, stall_at, fault.stall_seconds, fault.rate_limit_bps)

    def parse_range(self, size):
        """(start, length) of a satisfiable single range; None serves the whole object, as the service does."""
        value = self.headers.get("Range")
        if value is None:
            return None
        match = RANGE_RE.fullmatch(value.strip())
        standard = self.headers.get("x-oss-range-behavior", "").lower() == "standard"
        if match and (match.group(1) or match.group(2)):
            first, last = match.groups()
            if first:
                start = int(first)
                end = min(int(last), size - 1) if last else size - 1
            else:
                start = max(size - int(last), 0)
                end = size - 1
            if start <= end and start < size:
                return start, end - start + 1
            if first and last and int(last) < start:
                return None
        if standard and match:
            raise RequestError(416, "InvalidRange", "The requested range cannot be satisfied.",
                               {"RangeRequested": value, "ActualObjectSize": size})
        return None

    def send_file_range(self, fd, offset, length, reset_at=None, stall_at=None, stall_seconds=0, rate=None):
        sock = self.connection
        sent = 0
        stalled = stall_at is None
        pace_start, pace_sent = time.monotonic(), 0
        while True:
            if reset_at is not None and sent >= reset_at:
                self.reset_connection()
                return
            if not stalled and sent >= stall_at:
                self.note += " stalled %gs at %d" % (stall_seconds, sent)
                time.sleep(stall_seconds)
                stalled = True
                pace_start, pace_sent = time.monotonic(), sent
            if sent >= length:
                return
            count = min(length - sent, SEND_CHUNK)
            if not stalled:
                count = min(count, stall_at - sent)
            if reset_at is not None:
                count = min(count, reset_at - sent)
            if rate:
                count = min(count, max(1, rate // 20))
                delay = pace_start + (sent - pace_sent) / rate - time.monotonic()
                if delay > 0:
                    time.sleep(delay)
            written = os.sendfile(sock.fileno(), fd, offset + sent, count)
            if written == 0:
                # The file shrank under us: the promised length cannot be kept, so end the connection.
                self.note += " (file shorter than announced)"
                self.close_connection = True
                return
            sent += written
            self.body_sent = sent

    def reset_connection(self):
        sock = self.connection
        deadline = time.monotonic() + RESET_DRAIN_SECONDS
        queued = bytearray(4)
        # Let the bytes already handed to the kernel reach the peer; an abortive close drops them otherwise.
        while time.monotonic() < deadline:
            fcntl.ioctl(sock.fileno(), termios.TIOCOUTQ, queued)
            if struct.unpack("i", queued)[0] == 0:
                break
            time.sleep(0.001)
        sock.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
        self.server.mark_reset(sock)
        self.close_connection = True
        self.note += " reset after %d body bytes" % self.body_sent

    # ---- control interface ------------------------------------------------

    def handle_control(self):
        try:
            self.control_route()
        except RequestError as error:
            self.note = " " + error.message
            body = json.dumps({"error": error.message}).encode("utf-8") + b"\n"
            self.send_bytes(error.status, body, "application/json")

    def control_route(self):
        path = self.path[len(CONTROL_PREFIX):].partition("?")[0]
        method = self.command
        if path.startswith("object/") and method == "PUT":
            bucket, key = self.control_object(path[len("object/"):])
            self.reply_json(self.store_object(bucket, key))
        elif path.startswith("fault/") and method in ("PUT", "DELETE"):
            bucket, key = self.control_object(path[len("fault/"):])
            if method == "DELETE":
                self.drain_body()
                self.server.faults.remove(bucket, key)
            else:
                try:
                    fault = Fault(json.loads(self.read_small_body() or b"{}"))
                except ValueError as error:
                    raise RequestError(400, "", "bad fault: %s" % error) from None
                self.server.faults.set(bucket, key, fault)
            self.reply_json({"ok": True})
        elif path == "faults" and method == "DELETE":
            self.drain_body()
            self.server.faults.clear()
            self.server.clock_offset = 0
            self.reply_json({"ok": True})
        elif path == "clock_offset" and method == "PUT":
            text = self.read_small_body().decode("ascii", errors="replace").strip()
            if not re.fullmatch(r"[+-]?\d{1,12}", text):
                raise RequestError(400, "", "clock_offset wants a signed integer number of seconds")
            self.server.clock_offset = int(text)
            self.reply_json({"ok": True, "clock_offset": self.server.clock_offset})
        elif path == "requests" and method == "GET":
            self.drain_body()
            with self.server.requests_lock:
                entries = list(self.server.requests)
            self.reply_json(entries)
        elif path == "requests" and method == "DELETE":
            self.drain_body()
            with self.server.requests_lock:
                self.server.requests.clear()
            self.reply_json({"ok": True})
        else:
            self.drain_body()
            raise RequestError(404, "", "no control operation %s %s" % (method, self.path))

    def control_object(self, rest):
        bucket_text, _, key_text = rest.partition("/")
        bucket = urllib.parse.unquote(bucket_text)
        key = urllib.parse.unquote_to_bytes(key_text)
        if not BUCKET_RE.fullmatch(bucket):
            self.drain_body()
            raise RequestError(400, "", "invalid bucket name %r" % bucket)
        problem = key_problem(key)
        if problem:
            self.drain_body()
            raise RequestError(400, "", problem)
        return bucket, key

    def read_small_body(self):
        data = b""
        for piece in self.read_body_chunks():
            data += piece
            if len(data) > 65536:
                raise self.body_error(413, "", "control body too large")
        return data

    def reply_json(self, value):
        self.send_bytes(200, json.dumps(value).encode("utf-8") + b"\n", "application/json")

    def store_object(self, bucket, key):
        """Streams the body to a temporary file beside the object and renames it into place."""
        path = os.path.join(self.server.root, bucket.encode("ascii"), key)
        folder = os.path.dirname(path)
        try:
            os.makedirs(folder, exist_ok=True)
        except (FileExistsError, NotADirectoryError):
            self.drain_body()
            raise RequestError(409, "", "a parent of key %s is an object" % text_of(key)) from None
        if os.path.isdir(path):
            self.drain_body()
            raise RequestError(409, "", "key %s is a folder of other objects" % text_of(key))
        temp = os.path.join(folder, b".upload-" + secrets.token_hex(8).encode("ascii"))
        crc, size = 0, 0
        try:
            with open(temp, "wb") as out:
                for piece in self.read_body_chunks():
                    out.write(piece)
                    crc = CRC64.update(crc, piece)
                    size += len(piece)
            os.replace(temp, path)
        except BaseException:
            try:
                os.unlink(temp)
            except FileNotFoundError:
                pass
            raise
        self.server.crc_cache.put(os.stat(path), crc)
        return {"bucket": bucket, "key": text_of(key), "size": size, "crc64": str(crc)}


def write_atomically(path, text):
    temp = "%s.tmp-%d" % (path, os.getpid())
    with open(temp, "w") as out:
        out.write(text)
    os.replace(temp, path)


def parse_args(argv):
    parser = argparse.ArgumentParser(description="Local object-storage emulator.")
    parser.add_argument("--root", required=True, help="folder holding <bucket>/<key> files")
    parser.add_argument("--listen", default="127.0.0.1")
    parser.add_argument("--port", type=int, default=0, help="0 picks a free port")
    parser.add_argument("--port-file", help="the bound port is written here once listening")
    parser.add_argument("--pid-file")
    parser.add_argument("--endpoint-host", default=DEFAULT_ENDPOINT_HOST)
    parser.add_argument("--access-key-id", default=DEFAULT_ACCESS_KEY_ID)
    parser.add_argument("--access-key-secret", default=DEFAULT_ACCESS_KEY_SECRET)
    return parser.parse_args(argv)


def main(argv=None):
    settings = parse_args(argv)
    os.makedirs(settings.root, exist_ok=True)
    # Load the type tables before any handler thread can race to do it.
    mimetypes.init()
    server = EmulatorServer((settings.listen, settings.port), settings)
    port = server.server_address[1]

    def stop(signum, frame):
        # shutdown() waits for serve_forever, which runs on this very thread: ask from another.
        threading.Thread(target=server.shutdown, daemon=True).start()

    signal.signal(signal.SIGTERM, stop)
    signal.signal(signal.SIGINT, stop)
    if settings.pid_file:
        write_atomically(settings.pid_file, "%d\n" % os.getpid())
    if settings.port_file:
        write_atomically(settings.port_file, "%d\n" % port)
    sys.stderr.write("oss_emulator: serving %s on %s:%d (endpoint host %s)\n"
                     % (settings.root, settings.listen, port, settings.endpoint_host))
    sys.stderr.flush()
    try:
        server.serve_forever(poll_interval=0.2)
    finally:
        server.server_close()
        for path in (settings.port_file, settings.pid_file):
            if path:
                try:
                    os.unlink(path)
                except FileNotFoundError:
                    pass
    sys.stderr.write("oss_emulator: stopped\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
