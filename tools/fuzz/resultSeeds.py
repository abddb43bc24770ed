#!/usr/bin/env python3
"""Writes the plan results fuzz target's seed inputs (resultsFuzz.cpp) into a folder: the shared
HEC-RAS 6.5 results files and the culvert and inline structure files the tests make from one of them
(tests/data/extraction/structureResults.py), each cut down to what the reader reads (the root's and
the plan's attributes, the cross sections and their ground, the structures, the reaches, the steady
profiles' names, water surfaces and energy grades), every dataset written whole and uncompressed so
that the fuzzer's changes fall on values. Prints how many seeds it wrote, or "no-h5py".
"""
import pathlib
import subprocess
import sys
import tempfile

try:
    import h5py
    import numpy as np
except ImportError:
    print("no-h5py")
    sys.exit(0)

root = pathlib.Path(__file__).resolve().parents[2]
out = pathlib.Path(sys.argv[1])
out.mkdir(parents=True, exist_ok=True)
fixtures = root.parent / "shared" / "fixtures" / "hecras-hdf"

P = "Results/Steady/Output/Output Blocks/Base Output/Steady Profiles"
READ = [
    "Plan Data/Plan Information",
    "Geometry/Cross Sections/Attributes",
    "Geometry/Cross Sections/Station Elevation Info",
    "Geometry/Cross Sections/Station Elevation Values",
    "Geometry/Structures",
    "Geometry/River Centerlines",
    "Geometry/Junctions",
    "Results/Steady/Summary",
    "Results/Steady/Output/Geometry Info/Cross Section Attributes",
    P + "/Profile Names",
    P + "/Cross Sections/Water Surface",
    P + "/Cross Sections/Energy Grade",
]


def copy_attrs(src, dst):
    for k, v in src.attrs.items():
        dst.attrs[k] = v


def copy_object(src, dst, path):
    if path not in src:
        return
    obj = src[path]
    parent = dst.require_group(str(pathlib.PurePosixPath(path).parent)) if "/" in path else dst
    # The groups on the way keep their attributes (the plan's, the summary's).
    walked = ""
    for part in path.split("/")[:-1]:
        walked = walked + "/" + part if walked else part
        copy_attrs(src[walked], dst[walked])
    if isinstance(obj, h5py.Dataset):
        parent.create_dataset(obj.name.rsplit("/", 1)[1], data=obj[()])
        copy_attrs(obj, dst[path])
    else:
        group = dst.require_group(path)
        copy_attrs(obj, group)
        for name in obj:
            copy_object(src, dst, path + "/" + name)


def compact(source, name):
    target = out / name
    with h5py.File(source, "r") as src, h5py.File(target, "w", libver="latest") as dst:
        copy_attrs(src, dst)
        for path in READ:
            copy_object(src, dst, path)
    return target


count = 0
sources = sorted(fixtures.glob("*.hdf")) if fixtures.is_dir() else []
for f in sources:
    compact(f, "results-" + f.name)
    count += 1
flodencr = fixtures / "FLODENCR.p01.hdf"
if flodencr.is_file():
    with tempfile.TemporaryDirectory() as made:
        subprocess.run([sys.executable, str(root / "tests/data/extraction/structureResults.py"), str(flodencr), made],
                       check=True, stdout=subprocess.DEVNULL)
        for f in sorted(pathlib.Path(made).glob("*.hdf")):
            compact(f, "results-" + f.name)
            count += 1
print(count, "seeds in", out)
