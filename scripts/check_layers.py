#!/usr/bin/env python3
"""Fails when a file includes a header of a library its target does not link.

Every target has the repository root on its include path, so the compiler lets any file include
any header; the layers hold only if something checks them. The table CMake writes at configure
time (cmake/TavrelLayers.cmake) gives each target its folder, sources and link libraries. A
header belongs to the targets that list it, or else to the target of its folder. A target may
include its own headers and those of every library it links, directly or through them. The
includes of a header are checked for the target that owns it; a header no target owns (shared
test and benchmark helpers) is checked for each target that includes it.

Three rules keep the map of folders and targets plain:
- a target's sources lie in its folder, or in a folder below it that makes no target of its own;
- nothing in core/ includes a file of app/, whatever the targets link;
- no project target links itself, directly or through others.
One keeps the store pure: the store target (the state, the actions, the reducers) links none of
the libraries that do work (storage, fonts, the service interfaces, the slide export, start-up),
and its files include no header of theirs, even where a lower library links one; the effects
above the store use them.
And one keeps background work in one place: outside core/async, the program's code never calls
QtConcurrent::run; it goes through the runners there, which hand a worker's exception back as it
was thrown.

Given the README (--readme), its architecture table must agree with the build: every target of
the program has one row, and a row's "may use" column names (in backticks, the "tavrel_" of the
names left out) exactly the program's targets that the row's targets link from outside the row.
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
# The folders of the program's own targets: the ones the README's architecture table maps.
PRODUCT_FOLDERS = ("core", "app", "runner", "assets")
ARCHITECTURE_HEADING = "### Architecture"
TICKED = re.compile(r"`([^`]+)`")
PREFIX = "tavrel_"
CONCURRENT_RUN = re.compile(r"\bQtConcurrent::run\b")
# The program's code, checked for direct calls of QtConcurrent::run; the async kit may make them.
RUNNER_FREE_FOLDERS = ("core", "app", "runner")
ASYNC_FOLDER = os.path.join("core", "async")
# The pure targets and the libraries that do work, which they may neither link nor include.
PURE_TARGETS = {
    "tavrel_store": ("tavrel_storage", "tavrel_fonts", "tavrel_service_api", "tavrel_services",
                     "tavrel_slide_export", "tavrel_startup"),
}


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


def read_table(path, source_dir, build_dir=None):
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
                if build_dir and full.startswith(build_dir + os.sep):
                    continue  # generated (resources, moc output)
                if full.startswith(source_dir + os.sep):
                    files.add(full)
            linked = [link_name(item) for item in split_list(links) + split_list(interface_links)]
            targets[name] = Target(name, kind, os.path.normpath(folder), files, linked)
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


def misplaced_sources(targets, source_dir):
    """Sources of a target outside its folder, or in a folder below it that makes a target."""
    target_folders = {target.folder for target in targets.values()}
    found = []
    for target in targets.values():
        for source in sorted(target.sources):
            folder = os.path.dirname(source)
            while folder not in target_folders and folder.startswith(source_dir + os.sep):
                folder = os.path.dirname(folder)
            if folder != target.folder:
                where = os.path.relpath(source, source_dir)
                home = os.path.relpath(target.folder, source_dir)
                found.append(f"{where}: compiled into {target.name}, whose folder is {home}")
    return found


def link_cycles(targets):
    """One line per group of project targets that link each other, in a circle."""
    index = {}
    low = {}
    stack = []
    on_stack = set()
    groups = []

    def visit(name):
        # Tarjan's strongly connected components, iterative so a deep graph cannot overflow.
        work = [(name, iter(targets[name].links))]
        index[name] = low[name] = len(index)
        stack.append(name)
        on_stack.add(name)
        while work:
            current, pending = work[-1]
            advanced = False
            for linked in pending:
                if linked not in targets:
                    continue
                if linked not in index:
                    index[linked] = low[linked] = len(index)
                    stack.append(linked)
                    on_stack.add(linked)
                    work.append((linked, iter(targets[linked].links)))
                    advanced = True
                    break
                if linked in on_stack:
                    low[current] = min(low[current], index[linked])
            if advanced:
                continue
            work.pop()
            if work:
                parent = work[-1][0]
                low[parent] = min(low[parent], low[current])
            if low[current] == index[current]:
                group = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    group.append(member)
                    if member == current:
                        break
                if len(group) > 1 or current in targets[current].links:
                    groups.append(sorted(group))

    for name in sorted(targets):
        if name not in index:
            visit(name)
    return [f"targets linking each other in a circle: {', '.join(group)}"
            for group in sorted(groups)]


def product_targets(targets, source_dir):
    """The program's targets, less the object libraries Qt generates for resources."""
    names = set()
    for target in targets.values():
        top = os.path.relpath(target.folder, source_dir).split(os.sep)[0]
        if top not in PRODUCT_FOLDERS:
            continue
        if target.kind == "OBJECT_LIBRARY" and not target.sources:
            continue
        names.add(target.name)
    return names


