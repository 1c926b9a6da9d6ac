#!/usr/bin/env python3
"""Fails when a file includes a header of a library its target does not link.

Every target has the repository root on its include path, so the compiler lets any file include
any header; the layers hold only if something checks them. The table CMake writes at configure
time (cmake/TavrelLayers.cmake) gives each target its folder, sources and link libraries. A
header belongs to the targets that list it, or else to the target of its folder. A target may
include its own headers and those of every library it links, directly or through them. The
includes of a header are checked for the target that owns it; a header no target owns (shared
test and benchmark helpers) is checked for each target that includes it.
"""

import argparse
import os
import re
import sys
from collections import defaultdict

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
LINK_ONLY = re.compile(r"^\$<LINK_ONLY:(.+)>$")
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".cxx")
SCANNED_FOLDERS = ("core", "app", "runner", "tests", "bench")


class Target:
    def __init__(self, name, kind, folder, sources, links):
        self.name = name
        self.kind = kind
        self.folder = folder
        self.sources = sources
        self.links = links


def split_list(field):
    return [item for item in field.split("|") if item]


def link_name(item):
    match = LINK_ONLY.match(item)
    return match.group(1) if match else item


def read_table(path, source_dir):
    targets = {}
    with open(path, encoding="utf-8") as table:
        for line in table:
            fields = line.rstrip("\n").split("\t")
            if len(fields) != 6:
                continue
            name, kind, folder, sources, links, interface_links = fields
            files = set()
            for source in split_list(sources):
                if "$<" in source:
                    continue
                full = os.path.normpath(os.path.join(folder, source))
                if full.startswith(source_dir + os.sep):
                    files.add(full)
            linked = [link_name(item) for item in split_list(links) + split_list(interface_links)]
            targets[name] = Target(name, kind, folder, files, linked)
    return targets


def reachable(targets, name):
    """The target itself and every project target it links, directly or transitively."""
    seen = {name}
    pending = [name]
    while pending:
        for linked in targets[pending.pop()].links:
            if linked in targets and linked not in seen:
                seen.add(linked)
                pending.append(linked)
    return seen


def project_files(source_dir):
    for top in SCANNED_FOLDERS:
        for root, dirs, files in os.walk(os.path.join(source_dir, top)):
            dirs.sort()
            for file in sorted(files):
                if file.endswith(SOURCE_SUFFIXES):
                    yield os.path.join(root, file)


def owners_by_folder(targets):
    """Folder -> targets listing a source in that folder, or else made there (a header-only
    library that lists no headers)."""
    folders = defaultdict(set)
    for target in targets.values():
        for source in target.sources:
            folders[os.path.dirname(source)].add(target.name)
    made_in = defaultdict(set)
    for target in targets.values():
        made_in[os.path.normpath(target.folder)].add(target.name)
    for folder, names in made_in.items():
        if folder not in folders:
            folders[folder] = names
    return folders


def folder_owners(folders, path, source_dir):
    """The targets of the nearest folder above the file that has listed sources."""
    folder = os.path.dirname(path)
    while folder.startswith(source_dir + os.sep):
        if folder in folders:
            return folders[folder]
        folder = os.path.dirname(folder)
    return set()


def includes_of(path):
    with open(path, encoding="utf-8", errors="replace") as file:
        for number, line in enumerate(file, 1):
            match = INCLUDE.match(line)
            if match:
                yield number, match.group(1)


def resolve(include, includer, search_dirs):
    for directory in [os.path.dirname(includer)] + search_dirs:
        candidate = os.path.normpath(os.path.join(directory, include))
        if os.path.isfile(candidate):
            return candidate
    return None


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--source-dir", required=True)
    parser.add_argument("--table", required=True)
    args = parser.parse_args()

    source_dir = os.path.normpath(os.path.abspath(args.source_dir))
    targets = read_table(args.table, source_dir)
    if not targets:
        print(f"no targets in {args.table}", file=sys.stderr)
        return 2
    # The include paths the targets use; the tests add their own folder.
    search_dirs = [source_dir, os.path.join(source_dir, "tests")]

    listed = defaultdict(set)
    for target in targets.values():
        for source in target.sources:
            listed[source].add(target.name)
    folders = owners_by_folder(targets)

    def owners(path):
        return listed.get(path) or folder_owners(folders, path, source_dir)

    def shared(path):
        # Listed nowhere and its folder is used by several targets: a helper they share.
        return path not in listed and len(owners(path)) > 1

    allowed = {name: reachable(targets, name) for name in targets}
    violations = set()

    def check(path, target, visited):
        """Checks the includes of a file for one target, entering the shared helpers it uses."""
        if (path, target) in visited:
            return
        visited.add((path, target))
        for number, include in includes_of(path):
            header = resolve(include, path, search_dirs)
            if header is None or not header.startswith(source_dir + os.sep):
                continue  # generated (moc output, the version header) or a system header
            header_owners = owners(header)
            if shared(header):
                # A helper shared in a folder: for the targets made there or linking one of them.
                if target in header_owners or header_owners & allowed[target]:
                    check(header, target, visited)
                    continue
            elif header_owners & allowed[target]:
                continue
            where = os.path.relpath(path, source_dir)
            what = os.path.relpath(header, source_dir)
            names = ", ".join(sorted(header_owners)) or "no target"
            violations.add(f"{where}:{number}: {target} includes {what} of {names}, "
                           "which it does not link")

    visited = set()
    for path in project_files(source_dir):
        if shared(path):
            continue  # checked for each target that includes it
        if not owners(path):
            violations.add(f"{os.path.relpath(path, source_dir)}: belongs to no target, so its "
                           "includes cannot be checked")
        for target in sorted(owners(path)):
            check(path, target, visited)

    for violation in sorted(violations):
        print(violation)
    if violations:
        print(f"{len(violations)} layering violation(s)")
        return 1
    print(f"layering holds for {len(targets)} targets")
    return 0


if __name__ == "__main__":
    sys.exit(main())
