#!/usr/bin/env python3
"""Fails when a library's link list and its includes disagree.

Each folder of src/ with a tw_library(...) call is one library, tw_<name>. Its sources (the .h
and .cpp files of the folder itself) name the libraries they use by their includes: an include
"platform/dos/dos_files.h" uses the library of the deepest folder that holds it, here
tw_platform_dos. The library's DEPS must list exactly the libraries its sources include (its
own aside): a library included but not linked, or linked but never included, is reported.
Outside packages (PkgConfig::...) are not checked.

Run from anywhere; prints every mismatch and exits 1 when there is one.
"""

import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
SRC = ROOT / "src"

LIBRARY_CALL = re.compile(r"tw_library\(\s*(\w+)(?:\s+DEPS\s+([^)]*))?\)", re.S)
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def libraries():
    """Folder (relative to src/) -> (library name, declared tw_ deps, CMakeLists path)."""
    found = {}
    for cmake in sorted(SRC.rglob("CMakeLists.txt")):
        text = re.sub(r"#[^\n]*", "", cmake.read_text())
        match = LIBRARY_CALL.search(text)
        if not match:
            continue
        deps = (match.group(2) or "").split()
        folder = cmake.parent.relative_to(SRC).as_posix()
        found[folder] = ("tw_" + match.group(1), [d for d in deps if not d.startswith("PkgConfig::")],
                         cmake)
    return found


def owner(include, folders):
    """The library folder an include lies in: the deepest folder that is a prefix of it."""
    best = None
    for folder in folders:
        if include.startswith(folder + "/") and (best is None or len(folder) > len(best)):
            best = folder
    return best


def main():
    libs = libraries()
    names = {name for name, _, _ in libs.values()}
    problems = []
    for folder, (name, deps, cmake) in sorted(libs.items()):
        used = {}
        for source in sorted((SRC / folder).iterdir()):
            if source.suffix not in (".h", ".cpp"):
                continue
            for include in INCLUDE.findall(source.read_text(errors="replace")):
                lib_folder = owner(include, libs)
                if lib_folder is None or lib_folder == folder:
                    continue
                used.setdefault(libs[lib_folder][0], source.name)
        rel = cmake.relative_to(ROOT)
        for lib, source in sorted(used.items()):
            if lib not in deps:
                problems.append(f"{rel}: {name} includes {lib} ({source}) but does not link it")
        for dep in deps:
            if dep not in used:
                what = "includes nothing of it" if dep in names else "is no library of a folder"
                problems.append(f"{rel}: {name} links {dep} but {what}")
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
