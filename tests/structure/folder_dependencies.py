#!/usr/bin/env python3
"""Fails when the folders of the sources depend on each other in a circle.

A folder (src/sky, app/display, ...) depends on another when one of its files
includes a header of the other. The library (src/) must not reach the program
(app/), and no chain of such dependencies may lead back to where it started.
So that the includes show every dependency, a library file that calls a
function declared (at namespace scope) in another library folder's headers
must include one of that folder's headers, not reach it through tletrack.h.
Inside the program, the shared pieces (options, input, output) sit below the
display and the modes and include none of their headers. The program uses the
library as any other user does, through include/ alone: no file under app/
includes a header under src/.
With --graph the dependencies are printed, one folder per line.
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
ROOTS = ("src", "app")
SHARED = ("app/options", "app/input", "app/output")
ABOVE_SHARED = ("app/display", "app/modes", "app")


def folder_of(path):
    parts = path.split("/")
    if parts[0] == "include":
        return "include"
    # A file directly under app/ (the program's main) is the program itself.
    return "/".join(parts[:2]) if len(parts) > 2 else parts[0]


def sources(top):
    for root in ROOTS + ("include",):
        for base, _, names in os.walk(os.path.join(top, root)):
            for name in sorted(names):
                if name.endswith((".h", ".cpp")):
                    yield os.path.relpath(os.path.join(base, name), top)


def resolve(top, including, header):
    for base in (os.path.dirname(including),) + ROOTS + ("include",):
        candidate = os.path.normpath(os.path.join(base, header))
        if os.path.isfile(os.path.join(top, candidate)):
            return candidate
    return None


def graph(top):
    edges = {}
    for path in sources(top):
        here = folder_of(path)
        edges.setdefault(here, {})
        with open(os.path.join(top, path), encoding="utf-8") as text:
            for line in text:
                match = INCLUDE.match(line)
                if not match:
                    continue
                target = resolve(top, path, match.group(1))
                if target is None:
                    continue
                there = folder_of(target)
                if there != here:
                    edges[here].setdefault(there, []).append(f"{path} -> {target}")
    return edges


DECLARATION = re.compile(
    r"^(?:inline\s+|constexpr\s+|static\s+)*[A-Za-z_][\w:<>,]*(?:\s*[*&])?\s+[*&]?"
    r"([A-Za-z_]\w*)\s*\(", re.M)


def hidden_calls(top):
    """Calls into another library folder without an include of it."""
    declared = {}
    paths = [p for p in sources(top) if p.startswith("src/")]
    for path in paths:
        if path.endswith(".h"):
            with open(os.path.join(top, path), encoding="utf-8") as text:
                for match in DECLARATION.finditer(text.read()):
                    declared.setdefault(match.group(1), set()).add(folder_of(path))
    # A name declared in several folders says nothing about which is called.
    owner = {name: folders.pop() for name, folders in declared.items() if len(folders) == 1}
    found = []
    for path in paths:
        here = folder_of(path)
        with open(os.path.join(top, path), encoding="utf-8") as text:
            code = text.read()
        reached = set()
        for line in code.splitlines():
            match = INCLUDE.match(line)
            if match:
                target = resolve(top, path, match.group(1))
                if target:
                    reached.add(folder_of(target))
        code = re.sub(r"//.*", "", code)
        for name, there in sorted(owner.items()):
            if there == here or there in reached:
                continue
            if re.search(r"(?<![\w.>])(?:\w+::)?" + name + r"\s*\(", code):
                found.append(f"{path} calls {name} of {there} without including a header of {there}")
    return found


def cycle(edges):
    """One circle of folders as a list (first == last), or None."""
    state = {}
    stack = []

    def visit(node):
        state[node] = "open"
        stack.append(node)
        for nxt in sorted(edges.get(node, {})):
            if state.get(nxt) == "open":
                return stack[stack.index(nxt):] + [nxt]
            if nxt not in state:
                found = visit(nxt)
                if found:
                    return found
        stack.pop()
        state[node] = "done"
        return None

    for node in sorted(edges):
        if node not in state:
            found = visit(node)
            if found:
                return found
    return None


def main():
    top = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 and sys.argv[1] != "--graph" else
                          os.path.join(os.path.dirname(__file__), "..", ".."))
    edges = graph(top)
    if "--graph" in sys.argv:
        for node in sorted(edges):
            print(f"{node} -> {', '.join(sorted(edges[node])) or '(nothing)'}")
    failed = False
    for node, targets in sorted(edges.items()):
        if node.startswith("src/") or node == "include":
            for there, why in sorted(targets.items()):
                if there.startswith("app"):
                    print(f"the library reaches the program: {why[0]}")
                    failed = True
        if node == "app" or node.startswith("app/"):
            for there, why in sorted(targets.items()):
                if there.startswith("src/"):
                    print(f"the program reaches past the public face: {why[0]}")
                    failed = True
        if node in SHARED:
            for there, why in sorted(targets.items()):
                if there in ABOVE_SHARED:
                    print(f"a shared part of the program reaches above it: {why[0]}")
                    failed = True
    for why in hidden_calls(top):
        print(why)
        failed = True
    circle = cycle(edges)
    if circle:
        print("folders depend on each other in a circle: " + " -> ".join(circle))
        for a, b in zip(circle, circle[1:]):
            print(f"  {edges[a][b][0]}")
        failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
