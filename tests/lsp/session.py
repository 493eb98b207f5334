#!/usr/bin/env python3
"""Whole sessions of `volpex --lsp` over standard input and output, driven
by a client of Python's standard library: the diagnostics of a file full of
mistakes with their exact ranges, answers at chosen positions (a table of
cases), a change and its new diagnostics, hostile input, a document of
100,000 lines, and the exit statuses of shutdown then exit and of exit alone.
Everything the server writes on standard output must be protocol.

usage: session.py [--one] [EMULATOR...] VOLPEX
  --one  the session of answers alone (the Windows build's, under Wine)
"""
import json
import queue
import subprocess
import sys
import threading
import time

ARGS = sys.argv[1:]
ONE = ARGS[:1] == ["--one"]
COMMAND = ARGS[1:] if ONE else ARGS
URI = "file:///tmp/mistakes.bas"
TIMEOUT = 30
failures = []


def check(what, got, expected):
    if got != expected:
        failures.append(f"{what}:\n  got      {json.dumps(got)}\n  expected {json.dumps(expected)}")


class Client:
    def __init__(self):
        self.proc = subprocess.Popen(COMMAND + ["--lsp"], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE)
        self.messages = queue.Queue()
        self.junk = []  # what stood on standard output that was no message
        self.next_id = 0
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        out = self.proc.stdout
        while True:
            header = b""
            while not header.endswith(b"\r\n\r\n"):
                c = out.read(1)
                if not c:
                    if header:
                        self.junk.append(header)
                    self.messages.put(None)
                    return
                header += c
            length = None
            for line in header.decode("ascii", "replace").split("\r\n"):
                if line.lower().startswith("content-length:"):
                    length = int(line.split(":", 1)[1])
                elif line:
                    self.junk.append(line)
            if length is None:
                self.junk.append(header)
                continue
            body = out.read(length)
            try:
                self.messages.put(json.loads(body))
            except ValueError:
                self.junk.append(body)

    def raw(self, data):
        self.proc.stdin.write(data)
        self.proc.stdin.flush()

    def send(self, message):
        body = json.dumps(message).encode()
        self.raw(b"Content-Length: %d\r\n\r\n" % len(body) + body)

    def receive(self):
        return self.messages.get(timeout=TIMEOUT)

    def request(self, method, params=None):
        self.next_id += 1
        message = {"jsonrpc": "2.0", "id": self.next_id, "method": method}
        if params is not None:
            message["params"] = params
        self.send(message)
        while True:
            answer = self.receive()
            if answer is None or answer.get("id") == self.next_id:
                return answer

    def notify(self, method, params=None):
        message = {"jsonrpc": "2.0", "method": method}
        if params is not None:
            message["params"] = params
        self.send(message)

    def diagnostics(self):
        while True:
            m = self.receive()
            if m is None or m.get("method") == "textDocument/publishDiagnostics":
                return m

    def open(self, text, uri=URI):
        self.notify("textDocument/didOpen",
                    {"textDocument": {"uri": uri, "languageId": "coco-basic", "version": 1, "text": text}})

    def finish(self, shutdown=True):
        if shutdown:
            check("shutdown", self.request("shutdown"), {"jsonrpc": "2.0", "id": self.next_id, "result": None})
        self.notify("exit")
        self.proc.stdin.close()
        try:
            status = self.proc.wait(timeout=TIMEOUT)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            status = "hung"
        time.sleep(0.05)
        check("what stood on standard output besides the protocol", self.junk, [])
        return status


def rng(line, start, end):
    return {"start": {"line": line, "character": start}, "end": {"line": line, "character": end}}


MISTAKES = """\
' a file full of mistakes
#CONSTANT LIVES = 3
#CONSTANT LIVES = 4
START PRINT "HELLO
 GOSUB DRAW_BORAD
 X = &QFF
 IF A = 2 THEN 100
DRAW_BOARD PRINT LIVES; SCORE
 SCORE = SCORE + 1: GOTO START
"""

EXPECTED_DIAGNOSTICS = [
    # (line, start, end, severity, message)
    (2, 10, 15, 1, "Constant defined twice - LIVES"),
    (3, 12, 18, 2, 'Missing end quote - "HELLO'),
    (4, 7, 17, 2, "Jump target is not a label - DRAW_BORAD"),
    (5, 5, 7, 2, "'&' not followed by 'H' or 'O' - &Q"),
    (6, 15, 18, 2, "Jump to a line that is not written - 100"),
]


