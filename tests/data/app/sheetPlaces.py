# Where the sheets of a run place the stream, read back with ezdxf: argv[1] the DXF, argv[2] the
# project database saved by the same run (Working, Panel and the work header's scales).
#
# A panel k (0-based, in the Panel table's order) lies at (k mod 5) * 20 and (k div 5) * 13 sheet
# inches, its grid 13 by 9 inches from 100 drawing units up; a station s of the panel's window
# lies (s - start) drawing units right of the grid's corner (the panel's scales are the header's).
# Prints:
#   rows N              the Working rows inside some panel's window
#   missing N [...]     those with no channel-bottom vertex at their place (the first few listed)
#   panel1 ws A B       the first panel's water-surface lines from A to B sheet inches along its grid
#   panel1 stream A B   the same of its channel bottom
# or "no-ezdxf" when ezdxf is not installed.
import sqlite3
import sys

try:
    import ezdxf
except ImportError:
    print("no-ezdxf")
    sys.exit(0)

doc = ezdxf.readfile(sys.argv[1])
db = sqlite3.connect(sys.argv[2])
h = float(db.execute("SELECT [Horizontal Scale] FROM [work header]").fetchone()[0])
panels = db.execute("SELECT [Starting Station], [Ending Station] FROM [Panel] ORDER BY rowid").fetchall()
rows = db.execute("SELECT [River Station], [Structure], [Cum Dist] FROM [Working] ORDER BY rowid").fetchall()


def polylines(wanted):
    out = []
    for e in doc.modelspace():
        if not wanted(e.dxf.layer):
            continue
        if e.dxftype() == "LWPOLYLINE":
            out.append([(p[0], p[1]) for p in e.get_points("xy")])
        elif e.dxftype() == "POLYLINE":
            out.append([(v.dxf.location.x, v.dxf.location.y) for v in e.vertices])
    # The legend's sample lines, in the corner 10 to 13 inches along and 0 to 2 up of a grid, are
    # no part of the stream.
    return [p for p in out if not any(all(in_legend(k, pt) for pt in p) for k in range(len(panels)))]


def grid(k):
    x0, y0 = (k % 5) * 20 * h, (k // 5) * 13 * h + 100
    return x0, y0, x0 + 13 * h, y0 + 9 * h


def in_legend(k, pt):
    x0, y0, _, _ = grid(k)
    return x0 + 10 * h <= pt[0] <= x0 + 13 * h and y0 <= pt[1] <= y0 + 2 * h


stream = [pt for line in polylines(lambda l: l == "STREAM") for pt in line]
ws = [pt for line in polylines(lambda l: l.startswith("WS")) for pt in line]
tolerance = 0.01 * h  # a hundredth of an inch

inside, missing = 0, []
for k, (start, end) in enumerate(panels):
    x0, y0, x1, y1 = grid(k)
    on = [p for p in stream if x0 - tolerance <= p[0] <= x1 + tolerance and y0 - tolerance <= p[1] <= y1 + tolerance]
    for station, structure, cum in rows:
        if not (start <= cum <= end):
            continue
        inside += 1
        x = x0 + (cum - start)
        if not any(abs(p[0] - x) <= tolerance for p in on):
            missing.append("%s%s@%g" % (station, "" if not structure.strip() else " " + structure.strip(), cum))
print("rows", inside)
print("missing", len(missing), " ".join(missing[:5]))


def span(points):
    x0, y0, x1, y1 = grid(0)
    xs = [p[0] for p in points if x0 - tolerance <= p[0] <= x1 + tolerance and y0 - tolerance <= p[1] <= y1 + tolerance]
    return "%.3f %.3f" % ((min(xs) - x0) / h, (max(xs) - x0) / h) if xs else "none"


print("panel1 ws", span(ws))
print("panel1 stream", span(stream))
