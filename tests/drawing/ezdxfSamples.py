"""Small DXF drawings made with ezdxf, one per figure kind and release, and what ezdxf reads from
any DXF file: the reference the drawing document's tests compare with.

    ezdxfSamples.py make OUTDIR        writes the samples, prints one JSON line per file
    ezdxfSamples.py read FILE...       prints one JSON line per file read

A JSON line: file, acadver, counts ("TYPE<tab>LAYER" -> n over model space), blocks, layers,
extents of model space ([x0, y0, x1, y1] or null), exact (whether the extents hold no text, whose
size depends on fonts), audit (number of errors ezdxf's audit finds), texts (per TEXT: its
alignment point, alignment name and box, for the alignment checks), figures (per model-space
figure in file order: type, layer, colour and its first point as the file has it, null for a
figure without one).
"""
import json
import math
import os
import sys

try:
    import ezdxf
    from ezdxf import bbox
    from ezdxf.enums import TextEntityAlignment
except ImportError:
    print(json.dumps({"no_ezdxf": True}))
    sys.exit(0)

RELEASES = ["R12", "R2000", "R2007", "R2018"]


def layer_of(e):
    try:
        return e.dxf.layer
    except Exception:
        try:
            return e.xtags.get_subclass("AcDbEntity").get_first_value(8)
        except Exception:
            return "?"


def first_point(e):
    t = e.dxftype()
    try:
        if t == "LINE":
            p = e.dxf.start
        elif t == "POINT":
            p = e.dxf.location
        elif t in ("CIRCLE", "ARC", "ELLIPSE"):
            p = e.dxf.center
        elif t in ("TEXT", "ATTDEF", "MTEXT", "INSERT"):
            p = e.dxf.insert
        elif t == "POLYLINE":
            p = next(iter(e.vertices)).dxf.location
        elif t == "LWPOLYLINE":
            p = e.get_points()[0]
        elif t in ("SOLID", "TRACE", "3DFACE"):
            p = e.dxf.vtx0
        elif t == "DIMENSION":
            p = e.dxf.defpoint
        elif t == "LEADER":
            p = e.vertices[0]
        elif t == "SPLINE":
            p = e.control_points[0] if e.control_point_count() else e.fit_points[0]
        else:
            return None
        return [float(p[0]), float(p[1])]
    except Exception:
        return None


def describe(path, exact=True):
    doc = ezdxf.readfile(path)
    auditor = doc.audit()
    msp = doc.modelspace()
    counts = {}
    for e in msp:
        key = e.dxftype() + "\t" + layer_of(e)
        counts[key] = counts.get(key, 0) + 1
    ext = bbox.extents(msp)
    texts = []
    for t in msp.query("TEXT"):
        align = t.get_align_enum()
        p, _ = t.get_placement()[1:] if False else (None, None)
        placement = t.get_placement()
        b = bbox.extents([t])
        texts.append({
            "text": t.dxf.text,
            "align": align.name,
            "at": [placement[1].x, placement[1].y],
            "box": [b.extmin.x, b.extmin.y, b.extmax.x, b.extmax.y] if b.has_data else None,
        })
    return {
        "file": os.path.abspath(path),
        "acadver": doc.dxfversion,
        "counts": counts,
        "blocks": sorted(b.name for b in doc.blocks),
        "layers": sorted(l.dxf.name for l in doc.layers),
        "extents": [ext.extmin.x, ext.extmin.y, ext.extmax.x, ext.extmax.y] if ext.has_data else None,
        "exact": exact,
        "audit": len(auditor.errors),
        "texts": texts,
        "figures": [[e.dxftype(), layer_of(e), e.dxf.get("color", 256) if e.dxf.is_supported("color") else 256,
                     first_point(e)] for e in msp],
    }


# ---- the samples: each takes a new document and fills its model space; returns whether the
# extents are exact (no text in them).

def lines(doc, msp):
    doc.layers.add("RED", color=1)
    doc.layers.add("DASHED", color=5, linetype="DASHED")
    msp.add_line((0, 0), (10, 5), dxfattribs={"layer": "RED"})
    msp.add_line((-3, 2), (4, -6), dxfattribs={"layer": "DASHED", "color": 3})
    msp.add_line((1, 1), (2, 8))
    return True


def points(doc, msp):
    for p in [(0, 0), (3, 4), (-2, 7.5)]:
        msp.add_point(p)
    return True


def circles(doc, msp):
    msp.add_circle((5, 5), 3)
    # A circle in a plane seen from below: its centre's x runs the other way.
    msp.add_circle((5, 5), 1, dxfattribs={"extrusion": (0, 0, -1)})
    return True