def session_of_answers():
    c = Client()
    init = c.request("initialize", {"processId": None, "rootUri": None, "capabilities": {}})
    caps = init["result"]["capabilities"]
    for capability in ("hoverProvider", "definitionProvider", "referencesProvider", "documentSymbolProvider",
                       "completionProvider", "renameProvider"):
        check(f"capability {capability}", capability in caps, True)
    c.notify("initialized", {})
    c.open(MISTAKES)
    d = c.diagnostics()
    got = sorted((x["range"]["start"]["line"], x["range"]["start"]["character"], x["range"]["end"]["character"],
                  x["severity"], x["message"]) for x in d["params"]["diagnostics"])
    check("diagnostics of the mistakes", got, sorted(EXPECTED_DIAGNOSTICS))

    doc = {"textDocument": {"uri": URI}}

    def at(line, character, **extra):
        return dict(doc, position={"line": line, "character": character}, **extra)

    def hover_text(result):
        return result and result["contents"]["value"]

    def locations(result):
        if result is None:
            return None
        result = result if isinstance(result, list) else [result]
        return [(x["range"]["start"]["line"], x["range"]["start"]["character"], x["range"]["end"]["character"])
                for x in result]

    def labels(result):
        return sorted(item["label"] for item in result["items"])

    def edits(result):
        if "error" in result:
            return result["error"]["message"]
        return sorted((e["range"]["start"]["line"], e["range"]["start"]["character"], e["newText"])
                      for e in result["result"]["changes"][URI])

    # (what, method, params, what to take of the result, expected)
    cases = [
        ("hover on a label", "textDocument/hover", at(8, 26), hover_text, "label START: line 4 of the output"),
        ("hover on a variable", "textDocument/hover", at(7, 25), hover_text, "variable SCORE: AC in the output"),
        ("hover on a constant", "textDocument/hover", at(7, 18), hover_text, "constant LIVES = 3"),
        ("hover on a keyword", "textDocument/hover", at(6, 2), hover_text,
         "IF (Color BASIC): IF condition THEN ...: runs the rest when the condition holds"),
        ("hover in a comment", "textDocument/hover", at(0, 5), hover_text, None),
        ("definition of a label", "textDocument/definition", at(8, 27), locations, [(3, 0, 5)]),
        ("definition of a constant", "textDocument/definition", at(7, 19), locations, [(1, 10, 15)]),
        ("definition of a variable", "textDocument/definition", at(8, 10), locations, [(7, 24, 29)]),
        ("definition of a keyword", "textDocument/definition", at(8, 21), locations, None),
        ("references of a variable", "textDocument/references", at(7, 25, context={"includeDeclaration": True}),
         locations, [(7, 24, 29), (8, 1, 6), (8, 9, 14)]),
        ("references of a label without it", "textDocument/references",
         at(3, 1, context={"includeDeclaration": False}), locations, [(8, 25, 30)]),
        ("completion after GOSUB", "textDocument/completion", at(4, 8), labels, ["DRAW_BOARD", "START"]),
        ("rename of a label", "textDocument/rename", at(3, 2, newName="BEGIN"), None,
         [(3, 0, "BEGIN"), (8, 25, "BEGIN")]),
        ("rename of a constant", "textDocument/rename", at(7, 18, newName="LIFE_COUNT"), None,
         [(1, 10, "LIFE_COUNT"), (2, 10, "LIFE_COUNT"), (7, 17, "LIFE_COUNT")]),
        ("rename to a keyword", "textDocument/rename", at(7, 25, newName="print"), None,
         "print is a keyword: no variable can take it"),
        ("rename to a taken name", "textDocument/rename", at(7, 25, newName="Lives"), None,
         "Lives is taken: a constant of the program"),
        ("rename of a keyword", "textDocument/rename", at(8, 21, newName="JUMP"), None,
         "GOTO is a keyword: it cannot be renamed"),
        ("rename to no name", "textDocument/rename", at(3, 2, newName="A-B"), None,
         "A-B is no name a label of the dialect can take"),
    ]
    for what, method, params, take, expected in cases:
        answer = c.request(method, params)
        check(what, take(answer["result"]) if take else edits(answer), expected)

    symbols = c.request("textDocument/documentSymbol", doc)["result"]
    check("document symbols", [(s["name"], s["kind"], s["detail"]) for s in symbols],
          [("LIVES", 14, "= 3"), ("START", 12, "line 4"), ("DRAW_BOARD", 12, "line 8")])
    items = c.request("textDocument/completion", at(8, 19))["result"]["items"]
    names = {item["label"] for item in items}
    check("completion in code: the names and keywords, no labels",
          ({"LIVES", "SCORE", "X", "PRINT", "GOSUB"} <= names, "START" in names), (True, False))

    # A change, then two more sent at once: the diagnostics follow each version.
    c.notify("textDocument/didChange", {"textDocument": {"uri": URI, "version": 2},
                                        "contentChanges": [{"text": "START PRINT 1\n GOTO START\n"}]})
    d = c.diagnostics()
    check("diagnostics after a change", (d["params"]["version"], d["params"]["diagnostics"]), (2, []))
    # Twenty changes in one write, then a request: the changes that came while
    # the server was busy are translated once, at the last, before the answer.
    burst = b""
    for version in range(3, 23):
        body = json.dumps({"jsonrpc": "2.0", "method": "textDocument/didChange",
                           "params": {"textDocument": {"uri": URI, "version": version},
                                      "contentChanges": [{"text": f" GOTO NOWHERE{version}\n"}]}}).encode()
        burst += b"Content-Length: %d\r\n\r\n" % len(body) + body
    c.next_id += 1
    body = json.dumps({"jsonrpc": "2.0", "id": c.next_id, "method": "textDocument/hover",
                       "params": {"textDocument": {"uri": URI}, "position": {"line": 0, "character": 3}}}).encode()
    c.raw(burst + b"Content-Length: %d\r\n\r\n" % len(body) + body)
    published = []
    while True:
        m = c.receive()
        if m.get("id") == c.next_id:
            hover = m
            break
        published.append((m["params"]["version"], [x["message"] for x in m["params"]["diagnostics"]]))
    check("a burst of changes: its last version's diagnostics before the answer", published[-1:],
          [(22, ["Jump target is not a label - NOWHERE22"])])
    check("and the versions only go up", [v for v, _ in published] == sorted({v for v, _ in published}), True)
    check("and they are translated fewer times than they came", len(published) < 20, True)
    check("hover after the changes", hover_text(hover["result"]), "GOTO (Color BASIC): GOTO label: jumps to a line")
    c.notify("textDocument/didClose", doc)
    check("diagnostics cleared on close", c.diagnostics()["params"]["diagnostics"], [])
    check("exit status after shutdown and exit", c.finish(), 0)


