#!/usr/bin/env python3
"""Cases of the co_await check: what it must report and what it must let pass."""

import sys
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "scripts"))
import check_co_await  # noqa: E402


def messages(source):
    return [message for _, message in check_co_await.check_text(source)]


class ReportedPatterns(unittest.TestCase):
    def test_forbidden_values_inside_a_co_await(self):
        cases = [
            ("capturing lambda", "co_await run([this] { return 1; });", "lambda"),
            ("capture by reference", "auto v = co_await awaited(QtConcurrent::run([&] {\n"
             "    return 42;\n}));", "lambda"),
            ("lambda on the next line", "co_await dispatchAndAwait(store, \"x\",\n"
             "    [value](Store &s) { return f(s, value); });", "lambda"),
            ("lambda awaited itself", "co_await [x]() -> Task<void> { co_return; }();", "lambda"),
            ("braced temporary", "co_await awaiter(Outcome{shared});", "Outcome{"),
            ("templated braced temporary", "co_await wait(Box<int>{1});", "T{"),
            ("bare braced argument", "co_await write(path, {1, 2, 3});", "braced"),
            ("braced awaiter", "co_return co_await Awaiter{outcome};", "Awaiter{"),
        ]
        for name, source, fragment in cases:
            with self.subTest(name):
                found = messages(source)
                self.assertEqual(len(found), 1, found)
                self.assertIn(fragment, found[0])

    def test_line_of_the_finding(self):
        source = "void f()\n{\n    co_await g(1,\n               [a] { return a; });\n}\n"
        self.assertEqual([line for line, _ in check_co_await.check_text(source)], [4])


class AllowedPatterns(unittest.TestCase):
    def test_named_values_and_look_alikes_pass(self):
        cases = [
            ("named lambda", "auto inner = [counted](Store &t) { return g(t); };\n"
             "co_await dispatchAndAwait(s, \"inner\", inner);"),
            ("lambda without captures", "co_await f([](int v) { return Task{v}; });"),
            ("subscript", "co_await tasks[index];"),
            ("call results", "co_await awaited(compressor.decodeImage(bytes, options()));"),
            ("braces after the statement", "co_await x;\nauto y = Y{1};"),
            ("block after an if", "if (co_await ready()) {\n    auto z = Z{};\n}"),
            ("comment", "co_await x; // not [this] nor T{}"),
            ("string", "co_await log(\"[this] T{}\");"),
            ("co_await in a comment", "// co_await f([this] {});"),
            ("opted out", "co_await f(T{}); // co_await-check: allow a trivial value"),
            ("operator declaration", "auto operator co_await() && noexcept\n{\n"
             "    return Awaiter{m_handle};\n}"),
            ("attribute", "co_await f(x); [[maybe_unused]] int k{};"),
        ]
        for name, source in cases:
            with self.subTest(name):
                self.assertEqual(messages(source), [])


if __name__ == "__main__":
    unittest.main()
