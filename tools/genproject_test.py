#!/usr/bin/env python3
"""Checks of tools/genproject: what it writes is read back here with the fixed columns and the
table layout the program's readers use, independently of the generator's own code."""

import importlib.machinery
import importlib.util
import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
GENERATOR = os.path.join(HERE, "genproject")
FIXTURES = os.path.normpath(os.path.join(HERE, "..", "..", "shared", "fixtures"))


def load_generator():
    loader = importlib.machinery.SourceFileLoader("genproject", GENERATOR)
    loader_spec = importlib.util.spec_from_loader("genproject", loader)
    module = importlib.util.module_from_spec(loader_spec)
    loader.exec_module(module)
    return module


def run(out, *args, name="t"):
    cmd = [sys.executable, GENERATOR, "--out", out, "--name", name, *map(str, args)]
    return subprocess.run(cmd, capture_output=True, text=True)


def lenient(text):
    """The readers' lenient number: leading blanks skipped, the longest leading decimal number,
    0 when there is none."""
    t = text.lstrip(" ")
    end = 0
    best = 0.0
    for i in range(1, len(t) + 1):
        try:
            best = float(t[:i]) if t[:i] not in ("-", ".", "-.", "+") else best
            end = i
        except ValueError:
            if t[:i] not in ("-", ".", "-."):
                break
    return best if end else 0.0


def cols(line, a, b):
    """1-based character columns a..b."""
    return line[a - 1:b]


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


def read_lines(path):
    data = read_bytes(path)
    return data, data.decode("cp1252").split("\r\n")


class Report:
    """The parts of a report the readers use, parsed by their documented columns."""

    def __init__(self, lines):
        self.lines = lines
        self.nodes = []        # (kind, river, reach, rs, first line index)
        self.ground = {}       # (reach, rs, face) -> [(sta, elev)]
        self.banks = {}        # (reach, rs, face) -> (left, right)
        self.lids = {}         # (reach, rs) -> [(sta, hi, lo)]
        self.openings = []     # (reach, rs, bank centre, [(name, start, end)])
        self.culverts = []     # (reach, rs, name, inv up, inv dn)
        kind = None
        river = reach = None
        rs = None
        face = ""
        i = 0
        while i < len(lines):
            line = lines[i]
            if line.startswith("Number of:"):
                self.counts = (lenient(cols(line, 29, 36)), lenient(cols(line, 58, 65)),
                               lenient(cols(lines[i + 1], 29, 36)), lenient(cols(lines[i + 1], 58, 65)),
                               lenient(cols(lines[i + 2], 29, 36)))
            for prefix, k in (("CROSS SECTION          RIVER", "XS"), ("BRIDGE                 RIVER", "BRIDGE"),
                              ("CULVERT                RIVER", "CULVERT"), ("INLINE WEIR            RIVER", "INLINE"),
                              ("MULTIPLE OPENING       RIVER", "MULTIOPEN"), ("LATERAL WEIR           RIVER", "LATERAL")):
                if line.startswith(prefix):
                    kind = k
                    river = cols(line, 30, 79).strip()
                    face = ""
            if line.startswith("REACH:"):
                assert cols(line, 27, 30) == "RS: " and line[30] != " ", f"river station not at column 31: {line!r}"
                reach = cols(line, 7, 26).strip()
                rs = lenient(cols(line, 31, 40))
                self.nodes.append((kind, river, reach, rs, i))
            if line.startswith("Upstream  Deck/Roadway Coordinates"):
                face = "-Up"
            if line.startswith("Downstream  Deck/Roadway Coordinates"):
                face = "-Dn"
            if line.startswith("Station Elevation Data    num="):
                n = int(lenient(cols(line, 31, 38)))
                pts = []
                j = i + 3
                while len(pts) < n:
                    row = lines[j]
                    for c in (1, 17, 33, 49, 65):
                        if len(pts) < n:
                            pts.append((lenient(cols(row, c, c + 7)), lenient(cols(row, c + 8, c + 15))))
                    j += 1
                self.ground[(reach, rs, face)] = pts
            if line.startswith("Bank Sta:"):
                nxt = lines[i + 1]
                self.banks[(reach, rs, face)] = (lenient(cols(nxt, 5, 14)), lenient(cols(nxt, 15, 22)))
            if line.startswith("Cross Section Lid"):
                n = int(lenient(cols(lines[i + 1], 9, 18)))
                pts = []
                j = i + 4
                while len(pts) < n:
                    row = lines[j]
                    for c in (1, 25, 49):
                        if len(pts) < n:
                            pts.append(tuple(lenient(cols(row, c + o, c + o + 7)) for o in (0, 8, 16)))
                    j += 1
                self.lids[(reach, rs)] = pts
            if line.startswith("Culvert Name     Shape      Rise    Span"):
                name = cols(lines[i + 1], 1, 12).strip()
                j = i + 2
                while not lines[j].startswith("Upstream   Elevation ="):
                    j += 1
                inv_up = lenient(cols(lines[j], 23, 30))
                while not lines[j].startswith("Downstream Elevation ="):
                    j += 1
                inv_dn = lenient(cols(lines[j], 23, 30))
                self.culverts.append((reach, rs, name, inv_up, inv_dn))
            if "Opening Type" in line:
                left, right = self.banks[(reach, rs, "-Dn")]
                rows = []
                j = i + 2
                while lines[j].strip() != "*" * 64 and lines[j].strip():
                    if "Conveyance" not in lines[j]:
                        rows.append((cols(lines[j], 2, 15).strip(), lenient(cols(lines[j], 17, 28)),
                                     lenient(cols(lines[j], 29, 40))))
                    j += 1
                self.openings.append((reach, rs, (left + right) / 2, rows))
            if line == "Profile Output Table - TAMBRIL":
                self.table_start = i
            i += 1

    def count(self, kind):
        return sum(1 for n in self.nodes if n[0] == kind)


