#!/usr/bin/env python3
"""The layering check on a small tree: what it lets through and what it reports."""

import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(__file__), "..", "..", "scripts", "check_layers.py")

# low <- mid (privately) <- top; the test program links low only.
TABLE = [
    ("low", "STATIC_LIBRARY", "core/low", "low.h|low.cpp", "", ""),
    ("mid", "STATIC_LIBRARY", "core/mid", "mid.h|mid.cpp", "low", "$<LINK_ONLY:low>"),
    ("top", "STATIC_LIBRARY", "app/top", "top.cpp", "mid", "$<LINK_ONLY:mid>"),
    ("kit", "INTERFACE_LIBRARY", "core/kit", "", "", "low"),
    ("low_tests", "EXECUTABLE", "tests",
     "{root}/tests/low/low_test.cpp|{root}/tests/support/main.cpp", "low", ""),
    ("mid_tests", "EXECUTABLE", "tests",
     "{root}/tests/mid/mid_test.cpp|{root}/tests/support/main.cpp", "mid", ""),
]

FILES = {
    "core/low/low.h": "",
    "core/low/low.cpp": '#include "low.h"\n',
    "core/mid/mid.h": '#include "core/low/low.h"\n',
    "core/mid/mid.cpp": '#include "core/mid/mid.h"\n',
    "core/kit/kit.h": "",
    # Through mid, which links low privately.
    "app/top/top.cpp": '#include "core/mid/mid.h"\n#include "core/low/low.h"\n',
    "tests/support/main.cpp": "",
    "tests/support/helper.h": '#include "core/mid/mid.h"\n',
    "tests/mid/mid_test.cpp": '#include "support/helper.h"\n',
    "tests/low/low_test.cpp": '#include "core/low/low.h"\n#include "support/helper.h"\n',
}


# The architecture table of a README that agrees with TABLE.
ARCHITECTURE_ROWS = [
    "| `core/low` | `low` | the lowest layer | – |",
    "| `core/mid` | `mid` | the middle | `low` |",
    "| `core/kit` | `kit` | headers only | `low` |",
    "| `app/top` | `top` | the top | `mid`; never low |",
]


def readme(rows):
    return ("# Project\n\nSome words.\n\n### Architecture\n\nThe layers.\n\n"
            "| folder | target | holds | may use |\n|---|---|---|---|\n" + "\n".join(rows) +
            "\n\nThe road of one edit.\n\n## Later\n\n"
            "| other | table |\n|---|---|\n| `x` | `y` |\n")