def session_of_hostile_input():
    c = Client()
    check("a request before initialize", c.request("textDocument/hover", {})["error"]["code"], -32002)
    c.request("initialize", {"capabilities": {}})
    c.raw(b"Content-Length: 9\r\n\r\n{not json")
    check("malformed JSON", c.receive()["error"]["code"], -32700)
    c.raw(b"Content-Type: text\r\n\r\n")
    check("a header without Content-Length", c.receive()["error"]["code"], -32700)
    c.raw(b"Content-Length: twelve\r\n\r\n")
    check("a Content-Length that is no number", c.receive()["error"]["code"], -32700)
    check("an unknown method", c.request("volpex/noSuchThing", {})["error"]["code"], -32601)
    c.raw(b"Content-Length: 2000000\r\n\r\n" + b"[" * 1000000 + b"]" * 1000000)
    check("a message nested a million deep", c.receive()["error"]["code"], -32600)
    c.notify("volpex/noSuchNotification", {})
    check("a request with wrong params", c.request("textDocument/hover", {"textDocument": 5})["error"]["code"], -32602)
    big = " PRINT \"" + "X" * (70 * 1024 * 1024) + "\"\n"
    body = json.dumps({"jsonrpc": "2.0", "method": "textDocument/didOpen",
                       "params": {"textDocument": {"uri": URI, "version": 1, "text": big}}}).encode()
    c.raw(b"Content-Length: %d\r\n\r\n" % len(body) + body)
    check("a message over the largest", c.receive()["error"]["code"], -32600)
    # A Content-Length too short: the rest of the body reads as a bad header, then the server reads on.
    c.raw(b"Content-Length: 5\r\n\r\n{\"jsonrpc\":\"2.0\"}\r\n\r\n")
    first = c.receive()["error"]["code"]
    second = c.receive()["error"]["code"]
    check("a Content-Length too short", (first, second), (-32700, -32700))
    check("the server answers after all that", c.request("textDocument/documentSymbol",
                                                         {"textDocument": {"uri": "file:///none.bas"}})["error"]["code"],
          -32602)
    # A document of 100,000 lines.
    lines = []
    for i in range(100000):
        lines.append(f"L{i} X{i % 900} = X{(i + 1) % 900} + 1" if i % 3 == 0 else f" GOTO L{(i // 3) * 3}: GOSUB NO{i}")
    start = time.time()
    c.open("\n".join(lines) + "\n")
    d = c.diagnostics()
    check("a document of 100,000 lines has its diagnostics", len(d["params"]["diagnostics"]) > 0, True)
    check("and answers within the timeout", time.time() - start < TIMEOUT, True)
    check("the last line", c.request("textDocument/hover", {"textDocument": {"uri": URI},
                                                            "position": {"line": 99998, "character": 2}})["result"]["contents"]["value"],
          "GOTO (Color BASIC): GOTO label: jumps to a line")
    check("exit alone", c.finish(shutdown=False), 1)


def session_cut_short():
    c = Client()
    c.request("initialize", {"capabilities": {}})
    c.raw(b"Content-Length: 100\r\n\r\n{\"jsonrpc\"")
    c.proc.stdin.close()
    try:
        status = c.proc.wait(timeout=TIMEOUT)
    except subprocess.TimeoutExpired:
        c.proc.kill()
        status = "hung"
    check("the input ends in a message", status, 1)


def session_after_shutdown():
    c = Client()
    c.request("initialize", {"capabilities": {}})
    c.request("shutdown")
    check("a request after shutdown", c.request("textDocument/hover", {})["error"]["code"], -32600)
    check("exit after shutdown", c.finish(shutdown=False), 0)


SESSIONS = [session_of_answers] if ONE else [session_of_answers, session_of_hostile_input, session_cut_short,
                                            session_after_shutdown]
for session in SESSIONS:
    try:
        session()
    except (queue.Empty, TypeError, KeyError) as e:
        failures.append(f"{session.__name__}: no answer as expected ({type(e).__name__}: {e})")

for f in failures:
    print(f)
print(f"lsp sessions: {len(failures)} failure(s)")
sys.exit(1 if failures else 0)
