#!/usr/bin/python3
"""Tests of the storage emulator, driven over real sockets against a running instance.

Signatures are computed here from literal canonical strings, not with the emulator's own code.
"""

import base64
import calendar
import email.utils
import hashlib
import hmac
import http.client
import json
import os
import re
import shutil
import socket
import subprocess
import tempfile
import threading
import time
import unittest
import unittest.mock

HERE = os.path.dirname(os.path.abspath(__file__))
EMULATOR = os.path.join(HERE, "oss_emulator.py")
CTL = os.path.join(HERE, "ctl")
KEY_ID = "BIPA7hBd9PxJ7iTz4rBq8Zf0"
SECRET = "Zr4mQ8wXc2Ln6TbV0ydK9sPe3HfJ7u"
VHOST = "bvpublish.oss-accelerate.storage.test"
FIXED_DATE = "Tue, 08 Dec 2026 13:05:09 GMT"
FIXED_EPOCH = calendar.timegm((2026, 12, 8, 13, 5, 9))
CHECK_CRC = "11051210869376104954"  # CRC-64/XZ of "123456789", 0x995DC9BBDF1939FA

server = {}


def setUpModule():
    server["dir"] = tempfile.mkdtemp(prefix="oss-emulator-test-")
    port_file = os.path.join(server["dir"], "port")
    server["log"] = open(os.path.join(server["dir"], "emulator.log"), "wb")
    server["process"] = subprocess.Popen(
        ["/usr/bin/python3", EMULATOR, "--root", os.path.join(server["dir"], "root"),
         "--port-file", port_file], stdin=subprocess.DEVNULL, stderr=server["log"])
    deadline = time.monotonic() + 10
    while not os.path.exists(port_file):
        if time.monotonic() > deadline or server["process"].poll() is not None:
            raise RuntimeError("the emulator did not start")
        time.sleep(0.05)
    with open(port_file) as f:
        server["port"] = int(f.read())


def tearDownModule():
    server["process"].terminate()
    server["process"].wait(10)
    server["log"].close()
    shutil.rmtree(server["dir"])


def signature(canonical, secret=SECRET):
    return base64.b64encode(hmac.new(secret.encode(), canonical, hashlib.sha1).digest()).decode()


def now_date(offset=0):
    return email.utils.formatdate(time.time() + offset, usegmt=True)


def signed_headers(method, resource, date, extra_lines=b"", key_id=KEY_ID, secret=SECRET):
    """Headers as the client sends them; resource is the signed resource in bytes."""
    canonical = b"%s\n\napplication/xml\n%s\n%s%s" % (method.encode(), date.encode(), extra_lines, resource)
    return {"Date": date, "Content-Type": "application/xml",
            "Authorization": "OSS %s:%s" % (key_id, signature(canonical, secret))}


def request(method, target, headers=None, body=None, host=VHOST, conn=None):
    """One request; returns (status, headers as a lower-cased dict, body)."""
    own = conn is None
    if own:
        conn = http.client.HTTPConnection("127.0.0.1", server["port"], timeout=10)
    try:
        all_headers = {"Host": host}
        all_headers.update(headers or {})
        conn.putrequest(method, target, skip_host=True, skip_accept_encoding=True)
        for name, value in all_headers.items():
            conn.putheader(name, value)
        if body is not None:
            conn.putheader("Content-Length", str(len(body)))
        conn.endheaders(body)
        response = conn.getresponse()
        data = response.read()
        return response.status, {k.lower(): v for k, v in response.getheaders()}, data
    finally:
        if own:
            conn.close()


def control(method, path, body=b""):
    status, _, data = request(method, "/_emulator/" + path, body=body, host="127.0.0.1")
    return status, data


def put_object(key_path, data):
    status, reply = control("PUT", "object/bvpublish/" + key_path, data)
    assert status == 200, reply
    return json.loads(reply)


def set_fault(key_path, fault):
    status, reply = control("PUT", "fault/bvpublish/" + key_path, json.dumps(fault).encode())
    assert status == 200, reply


def signed_get(key_path, resource_key, method="GET", extra_headers=None):
    """A correctly signed virtual-hosted request of one object."""
    headers = signed_headers(method, b"/bvpublish/" + resource_key, now_date())
    headers.update(extra_headers or {})
    return request(method, "/" + key_path, headers)


def error_fields(body):
    return dict(re.findall(r"<(\w+)>([^<]*)</\1>", body.decode()))