class Table:
    """The border-boxed profile table, cut into cells at every asterisk."""

    def __init__(self, lines, start):
        self.border = lines[start + 1]
        self.header = lines[start + 2]
        self.units = lines[start + 3]
        self.rows = []
        for line in lines[start + 5:]:
            if line == self.border:
                break
            self.rows.append(line)
        self.has_river = "River" in self.header[:20]

    def records(self):
        """Rows as dicts, separators as None."""
        out = []
        for line in self.rows:
            cells = line.split("*")
            if not self.has_river:
                cells = ["", ""] + cells[1:]
            river, reach, station = cells[1].strip(), cells[2].strip(), cells[3].strip()
            if not station:
                out.append(None)
                continue
            num_end = 0
            while num_end < len(station) and (station[num_end].isdigit() or station[num_end] in ".-"):
                num_end += 1
            vals = [c.strip() for c in cells[4:16]]
            out.append({
                "river": river, "reach": reach, "rs": float(station[:num_end]), "text": station[num_end:].strip(),
                "cells": len(cells) - 1, "ws": vals[0], "culv_out": vals[1], "inv_dn": vals[2], "culv_in": vals[3],
                "inv_up": vals[4], "length": vals[5], "min_ch": vals[6], "culv_q": vals[7], "q_weir": vals[8],
                "eg": vals[9],
            })
        return out


def num(text):
    return float(text) if text else None


ALL_KINDS = ["--sections", 60, "--profiles", 5, "--bridges", 3, "--culverts", 3, "--inline-weirs", 2, "--lids", 3,
             "--multiple-openings", 2, "--lateral-structures", 2, "--seed", 7, "--node-names"]


