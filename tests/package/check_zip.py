#!/usr/bin/env python3
"""The portable zip holds both install trees exactly as built, under x86-64/ and i686/, and a
Read me.txt of Windows lines that names the version.

    check_zip.py ZIP VERSION DIST-FOLDER TREE-FILE-LIST...   (each list: build/<tree>/dist-files.txt)
"""
import os
import sys
import zipfile


def main():
    zip_name, version, dist, lists = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:]
    errors = []
    with zipfile.ZipFile(zip_name) as z:
        if z.testzip() is not None:
            errors.append("a member is damaged: " + z.testzip())
        names = set(z.namelist())
        expected = {"Read me.txt"}
        for listing in lists:
            for path in open(listing, encoding="utf-8").read().split("\n"):
                if not path:
                    continue
                member = os.path.relpath(path, dist).replace(os.sep, "/")
                expected.add(member)
                if member in names and z.read(member) != open(path, "rb").read():
                    errors.append(member + " differs from " + path)
        for missing in sorted(expected - names):
            errors.append("missing: " + missing)
        for extra in sorted(names - expected):
            errors.append("not of the trees: " + extra)
        readme = z.read("Read me.txt").decode("utf-8") if "Read me.txt" in names else ""
        if "Tapestrel " + version not in readme:
            errors.append("Read me.txt does not name version " + version)
        if readme.replace("\r\n", "").count("\n"):
            errors.append("Read me.txt has lines not ended as Windows ends them")
    for e in errors:
        print(e)
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