def raw_exchange(key_path, resource_key, timeout=5):
    """Sends a signed GET on a raw socket; returns (socket, header text, body bytes received with it)."""
    headers = signed_headers("GET", b"/bvpublish/" + resource_key, now_date())
    lines = ["GET /%s HTTP/1.1" % key_path, "Host: " + VHOST, "Content-Length: 0"]
    lines += ["%s: %s" % item for item in headers.items()]
    sock = socket.create_connection(("127.0.0.1", server["port"]), timeout=timeout)
    sock.sendall(("\r\n".join(lines) + "\r\n\r\n").encode())
    received = b""
    while b"\r\n\r\n" not in received:
        piece = sock.recv(65536)
        if not piece:
            break
        received += piece
    head, _, rest = received.partition(b"\r\n\r\n")
    return sock, head.decode(), rest


class EmulatorCase(unittest.TestCase):
    def setUp(self):
        self.assertEqual(control("DELETE", "faults")[0], 200)


class SignatureTest(EmulatorCase):
    def setUp(self):
        super().setUp()
        put_object("9.5NOrvantisIE%2Fsummary.ini", b"[summary]\n")
        put_object("%D6%D0%CE%C4.txt", b"gbk name")
        # Move the emulator's clock to the fixed date so literal signatures stay valid.
        self.assertEqual(control("PUT", "clock_offset", str(FIXED_EPOCH - int(time.time())).encode())[0], 200)

    def test_accepts_signatures_computed_from_the_protocol_rules(self):
        date = FIXED_DATE.encode()
        cases = [
            ("GET", "/9.5NOrvantisIE%2Fsummary.ini", {},
             b"GET\n\napplication/xml\n" + date + b"\n/bvpublish/9.5NOrvantisIE/summary.ini"),
            ("HEAD", "/9.5NOrvantisIE%2Fsummary.ini?objectMeta", {},
             b"HEAD\n\napplication/xml\n" + date + b"\n/bvpublish/9.5NOrvantisIE/summary.ini?objectMeta"),
            ("GET", "/9.5NOrvantisIE%2Fsummary.ini", {"X-OSS-Meta-B": " two ", "x-oss-meta-a": "one"},
             b"GET\n\napplication/xml\n" + date
             + b"\nx-oss-meta-a:one\nx-oss-meta-b:two\n/bvpublish/9.5NOrvantisIE/summary.ini"),
            # Only listed sub-resources are signed; names and values are signed decoded.
            ("GET", "/9.5NOrvantisIE%2Fsummary.ini?versionId=v%201&foo=bar&acl", {},
             b"GET\n\napplication/xml\n" + date + b"\n/bvpublish/9.5NOrvantisIE/summary.ini?acl&versionId=v 1"),
            ("GET", "/%D6%D0%CE%C4.txt", {},
             b"GET\n\napplication/xml\n" + date + b"\n/bvpublish/\xd6\xd0\xce\xc4.txt"),
        ]
        for method, target, extra, canonical in cases:
            with self.subTest(target=target, headers=extra):
                headers = {"Date": FIXED_DATE, "Content-Type": "application/xml",
                           "Authorization": "OSS %s:%s" % (KEY_ID, signature(canonical))}
                headers.update(extra)
                status, _, body = request(method, target, headers)
                self.assertEqual(status, 200, body)

    def test_refuses_bad_credentials_with_an_error_document(self):
        resource = b"/bvpublish/9.5NOrvantisIE/summary.ini"
        good = signed_headers("GET", resource, FIXED_DATE)
        cases = [
            ("wrong secret", "/9.5NOrvantisIE%2Fsummary.ini",
             signed_headers("GET", resource, FIXED_DATE, secret=SECRET[:-1] + "x"), "SignatureDoesNotMatch"),
            ("signed sub-resource left out", "/9.5NOrvantisIE%2Fsummary.ini?objectMeta", good,
             "SignatureDoesNotMatch"),
            ("other key", "/9.5NOrvantisIE%2Fsummary.ini", signed_headers("GET", resource, FIXED_DATE, key_id="NOPE"),
             "InvalidAccessKeyId"),
            ("anonymous", "/9.5NOrvantisIE%2Fsummary.ini", {"Date": FIXED_DATE}, "AccessDenied"),
            ("no date", "/9.5NOrvantisIE%2Fsummary.ini", {"Authorization": good["Authorization"]}, "AccessDenied"),
        ]
        for name, target, headers, code in cases:
            with self.subTest(name):
                status, reply_headers, body = request("GET", target, headers)
                self.assertEqual(status, 403)
                fields = error_fields(body)
                self.assertEqual(fields["Code"], code)
                self.assertEqual(fields["RequestId"], reply_headers["x-oss-request-id"])
                self.assertEqual(reply_headers["content-type"], "application/xml")
        status, _, body = request("GET", "/9.5NOrvantisIE%2Fsummary.ini",
                                  signed_headers("GET", resource, FIXED_DATE, secret="x"))
        self.assertIn("<StringToSign>GET\n\napplication/xml\n%s\n" % FIXED_DATE, body.decode())

    def test_clock_skew_limit_is_fifteen_minutes(self):
        resource = b"/bvpublish/9.5NOrvantisIE/summary.ini"
        near = email.utils.formatdate(FIXED_EPOCH - 14 * 60, usegmt=True)
        self.assertEqual(request("GET", "/9.5NOrvantisIE%2Fsummary.ini", signed_headers("GET", resource, near))[0], 200)
        far = email.utils.formatdate(FIXED_EPOCH - 16 * 60, usegmt=True)
        status, headers, body = request("GET", "/9.5NOrvantisIE%2Fsummary.ini", signed_headers("GET", resource, far))
        self.assertEqual(status, 403)
        fields = error_fields(body)
        self.assertEqual(fields["Code"], "RequestTimeTooSkewed")
        self.assertRegex(fields["ServerTime"], r"^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$")
        server_time = calendar.timegm(time.strptime(fields["ServerTime"][:19], "%Y-%m-%dT%H:%M:%S"))
        self.assertLess(abs(server_time - FIXED_EPOCH), 30)
        self.assertLess(abs(email.utils.parsedate_to_datetime(headers["date"]).timestamp() - FIXED_EPOCH), 30)
        # The offset is reset by clearing the faults, so a request dated now passes again.
        control("DELETE", "faults")
        self.assertEqual(signed_get("9.5NOrvantisIE%2Fsummary.ini", b"9.5NOrvantisIE/summary.ini")[0], 200)

    def test_clock_offset_wants_an_integer(self):
        for body in (b"", b"1.5", b"ten"):
            with self.subTest(body=body):
                self.assertEqual(control("PUT", "clock_offset", body)[0], 400)