class GeneratedProject(unittest.TestCase):
    """One project with every kind of node, read back."""

    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        result = run(cls.tmp.name, *ALL_KINDS)
        assert result.returncode == 0, result.stderr
        cls.files = {}
        for ext in ("prj", "p01", "f01", "g01", "rep"):
            cls.files[ext] = read_lines(os.path.join(cls.tmp.name, "t." + ext))
        cls.report = Report(cls.files["rep"][1])
        cls.table = Table(cls.files["rep"][1], cls.report.table_start)
        cls.records = cls.table.records()

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def test_windows_text(self):
        for ext, (data, _) in self.files.items():
            with self.subTest(ext=ext):
                self.assertTrue(data.endswith(b"\r\n"))
                self.assertEqual(data.count(b"\n"), data.count(b"\r\n"), "a line end without CR")
                self.assertEqual(data.count(b"\r"), data.count(b"\r\n"), "a CR without LF")
                data.decode("cp1252")
        # Names and descriptions carry Windows-1252 letters, not UTF-8 sequences.
        self.assertIn("É".encode("cp1252"), self.files["g01"][0])
        self.assertNotIn("É".encode("utf-8"), self.files["g01"][0])

    def test_project_plan_and_flow_keys(self):
        prj = self.files["prj"][1]
        self.assertIn("Current Plan=p01", prj)
        plan = self.files["p01"][1]
        geom = next(l for l in plan if l.startswith("Geom"))
        flow = next(l for l in plan if l.startswith("Flow"))
        self.assertEqual((cols(geom, 11, 13), cols(flow, 11, 13)), ("g01", "f01"))
        flow_line = next(l for l in self.files["f01"][1] if l.startswith("Number of Profiles="))
        self.assertEqual(round(lenient(cols(flow_line, 20, 27))), 5)
        desc = prj[prj.index("BEGIN DESCRIPTION:") + 1:prj.index("END DESCRIPTION:")]
        self.assertEqual(len(desc), 3)

    def test_report_check_lines(self):
        lines = self.files["rep"][1]
        self.assertIn("Version", lines[1])
        self.assertEqual(lines[1].split("Version", 1)[1].strip()[0], "3")
        self.assertEqual(lines[18], "*" * 80)

    def test_node_counts(self):
        r = self.report
        self.assertEqual([r.count(k) for k in ("XS", "BRIDGE", "CULVERT", "INLINE", "MULTIOPEN", "LATERAL")],
                         [60, 3, 3, 2, 2, 2])
        self.assertEqual(r.counts, (60, 2, 3, 2, 3))
        self.assertEqual(len(r.lids), 3)
        self.assertEqual(len(r.openings), 2)
        # Geometry: one node line per report node, with the HEC-RAS node type codes.
        geom = self.files["g01"][1]
        types = [l.split("=")[1].split(",")[0].strip() for l in geom if l.startswith("Type RM Length L Ch R =")]
        self.assertEqual(sorted(types), sorted(["1"] * 60 + ["3"] * 3 + ["2"] * 3 + ["5"] * 2 + ["4"] * 2 + ["6"] * 2))
        report_order = [n[3] for n in r.nodes]
        geometry_order = [float(l.split(",")[1]) for l in geom if l.startswith("Type RM Length L Ch R =")]
        self.assertEqual(report_order, geometry_order)

    def test_echo_matches_geometry(self):
        """Ground points and banks read from the report's columns equal the geometry file's."""
        geom = self.files["g01"][1]
        rs = None
        checked = 0
        for i, line in enumerate(geom):
            if line.startswith("Type RM Length L Ch R = 1 "):
                rs = float(line.split(",")[1])
            if line.startswith("#Sta/Elev="):
                n = int(line.split("=")[1])
                vals = []
                j = i + 1
                while len(vals) < 2 * n:
                    row = geom[j]
                    vals += [float(row[k:k + 8]) for k in range(0, len(row), 8)]
                    j += 1
                pts = list(zip(vals[0::2], vals[1::2]))
                self.assertEqual(self.report.ground[("Main", rs, "")], pts)
                checked += 1
            if line.startswith("Bank Sta="):
                left, right = map(float, line.split("=")[1].split(","))
                self.assertEqual(self.report.banks[("Main", rs, "")], (left, right))
        self.assertEqual(checked, 60)

    def test_table_layout(self):
        t = self.table
        self.assertEqual(len(t.border), 188)
        self.assertEqual(set(t.border), {"*"})
        self.assertFalse(t.has_river)
        widths = [13, 13, 13, 15, 15, 14, 15, 12, 10, 10, 10, 10, 11, 12]
        for line in [t.header, t.units] + t.rows:
            cells = line.split("*")
            self.assertEqual(len(cells), 16, line)
            self.assertEqual((cells[0], cells[-1]), ("", ""))
            got = [len(c) for c in cells[1:-1]]
            if cells[2].strip() and not cells[2].strip().replace(".", "").isdigit():
                got[1] = 13  # a culvert's or an opening's name widens the station cell
            self.assertEqual(got, widths, line)
        # Prefixed with the river, as the reader does without a River column: layout A, 16 cells.
        self.assertTrue(all(r is None or r["cells"] == 16 for r in self.records))

    def test_table_groups(self):
        """A row with a blank station separates one section or face from the next: the reader
        counts profiles from 1 again after it."""
        previous = None
        for rec in self.records:
            if rec is None:
                self.assertIsNotNone(previous, "two separators in a row")
                previous = None
                continue
            if previous is not None:
                same = rec["rs"] == previous["rs"] and (rec["text"] == previous["text"] or rec["text"].startswith("Culv"))
                self.assertTrue(same, f"no separator before {rec['rs']} {rec['text']}")
            previous = rec
        self.assertIsNotNone(self.records[-1])

    def sections_by_reach(self):
        xs = {}
        for rec in self.records:
            if rec and not rec["text"] and rec["ws"] and rec["ws"][0].isdigit():
                xs.setdefault(rec["rs"], []).append(rec)
        return xs

    def test_water_surfaces(self):
        P = 5
        xs = self.sections_by_reach()
        self.assertEqual(len(xs), 60)
        stations = list(xs)
        self.assertEqual(stations, sorted(stations, reverse=True), "upstream to downstream")
        for rs, rows in xs.items():
            self.assertEqual(len(rows), P)
            ws = [float(r["ws"]) for r in rows]
            self.assertEqual(ws, sorted(set(ws)), f"profiles not ordered at {rs}")
            for r in rows:
                self.assertGreater(float(r["ws"]), float(r["min_ch"]))
                self.assertGreater(float(r["eg"]), float(r["ws"]))
        for k in range(P):
            profile = [float(rows[k]["ws"]) for rows in xs.values()]
            self.assertEqual(profile, sorted(set(profile), reverse=True), f"profile {k + 1} does not rise upstream")

    def test_structure_faces_between_sections(self):
        recs = [r for r in self.records if r]
        previous_xs = None
        pending = []
        checked = 0
        for rec in recs:
            is_xs = not rec["text"] and rec["ws"] and rec["ws"][0].isdigit()
            if is_xs:
                for face in pending:
                    up = num(previous_xs[face["k"]]["ws"])
                    self.assertLess(num(face["ws"]), up)
                    self.assertGreater(num(face["ws"]), num(rec["ws"]) if face["k"] == 0 else -1e9)
                pending = []
                group = [r for r in recs if r["rs"] == rec["rs"] and not r["text"]]
                previous_xs = group
            elif rec["text"] in ("BR U", "BR D"):
                face = dict(rec)
                face["k"] = sum(1 for r in recs[:recs.index(rec)] if r["rs"] == rec["rs"] and r["text"] == rec["text"])
                pending.append(face)
                checked += 1
            elif rec["text"].startswith("Culvert #") or rec["text"].startswith("Culv Group#"):
                if rec["culv_in"]:
                    self.assertGreater(num(rec["culv_in"]), num(rec["inv_up"]))
                    self.assertGreater(num(rec["culv_out"]), num(rec["inv_dn"]))
                    self.assertGreaterEqual(num(rec["culv_in"]), num(rec["culv_out"]))
                    self.assertGreater(num(rec["inv_up"]), num(rec["inv_dn"]))
        self.assertEqual(checked, 3 * 2 * 5)
        # BR U above BR D for every bridge and profile.
        faces = {}
        for rec in recs:
            if rec["text"] in ("BR U", "BR D"):
                faces.setdefault((rec["rs"], rec["text"]), []).append(float(rec["ws"]))
        for (rs, text), ws in faces.items():
            if text == "BR U":
                self.assertTrue(all(u > d for u, d in zip(ws, faces[(rs, "BR D")])))

    def test_structure_rows(self):
        recs = [r for r in self.records if r]
        inline = [r for r in recs if r["ws"] == "Inline Weir"]
        lateral = [r for r in self.table.rows if "Lat. Weir" in r]
        self.assertEqual((len(inline), len(lateral)), (2, 2))
        # Every culvert row names a culvert of the echo at its station; per profile one row each.
        echo = {(rs, name) for _, rs, name, _, _ in self.report.culverts}
        culvert_rows = [r for r in recs if r["text"].startswith("Culvert #")]
        for r in culvert_rows:
            self.assertIn((r["rs"], r["text"]), echo)
        culvert_stations = {rs for kind, _, _, rs, _ in self.report.nodes if kind == "CULVERT"}
        for rs in culvert_stations:
            names = {n for s, n in echo if s == rs}
            self.assertEqual(sum(1 for r in culvert_rows if r["rs"] == rs), 5 * len(names))

    def test_multiple_openings(self):
        """The bank centre lies in exactly one bridge or culvert-group opening, and the table's rows
        of that opening carry the name the report reader gives it."""
        recs = [r for r in self.records if r]
        kinds = set()
        for reach, rs, centre, rows in self.report.openings:
            bridges = groups = 0
            chosen = None
            for name, start, end in rows:
                if "BRIDGE" in name.upper():
                    bridges += 1
                    if start <= centre <= end and chosen is None:
                        chosen = f"{name} #{bridges}"
                if "CULVERT GROUP" in name.upper():
                    groups += 1
                    if start <= centre <= end and chosen is None:
                        chosen = f"Culv Grp #{groups}".replace("Grp ", "Group")
            self.assertIsNotNone(chosen)
            own = [r for r in recs if r["rs"] == rs and r["text"] == chosen]
            self.assertEqual(len(own), 2 * 5 if bridges else 5)
            kinds.add(bridges > 0)
        self.assertEqual(kinds, {True, False})

    def test_lids_cross_the_channel(self):
        for (reach, rs), lid in self.report.lids.items():
            left, right = self.report.banks[(reach, rs, "")]
            ground = self.report.ground[(reach, rs, "")]
            inside = [p for p in ground if left <= p[0] <= right]
            invert = min(inside, key=lambda p: p[1])
            segment = [(a, b) for a, b in zip(lid, lid[1:]) if a[0] <= invert[0] <= b[0]]
            self.assertTrue(segment, f"lid at {rs} misses the channel invert")
            self.assertGreater(segment[0][1][2], invert[1])

    def test_geometry_keys(self):
        geom = self.files["g01"][1]
        rr = [l for l in geom if l.startswith("River Reach=")]
        self.assertEqual([(cols(l, 13, 28).strip(), cols(l, 30, 45).strip()) for l in rr], [("Willow Creek", "Main")])
        names = [l[10:] for l in geom if l.upper().startswith("NODE NAME=")]
        self.assertGreaterEqual(len(names), 2)
        self.assertIn("Smith's Bridge", names)
        for l in geom:
            if l.startswith("Culvert Depth Blocked="):
                self.assertGreater(lenient(cols(l, 23, 30)), 0)


