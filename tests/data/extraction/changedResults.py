# Plan results files with other reach lengths or profile names, made from a real steady flow results
# file of HEC-RAS 6.5 (argv[1], FLODENCR.p01.hdf: 12 cross sections of Beaver Creek / Kentwood, the
# most downstream one, 5.0, with a channel length of 0; profiles "PF#1" and "PF#2") by changing
# "Len Channel" of Geometry/Cross Sections/Attributes or the profiles' names in
# Results/Steady/Output/Output Blocks/Base Output/Steady Profiles/Profile Names (16-character texts)
# and nothing else, written into the folder argv[2]:
#   long-first.p01.hdf   the most downstream section 250 ft long (as a cut-down model's is), the one
#                        above it (5.065*) 8000 ft above it: more than a panel (6500 ft at 1 in = 500 ft)
#   absurd.p01.hdf       the section 5.41 1e9 ft above the one below it
#   floodway.p01.hdf     profiles named "1PCT_100yr" and "1PCTFloodway_FW"
# Every other dataset, attribute and field of each file is compared with the source after the
# change; a difference stops the script. Prints "made", or "no-h5py" when h5py is not installed.
import os
import shutil
import sys

try:
    import h5py
    import numpy as np
except ImportError:
    print("no-h5py")
    sys.exit(0)

src, out = sys.argv[1], sys.argv[2]
XS = "Geometry/Cross Sections/Attributes"
NAMES = "Results/Steady/Output/Output Blocks/Base Output/Steady Profiles/Profile Names"


def make(name, lengths, names=None):
    """A copy of the source with Len Channel of the sections named by RS set, and the profiles'
    names when given; returns its path."""
    path = os.path.join(out, name)
    shutil.copyfile(src, path)
    with h5py.File(path, "r+") as f:
        stations = [rs.decode().strip() for rs in f[XS]["RS"]]
        for rs, length in lengths.items():
            # Only the field is written: writing whole rows back would cut the last character of
            # HEC-RAS's fixed-length texts that fill their field without a terminator ("Last Edited").
            f[XS][stations.index(rs), "Len Channel"] = length
        if names:
            assert len(names) == len(f[NAMES]) and all(len(n) <= f[NAMES].dtype.itemsize for n in names)
            f[NAMES][...] = np.array(names, dtype=f[NAMES].dtype)
    check(path, lengths, names)
    return path


def check(path, lengths, profile_names):
    """Everything of the copy but the fields set equals the source."""
    with h5py.File(src, "r") as s, h5py.File(path, "r") as c:
        names = []
        s.visit(names.append)
        other = []
        c.visit(other.append)
        assert names == other, "the copy's groups and datasets differ from the source's"
        for name in names:
            so, co = s[name], c[name]
            assert dict(so.attrs).keys() == dict(co.attrs).keys(), name
            for key in so.attrs:
                assert np.array_equal(np.asarray(so.attrs[key]), np.asarray(co.attrs[key])), (name, key)
            if not isinstance(so, h5py.Dataset):
                continue
            sv, cv = so[()], co[()]
            if name == NAMES and profile_names:
                assert list(cv) == list(profile_names), cv
                continue
            if name != XS:
                assert so.dtype == co.dtype and np.asarray(sv).tobytes() == np.asarray(cv).tobytes(), name
                continue
            stations = [rs.decode().strip() for rs in sv["RS"]]
            for field in sv.dtype.names:
                for i, rs in enumerate(stations):
                    want = lengths.get(rs, sv[field][i]) if field == "Len Channel" else sv[field][i]
                    got = cv[field][i]
                    same = (isinstance(want, float) or np.issubdtype(type(want), np.floating)) and np.isnan(want) and np.isnan(got)
                    assert same or want == got, (field, rs, want, got)


make("long-first.p01.hdf", {"5.0": 250.0, "5.065*": 8000.0})
make("absurd.p01.hdf", {"5.41": 1e9})
make("floodway.p01.hdf", {}, [b"1PCT_100yr", b"1PCTFloodway_FW"])
print("made")