def architecture_rows(readme):
    """(line number, targets, may use) of each row of the first table of the architecture
    section: the names in backticks of the "target" and "may use" columns."""
    with open(readme, encoding="utf-8") as file:
        lines = file.read().splitlines()
    in_section = False
    header = None
    rows = []
    for number, line in enumerate(lines, 1):
        if line.startswith("#"):
            if header:
                break
            in_section = line.strip() == ARCHITECTURE_HEADING
            continue
        if not in_section:
            continue
        if not line.lstrip().startswith("|"):
            if header:
                break
            continue
        cells = [cell.strip() for cell in line.strip().strip("|").split("|")]
        if header is None:
            header = [cell.lower() for cell in cells]
            continue
        if all(set(cell) <= set("-: ") for cell in cells):
            continue  # the line under the header
        row = dict(zip(header, cells))
        rows.append((number, TICKED.findall(row.get("target", "")),
                     TICKED.findall(row.get("may use", ""))))
    return rows


def architecture_drift(targets, source_dir, readme):
    """Where the README's architecture table and the targets the build makes disagree."""
    where = os.path.relpath(readme, source_dir)
    rows = architecture_rows(readme)
    if not rows:
        return [f"{where}: no table under \"{ARCHITECTURE_HEADING}\""]
    product = product_targets(targets, source_dir)
    found = []
    row_of = {}
    for number, names, short_uses in rows:
        # The last column may leave out the prefix the targets share.
        uses = [name if name in targets or PREFIX + name not in targets else PREFIX + name
                for name in short_uses]
        for name in names + uses:
            if name not in targets:
                found.append(f"{where}:{number}: names {name}, which the build does not make")
        for name in names:
            if name in row_of:
                found.append(f"{where}:{number}: {name} has a row already, at line "
                             f"{row_of[name]}")
            else:
                row_of[name] = number
        own = set(names)
        linked = {linked for name in names if name in targets
                  for linked in targets[name].links if linked in product} - own
        listed = set(uses) - own
        row = ", ".join(names)
        for name in sorted(linked - listed):
            found.append(f"{where}:{number}: may use of {row} leaves out {name}, which the "
                         "build links")
        for name in sorted(listed - linked):
            if name in targets:
                found.append(f"{where}:{number}: may use of {row} names {name}, which the "
                             "build does not link")
    for name in sorted(product - row_of.keys()):
        found.append(f"{where}: {name} has no row in the architecture table")
    return found


def impure_links(targets):
    """Links of a pure target to a library that does work."""
    found = []
    for name, forbidden in sorted(PURE_TARGETS.items()):
        if name not in targets:
            continue
        for linked in sorted(set(targets[name].links) & set(forbidden)):
            found.append(f"{name} links {linked}: the store stays pure, its effects use "
                         f"{linked}")
    return found


def direct_concurrent_runs(source_dir):
    """Calls of QtConcurrent::run in the program's code outside the async kit."""
    async_dir = os.path.join(source_dir, ASYNC_FOLDER)
    found = []
    for path in project_files(source_dir):
        where = os.path.relpath(path, source_dir)
        if where.split(os.sep)[0] not in RUNNER_FREE_FOLDERS or path.startswith(async_dir + os.sep):
            continue
        with open(path, encoding="utf-8", errors="replace") as file:
            for number, line in enumerate(file, 1):
                if CONCURRENT_RUN.search(line.split("//", 1)[0]):
                    found.append(f"{where}:{number}: calls QtConcurrent::run: background work "
                                 "goes through the runners of core/async")
    return found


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
    parser.add_argument("--build-dir", help="the build tree: the sources generated there are "
                        "not the project's files")
    parser.add_argument("--readme", help="the README whose architecture table must agree with "
                        "the targets and their links")
    args = parser.parse_args()

    source_dir = os.path.normpath(os.path.abspath(args.source_dir))
    build_dir = os.path.normpath(os.path.abspath(args.build_dir)) if args.build_dir else None
    targets = read_table(args.table, source_dir, build_dir)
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
            impure = header_owners & set(PURE_TARGETS.get(target, ())) - {target}
            if impure:
                where = os.path.relpath(path, source_dir)
                what = os.path.relpath(header, source_dir)
                violations.add(f"{where}:{number}: {target} includes {what} of "
                               f"{', '.join(sorted(impure))}: the store stays pure")
                continue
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

    violations.update(misplaced_sources(targets, source_dir))
    violations.update(link_cycles(targets))
    violations.update(impure_links(targets))
    violations.update(direct_concurrent_runs(source_dir))
    if args.readme:
        violations.update(architecture_drift(targets, source_dir,
                                             os.path.normpath(os.path.abspath(args.readme))))

    core_dir = os.path.join(source_dir, "core")
    app_dir = os.path.join(source_dir, "app")
    for path in project_files(source_dir):
        if not path.startswith(core_dir + os.sep):
            continue
        for number, include in includes_of(path):
            header = resolve(include, path, search_dirs)
            if header is not None and header.startswith(app_dir + os.sep):
                where = os.path.relpath(path, source_dir)
                what = os.path.relpath(header, source_dir)
                violations.add(f"{where}:{number}: includes {what}: core never includes app")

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