class ObjectTest(EmulatorCase):
    def test_crc_header_is_crc64_xz_of_the_whole_object(self):
        self.assertEqual(put_object("check.txt", b"123456789")["crc64"], CHECK_CRC)
        put_object("empty.bin", b"")
        cases = [("check.txt", {}, 200, b"123456789", CHECK_CRC),
                 ("check.txt", {"Range": "bytes=2-4"}, 206, b"345", CHECK_CRC),
                 ("check.txt", {"Range": "bytes=-2"}, 206, b"89", CHECK_CRC),
                 ("check.txt", {"Range": "bytes=7-100"}, 206, b"89", CHECK_CRC),
                 ("check.txt", {"Range": "bytes=9-"}, 200, b"123456789", CHECK_CRC),
                 ("empty.bin", {}, 200, b"", "0")]
        for key, extra, status, body, crc in cases:
            with self.subTest(key=key, headers=extra):
                got_status, headers, got_body = signed_get(key, key.encode(), extra_headers=extra)
                self.assertEqual((got_status, got_body), (status, body))
                self.assertEqual(headers["x-oss-hash-crc64ecma"], crc)
                self.assertEqual(headers["content-length"], str(len(body)))
                for name in ("etag", "last-modified", "content-type", "date", "x-oss-request-id"):
                    self.assertIn(name, headers)
        _, headers, _ = signed_get("check.txt", b"check.txt", extra_headers={"Range": "bytes=2-4"})
        self.assertEqual(headers["content-range"], "bytes 2-4/9")
        headers = signed_headers("GET", b"/bvpublish/check.txt", now_date(), b"x-oss-range-behavior:standard\n")
        headers.update({"Range": "bytes=9-", "x-oss-range-behavior": "standard"})
        status, _, body = request("GET", "/check.txt", headers)
        self.assertEqual((status, error_fields(body)["Code"]), (416, "InvalidRange"))

    def test_head_with_object_meta_has_headers_and_no_body(self):
        put_object("meta.txt", b"123456789")
        status, headers, body = signed_get("meta.txt?objectMeta", b"meta.txt?objectMeta", method="HEAD")
        self.assertEqual((status, body), (200, b""))
        self.assertEqual((headers["content-length"], headers["x-oss-hash-crc64ecma"]), ("9", CHECK_CRC))

    def test_missing_objects(self):
        status, headers, body = signed_get("no%2Fsuch.txt", b"no/such.txt")
        self.assertEqual(status, 404)
        fields = error_fields(body)
        self.assertEqual((fields["Code"], fields["Key"], fields["HostId"]), ("NoSuchKey", "no/such.txt", VHOST))
        self.assertEqual(fields["Message"], "The specified key does not exist.")
        self.assertEqual(fields["RequestId"], headers["x-oss-request-id"])
        self.assertTrue(body.startswith(b'<?xml version="1.0" encoding="UTF-8"?><Error><Code>NoSuchKey</Code>'))
        status, headers, body = signed_get("no%2Fsuch.txt?objectMeta", b"no/such.txt?objectMeta", method="HEAD")
        self.assertEqual((status, body, headers["content-length"]), (404, b"", "0"))
        self.assertRegex(headers["x-oss-request-id"], r"^[0-9A-F]{24}$")
        status, _, body = request("GET", "/x", signed_headers("GET", b"/nobucket/x", now_date()),
                                  host="nobucket.oss-accelerate.storage.test")
        self.assertEqual((status, error_fields(body)["Code"]), (404, "NoSuchBucket"))

    def test_request_ids_are_unique(self):
        ids = {signed_get("gone", b"gone")[1]["x-oss-request-id"] for _ in range(20)}
        self.assertEqual(len(ids), 20)

    def test_addressing_forms(self):
        put_object("9.5NOrvantisIE%2Fsummary.ini", b"[summary]\n")
        headers = signed_headers("GET", b"/bvpublish/9.5NOrvantisIE/summary.ini", now_date())
        cases = [
            ("virtual host", "/9.5NOrvantisIE%2Fsummary.ini", VHOST, 200),
            ("path style", "/bvpublish/9.5NOrvantisIE%2Fsummary.ini", "127.0.0.1:%d" % server["port"], 200),
            ("proxy absolute form", "http://%s/9.5NOrvantisIE%%2Fsummary.ini" % VHOST, VHOST, 200),
            ("proxy absolute form, path style",
             "http://127.0.0.1:9/bvpublish/9.5NOrvantisIE%2Fsummary.ini", "127.0.0.1:9", 200),
            ("unknown host", "/9.5NOrvantisIE%2Fsummary.ini", "bvpublish.example.invalid", 400),
        ]
        for name, target, host, expected in cases:
            with self.subTest(name):
                status, _, body = request("GET", target, headers, host=host)
                self.assertEqual(status, expected, body)
                if expected == 200:
                    self.assertEqual(body, b"[summary]\n")

    @unittest.skipUnless(shutil.which("curl"), "needs the curl tool")
    def test_libcurl_reaches_it_as_http_proxy(self):
        put_object("9.5NOrvantisIE%2Fsummary.ini", b"[summary]\n")
        headers = signed_headers("GET", b"/bvpublish/9.5NOrvantisIE/summary.ini", now_date())
        command = ["curl", "-sS", "--fail", "--noproxy", ""]
        for item in headers.items():
            command += ["-H", "%s: %s" % item]
        command.append("http://%s/9.5NOrvantisIE%%2Fsummary.ini" % VHOST)
        env = dict(os.environ, http_proxy="http://127.0.0.1:%d" % server["port"])
        env.pop("no_proxy", None)
        env.pop("NO_PROXY", None)
        result = subprocess.run(command, env=env, capture_output=True, timeout=10)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stdout, b"[summary]\n")

    def test_keys_that_escape_the_bucket_are_refused(self):
        for target in ("/..%2F..%2Fsecret", "/a%2F%2Fb", "/a%2F.%2Fb", "/%2Fabs"):
            with self.subTest(target=target):
                status, _, body = request("GET", target, {})
                self.assertEqual((status, error_fields(body)["Code"]), (400, "InvalidObjectName"))
        status, _ = control("PUT", "object/bvpublish/..%2F..%2Fescaped", b"x")
        self.assertEqual(status, 400)
        self.assertFalse(os.path.exists(os.path.join(server["dir"], "escaped")))

    def test_keep_alive_serves_several_requests_on_one_connection(self):
        put_object("ka.txt", b"keep")
        conn = http.client.HTTPConnection("127.0.0.1", server["port"], timeout=10)
        try:
            first = request("GET", "/ka.txt", signed_headers("GET", b"/bvpublish/ka.txt", now_date()), conn=conn)
            sock = conn.sock
            missing = request("GET", "/nope", signed_headers("GET", b"/bvpublish/nope", now_date()), conn=conn)
            second = request("HEAD", "/ka.txt?objectMeta",
                             signed_headers("HEAD", b"/bvpublish/ka.txt?objectMeta", now_date()), conn=conn)
            self.assertIs(conn.sock, sock)
        finally:
            conn.close()
        self.assertEqual([first[0], missing[0], second[0]], [200, 404, 200])
        self.assertEqual(first[2], b"keep")

    def test_control_upload_streams_chunked_bodies(self):
        conn = http.client.HTTPConnection("127.0.0.1", server["port"], timeout=10)
        try:
            conn.request("PUT", "/_emulator/object/bvpublish/chunked.bin", body=iter([b"abc", b"defg"]),
                         encode_chunked=True)
            response = conn.getresponse()
            self.assertEqual(response.status, 200)
            self.assertEqual(json.loads(response.read())["size"], 7)
        finally:
            conn.close()
        self.assertEqual(signed_get("chunked.bin", b"chunked.bin")[2], b"abcdefg")

    def test_request_log_lists_storage_requests_only(self):
        put_object("logged.txt", b"x")
        self.assertEqual(control("DELETE", "requests")[0], 200)
        signed_get("logged.txt", b"logged.txt")
        signed_get("unlogged", b"unlogged")
        status, body = control("GET", "requests")
        entries = json.loads(body)
        self.assertEqual([(e["method"], e["target"], e["host"], e["status"]) for e in entries],
                         [("GET", "/logged.txt", VHOST, 200), ("GET", "/unlogged", VHOST, 404)])
        self.assertTrue(entries[0]["headers"]["Authorization"].startswith("OSS " + KEY_ID + ":"))


