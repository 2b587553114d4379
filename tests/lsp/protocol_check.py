#!/usr/bin/env python3
"""Drives `korvex lsp` over the raw protocol and checks each method's answers, refusals included.

Usage: protocol_check.py KORVEX
"""
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from lsp_client import Client  # noqa: E402

URI = "file:///scenes/door%20one.json"

# A scene with a misspelt state in a transition; the emoji before it on the same line makes UTF-16
# columns differ from byte and code point columns.
SCENE = """{
  "format": "korvex-scene", "version": 1,
  "objects": [
    {"name": "Door", "machines": [{
      "name": "Main",
      "variables": [{"name": "stage", "type": "int"}, {"name": "label", "type": "text"}],
      "events": ["GO"],
      "states": [
        {"name": "Closed", "actions": [{"class": "SetIntValue", "params": {"intVariable": {"var": "stage"}, "intValue": 1}}],
         "transitions": [{"event": "FINISHED", "to": "Opne"}]},
        {"name": "Open", "actions": [{"class": "WriteLog", "params": {"text": "\U0001F6AA open"}}],
         "transitions": [{"event": "GO", "to": "Closed"}]}
      ]}]}
  ]
}
"""

failures = []


def check(what, got, expected):
    if got != expected:
        failures.append(f"{what}: expected {expected!r}, got {got!r}")


