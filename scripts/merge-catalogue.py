#!/usr/bin/env python3
"""Git merge driver for the flat message catalogues: keys added on both sides are kept.

Register once per clone:
  git config merge.catalogue.driver "python3 scripts/merge-catalogue.py %O %A %B"
A key changed differently on both sides keeps our text and is reported; the result is sorted.
"""
import json
import sys


def load(path):
    try:
        with open(path, encoding="utf-8") as f:
            return json.load(f)
    except (OSError, ValueError):
        return {}


base, ours, theirs = (load(p) for p in sys.argv[1:4])
merged = {}
clashes = []
for key in set(ours) | set(theirs):
    in_ours, in_theirs = key in ours, key in theirs
    if in_ours and in_theirs:
        if ours[key] == theirs[key] or theirs[key] == base.get(key):
            merged[key] = ours[key]
        elif ours[key] == base.get(key):
            merged[key] = theirs[key]
        else:
            merged[key] = ours[key]
            clashes.append(key)
    elif in_ours:
        # Removed on their side when they had it unchanged from the base.
        if key not in base or ours[key] != base[key]:
            merged[key] = ours[key]
    else:
        if key not in base or theirs[key] != base[key]:
            merged[key] = theirs[key]

with open(sys.argv[2], "w", encoding="utf-8") as f:
    f.write(json.dumps(dict(sorted(merged.items())), ensure_ascii=False, indent=2) + "\n")
for key in clashes:
    print(f"catalogue: both sides changed {key}; kept ours", file=sys.stderr)
sys.exit(0)