class Options(unittest.TestCase):

    def test_same_options_same_bytes(self):
        with tempfile.TemporaryDirectory() as a, tempfile.TemporaryDirectory() as b, tempfile.TemporaryDirectory() as c:
            args = ["--sections", 30, "--bridges", 2, "--culverts", 2, "--reaches", 3, "--node-names"]
            for d, seed in ((a, 3), (b, 3), (c, 4)):
                self.assertEqual(run(d, *args, "--seed", seed).returncode, 0)
            for ext in ("prj", "p01", "f01", "g01", "rep"):
                self.assertTrue(read_bytes(os.path.join(a, "t." + ext)) == read_bytes(os.path.join(b, "t." + ext)), ext)
            self.assertFalse(read_bytes(os.path.join(a, "t.rep")) == read_bytes(os.path.join(c, "t.rep")))

    def test_impossible_requests(self):
        cases = [
            (["--sections", 5, "--bridges", 5], "structures need"),
            (["--sections", 3, "--reaches", 2], "reach(es) need"),
            (["--sections", 10, "--profiles", 0], "profiles"),
            (["--sections", 4, "--lids", 5], "lids"),
        ]
        for args, message in cases:
            with self.subTest(args=args), tempfile.TemporaryDirectory() as d:
                result = run(d, *args)
                self.assertEqual(result.returncode, 2)
                self.assertIn(message, result.stderr)
                self.assertEqual(os.listdir(d), [])

    def test_several_reaches(self):
        with tempfile.TemporaryDirectory() as d:
            self.assertEqual(run(d, "--sections", 50, "--reaches", 5, "--profiles", 3, "--bridges", 2).returncode, 0)
            _, rep = read_lines(os.path.join(d, "t.rep"))
            _, geom = read_lines(os.path.join(d, "t.g01"))
            report = Report(rep)
            table = Table(rep, report.table_start)
            self.assertTrue(table.has_river)
            self.assertEqual(len(table.border), 202)
            pairs = [(cols(l, 13, 28).strip(), cols(l, 30, 45).strip()) for l in geom if l.startswith("River Reach=")]
            self.assertEqual(len(pairs), 5)
            self.assertEqual(len({r for r, _ in pairs}), 3)
            self.assertEqual(sum(1 for l in geom if l.startswith("Junct Name=")), 2)
            recs = [r for r in table.records() if r]
            self.assertEqual({(r["river"], r["reach"]) for r in recs}, set(pairs))
            self.assertTrue(all(r["cells"] == 16 for r in recs))
            # At a junction the water leaving each upstream reach stands above the water entering
            # the reach below.
            first = {}
            last = {}
            for r in recs:
                if not r["text"] and r["ws"]:
                    key = (r["river"], r["reach"])
                    first.setdefault(key, float(r["ws"]))
                    last.setdefault(key, {})[r["rs"]] = float(r["ws"])
            for line in range(len(geom)):
                if geom[line].startswith("Junct Name="):
                    ups = [tuple(x.strip() for x in geom[j].split("=")[1].split(",")) for j in range(line, line + 6)
                           if geom[j].startswith("Up River,Reach=")]
                    dn = next(tuple(x.strip() for x in geom[j].split("=")[1].split(",")) for j in range(line, line + 6)
                              if geom[j].startswith("Dn River,Reach="))
                    for up in ups:
                        self.assertGreater(list(last[up].values())[-1], first[dn])


