#!/usr/bin/env python3
"""`cmake --install` of a built tree: the desktop gets the program, its menu entry, its
software-centre description, the show-file type, the icon and the manual page, and the installed
program finds its library in the program's own folder.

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
    unittest.main()
