#!/usr/bin/env python3
"""Fails on a value that GCC 12 destroys twice: a lambda with captures, or a braced temporary
(T{...} or a bare {...} argument), written inside a co_await expression. Name such a value in a
local first and co_await that.

    check_co_await.py [root]       checks every C++ source under root's core/, app/ and tests/
    check_co_await.py FILE...      checks the given files

A line may opt out with the comment "co_await-check: allow" and the reason after it, for the rare
case the pattern is known to be safe.
"""

import re
import sys
from pathlib import Path

FOLDERS = ("core", "app", "tests")
SUFFIXES = {".h", ".hpp", ".cpp", ".cc"}
OPT_OUT = "co_await-check: allow"

CO_AWAIT = re.compile(r"\bco_await\b")
IDENTIFIER_END = re.compile(r"[A-Za-z0-9_]$")
# Words after which "{" opens a block or a lambda body, not a braced temporary.
BLOCK_WORDS = {"mutable", "noexcept", "constexpr", "consteval", "else", "do", "try", "return",
               "co_return", "co_yield", "co_await", "throw", "const"}


def blank_comments_and_literals(text):
    """The text with comments and string and character literals turned into spaces (newlines
    kept), so offsets and line numbers stay those of the source."""
    out = list(text)
    i, n = 0, len(text)

    def blank(start, end):
        for k in range(start, end):
            if out[k] != "\n":
                out[k] = " "

    while i < n:
        c = text[i]
        if text.startswith("//", i):
            end = text.find("\n", i)
            end = n if end < 0 else end
            blank(i, end)
            i = end
        elif text.startswith("/*", i):
            end = text.find("*/", i + 2)
            end = n if end < 0 else end + 2
            blank(i, end)
            i = end
        elif c == "R" and text.startswith('R"', i) and (i == 0 or not IDENTIFIER_END.search(text[i - 1])):
            open_paren = text.find("(", i + 2)
            delimiter = text[i + 2:open_paren]
            end = text.find(")" + delimiter + '"', open_paren)
            end = n if end < 0 else end + len(delimiter) + 2
            blank(i, end)
            i = end
        elif c in "\"'":
            # A digit separator (1'000) is no character literal.
            if c == "'" and i > 0 and text[i - 1].isalnum() and i + 1 < n and text[i + 1].isalnum():
                i += 1
                continue
            k = i + 1
            while k < n and text[k] != c and text[k] != "\n":
                k += 2 if text[k] == "\\" else 1
            blank(i, min(k + 1, n))
            i = k + 1
        else:
            i += 1
    return "".join(out)


def matching(text, start):
    """The offset just past the bracket that closes the one at start, or len(text)."""
    pairs = {"(": ")", "[": "]", "{": "}"}
    stack = [pairs[text[start]]]
    i = start + 1
    while i < len(text) and stack:
        c = text[i]
        if c in pairs:
            stack.append(pairs[c])
        elif c in ")]}":
            if c == stack[-1]:
                stack.pop()
            else:
                return len(text)
        i += 1
    return i


def previous_token(text, i):
    """The last non-space character before i and the word ending there (if any)."""
    k = i - 1
    while k >= 0 and text[k].isspace():
        k -= 1
    if k < 0:
        return "", ""
    end = k + 1
    while k >= 0 and (text[k].isalnum() or text[k] == "_"):
        k -= 1
    return text[end - 1], text[k + 1:end]


def next_non_space(text, i):
    while i < len(text) and text[i].isspace():
        i += 1
    return i


def lambda_at(text, i):
    """For a "[" at i that opens a lambda: (capture text, offset past the lambda's body)."""
    char, word = previous_token(text, i)
    # After a name, a closing bracket or a template's ">" a "[" subscripts.
    if char and (char.isalnum() or char in "_)]>") and word not in BLOCK_WORDS:
        return None
    if text.startswith("[[", i):
        return None
    close = matching(text, i)
    k = next_non_space(text, close)
    if k >= len(text) or not (text[k] in "({<" or text.startswith("mutable", k)
                              or text.startswith("->", k) or text.startswith("noexcept", k)):
        return None
    capture = text[i + 1:close - 1]
    # The body: the first "{" at this level after the introducer.
    while k < len(text) and text[k] not in "{;":
        if text[k] in "([":
            k = matching(text, k)
        else:
            k += 1
    end = matching(text, k) if k < len(text) and text[k] == "{" else k
    return capture, end


def expression_end(text, start):
    """Where the co_await expression starting at start ends: the end of its statement (a ";" at
    its own level) or a bracket that closes one opened before it."""
    depth = 0
    i = start
    while i < len(text):
        c = text[i]
        if c in "([{":
            depth += 1
        elif c in ")]}":
            if depth == 0:
                return i
            depth -= 1
        elif c == ";" and depth == 0:
            return i
        i += 1
    return i


def findings_in_expression(text, start, end):
    """(offset, message) of each forbidden value in text[start:end]."""
    found = []
    i = start
    while i < end:
        c = text[i]
        if c == "[":
            lam = lambda_at(text, i)
            if lam is not None:
                capture, past = lam
                if capture.strip():
                    found.append((i, "a lambda with captures [" + " ".join(capture.split()) + "]"))
                # Its body runs elsewhere; what it holds is no temporary of this expression.
                i = past
                continue
        elif c == "{":
            char, word = previous_token(text, i)
            if word and word in BLOCK_WORDS:
                pass
            elif word or char == ">":
                found.append((i, "a braced temporary " + (word or "T") + "{...}"))
                i = matching(text, i)
                continue
            elif char in "(,=" or char == "":
                found.append((i, "a braced temporary {...}"))
                i = matching(text, i)
                continue
        i += 1
    return found


def check_text(text):
    """(line number, message) of every finding in one source text."""
    lines = text.split("\n")
    code = blank_comments_and_literals(text)
    line_starts = [0]
    for line in lines:
        line_starts.append(line_starts[-1] + len(line) + 1)

    def line_of(offset):
        lo, hi = 0, len(line_starts) - 1
        while lo < hi - 1:
            mid = (lo + hi) // 2
            if line_starts[mid] <= offset:
                lo = mid
            else:
                hi = mid
        return lo + 1

    results = []
    for match in CO_AWAIT.finditer(code):
        if previous_token(code, match.start())[1] == "operator":
            continue
        start = match.end()
        end = expression_end(code, start)
        first_line = line_of(match.start())
        last_line = line_of(max(end - 1, start))
        if any(OPT_OUT in lines[k - 1] for k in range(first_line, last_line + 1)):
            continue
        for offset, message in findings_in_expression(code, start, end):
            results.append((line_of(offset), message + " inside the co_await of line " +
                            str(first_line)))
    return results


def sources(root):
    for folder in FOLDERS:
        for path in sorted((root / folder).rglob("*")):
            if path.suffix in SUFFIXES and path.is_file():
                yield path


def main(argv):
    args = argv[1:]
    if args and all(Path(a).is_file() for a in args):
        files = [Path(a) for a in args]
        root = Path.cwd()
    else:
        root = Path(args[0]) if args else Path(__file__).resolve().parent.parent
        files = list(sources(root))
    failures = 0
    for path in files:
        for line, message in check_text(path.read_text(encoding="utf-8", errors="replace")):
            try:
                shown = path.relative_to(root)
            except ValueError:
                shown = path
            print(f"{shown}:{line}: {message}; name it in a local before the co_await "
                  "(GCC 12 destroys it twice)")
            failures += 1
    if failures:
        print(f"{failures} value(s) GCC 12 would destroy twice.")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
