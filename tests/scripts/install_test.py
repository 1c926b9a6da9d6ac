#!/usr/bin/env python3
"""`cmake --install` of a built tree: the desktop gets the program, its menu entry, its
software-centre description, the show-file type, the icon and the manual page, and the installed
program finds its library in the program's own folder, holds no font data and no path of the
build tree, and answers --help and --version without a display.

    install_test.py BUILD_DIR
"""

import configparser
import gzip
import os
import shutil
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ElementTree

BUILD_DIR = None
SOURCE_DIR = os.path.dirname(os.path.dirname(os.path.dirname(os.path.realpath(__file__))))
VERSION = None
MIME_NS = "{http://www.freedesktop.org/standards/shared-mime-info}"


class InstallTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.TemporaryDirectory()
        cls.prefix = os.path.join(cls.scratch.name, "usr")
        subprocess.run(["cmake", "--install", BUILD_DIR, "--prefix", cls.prefix],
                       check=True, capture_output=True)

    @classmethod
    def tearDownClass(cls):
        cls.scratch.cleanup()

    def path(self, *parts):
        return os.path.join(self.prefix, *parts)

    def private(self, *parts):
        """The program's own library folder: lib/<multiarch triplet>/tavrel-orvant where the
        platform has a triplet, lib/tavrel-orvant otherwise."""
        folders = [root for root, _, files in os.walk(self.path("lib"))
                   if "libtavrel_app.so" in files]
        self.assertEqual(len(folders), 1, folders)
        relative = os.path.relpath(folders[0], self.path("lib")).split(os.sep)
        self.assertEqual(relative[-1], "tavrel-orvant")
        self.assertLessEqual(len(relative), 2)
        return os.path.join(folders[0], *parts)

    def read_desktop_entry(self):
        parser = configparser.ConfigParser(interpolation=None, strict=True)
        parser.optionxform = str
        with open(self.path("share", "applications", "tavrel-orvant.desktop"),
                  encoding="utf-8") as file:
            parser.read_file(file)
        return parser["Desktop Entry"]

    def read_mime_type(self):
        tree = ElementTree.parse(self.path("share", "mime", "packages", "tavrel-orvant.xml"))
        return tree.getroot().find(MIME_NS + "mime-type")

    def test_the_program_finds_its_library_where_it_is_installed(self):
        program = self.path("bin", "tavrel-orvant")
        self.assertTrue(os.access(program, os.X_OK))
        linked = subprocess.run(["ldd", program], check=True, capture_output=True,
                                text=True).stdout
        self.assertNotIn("not found", linked)
        app_library = [line for line in linked.splitlines() if "libtavrel_app" in line]
        self.assertEqual(len(app_library), 1, linked)
        self.assertIn(os.path.join(self.path("bin"), "..",
                                   os.path.relpath(self.private("libtavrel_app.so"),
                                                   self.prefix)),
                      app_library[0])
        self.assertFalse(os.path.exists(self.path("lib", "libtavrel_app.so")))

    def test_opencv_is_in_the_resampling_module_beside_the_library_only(self):
        def linked(path):
            return subprocess.run(["ldd", path], check=True, capture_output=True,
                                  text=True).stdout

        module = self.private("libtavrel_resample.so")
        self.assertTrue(os.path.isfile(module))
        module_linked = linked(module)
        self.assertNotIn("not found", module_linked)
        self.assertIn("libopencv_imgproc", module_linked)
        # The program starts without OpenCV; the module is loaded with the first picture scaled.
        self.assertNotIn("libopencv",
                         linked(self.private("libtavrel_app.so")))

    def test_libzip_and_the_libcrypto_it_needs_are_not_loaded_with_the_program(self):
        linked = subprocess.run(["ldd", self.private("libtavrel_app.so")], check=True,
                                capture_output=True, text=True).stdout
        # Loaded with the first archive read or written, so the package depends on it by name.
        self.assertNotIn("libzip", linked)
        self.assertNotIn("libcrypto", linked)

    def test_the_menu_entry_opens_show_files_of_the_installed_type(self):
        entry = self.read_desktop_entry()
        self.assertEqual(entry["Type"], "Application")
        self.assertEqual(entry["Name"], "Tavrel Orvant")
        self.assertEqual(entry["Exec"], "tavrel-orvant %f")
        self.assertEqual(entry["Icon"], "tavrel-orvant")
        mime_type = self.read_mime_type()
        self.assertIn(mime_type.get("type"), entry["MimeType"].split(";"))
        self.assertTrue(os.path.isfile(
            self.path("share", "icons", "hicolor", "scalable", "apps", "tavrel-orvant.svg")))
        # One main category, so the program is listed in one menu.
        main_categories = {"AudioVideo", "Audio", "Video", "Development", "Education", "Game",
                           "Graphics", "Network", "Office", "Science", "Settings", "System",
                           "Utility"}
        categories = [c for c in entry["Categories"].split(";") if c]
        self.assertEqual(len(main_categories.intersection(categories)), 1, categories)
        if shutil.which("desktop-file-validate"):
            checked = subprocess.run(
                ["desktop-file-validate",
                 self.path("share", "applications", "tavrel-orvant.desktop")],
                capture_output=True, text=True)
            self.assertEqual((checked.returncode, checked.stdout), (0, ""))

    def test_the_software_centre_description_is_valid_and_names_the_menu_entry(self):
        metainfo = self.path("share", "metainfo", "com.mordane.tavrel_orvant.metainfo.xml")
        component = ElementTree.parse(metainfo).getroot()
        self.assertEqual(component.findtext("launchable"), "tavrel-orvant.desktop")
        self.assertEqual(component.findtext("provides/binary"), "tavrel-orvant")
        self.assertEqual(component.findtext("provides/mediatype"),
                         self.read_mime_type().get("type"))
        if not shutil.which("appstreamcli"):
            self.skipTest("appstream is not installed")
        subprocess.run(["appstreamcli", "validate", "--no-net", "--pedantic", metainfo],
                       check=True, capture_output=True)

    def test_the_manual_page_is_compressed_and_names_the_program(self):
        with gzip.open(self.path("share", "man", "man1", "tavrel-orvant.1.gz"), "rt",
                       encoding="utf-8") as file:
            page = file.read()
        self.assertIn(".SH NAME\ntavrel-orvant \\- ", page)

    def test_the_fonts_are_in_the_library_only(self):
        fonts = os.path.join(SOURCE_DIR, "assets", "fonts")
        font = sorted(os.path.join(root, name) for root, _, names in os.walk(fonts)
                      for name in names if name.endswith(".ttf") and root != fonts)[0]
        with open(font, "rb") as file:
            file.seek(2048)
            sample = file.read(512)
        with open(self.private("libtavrel_app.so"), "rb") as file:
            self.assertIn(sample, file.read())
        with open(self.path("bin", "tavrel-orvant"), "rb") as file:
            program = file.read()
        self.assertNotIn(sample, program)
        # main() and what links it to the library.
        self.assertLess(len(program), 256 * 1024)

    def test_no_installed_file_names_the_build_tree(self):
        build = os.path.realpath(BUILD_DIR).encode()
        named = []
        for root, _, names in os.walk(self.prefix):
            for name in names:
                path = os.path.join(root, name)
                if os.path.islink(path):
                    continue
                with open(path, "rb") as file:
                    if build in file.read():
                        named.append(os.path.relpath(path, self.prefix))
        self.assertEqual(named, [])

    def test_help_and_version_answer_without_a_display(self):
        environment = {k: v for k, v in os.environ.items()
                       if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
        for option, first_line in (("--help", "Usage: tavrel-orvant [show-file]"),
                                   ("--version", "Tavrel Orvant " + VERSION)):
            with self.subTest(option):
                answer = subprocess.run([self.path("bin", "tavrel-orvant"), option],
                                        env=environment, capture_output=True, text=True,
                                        timeout=60)
                self.assertEqual((answer.returncode, answer.stderr), (0, ""))
                self.assertEqual(answer.stdout.splitlines()[0], first_line)

    def test_the_desktop_knows_the_file_type_after_a_desktop_install_only(self):
        for tool in ("update-mime-database", "update-desktop-database"):
            if not shutil.which(tool):
                self.skipTest(tool + " is not installed")
        mime_type = self.read_mime_type().get("type")
        with open(self.path("share", "mime", "globs2"), encoding="utf-8") as file:
            self.assertIn("90:" + mime_type + ":*.tavrel:cs", file.read().splitlines())
        with open(self.path("share", "applications", "mimeinfo.cache"),
                  encoding="utf-8") as file:
            self.assertIn(mime_type + "=tavrel-orvant.desktop;", file.read().splitlines())
        # Staged for a package, the databases are the package's triggers' to write.
        staged = os.path.join(self.scratch.name, "staged")
        subprocess.run(["cmake", "--install", BUILD_DIR, "--prefix", "/usr"], check=True,
                       capture_output=True, env=dict(os.environ, DESTDIR=staged))
        self.assertTrue(os.path.isfile(os.path.join(staged, "usr", "share", "mime", "packages",
                                                    "tavrel-orvant.xml")))
        self.assertFalse(os.path.exists(os.path.join(staged, "usr", "share", "mime", "globs2")))
        self.assertFalse(os.path.exists(os.path.join(staged, "usr", "share", "applications",
                                                     "mimeinfo.cache")))

    def test_only_the_lower_case_extension_is_a_show_file(self):
        mime_type = self.read_mime_type()
        globs = mime_type.findall(MIME_NS + "glob")
        self.assertEqual([(g.get("pattern"), g.get("case-sensitive")) for g in globs],
                         [("*.tavrel", "true")])
        if not shutil.which("update-mime-database"):
            self.skipTest("shared-mime-info is not installed")
        database = os.path.join(self.scratch.name, "mime")
        shutil.copytree(self.path("share", "mime"), database)
        subprocess.run(["update-mime-database", database], check=True, capture_output=True)
        with open(os.path.join(database, "globs2"), encoding="utf-8") as file:
            lines = file.read().splitlines()
        self.assertIn("90:" + mime_type.get("type") + ":*.tavrel:cs", lines)


if __name__ == "__main__":
    BUILD_DIR = sys.argv.pop(1)
    with open(os.path.join(BUILD_DIR, "generated", "tavrel_version.h"), encoding="utf-8") as f:
        VERSION = f.read().split('kApplicationVersion = "')[1].split('"')[0]
    unittest.main()