def position_of(text, needle, encoding="utf-16", after=0):
    """The protocol position of the first byte of `needle` in `text`."""
    at = text.index(needle, after)
    line = text.count("\n", 0, at)
    start = text.rfind("\n", 0, at) + 1
    prefix = text[start:at]
    if encoding == "utf-16":
        return {"line": line, "character": len(prefix.encode("utf-16-le")) // 2}
    if encoding == "utf-8":
        return {"line": line, "character": len(prefix.encode())}
    return {"line": line, "character": len(prefix)}


def range_of(text, needle, encoding="utf-16", after=0):
    start = position_of(text, needle, encoding, after)
    return {"start": start, "end": {"line": start["line"], "character": start["character"] + len(needle.encode("utf-16-le")) // 2
                                    if encoding == "utf-16" else start["character"] + len(needle.encode() if encoding == "utf-8" else needle)}}


def refusals(korvex):
    c = Client(korvex)
    # Before initialize: a request is refused, a notification is dropped.
    c.notify("textDocument/didOpen", {"textDocument": {"uri": URI, "languageId": "json", "version": 1, "text": SCENE}})
    reply = c.request("textDocument/hover", {"textDocument": {"uri": URI}, "position": {"line": 0, "character": 0}})
    check("request before initialize", reply.get("error", {}).get("code"), -32002)
    # Malformed frames and messages: an error reply each, and the server goes on.
    c.send_raw(b"Content-Type: application/json\r\n\r\n")
    check("frame without Content-Length", c.wait(lambda m: "error" in m)["error"]["code"], -32700)
    c.send_raw(b"Content-Length: 12x\r\n\r\n")
    check("bad Content-Length", c.wait(lambda m: "error" in m)["error"]["code"], -32700)
    c.send_raw(b"Content-Length: 9\r\n\r\n{not json")
    check("body that is not JSON", c.wait(lambda m: "error" in m)["error"]["code"], -32700)
    c.send({"jsonrpc": "2.0", "id": 7})
    reply = c.wait(lambda m: "error" in m)
    check("request without a method", (reply["id"], reply["error"]["code"]), (7, -32600))
    c.send([1, 2])
    check("batch", c.wait(lambda m: "error" in m)["error"]["code"], -32600)
    c.send({"jsonrpc": "2.0", "id": {"x": 1}, "method": "shutdown"})
    reply = c.wait(lambda m: "error" in m)
    check("request with an object id", (reply["id"], reply["error"]["code"]), (None, -32600))
    c.initialize()
    reply = c.request("initialize", {"capabilities": {}})
    check("second initialize", reply.get("error", {}).get("code"), -32600)
    reply = c.request("workspace/doesNotExist", {})
    check("unknown method", reply.get("error", {}).get("code"), -32601)
    reply = c.request("textDocument/codeAction", {"textDocument": "not an object"})
    check("invalid parameters", reply.get("error", {}).get("code"), -32602)
    c.request("shutdown", None)
    reply = c.request("textDocument/hover", {"textDocument": {"uri": URI}, "position": {"line": 0, "character": 0}})
    check("request after shutdown", reply.get("error", {}).get("code"), -32600)
    c.notify("exit", None)
    c.proc.stdin.close()
    check("exit status after shutdown", c.proc.wait(timeout=30), 0)
    # Exit without shutdown, and the end of input, give 1.
    c = Client(korvex)
    c.initialize()
    c.notify("exit", None)
    check("exit status without shutdown", c.proc.wait(timeout=30), 1)


def diagnostics(korvex):
    c = Client(korvex)
    caps = c.initialize()
    check("default position encoding", caps["capabilities"]["positionEncoding"], "utf-16")
    c.open(URI, SCENE)
    ds = c.diagnostics(URI, 1)
    check("one error", [d["message"] for d in ds], ['transition to unknown state "Opne"; did you mean "Open"?'])
    if ds:
        check("error range", ds[0]["range"], range_of(SCENE, '"Opne"'))
        check("error severity", ds[0]["severity"], 1)
        actions = c.request("textDocument/codeAction", {"textDocument": {"uri": URI}, "range": ds[0]["range"],
                                                        "context": {"diagnostics": ds}})["result"]
        check("quick fix", [(a["title"], a["edit"]["changes"][URI]) for a in actions],
              [('Change to "Open"', [{"range": range_of(SCENE, '"Opne"'), "newText": '"Open"'}])])

    # An edit after the emoji, at UTF-16 columns: "text" -> misspelt key "txet".
    text = SCENE
    at = range_of(text, '"text"', after=text.index("WriteLog"))
    c.notify("textDocument/didChange", {"textDocument": {"uri": URI, "version": 2},
                                        "contentChanges": [{"range": at, "text": '"txet"'}]})
    text = text.replace('"text": "\U0001F6AA', '"txet": "\U0001F6AA')
    ds = c.diagnostics(URI, 2)
    messages = sorted(d["message"] for d in ds)
    check("after an edit", messages, ['transition to unknown state "Opne"; did you mean "Open"?',
                                      'unknown parameter "txet" of WriteLog; did you mean "text"?'])
    for d in ds:
        if d["message"].startswith("unknown parameter"):
            actions = c.request("textDocument/codeAction", {"textDocument": {"uri": URI}, "range": d["range"],
                                                            "context": {"diagnostics": [d]}})["result"]
            # The key is what is misspelt: the fix renames the key.
            check("key quick fix", actions[0]["edit"]["changes"][URI][0] if actions else None,
                  {"range": range_of(text, '"txet"'), "newText": '"text"'})
            check("value range", d["range"], range_of(text, '"\U0001F6AA open"'))

    # While typing, the document is not JSON: a syntax error where it stops.
    broken = text.replace('"to": "Opne"}]},', '"to": "Opne"}]}', 1)
    c.notify("textDocument/didChange", {"textDocument": {"uri": URI, "version": 3}, "contentChanges": [{"text": broken}]})
    ds = c.diagnostics(URI, 3)
    check("one syntax error", len(ds), 1)
    if ds:
        check("syntax error place", ds[0]["range"]["start"], position_of(broken, '{"name": "Open"'))
        check("syntax error message", ds[0]["message"].startswith("syntax error"), True)

    # A JSON file that is not a scene gets nothing.
    other = "file:///other.json"
    c.open(other, '{"name": "package", "version": 2}')
    check("not a scene", c.diagnostics(other), [])
    c.notify("textDocument/didClose", {"textDocument": {"uri": URI}})
    check("closing clears", c.diagnostics(URI), [])
    check("exit status", c.close(), 0)

    # Columns in UTF-8 when the client offers it first.
    c = Client(korvex)
    caps = c.initialize({"general": {"positionEncodings": ["utf-8", "utf-16"]}})
    check("negotiated encoding", caps["capabilities"]["positionEncoding"], "utf-8")
    emoji_scene = SCENE.replace('"to": "Opne"', '"to": "Open"').replace('"text": "\U0001F6AA open"', '"text": 5')
    emoji_scene = emoji_scene.replace('"format"', '"description": "\U0001F6AA\U0001F6AA", "format"')
    c.open(URI, emoji_scene.replace('"intValue": 1', '"intValue": "\U0001F6AA"'))
    ds = c.diagnostics(URI, 1)
    check("utf-8 messages", sorted(d["message"] for d in ds), ['expected a text (a string, or null for none), got an int',
                                                              'expected an int, got a string'])
    for d in ds:
        if d["message"] == "expected an int, got a string":
            check("utf-8 range", d["range"], range_of(emoji_scene.replace('"intValue": 1', '"intValue": "\U0001F6AA"'),
                                                      '"\U0001F6AA"', "utf-8"))
    c.close()


def main():
    korvex = sys.argv[1]
    refusals(korvex)
    diagnostics(korvex)
    for f in failures:
        print("FAIL", f)
    if failures:
        sys.exit(1)
    print("ok")


if __name__ == "__main__":
    main()