def arcs(doc, msp):
    msp.add_arc((0, 0), 4, 30, 120)
    msp.add_arc((10, 0), 2, 300, 60)
    msp.add_arc((6, 0), 1.5, 0, 90, dxfattribs={"extrusion": (0, 0, -1)})
    return True


def ellipses(doc, msp):
    msp.add_ellipse((0, 0), major_axis=(6, 2), ratio=0.4)
    msp.add_ellipse((10, 5), major_axis=(0, 3), ratio=0.5, start_param=0.3, end_param=2.5)
    return True


def text_alignments(doc, msp):
    names = ["LEFT", "CENTER", "RIGHT", "MIDDLE", "BOTTOM_LEFT", "BOTTOM_CENTER", "BOTTOM_RIGHT",
             "MIDDLE_LEFT", "MIDDLE_CENTER", "MIDDLE_RIGHT", "TOP_LEFT", "TOP_CENTER", "TOP_RIGHT"]
    for i, name in enumerate(names):
        msp.add_text("Align" + str(i), dxfattribs={"height": 1.0}).set_placement(
            (0, i * 3.0), align=TextEntityAlignment[name])
    msp.add_text("Aligned", dxfattribs={"height": 1.0}).set_placement(
        (20, 0), (30, 2), align=TextEntityAlignment.ALIGNED)
    msp.add_text("Fit", dxfattribs={"height": 1.0}).set_placement(
        (20, 5), (30, 5), align=TextEntityAlignment.FIT)
    return False


def text_styles(doc, msp):
    doc.styles.new("NARROW", dxfattribs={"font": "romans.shx", "width": 0.7})
    msp.add_text("ROTATED", dxfattribs={"height": 2, "rotation": 30})
    msp.add_text("OBLIQUE", dxfattribs={"height": 2, "oblique": 15, "insert": (0, 10)})
    msp.add_text("NARROW", dxfattribs={"height": 2, "style": "NARROW", "insert": (0, 20), "width": 0.8})
    msp.add_text("%%c10 %%d %%p1", dxfattribs={"height": 1, "insert": (0, 30)})
    return False


def mtexts(doc, msp):
    msp.add_mtext("First line\\PSecond {\\fArial|b1;bold} line", dxfattribs={"char_height": 1.0, "insert": (0, 10)})
    msp.add_mtext("A longer paragraph that wraps at the reference width of the text box",
                  dxfattribs={"char_height": 0.8, "width": 12, "insert": (20, 10), "attachment_point": 5})
    return False


def polylines(doc, msp):
    p = msp.add_polyline2d([(0, 0), (5, 0), (5, 5), (0, 5)], close=True)
    p[1].dxf.bulge = 0.5
    msp.add_polyline2d([(10, 0), (14, 3), (18, 0)])
    return True


def polyline_widths(doc, msp):
    p = msp.add_polyline2d([(0, 0), (6, 0), (6, 4)])
    p[0].dxf.start_width = 0.2
    p[0].dxf.end_width = 1.0
    return False


def polylines_3d(doc, msp):
    msp.add_polyline3d([(0, 0, 0), (3, 4, 5), (6, 0, 2), (9, 4, -1)])
    return True


def lwpolylines(doc, msp):
    msp.add_lwpolyline([(0, 0, 0, 0, 0), (4, 0, 0, 0, 1), (4, 4, 0, 0, 0), (0, 4, 0, 0, -0.5)], close=True)
    msp.add_lwpolyline([(10, 0), (12, 3), (14, 0)], dxfattribs={"const_width": 0.3})
    return True


def solids(doc, msp):
    msp.add_solid([(0, 0), (4, 0), (0, 3), (4, 3)])
    msp.add_solid([(6, 0), (9, 0), (7.5, 3)])
    msp.add_trace([(10, 0), (14, 0), (10, 1), (14, 1)])
    return True


def inserts(doc, msp):
    block = doc.blocks.new("SQUARE", base_point=(1, 1))
    block.add_lwpolyline([(0, 0), (2, 0), (2, 2), (0, 2)], close=True) if doc.dxfversion > "AC1009" else \
        block.add_polyline2d([(0, 0), (2, 0), (2, 2), (0, 2)], close=True)
    block.add_line((0, 0), (2, 2), dxfattribs={"color": 0})
    msp.add_blockref("SQUARE", (0, 0))
    msp.add_blockref("SQUARE", (10, 0), dxfattribs={"xscale": 2, "yscale": 0.5, "rotation": 30, "color": 1})
    ref = msp.add_blockref("SQUARE", (0, 10))
    ref.dxf.column_count = 3
    ref.dxf.row_count = 2
    ref.dxf.column_spacing = 4
    ref.dxf.row_spacing = 5
    msp.add_blockref("SQUARE", (20, 0), dxfattribs={"extrusion": (0, 0, -1)})
    return True


