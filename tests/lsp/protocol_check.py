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
    # Exit without shutdown gives 1, and so does the end of the input; after shutdown, 0.
    c = Client(korvex)
    c.initialize()
    c.notify("exit", None)
    check("exit status without shutdown", c.proc.wait(timeout=30), 1)
    for shutdown, status in ((False, 1), (True, 0)):
        c = Client(korvex)
        c.initialize()
        if shutdown:
            c.request("shutdown", None)
        c.proc.stdin.close()
        check(f"exit status at the end of input (shutdown {shutdown})", c.proc.wait(timeout=30), status)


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


# A scene for completion, hover and navigation: "|" marks where each case puts the cursor.
RICH = """{
  "format": "korvex-scene", "version": 1,
  "settings": {"buttons": ["Fire1", {"name": "Cast"}]},
  "objects": [
    {"name": "Hero", "children": [{"name": "Hand"}], "machines": [{
      "name": "Brain", "start": "Idle",
      "variables": [{"name": "hp", "type": "int"}, {"name": "title", "type": "text"}, {"name": "ids", "type": "int[]"},
                    {"name": "lvl", "type": "enum", "enum": "LogLevel"}],
      "events": ["HIT", "HEAL"],
      "global_transitions": [{"event": "HIT", "to": "Hurt"}],
      "states": [
        {"name": "Idle", "actions": [
          {"class": "SetIntValue", "params": {"intVariable": {"var": "hp"}, "intValue": 3}},
          {"class": "ReadButton", "params": {"buttonName": "Fire1", "trueEvent": "HEAL", "falseEvent": "HIT"}},
          {"class": "WriteLog", "params": {"text": {"var": "title"}, "level": "info"}}],
         "transitions": [{"event": "HEAL", "to": "Idle"}]},
        {"name": "Hurt", "transitions": [{"event": "FINISHED", "to": "Idle"}]}
      ]}]}
  ],
  "expect": [{"object": "Hero", "state": "Idle"}]
}
"""

COMPLETION_CASES = [
    # (what, the text with the cursor, the labels expected (all of them), or some expected and some not)
    ("class names", '"class": "Se|tIntValue"', {"SetIntValue", "SetTextValue"}, {"Hero", "hp"}),
    ("parameter names", '"params": {"intVariable": {"var": "hp"}, "|intValue"', {"intValue", "everyFrame"}, {"intVariable"}),
    ("variables of the kind", '{"var": "|hp"}', {"hp"}, {"title", "ids", "lvl"}),
    ("text variables", '{"var": "|title"}', {"title"}, {"hp"}),
    ("states in to", '"to": "|Hurt"', {"Idle", "Hurt"}, {"Brain"}),
    ("start state", '"start": "|Idle"', {"Idle", "Hurt"}, set()),
    ("events in transitions", '{"event": "|HEAL", "to": "Idle"}', {"HIT", "HEAL", "FINISHED", "COLLISION ENTER"}, set()),
    ("events in parameters", '"trueEvent": "|HEAL"', {"HIT", "HEAL", "FINISHED"}, {"Idle"}),
    ("buttons", '"buttonName": "|Fire1"', {"Fire1", "Cast"}, set()),
    ("enum members", '"level": "|info"', {"info", "warning", "error"}, set()),
    ("variable types", '"name": "hp", "type": "|int"', {"int", "int[]", "text", "enum"}, set()),
    ("enumerations", '"enum": "|LogLevel"', {"LogLevel"}, set()),
    ("expect objects", '"object": "|Hero", "state"', {"Hero", "Hero/Hand", "Hand"}, set()),
    ("expect states", '"state": "|Idle"}]', {"Idle", "Hurt"}, set()),
    ("expect keys", '{"object": "Hero", |"state"', {"machine", "frame"}, {"object", "variable", "log"}),
    ("machine keys", '"name": "Brain", |"start"', {"enabled"}, {"name", "start", "states"}),
]


