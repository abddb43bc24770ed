# Plan results files with culverts and inline structures, made from a real steady flow results file
# of HEC-RAS 6.5 (argv[1], FLODENCR.p01.hdf: one bridge at 5.4 between sections 5.41 and 5.39) by
# turning its bridge into the structure of each case and adding the structure's own tables, written
# into the folder argv[2]. Prints "made", or "no-h5py" when h5py is not installed.
#
# The layout added follows HEC-RAS's own geometry tables as HDF readers of HEC-RAS files read them:
#   Geometry/Structures/Attributes        "Type" ("Culvert", "Inline"), "Culvert Groups", "Gate Groups"
#   Geometry/Structures/Table Info        "Centerline Profile (Index)"/"(Count)": an inline weir's crest
#                                         (station, elevation) rows of "Profile Data", as a lateral
#                                         weir's are in the real file Baxter.p01.hdf
#   Geometry/Structures/Culvert Groups/Attributes
#       "Structure ID" (row of Structures/Attributes, from 0), "Name", "Shape" (1 Circular, 2 Box ...),
#       "Shape Name", "Rise", "Span", "Length", "Barrels", "Mann Top", "Mann Bottom",
#       "Depth for Bottom Mann", "Depth Blocked", "Entrance Loss", "Exit Loss", "Chart", "Chart Desc",
#       "Scale", "Scale Desc", "US Invert", "DS Invert", "US Distance", "Use Momentum"
#   Geometry/Structures/Culvert Groups/Barrels/Attributes
#       "Structure ID", "Culvert Group ID" (row of Culvert Groups/Attributes, from 0), "Name",
#       "US Station", "DS Station", "Default Centerline"
#   Geometry/Structures/Gate Groups/Attributes and Gate Groups/Openings/Attributes
#       "Structure ID", "Name", "Width", "Height", "Invert", "Openings"; "Gate Group ID", "Station"
# No real results file with culverts or inline structures was at hand to confirm it.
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
S = "Geometry/Structures"

GROUP = np.dtype([("Structure ID", "<i4"), ("Name", "S32"), ("Shape", "<i4"), ("Shape Name", "S32"),
                  ("Rise", "<f4"), ("Span", "<f4"), ("Length", "<f4"), ("Barrels", "<i4"), ("Mann Top", "<f4"),
                  ("Mann Bottom", "<f4"), ("Depth for Bottom Mann", "<f4"), ("Depth Blocked", "<f4"),
                  ("Entrance Loss", "<f4"), ("Exit Loss", "<f4"), ("Chart", "<i4"), ("Chart Desc", "S64"),
                  ("Scale", "<i4"), ("Scale Desc", "S64"), ("US Invert", "<f4"), ("DS Invert", "<f4"),
                  ("US Distance", "<f4"), ("Use Momentum", "u1")])
BARREL = np.dtype([("Structure ID", "<i4"), ("Culvert Group ID", "<i4"), ("Name", "S32"), ("US Station", "<f4"),
                   ("DS Station", "<f4"), ("Default Centerline", "u1")])
SHAPES = {1: b"Circular", 2: b"Box"}


def group(name, shape, rise, span, length, barrels, up, down, us_distance=25.0, structure=0):
    return (structure, name, shape, SHAPES.get(shape, b""), rise, span, length, barrels, 0.013, 0.013, 0.0, 0.0,
            0.5, 1.0, 1, b"1 - Concrete Pipe Culvert", 1, b"1 - Square edge entrance with headwall", up, down,
            us_distance, 0)


def barrel(group_id, name, up, down, structure=0):
    return (structure, group_id, name, up, down, 0)


def copy(name):
    path = os.path.join(out, name)
    shutil.copyfile(src, path)
    return h5py.File(path, "r+")


def set_field(f, dataset, field, value, row=0):
    a = f[dataset][()]
    a[field][row] = value
    f[dataset][...] = a


def table_info(f, **counts):
    t = f[S + "/Table Info"][()]
    for name, (index, count) in counts.items():
        t[name.replace("_", " ") + " (Index)"][0] = index
        t[name.replace("_", " ") + " (Count)"][0] = count
    f[S + "/Table Info"][...] = t


def culvert(name, groups, barrels, listed=None, kind=b"Culvert"):
    """The bridge made a culvert: its road stays, its underside goes (a culvert has none)."""
    with copy(name) as f:
        set_field(f, S + "/Attributes", "Type", kind)
        set_field(f, S + "/Attributes", "Culvert Groups", len(groups) if listed is None else listed)
        table_info(f, US_BR_Lid_Profile=(2, 0), DS_BR_Lid_Profile=(10, 0))
        if groups is not None:
            f[S + "/Culvert Groups/Attributes"] = np.array(groups, dtype=GROUP)
        if barrels is not None:
            f[S + "/Culvert Groups/Barrels/Attributes"] = np.array(barrels, dtype=BARREL)
        return f.filename


