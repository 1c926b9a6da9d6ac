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


class CheckLayersTest(unittest.TestCase):
    def run_check(self, extra_files=None):
        with tempfile.TemporaryDirectory() as root:
            for path, text in {**FILES, **(extra_files or {})}.items():
                full = os.path.join(root, path)
                os.makedirs(os.path.dirname(full), exist_ok=True)
                with open(full, "w", encoding="utf-8") as file:
                    file.write(text)
            table = os.path.join(root, "layers.tsv")
            with open(table, "w", encoding="utf-8") as file:
                for name, kind, folder, sources, links, interface in TABLE:
                    fields = [name, kind, os.path.join(root, folder),
                              sources.format(root=root), links, interface]
                    file.write("\t".join(fields) + "\n")
            result = subprocess.run(
                [sys.executable, SCRIPT, "--source-dir", root, "--table", table],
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


if __name__ == "__main__":
    unittest.main()