def completion_and_hover(korvex):
    c = Client(korvex)
    c.initialize()
    c.open(URI, RICH)
    check("rich scene loads", c.diagnostics(URI, 1), [])
    for what, marked, expected, unexpected in COMPLETION_CASES:
        needle = marked.replace("|", "")
        at = RICH.index(needle)
        pos = position_of(RICH, needle)
        pos["character"] += marked.index("|")
        reply = c.request("textDocument/completion", {"textDocument": {"uri": URI}, "position": pos})["result"]
        labels = {i["label"] for i in reply["items"]}
        check("completion: " + what + " offered", expected - labels, set())
        check("completion: " + what + " not offered", unexpected & labels, set())
        del at
    # The replaced range is the string's text between its quotes.
    pos = position_of(RICH, '"to": "Hurt"')
    pos["character"] += len('"to": "H')
    items = c.request("textDocument/completion", {"textDocument": {"uri": URI}, "position": pos})["result"]["items"]
    edit = next(i["textEdit"] for i in items if i["label"] == "Idle")
    start = position_of(RICH, 'Hurt"}]')
    check("completion edit", edit, {"range": {"start": start, "end": {"line": start["line"], "character": start["character"] + 4}},
                                    "newText": "Idle"})

    # Typing a new action: the document is not JSON for a while, and the class is still completed.
    typed = RICH.replace('{"class": "WriteLog"', '{"class": "Se\n}, {"class": "WriteLog"')
    c.notify("textDocument/didChange", {"textDocument": {"uri": URI, "version": 2}, "contentChanges": [{"text": typed}]})
    pos = position_of(typed, '"Se\n')
    pos["character"] += 3
    items = c.request("textDocument/completion", {"textDocument": {"uri": URI}, "position": pos})["result"]["items"]
    edit = next((i["textEdit"] for i in items if i["label"] == "SetIntValue"), None)
    check("completion while typing", edit and edit["newText"], 'SetIntValue"')
    # A key typed before the brackets that close its object, without its closing quote.
    typed = RICH.replace('"intValue": 3}}', '"intVa}}')
    c.notify("textDocument/didChange", {"textDocument": {"uri": URI, "version": 3}, "contentChanges": [{"text": typed}]})
    pos = position_of(typed, '"intVa}}')
    pos["character"] += 6
    items = c.request("textDocument/completion", {"textDocument": {"uri": URI}, "position": pos})["result"]["items"]
    check("key completion while typing", sorted(i["label"] for i in items), ["everyFrame", "intValue"])
    if items:
        start = position_of(typed, 'intVa}}')
        check("key completion edit", items[0]["textEdit"]["range"],
              {"start": start, "end": {"line": start["line"], "character": start["character"] + 5}})
    c.notify("textDocument/didChange", {"textDocument": {"uri": URI, "version": 4}, "contentChanges": [{"text": RICH}]})

    HOVER_CASES = [
        ("class", '"SetIntValue"', "### SetIntValue (action)"),
        ("parameter key", '"intValue"', "**intValue** (action SetIntValue)"),
        ("parameter value", '"Fire1", "trueEvent"', "**buttonName** (action ReadButton)"),
        ("variable", '"title"}', "variable **title**: text (machine Brain)"),
    ]
    for what, needle, start in HOVER_CASES:
        pos = position_of(RICH, needle)
        pos["character"] += 1
        reply = c.request("textDocument/hover", {"textDocument": {"uri": URI}, "position": pos})["result"]
        check("hover: " + what, reply and reply["contents"]["value"].startswith(start), True)
    reply = c.request("textDocument/hover", {"textDocument": {"uri": URI}, "position": position_of(RICH, "1,")})["result"]
    check("hover on nothing", reply, None)
    c.close()