def inline(name, crest, gates=False, sides=True):
    """The bridge made an inline weir: no deck, its crest along its centre line; without sides the
    file does not name the sections on either side."""
    with copy(name) as f:
        set_field(f, S + "/Attributes", "Type", b"Inline")
        if not sides:
            set_field(f, S + "/Attributes", "US RS", b"")
            set_field(f, S + "/Attributes", "DS RS", b"")
        set_field(f, S + "/Attributes", "Mode", b"Weir/Gates" if gates else b"Weir")
        set_field(f, S + "/Attributes", "Node Name", b"Mill Dam")
        points = f[S + "/Profile Data"][()]
        del f[S + "/Profile Data"]
        f[S + "/Profile Data"] = np.concatenate([points, np.array(crest, dtype=points.dtype).reshape(-1, 2)])
        table_info(f, Centerline_Profile=(len(points), len(crest)), US_BR_Weir_Profile=(0, 0),
                   US_BR_Lid_Profile=(0, 0), DS_BR_Weir_Profile=(0, 0), DS_BR_Lid_Profile=(0, 0))
        if gates:
            set_field(f, S + "/Attributes", "Gate Groups", 1)
            f[S + "/Gate Groups/Attributes"] = np.array(
                [(0, b"Gate #1", 10.0, 6.0, 203.0, 2)],
                dtype=[("Structure ID", "<i4"), ("Name", "S32"), ("Width", "<f4"), ("Height", "<f4"),
                       ("Invert", "<f4"), ("Openings", "<i4")])
            f[S + "/Gate Groups/Openings/Attributes"] = np.array(
                [(0, 0, b"Opening #1", 530.0), (0, 0, b"Opening #2", 566.0)],
                dtype=[("Structure ID", "<i4"), ("Gate Group ID", "<i4"), ("Name", "S32"), ("Station", "<f4")])


CREST = [(0, 214.0), (450, 214.0), (450, 212.0), (647, 212.0), (647, 214.0), (2000, 214.0)]

# One circular barrel.
culvert("culvert-one.p01.hdf", [group(b"Culvert #1", 1, 6.0, 6.0, 45.0, 1, 202.7, 202.5)],
        [barrel(0, b"Barrel #1", 548.0, 549.0)])
# The same, its node called a bridge that has culvert groups.
culvert("culvert-as-bridge.p01.hdf", [group(b"Culvert #1", 1, 6.0, 6.0, 45.0, 1, 202.7, 202.5)],
        [barrel(0, b"Barrel #1", 548.0, 549.0)], kind=b"Bridge")
# One group of three box barrels: the face's centreline is the barrel nearest its bank centre.
culvert("culvert-barrels.p01.hdf", [group(b"Culvert #1", 2, 5.0, 8.0, 45.0, 3, 202.9, 202.6)],
        [barrel(0, b"Barrel #1", 530.0, 531.0), barrel(0, b"Barrel #2", 540.0, 541.0),
         barrel(0, b"Barrel #3", 550.0, 551.0)])
# Two groups of the same upstream invert, their barrels listed out of order: the later group stands
# for the node.
culvert("culvert-groups.p01.hdf",
        [group(b"Culvert #1", 2, 5.0, 8.0, 45.0, 2, 202.9, 202.6), group(b"Culvert #2", 1, 4.0, 4.0, 50.0, 1, 202.9, 202.4)],
        [barrel(1, b"Barrel #1", 600.0, 601.0), barrel(0, b"Barrel #1", 520.0, 521.0),
         barrel(0, b"Barrel #2", 560.0, 561.0)])
inline("inline.p01.hdf", CREST)
inline("inline-gated.p01.hdf", CREST, gates=True)
inline("inline-unnamed-sides.p01.hdf", CREST, sides=False)

# Damaged culvert and inline data.
culvert("culvert-no-groups.p01.hdf", None, None, listed=1)
culvert("culvert-group-beyond.p01.hdf", [group(b"Culvert #1", 1, 6.0, 6.0, 45.0, 1, 202.7, 202.5, structure=3)], None,
        listed=1)
culvert("culvert-zero-barrels.p01.hdf", [group(b"Culvert #1", 1, 6.0, 6.0, 45.0, 0, 202.7, 202.5)], None)
culvert("culvert-barrel-beyond.p01.hdf", [group(b"Culvert #1", 1, 6.0, 6.0, 45.0, 1, 202.7, 202.5)],
        [barrel(4, b"Barrel #1", 548.0, 549.0)])
culvert("culvert-extra-barrel.p01.hdf", [group(b"Culvert #1", 1, 6.0, 6.0, 45.0, 1, 202.7, 202.5)],
        [barrel(0, b"Barrel #1", 548.0, 549.0), barrel(0, b"Barrel #2", 560.0, 561.0)])
culvert("culvert-count.p01.hdf", [group(b"Culvert #1", 1, 6.0, 6.0, 45.0, 1, 202.7, 202.5)], None, listed=2)
with copy("culvert-no-invert.p01.hdf") as f:
    set_field(f, S + "/Attributes", "Type", b"Culvert")
    set_field(f, S + "/Attributes", "Culvert Groups", 1)
    g = np.array([group(b"Culvert #1", 1, 6.0, 6.0, 45.0, 1, 202.7, 202.5)], dtype=GROUP)
    keep = [n for n in GROUP.names if n != "US Invert"]
    f[S + "/Culvert Groups/Attributes"] = np.array(g[keep].tolist(), dtype=[(n, GROUP[n]) for n in keep])
inline("inline-no-crest.p01.hdf", [])
print("made")
