#!/usr/bin/env python3
"""Checks the floors of src/ (docs/windows.md tells them):
- the include graph, a .cpp and its .h counted as one unit, has no circle;
- nothing outside src/app includes a header of src/app;
- no window file (*frm.cpp) runs an INSERT, UPDATE or DELETE statement of its own.
Prints each fault and exits 1 when there is one."""
import os
import re
import sys

root = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'src')
texts = {}
for folder, _, names in os.walk(root):
    for name in names:
        if name.endswith(('.cpp', '.h')):
            path = os.path.join(folder, name)
            with open(path, encoding='utf-8', errors='replace') as f:
                texts[os.path.relpath(path, root)] = f.read()

include = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
unit = lambda p: p.rsplit('.', 1)[0]
graph = {}
faults = []
for path, text in sorted(texts.items()):
    for header in include.findall(text):
        if header not in texts:
            continue
        if header.startswith('app/') and not path.startswith('app/'):
            faults.append(f'src/{path} includes src/{header}: only the shell includes the shell')
        if unit(header) != unit(path):
            graph.setdefault(unit(path), set()).add(unit(header))

# Circles: strongly connected components of more than one unit (Tarjan).
index, low, stack, on_stack, circles = {}, {}, [], set(), []
counter = [0]
def visit(v):
    index[v] = low[v] = counter[0]
    counter[0] += 1
    stack.append(v)
    on_stack.add(v)
    for w in sorted(graph.get(v, ())):
        if w not in index:
            visit(w)
            low[v] = min(low[v], low[w])
        elif w in on_stack:
            low[v] = min(low[v], index[w])
    if low[v] == index[v]:
        component = []
        while True:
            w = stack.pop()
            on_stack.discard(w)
            component.append(w)
            if w == v:
                break
        if len(component) > 1:
            circles.append(sorted(component))
sys.setrecursionlimit(10000)
for v in sorted(set(graph) | {w for ws in graph.values() for w in ws}):
    if v not in index:
        visit(v)
for c in circles:
    faults.append('include circle: ' + ' -> '.join(c))

# Statements that write, in string literals of window files.
write = re.compile(r'"\s*(insert\s+into|update\s+\S+\s+set|delete\s+from)\b', re.I)
for path, text in sorted(texts.items()):
    if path.endswith('frm.cpp'):
        for n, line in enumerate(text.splitlines(), 1):
            if write.search(line):
                faults.append(f'src/{path}:{n}: a window runs a write of its own: {line.strip()}')

for f in faults:
    print(f)
sys.exit(1 if faults else 0)