def navigation(korvex):
    c = Client(korvex)
    c.initialize()
    c.open(URI, RICH)
    c.diagnostics(URI, 1)
    doc = {"textDocument": {"uri": URI}}

    def at(needle, inner=1):
        pos = position_of(RICH, needle)
        pos["character"] += inner
        return pos

    def loc(needle, after=0):
        return {"uri": URI, "range": range_of(RICH, needle, after=after)}

    def request(method, needle, **extra):
        return c.request(method, {**doc, "position": at(needle), **extra})

    DEFINITIONS = [
        ("state in a global transition", '"Hurt"}]', loc('"Hurt"', RICH.index('"states"'))),
        ("start state", '"Idle",', loc('"Idle"', RICH.index('"states"'))),
        ("variable", '"hp"}', loc('"hp"')),
        ("event in a parameter", '"HEAL", "falseEvent"', loc('"HEAL"')),
        ("object in an expectation", '"Hero", "state"', loc('"Hero"')),
        ("state in an expectation", '"Idle"}]\n}', loc('"Idle"', RICH.index('"states"'))),
        ("FINISHED has none", '"FINISHED"', None),
    ]
    for what, needle, expected in DEFINITIONS:
        check("definition: " + what, request("textDocument/definition", needle)["result"], expected)

    idle = [m.start() for m in __import__("re").finditer('"Idle"', RICH)]
    refs = request("textDocument/references", '"Idle",', context={"includeDeclaration": True})["result"]
    check("references of a state", refs, [{"uri": URI, "range": range_of(RICH, '"Idle"', after=i)} for i in idle])
    refs = request("textDocument/references", '"Idle",', context={"includeDeclaration": False})["result"]
    check("references without the declaration", len(refs), len(idle) - 1)

    check("prepare rename", request("textDocument/prepareRename", '"hp"}')["result"],
          {"range": {"start": at('"hp"}'), "end": at('"hp"}', 3)}, "placeholder": "hp"})
    check("prepare rename on FINISHED", request("textDocument/prepareRename", '"FINISHED"')["result"], None)
    edit = request("textDocument/rename", '"Idle",', newName="Rest")["result"]
    check("rename a state", edit, {"changes": {URI: [{"range": range_of(RICH, '"Idle"', after=i), "newText": '"Rest"'}
                                                     for i in idle]}})
    hp = [m.start() for m in __import__("re").finditer('"hp"', RICH)]
    edit = request("textDocument/rename", '"hp"}', newName="health")["result"]
    check("rename a variable", len(edit["changes"][URI]), len(hp))
    REFUSED = [
        ("a state's name that exists", '"Idle",', "Hurt", 'machine "Brain" has a state "Hurt" already'),
        ("an event's name that exists", '"HEAL", "falseEvent"', "HIT", 'machine "Brain" has an event "HIT" already'),
        ("an event to FINISHED", '"HEAL", "falseEvent"', "FINISHED", None),
        ("an event to a contact event", '"HEAL", "falseEvent"', "TRIGGER ENTER",
         "TRIGGER ENTER is an event the runtime sends; give the event another name"),
        ("FINISHED", '"FINISHED"', "DONE", None),
        ("an object", '"Hero", "state"', "Villain", None),
    ]
    for what, needle, name, message in REFUSED:
        reply = request("textDocument/rename", needle, newName=name)
        check("rename refused: " + what, reply.get("error", {}).get("code"), -32803)
        if message:
            check("rename refusal message: " + what, reply.get("error", {}).get("message"), message)

    symbols = c.request("textDocument/documentSymbol", doc)["result"]

    def outline(items):
        return [(s["name"], s["detail"], outline(s["children"])) for s in items]
    check("document symbols", outline(symbols),
          [("Hero", "object", [("Brain", "machine", [("Idle", "state", []), ("Hurt", "state", [])]), ("Hand", "object", [])])])
    if symbols:
        check("symbol selection range", symbols[0]["selectionRange"], range_of(RICH, '"Hero"'))

    # Formatting: one edit of the whole text; what it gives is formatted already.
    options = {"tabSize": 2, "insertSpaces": True}
    edits = c.request("textDocument/formatting", {**doc, "options": options})["result"]
    check("formatting gives one edit", len(edits), 1)
    if edits:
        lines = RICH.split("\n")
        check("formatting replaces the whole text", edits[0]["range"],
              {"start": {"line": 0, "character": 0}, "end": {"line": len(lines) - 1, "character": len(lines[-1])}})
        formatted = edits[0]["newText"]
        check("formatting keeps every token", formatted.replace(" ", "").replace("\n", ""), RICH.replace(" ", "").replace("\n", ""))
        c.notify("textDocument/didChange", {"textDocument": {"uri": URI, "version": 2}, "contentChanges": [{"text": formatted}]})
        check("formatted scene loads", c.diagnostics(URI, 2), [])
        check("formatting is idempotent", c.request("textDocument/formatting", {**doc, "options": options})["result"], [])
    c.notify("textDocument/didChange", {"textDocument": {"uri": URI, "version": 3}, "contentChanges": [{"text": RICH[:-5]}]})
    check("no formatting of broken JSON", c.request("textDocument/formatting", {**doc, "options": options})["result"], [])
    c.close()


def main():
    korvex = sys.argv[1]
    refusals(korvex)
    diagnostics(korvex)
    completion_and_hover(korvex)
    navigation(korvex)
    for f in failures:
        print("FAIL", f)
    if failures:
        sys.exit(1)
    print("ok")


if __name__ == "__main__":
    main()