def nested_inserts(doc, msp):
    inner = doc.blocks.new("INNER")
    inner.add_circle((0, 0), 1)
    outer = doc.blocks.new("OUTER")
    outer.add_blockref("INNER", (3, 0), dxfattribs={"xscale": 2, "yscale": 2})
    outer.add_line((0, 0), (3, 0))
    msp.add_blockref("OUTER", (0, 0))
    msp.add_blockref("OUTER", (0, 10), dxfattribs={"rotation": 90})
    return True


def attributes(doc, msp):
    block = doc.blocks.new("TAG")
    block.add_circle((0, 0), 1)
    block.add_attdef("NAME", (0, -2), dxfattribs={"height": 0.5})
    ref = msp.add_blockref("TAG", (5, 5))
    ref.add_attrib("NAME", "PUMP 1", (5, 3), dxfattribs={"height": 0.5})
    return False


def hatches(doc, msp):
    h = msp.add_hatch(color=3)
    h.paths.add_polyline_path([(0, 0), (5, 0), (5, 5), (0, 5)], is_closed=True)
    h.paths.add_polyline_path([(1, 1), (2, 1), (2, 2), (1, 2)], is_closed=True)
    p = msp.add_hatch(color=5)
    p.set_pattern_fill("ANSI31", scale=0.5)
    edges = p.paths.add_edge_path()
    edges.add_line((10, 0), (15, 0))
    edges.add_arc((15, 2.5), 2.5, -90, 90)
    edges.add_line((15, 5), (10, 5))
    edges.add_ellipse((10, 2.5), major_axis=(0, 2.5), ratio=0.4, start_angle=90, end_angle=270, ccw=True)
    return True


def dimensions(doc, msp):
    msp.add_line((0, 0), (10, 0))
    dim = msp.add_linear_dim(base=(0, 3), p1=(0, 0), p2=(10, 0))
    dim.render()
    return False


def leaders(doc, msp):
    msp.add_leader([(0, 0), (4, 4), (8, 4)])
    return True


def splines(doc, msp):
    msp.add_spline([(0, 0), (2, 3), (5, 1), (8, 4)])
    msp.add_open_spline([(10, 0), (12, 4), (15, -1), (18, 3)], degree=3)
    return True


def unicode_texts(doc, msp):
    msp.add_text("Café 25°", dxfattribs={"height": 1})
    msp.add_text("Ωμέγα", dxfattribs={"height": 1, "insert": (0, 3)})
    return False


SAMPLES = [
    ("lines", lines, None), ("points", points, None), ("circles", circles, None), ("arcs", arcs, None),
    ("ellipses", ellipses, "R2000"), ("text_alignments", text_alignments, None), ("text_styles", text_styles, None),
    ("mtexts", mtexts, "R2000"), ("polylines", polylines, None), ("polyline_widths", polyline_widths, None),
    ("polylines_3d", polylines_3d, None), ("lwpolylines", lwpolylines, "R2000"), ("solids", solids, None),
    ("inserts", inserts, None), ("nested_inserts", nested_inserts, None), ("attributes", attributes, None),
    ("hatches", hatches, "R2000"), ("dimensions", dimensions, None), ("leaders", leaders, "R2000"),
    ("splines", splines, "R2000"), ("unicode_texts", unicode_texts, None),
]


def make(outdir):
    os.makedirs(outdir, exist_ok=True)
    for release in RELEASES:
        for name, fill, since in SAMPLES:
            if since and release == "R12":
                continue
            doc = ezdxf.new(release)
            exact = fill(doc, doc.modelspace())
            path = os.path.join(outdir, "%s_%s.dxf" % (name, release))
            doc.saveas(path)
            print(json.dumps(describe(path, exact)))


def main():
    if len(sys.argv) >= 3 and sys.argv[1] == "make":
        make(sys.argv[2])
    elif len(sys.argv) >= 2 and sys.argv[1] == "read":
        for path in sys.argv[2:]:
            try:
                print(json.dumps(describe(path, False)))
            except Exception as error:  # a file ezdxf refuses is reported, not fatal
                print(json.dumps({"file": os.path.abspath(path), "error": str(error)}))
    else:
        print(__doc__)
        sys.exit(2)


main()