class FaultTest(EmulatorCase):
    DATA = bytes(range(256)) * 40

    def setUp(self):
        super().setUp()
        put_object("f.bin", self.DATA)

    def get(self, method="GET"):
        if method == "HEAD":
            return signed_get("f.bin?objectMeta", b"f.bin?objectMeta", method="HEAD")
        return signed_get("f.bin", b"f.bin")

    def test_fail_count_answers_the_first_requests_with_the_status(self):
        cases = [({"fail_count": 2, "fail_body": True}, 503, "ServiceUnavailable"),
                 ({"fail_count": 2}, 503, None),
                 ({"fail_count": 2, "fail_status": 500, "fail_body": True}, 500, "InternalError"),
                 ({"fail_count": 2, "fail_status": 429, "fail_body": True}, 429, "TooManyRequests"),
                 ({"fail_count": 2, "fail_status": 599, "fail_body": True}, 599, "ServerError")]
        for fault, status, code in cases:
            with self.subTest(fault=fault):
                set_fault("f.bin", fault)
                first = self.get("HEAD")
                second = self.get()
                self.assertEqual((first[0], first[2]), (status, b""))
                self.assertEqual(second[0], status)
                if code:
                    self.assertEqual(error_fields(second[2])["Code"], code)
                    self.assertEqual(second[1]["content-type"], "application/xml")
                else:
                    self.assertEqual((second[2], second[1]["content-length"]), (b"", "0"))
                self.assertEqual(self.get()[2], self.DATA)

    def test_replacing_a_fault_resets_its_counters_and_clearing_removes_it(self):
        set_fault("f.bin", {"fail_count": 1})
        self.assertEqual(self.get()[0], 503)
        set_fault("f.bin", {"fail_count": 1})
        self.assertEqual(self.get()[0], 503)
        set_fault("f.bin", {"error_status": 500})
        control("DELETE", "faults")
        self.assertEqual(self.get()[0], 200)

    def test_bad_fault_specs_are_refused(self):
        for fault in (b"[]", b"{\"fail_cont\": 1}", b"{\"fail_count\": -1}", b"{\"wrong_crc\": 1}",
                     b"{\"error_body\": \"x\"}", b"{\"rate_limit_bps\": 0}", b"not json"):
            with self.subTest(fault=fault):
                status, reply = control("PUT", "fault/bvpublish/f.bin", fault)
                self.assertEqual(status, 400)
                self.assertIn("error", json.loads(reply))

    def test_error_status_always_answers_the_plain_body(self):
        set_fault("f.bin", {"error_status": 500, "error_body": "plain text that is not XML"})
        for _ in range(2):
            status, headers, body = self.get()
            self.assertEqual((status, body), (500, b"plain text that is not XML"))
            self.assertIn("x-oss-request-id", headers)

    def test_wrong_crc_changes_only_the_header(self):
        true_crc = self.get()[1]["x-oss-hash-crc64ecma"]
        set_fault("f.bin", {"wrong_crc": True})
        for method in ("GET", "HEAD"):
            status, headers, body = self.get(method)
            self.assertEqual(status, 200)
            self.assertNotEqual(headers["x-oss-hash-crc64ecma"], true_crc)
        self.assertEqual(self.get()[2], self.DATA)

    def test_no_content_length_sends_a_close_delimited_body(self):
        set_fault("f.bin", {"no_content_length": True})
        sock, head, body = raw_exchange("f.bin", b"f.bin")
        with sock:
            self.assertNotIn("content-length", head.lower())
            self.assertIn("connection: close", head.lower())
            while True:
                piece = sock.recv(65536)
                if not piece:
                    break
                body += piece
        self.assertEqual(body, self.DATA)

    def test_reset_after_sends_k_bytes_then_resets(self):
        set_fault("f.bin", {"reset_after": 1000, "reset_count": 1})
        sock, head, body = raw_exchange("f.bin", b"f.bin")
        with sock:
            self.assertTrue(head.startswith("HTTP/1.1 200"))
            self.assertIn("Content-Length: %d" % len(self.DATA), head)
            with self.assertRaises(ConnectionResetError):
                while True:
                    piece = sock.recv(65536)
                    if not piece:
                        break
                    body += piece
        self.assertEqual(body, self.DATA[:1000])
        self.assertEqual(self.get(), (200, unittest.mock.ANY, self.DATA))

    def test_stall_pauses_after_half_the_body(self):
        set_fault("f.bin", {"stall_seconds": 0.8})
        sock, _, body = raw_exchange("f.bin", b"f.bin")
        with sock:
            while len(body) < len(self.DATA) // 2:
                body += sock.recv(65536)
            self.assertEqual(len(body), len(self.DATA) // 2)
            sock.settimeout(0.3)
            with self.assertRaises(socket.timeout):
                sock.recv(65536)
            sock.settimeout(5)
            while len(body) < len(self.DATA):
                body += sock.recv(65536)
        self.assertEqual(body, self.DATA)

    def test_rate_limit_paces_the_body(self):
        set_fault("f.bin", {"rate_limit_bps": 20000})
        started = time.monotonic()
        status, _, body = self.get()
        elapsed = time.monotonic() - started
        self.assertEqual((status, body), (200, self.DATA))
        # 10240 bytes at 20000 bytes/s cannot arrive in much less than half a second.
        self.assertGreater(elapsed, 0.4)

    def test_a_stalled_client_does_not_hold_up_others(self):
        put_object("other.bin", b"quick")
        set_fault("f.bin", {"stall_seconds": 1.5})
        sock, _, _ = raw_exchange("f.bin", b"f.bin")
        with sock:
            done = threading.Event()
            results = []

            def fetch():
                results.append(signed_get("other.bin", b"other.bin"))
                done.set()

            threading.Thread(target=fetch).start()
            self.assertTrue(done.wait(1.3))
            self.assertEqual(results[0][2], b"quick")


class CtlTest(unittest.TestCase):
    def test_start_prints_the_port_and_stop_ends_the_process(self):
        state = tempfile.mkdtemp(prefix="oss-emulator-ctl-")
        try:
            started = subprocess.run([CTL, "start", os.path.join(state, "root"), state],
                                     capture_output=True, text=True, timeout=15)
            self.assertEqual(started.returncode, 0, started.stderr)
            port = int(started.stdout)
            with open(os.path.join(state, "pid")) as f:
                pid = int(f.read())
            conn = http.client.HTTPConnection("127.0.0.1", port, timeout=5)
            try:
                status, _, _ = request("GET", "/_emulator/requests", host="127.0.0.1", conn=conn)
            finally:
                conn.close()
            self.assertEqual(status, 200)
            stopped = subprocess.run([CTL, "stop", state], capture_output=True, text=True, timeout=15)
            self.assertEqual(stopped.returncode, 0, stopped.stderr)
            try:
                with open("/proc/%d/cmdline" % pid, "rb") as f:
                    self.assertNotIn(b"oss_emulator.py", f.read())
            except FileNotFoundError:
                pass
            self.assertFalse(os.path.exists(os.path.join(state, "port")))
        finally:
            subprocess.run([CTL, "stop", state], capture_output=True, timeout=15)
            shutil.rmtree(state)


if __name__ == "__main__":
    unittest.main()
