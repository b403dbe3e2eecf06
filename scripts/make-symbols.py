#!/usr/bin/env python3
"""Builds the symbol catalogue tessaly/resources/symbols.json and copies the
symbol sprite sheets beside it.

The facts (table and code, destination-call code, description, unused mark,
rotation) come from the APRS symbol index in ../shared/data/symbol-index/.
What the program adds is its own: the kind of each symbol (mobile, weather,
area, signpost), the means of travel of vehicles, and the icon names. An icon
name is the symbol's destination-call code ("BB" for "/!"), and the image it
names is the sheet cell of the entry that carries it; unused symbols carry no
icon and fall back to the placeholder.

The output is deterministic (entries in table and code order, keys in a fixed
order), so running it again on the same facts changes nothing. The build does
not run it; its output is committed.

    scripts/make-symbols.py [--index DIR] [--images DIR] [--out FILE]
"""

import argparse
import csv
import json
import shutil
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent


def find_shared_data():
    # shared/ lies beside the repository (or beside the folder of worktrees).
    for parent in ROOT.parents:
        candidate = parent / "shared" / "data"
        if candidate.is_dir():
            return candidate
    return ROOT.parent / "shared" / "data"


SHARED_DATA = find_shared_data()

PRIMARY = "/"
ALTERNATE = "\\"

# Symbols that move; the map treats a station with one of these as mobile even
# while it stands still.
MOBILE = {
    PRIMARY: "'(*<=>CFOPRSUXY[^abefgjkpsuv",
    ALTERNATE: "OS^>ksuv",
}

# Means of travel for route planning towards a station.
TRANSPORT = {
    "automobile": {PRIMARY: "<>FPRafjkuv", ALTERNATE: ">kuv"},
    "walking": {PRIMARY: "[p", ALTERNATE: ""},
    "transit": {PRIMARY: "=U", ALTERNATE: ""},
}

# Kinds with a behaviour of their own: a weather station's comment holds a
# weather report, the area object carries a shape, the signpost a short value.
KINDS = {
    PRIMARY + "_": "weather",
    ALTERNATE + "_": "weather",
    ALTERNATE + "l": "area",
    ALTERNATE + "m": "signpost",
}

KEY_ORDER = ("symbol", "tocall", "description", "icon", "type", "transport", "direction", "unused")


def read_index(index_dir):
    """Facts keyed by the two-character symbol text."""
    with open(index_dir / "symbols.pretty.json", encoding="utf-8") as f:
        symbols = json.load(f)["symbols"]
    facts = {}
    for key, entry in symbols.items():
        if len(key) != 2 or key[0] not in (PRIMARY, ALTERNATE):
            sys.exit(f"unexpected symbol key {key!r} in the index")
        facts[key] = {
            "tocall": entry.get("tocall"),
            "description": entry.get("description", ""),
            "unused": entry.get("unused") == 1,
            "rotation": None,
        }
    # The tab-separated form carries the rotation the JSON form lacks.
    with open(index_dir / "symbols.csv", encoding="utf-8", newline="") as f:
        for row in csv.DictReader(f, delimiter="\t"):
            key = row["CODE"]
            if not key:
                continue
            if key not in facts:
                sys.exit(f"symbol {key!r} is in symbols.csv but not in symbols.pretty.json")
            if row["DSTCALL"] != facts[key]["tocall"]:
                sys.exit(f"symbol {key!r}: destination-call codes differ between the index files")
            rotation = (row.get("ROTATEDEG") or "").strip()
            if rotation:
                facts[key]["rotation"] = float(rotation)
    return facts


def transport_of(key):
    for name, tables in TRANSPORT.items():
        if key[1] in tables[key[0]]:
            return name
    return None


def make_entry(key, fact):
    entry = {"symbol": key}
    if fact["tocall"]:
        entry["tocall"] = fact["tocall"]
    if fact["description"]:
        entry["description"] = fact["description"]
    if not fact["unused"] and fact["tocall"]:
        entry["icon"] = fact["tocall"]
    kind = KINDS.get(key)
    if kind is None and key[1] in MOBILE[key[0]]:
        kind = "mobile"
    if kind:
        entry["type"] = kind
    transport = transport_of(key)
    if transport:
        entry["transport"] = transport
    if fact["rotation"] is not None:
        rotation = fact["rotation"]
        entry["direction"] = int(rotation) if rotation.is_integer() else rotation
    if fact["unused"]:
        entry["unused"] = 1
    return {k: entry[k] for k in KEY_ORDER if k in entry}


def sort_key(key):
    return (0 if key[0] == PRIMARY else 1, ord(key[1]))


def write_catalogue(facts, out):
    entries = [make_entry(key, facts[key]) for key in sorted(facts, key=sort_key)]
    lines = ",\n".join("  " + json.dumps(e, ensure_ascii=False) for e in entries)
    out.parent.mkdir(parents=True, exist_ok=True)
    out.write_text("[\n" + lines + "\n]\n", encoding="utf-8")
    return len(entries)


def copy_images(images_dir, dest):
    dest.mkdir(parents=True, exist_ok=True)
    names = sorted(p.name for p in images_dir.glob("aprs-symbols-*.png")) + ["COPYRIGHT.md"]
    for name in names:
        target = dest / name
        shutil.copyfile(images_dir / name, target)
        target.chmod(0o644)
    return len(names)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--index", type=Path, default=SHARED_DATA / "symbol-index")
    parser.add_argument("--images", type=Path, default=SHARED_DATA / "symbol-images")
    parser.add_argument("--out", type=Path, default=ROOT / "tessaly" / "resources" / "symbols.json")
    args = parser.parse_args()

    count = write_catalogue(read_index(args.index), args.out)
    copied = copy_images(args.images, args.out.parent / "symbols")
    print(f"{args.out}: {count} symbols; {copied} image files copied")


if __name__ == "__main__":
    main()