@unittest.skipUnless(os.path.isdir(os.path.join(FIXTURES, "hecras")), f"no real HEC-RAS files at {FIXTURES}")
class RealLayout(unittest.TestCase):
    """The texts HEC-RAS 3.0.1 prints the same way in every report come out byte for byte."""

    @classmethod
    def setUpClass(cls):
        cls.gen = load_generator()
        _, cls.real = read_lines(os.path.join(FIXTURES, "hecras", "G109", "G109_00_00.rep"))

    def test_banner_and_table_heading(self):
        self.assertEqual(self.gen.BANNER, self.real[:19])
        start = self.real.index("Profile Output Table - TAMBRIL")

        class Quiet:
            multiple_rivers = False

        head, units = self.gen.table_header(Quiet())
        self.assertEqual([head, units], self.real[start + 2:start + 4])
        self.assertEqual("*" * len(head), self.real[start + 1])

    def test_number_fields_reproduce_real_blocks(self):
        """Ground-point and Manning's n blocks of a real report, re-written from their values."""
        lines = self.real
        checked = 0
        for i, line in enumerate(lines):
            if line.startswith("Station Elevation Data    num="):
                n = int(line[30:38])
                block = lines[i + 3:i + 3 + (n + 4) // 5]
                pts = []
                for row in block:
                    for c in range(0, len(row), 16):
                        pts.append((float(row[c:c + 8]), float(row[c + 8:c + 16])))
                self.assertEqual(self.gen.pair_lines(pts), block)
                self.assertEqual(f"Station Elevation Data    num={n:8d}", line)
                checked += 1
        self.assertGreater(checked, 5)

    def test_culvert_lines(self):
        gen = self.gen
        real = set(self.real)
        for text in ("Upstream   Elevation = -0.344 ", "Downstream Elevation = -0.8541 ",
                     "           Centerline Station =  4991 "):
            self.assertTrue(text in real, text)
        self.assertEqual("Upstream   Elevation =" + " " + gen.signed(-0.344) + " ", "Upstream   Elevation = -0.344 ")
        self.assertEqual("           Centerline Station = " + gen.signed(4991) + " ", "           Centerline Station =  4991 ")
        self.assertEqual(gen.header_line("CROSS SECTION", "Buff_Trib_677"), "CROSS SECTION          RIVER: Buff_Trib_677   ")
        self.assertTrue(gen.reach_line("G109-00-00", 628) in real)
        _, p155 = read_lines(os.path.join(FIXTURES, "hecras", "P155", "P155-00-00.rep"))
        self.assertTrue(gen.reach_line("P155-00-00_0005", 7191.1) in set(p155))

    def culvert_blocks_of(self, lines):
        """Each culvert of a real report from its "Culvert Upstrm Dist" header to the last line of
        its downstream face, and the values read from it by the documented columns."""
        blocks = []
        for i, line in enumerate(lines):
            if not line.startswith("Culvert Upstrm Dist  Length"):
                continue
            j = i + 2
            barrels = 1
            if lines[j].startswith("Number of Barrels ="):
                barrels = int(lenient(cols(lines[j], 20, 27)))
                j += 1
            faces = []
            for label in ("Upstream   Elevation =", "Downstream Elevation ="):
                self.assertTrue(lines[j].startswith(label), lines[j])
                invert = lenient(cols(lines[j], 23, 30))
                if lines[j + 1].strip().startswith("Centerline Stations"):
                    self.assertEqual(lines[j + 1], "Centerline Stations")
                    row = lines[j + 3]
                    stations = [lenient(row[k:k + 8]) for k in range(0, len(row), 8)]
                    j += 4
                else:
                    stations = [lenient(cols(lines[j + 1].strip(), 21, 30))]
                    j += 2
                faces.append((label, invert, stations))
            self.assertEqual(len(faces[0][2]), barrels)
            blocks.append((lines[i:j], barrels, faces))
        return blocks

    def test_culvert_blocks_reproduce_real_ones(self):
        """The culvert faces as the generator writes them, for one barrel (G109: "Centerline
        Station =") and for two and five (Q130: "Centerline Stations", a line of "Sta." cells,
        the stations), against the real reports line for line."""
        gen = self.gen
        _, q130 = read_lines(os.path.join(FIXTURES, "hecras", "Q130", "Q130-00-00.rep"))
        seen = set()
        for lines in (self.real, q130):
            for block, barrels, faces in self.culvert_blocks_of(lines):
                seen.add(barrels)
                written = [f"Number of Barrels = {barrels:2d} "] if barrels > 1 else []
                for label, invert, stations in faces:
                    written += gen.culvert_face_lines(label, invert, stations)
                self.assertEqual(written, block[2:])
                c = gen.Culvert()
                c.up_dist, c.length, c.n = (lenient(cols(block[1], 1, 19)), lenient(cols(block[1], 20, 27)),
                                            lenient(cols(block[1], 28, 38)))
                c.barrels = barrels
                (_, c.inv_up, c.sta_up), (_, c.inv_dn, c.sta_dn) = faces
                c.name, c.rise = "Culvert #1", 4
                whole = gen.culvert_lines(c)
                start = whole.index(block[0])
                self.assertEqual(whole[start + 1][:38], block[1][:38])
                self.assertEqual(whole[start + 2:], block[2:])
        self.assertEqual(seen, {1, 2, 5})

    def test_more_than_ten_barrels_go_on_in_pairs_of_lines(self):
        lines = self.gen.barrel_station_lines([100 + 10 * b for b in range(12)])
        self.assertEqual(lines, ["    Sta." * 10, "".join(f"{100 + 10 * b:8d}" for b in range(10)),
                                 "    Sta." * 2, "     200     210"])


class BarrelLayouts(unittest.TestCase):
    """--barrels chooses the layout of every culvert face: one barrel, one line; several, a
    station per barrel, read back here by the documented layout."""

    def test_both_layouts(self):
        for barrels in (1, 4, 12):
            with tempfile.TemporaryDirectory() as out:
                result = run(out, "--sections", 12, "--culverts", 2, "--barrels", barrels, "--seed", 3)
                self.assertEqual(result.returncode, 0, result.stderr)
                _, lines = read_lines(os.path.join(out, "t.rep"))
                faces = 0
                for i, line in enumerate(lines):
                    if not line.startswith(("Upstream   Elevation =", "Downstream Elevation =")):
                        continue
                    faces += 1
                    if barrels == 1:
                        self.assertTrue(lines[i + 1].startswith("           Centerline Station = "), lines[i + 1])
                        continue
                    self.assertEqual(lines[i + 1], "Centerline Stations")
                    stations, j = [], i + 2
                    while len(stations) < barrels:
                        self.assertEqual(lines[j].split(), ["Sta."] * min(10, barrels - len(stations)))
                        stations += [lenient(lines[j + 1][k:k + 8]) for k in range(0, len(lines[j + 1]), 8)]
                        j += 2
                    self.assertEqual(len(stations), barrels)
                    self.assertEqual(stations, sorted(stations))
                self.assertGreaterEqual(faces, 4)
                _, geometry = read_lines(os.path.join(out, "t.g01"))
                key = "Culvert=" if barrels == 1 else "Multiple Barrel Culv="
                self.assertTrue(any(g.startswith(key) for g in geometry))

    def test_barrel_count_out_of_range(self):
        with tempfile.TemporaryDirectory() as out:
            result = run(out, "--sections", 12, "--culverts", 1, "--barrels", 26)
            self.assertEqual(result.returncode, 2)
            self.assertIn("25 barrels", result.stderr)


if __name__ == "__main__":
    unittest.main()