class CheckLayersTest(unittest.TestCase):
    def run_check(self, extra_files=None, extra_targets=(), build_dir=None, readme_text=None):
        with tempfile.TemporaryDirectory() as root:
            for path, text in {**FILES, **(extra_files or {})}.items():
                full = os.path.join(root, path)
                os.makedirs(os.path.dirname(full), exist_ok=True)
                with open(full, "w", encoding="utf-8") as file:
                    file.write(text)
            table = os.path.join(root, "layers.tsv")
            with open(table, "w", encoding="utf-8") as file:
                for name, kind, folder, sources, links, interface in TABLE + list(extra_targets):
                    fields = [name, kind, os.path.join(root, folder),
                              sources.format(root=root), links, interface]
                    file.write("\t".join(fields) + "\n")
            command = [sys.executable, SCRIPT, "--source-dir", root, "--table", table]
            if build_dir:
                command += ["--build-dir", os.path.join(root, build_dir)]
            if readme_text is not None:
                path = os.path.join(root, "README.md")
                with open(path, "w", encoding="utf-8") as file:
                    file.write(readme_text)
                command += ["--readme", path]
            result = subprocess.run(
                command,
                capture_output=True, text=True, check=False)
            return result.returncode, result.stdout.splitlines()

    def test_links_direct_and_transitive_pass_and_a_shared_helper_counts_for_its_includer(self):
        code, lines = self.run_check()
        self.assertEqual(lines, [
            "tests/support/helper.h:1: low_tests includes core/mid/mid.h of mid, "
            "which it does not link",
            "1 layering violation(s)",
        ])
        self.assertEqual(code, 1)

    def test_reports_each_crossing_include(self):
        cases = [
            # A lower library reaching up.
            ("core/low/low.cpp", '#include "core/mid/mid.h"\n',
             "core/low/low.cpp:1: low includes core/mid/mid.h of mid"),
            # A header-only library that lists no headers is known by its folder.
            ("core/mid/mid.cpp", '#include "core/kit/kit.h"\n',
             "core/mid/mid.cpp:1: mid includes core/kit/kit.h of kit"),
            # A test including another test program's file.
            ("tests/low/low_test.cpp", '#include "mid/mid_test.cpp"\n',
             "tests/low/low_test.cpp:1: low_tests includes tests/mid/mid_test.cpp of mid_tests"),
            ("core/stray/stray.h", "", "core/stray/stray.h: belongs to no target"),
        ]
        for path, text, expected in cases:
            with self.subTest(path=path):
                code, lines = self.run_check({path: text})
                self.assertEqual(code, 1)
                self.assertTrue(any(line.startswith(expected) for line in lines), lines)

    def test_a_target_compiles_only_files_of_its_folder(self):
        # A sub-folder without a target of its own is part of its parent's target.
        code, lines = self.run_check(
            {"core/low/detail/extra.cpp": "", "build/gen/qrc_low.cpp": ""},
            [("low_more", "STATIC_LIBRARY", "core/low",
              "detail/extra.cpp|{root}/build/gen/qrc_low.cpp", "", "")],
            build_dir="build")
        self.assertEqual(code, 1)
        self.assertNotIn("extra.cpp", "\n".join(lines))
        self.assertNotIn("qrc_low.cpp", "\n".join(lines))
        cases = [
            # A file of another target's folder.
            ("core/mid/shared.cpp", "../mid/shared.cpp",
             "core/mid/shared.cpp: compiled into stray, whose folder is core/low"),
            # A file of a folder below that makes a target of its own.
            ("core/low/inner/inner.cpp", "inner/inner.cpp",
             "core/low/inner/inner.cpp: compiled into stray, whose folder is core/low"),
        ]
        inner = ("inner", "STATIC_LIBRARY", "core/low/inner", "inner.h", "", "")
        for path, source, expected in cases:
            with self.subTest(path=path):
                code, lines = self.run_check(
                    {path: "", "core/low/inner/inner.h": ""},
                    [("stray", "STATIC_LIBRARY", "core/low", source, "", ""), inner])
                self.assertEqual(code, 1)
                self.assertIn(expected, lines)

    def test_core_includes_nothing_of_app_even_when_it_links_it(self):
        # The link lets the include through the first rule; the folders still forbid it.
        code, lines = self.run_check(
            {"app/top/top.h": "", "core/user/user.cpp": '#include "app/top/top.h"\n'},
            [("user", "STATIC_LIBRARY", "core/user", "user.cpp", "top", "")])
        self.assertEqual(code, 1)
        self.assertIn("core/user/user.cpp:1: includes app/top/top.h: core never includes app",
                      lines)
        self.assertFalse(any(line.startswith("core/user/user.cpp:1: user includes")
                             for line in lines), lines)

    def test_reports_targets_that_link_each_other_in_a_circle(self):
        cases = [
            ("two", [("a", "STATIC_LIBRARY", "core/a", "", "b", ""),
                     ("b", "STATIC_LIBRARY", "core/b", "", "", "$<LINK_ONLY:a>")],
             "targets linking each other in a circle: a, b"),
            ("three", [("e", "STATIC_LIBRARY", "core/e", "", "f", ""),
                       ("f", "STATIC_LIBRARY", "core/f", "", "low|g", ""),
                       ("g", "STATIC_LIBRARY", "core/g", "", "mid|e", "")],
             "targets linking each other in a circle: e, f, g"),
            # Two ways down to the same library are no circle.
            ("diamond", [("c", "STATIC_LIBRARY", "core/c", "", "mid|low", ""),
                         ("h", "STATIC_LIBRARY", "core/h", "", "low|c|mid", "")],
             None),
            ("itself", [("d", "STATIC_LIBRARY", "core/d", "", "d", "")],
             "targets linking each other in a circle: d"),
        ]
        for name, targets, expected in cases:
            with self.subTest(name):
                code, lines = self.run_check(extra_targets=targets)
                cycles = [line for line in lines if "in a circle" in line]
                if expected is None:
                    self.assertEqual(cycles, [])
                else:
                    self.assertEqual(cycles, [expected])
                    self.assertEqual(code, 1)

    def readme_lines(self, rows, extra_targets=(), build_dir=None, extra_files=None):
        _, lines = self.run_check(extra_files=extra_files, extra_targets=extra_targets,
                                  build_dir=build_dir, readme_text=readme(rows))
        return [line for line in lines if line.startswith("README.md")]

    def test_an_architecture_table_that_agrees_with_the_build_passes(self):
        self.assertEqual(self.readme_lines(ARCHITECTURE_ROWS), [])
        # The prefix the targets share may be left out of the last column; the objects Qt
        # generates for resources and the test programs need no row.
        self.assertEqual(self.readme_lines(
            ARCHITECTURE_ROWS[:3] + ["| `app/top` | `top` | the top | `mid`, `util` |",
                                     "| `core/util` | `tavrel_util` | helpers | `low` |"],
            [("tavrel_util", "STATIC_LIBRARY", "core/util", "", "low", ""),
             ("top_resources_1", "OBJECT_LIBRARY", "app/top", "{root}/build/qrc_top.cpp", "", ""),
             ("top", "STATIC_LIBRARY", "app/top", "top.cpp", "mid|tavrel_util|top_resources_1",
              "")],
            build_dir="build"),
            [])

    def test_an_architecture_table_that_drifts_from_the_build_fails(self):
        rows = ARCHITECTURE_ROWS
        cases = [
            ("a link left out", [rows[0], "| `core/mid` | `mid` | the middle | low |"] + rows[2:],
             [], ["README.md:12: may use of mid leaves out low, which the build links"]),
            ("a link the build does not have",
             rows[:3] + ["| `app/top` | `top` | the top | `mid`, `kit` |"], [],
             ["README.md:14: may use of top names kit, which the build does not link"]),
            ("a new link", rows,
             [("top", "STATIC_LIBRARY", "app/top", "top.cpp", "mid|kit", "")],
             ["README.md:14: may use of top leaves out kit, which the build links"]),
            ("a target without a row", rows[:2] + rows[3:], [],
             ["README.md: kit has no row in the architecture table"]),
            ("a row of a target the build does not make",
             rows + ["| `core/gone` | `gone` | nothing | – |"], [],
             ["README.md:15: names gone, which the build does not make"]),
            ("a target in two rows", rows + ["| `core/low` | `low` | again | – |"], [],
             ["README.md:15: low has a row already, at line 11"]),
            # Links between the targets of one row are the row's own business.
            ("targets of one row",
             [rows[0], "| `core/mid`, `core/kit` | `mid`, `kit` | both | `low` |", rows[3]],
             [("kit", "INTERFACE_LIBRARY", "core/kit", "", "", "low|mid")], []),
        ]
        for name, case_rows, targets, expected in cases:
            with self.subTest(name):
                self.assertEqual(self.readme_lines(case_rows, targets), expected)
        _, lines = self.run_check(readme_text="# Project\n\nNo table here.\n")
        self.assertIn('README.md: no table under "### Architecture"', lines)

    def test_the_pure_store_neither_links_nor_includes_the_libraries_that_do_work(self):
        # The store, the libraries it may not use, and a lower library that links one of them.
        store = ("tavrel_store", "STATIC_LIBRARY", "app/store", "store.cpp", "{links}", "")
        doers = [(name, "STATIC_LIBRARY", f"core/{name}", f"{name}.h", "", "")
                 for name in ("tavrel_storage", "tavrel_fonts", "tavrel_service_api",
                              "tavrel_services", "tavrel_slide_export", "tavrel_startup")]
        render = ("tavrel_render", "STATIC_LIBRARY", "core/tavrel_render", "render.h",
                  "tavrel_fonts", "")
        effects = ("tavrel_effects", "STATIC_LIBRARY", "app/effects", "effects.cpp",
                   "tavrel_store|tavrel_storage|tavrel_slide_export", "")
        headers = {f"core/{name}/{name}.h": "" for name, *_ in doers}
        headers.update({"core/tavrel_render/render.h": "", "app/effects/effects.cpp": ""})
        cases = [
            ("lower libraries only", "low|tavrel_render", "", []),
            ("the storage", "low|tavrel_storage", "",
             ["tavrel_store links tavrel_storage: the store stays pure, its effects use "
              "tavrel_storage"]),
            ("privately, the service interfaces and start-up",
             "$<LINK_ONLY:tavrel_service_api>|tavrel_startup", "",
             ["tavrel_store links tavrel_service_api: the store stays pure, its effects use "
              "tavrel_service_api",
              "tavrel_store links tavrel_startup: the store stays pure, its effects use "
              "tavrel_startup"]),
            ("the slide export and the services' hosts", "tavrel_slide_export|tavrel_services",
             "", ["tavrel_store links tavrel_services: the store stays pure, its effects use "
                  "tavrel_services",
                  "tavrel_store links tavrel_slide_export: the store stays pure, its effects use "
                  "tavrel_slide_export"]),
            # Reachable through the renderer, so only this rule stops it.
            ("a font header through the renderer", "tavrel_render",
             '#include "core/tavrel_fonts/tavrel_fonts.h"\n',
             ["app/store/store.cpp:1: tavrel_store includes core/tavrel_fonts/tavrel_fonts.h "
              "of tavrel_fonts: the store stays pure"]),
        ]
        for name, links, text, expected in cases:
            with self.subTest(name):
                targets = [(store[0], store[1], store[2], store[3], links, store[5]), render,
                           effects] + doers
                _, lines = self.run_check({**headers, "app/store/store.cpp": text}, targets)
                self.assertEqual([line for line in lines if "stays pure" in line], expected)

    def test_background_work_goes_through_the_async_kit(self):
        kit = [("async", "STATIC_LIBRARY", "core/async", "runner.h", "", "")]
        runs = "QFuture<int> f() { return QtConcurrent::run([] { return 1; }); }\n"
        cases = [
            ("core/mid/mid.cpp", "core/mid/mid.cpp:1: calls QtConcurrent::run"),
            ("app/top/top.cpp", "app/top/top.cpp:1: calls QtConcurrent::run"),
            # The kit itself, the tests and a mention in a comment are fine.
            ("core/async/runner.h", None),
            ("tests/low/low_test.cpp", None),
        ]
        for path, expected in cases:
            with self.subTest(path=path):
                _, lines = self.run_check({path: runs}, kit)
                found = [line for line in lines if "QtConcurrent::run" in line]
                if expected is None:
                    self.assertEqual(found, [])
                else:
                    self.assertEqual(len(found), 1, lines)
                    self.assertTrue(found[0].startswith(expected), found)
        _, lines = self.run_check(
            {"core/mid/mid.cpp": "int x; // not QtConcurrent::run, but the kit's runner\n"}, kit)
        self.assertFalse(any("QtConcurrent::run" in line for line in lines), lines)


if __name__ == "__main__":
    unittest.main()
