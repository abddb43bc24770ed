#!/usr/bin/env python3
"""Writes the fuzz target's seed inputs into a folder: the bundled sample, the project's own test
reports and, when the folder is there, the shared HEC-RAS fixtures beside the project.

Each seed is one byte choosing the reader (readersFuzz.cpp) followed by the file: 5 * (profiles - 1)
for a report, 1 for a geometry file, 2 for a project (project, plan, flow and geometry files, each
ended by a line "=====", the plan named p01 and its geometry and flow g01 and f01), 3 for a flow file
and 4 for a plan file.
"""
import pathlib
import re
import sys

root = pathlib.Path(__file__).resolve().parents[2]
out = pathlib.Path(sys.argv[1])
out.mkdir(parents=True, exist_ok=True)
fixtures = root.parent / "shared" / "fixtures"
separator = b"\r\n=====\r\n"


def seed(name, selector, body):
    (out / name).write_bytes(bytes([selector]) + body)


def first(folder, patterns):
    for pattern in patterns:
        found = sorted(folder.glob(pattern))
        if found:
            return found[0]
    return None


def project(name, folder, prj):
    text = prj.read_bytes()
    plan_ext = re.search(rb"(?im)^current plan=\s*(\S+)", text)
    if not plan_ext:
        return
    stem = prj.name[:-3]
    plan = first(folder, [stem + plan_ext.group(1).decode(), stem + plan_ext.group(1).decode().upper()])
    if plan is None:
        return
    plan_text = plan.read_bytes()
    geom = re.search(rb"(?m)^Geom File=\s*(\S+)", plan_text)
    flow = re.search(rb"(?m)^Flow File=\s*(\S+)", plan_text)
    if not geom or not flow:
        return
    geometry = first(folder, [stem + geom.group(1).decode(), stem + geom.group(1).decode().upper()])
    flows = first(folder, [stem + flow.group(1).decode(), stem + flow.group(1).decode().upper()])
    if geometry is None or flows is None:
        return
    text = re.sub(rb"(?im)^current plan=.*$", b"Current Plan=p01\r", text)
    plan_text = re.sub(rb"(?m)^Geom File=.*$", b"Geom File=g01\r", plan_text)
    plan_text = re.sub(rb"(?m)^Flow File=.*$", b"Flow File=f01\r", plan_text)
    # The project reader reads the geometry file's title only: its first lines are enough.
    parts = [text, plan_text, flows.read_bytes(), geometry.read_bytes()[:4096]]
    seed(name, 2, separator.join(parts))
    seed(name.replace("project-", "flow-"), 3, flows.read_bytes())
    seed(name.replace("project-", "plan-"), 4, plan_text)


sample = root / "examples" / "sample"
seed("report-sample", 15, (sample / "sample.rep").read_bytes())
seed("geometry-sample", 1, (sample / "sample.g01").read_bytes())
project("project-sample", sample, sample / "sample.prj")
for report, profiles in [("culverts", 3), ("lid", 2), ("openings", 2), ("reaches", 1)]:
    seed("report-own-" + report, 5 * (profiles - 1), (root / "tests/data/extraction" / (report + ".rep")).read_bytes())
# Flow files of the forms the reader knows, and counts beyond what the tables hold.
for name, line in [("flow-combined", b"Number of Flows and Profiles and Boundary=1 2 5 0"),
                   ("flow-many", b"Number of Profiles= 1e9"), ("flow-limit", b"Number of Profiles= 1973"),
                   ("flow-wide", b"Number of Flows and Profiles and Boundary=1 2 2147483648 0")]:
    seed(name, 3, b"Flow Title=Flows\r\n" + line + b" \r\n")


def shortened(report, most):
    """A report longer than the fuzzer takes, shortened to its first node blocks and the first rows of
    its profile output table with the closing border, so that the table is still read."""
    if len(report) <= most:
        return report
    at = report.find(b"Profile Output Table - TAMBRIL")
    if at < 0:
        return report[:most]
    table = report[at:].split(b"\r\n")
    rows = table[:5 + 240] + [table[1]]
    head = report[:most // 3]
    return head[:head.rfind(b"\r\nCROSS SECTION") + 2] + b"\r\n".join(rows) + b"\r\n"


if fixtures.is_dir():
    for folder in sorted((fixtures / "hecras").iterdir()):
        for report in folder.glob("*.rep"):
            seed("report-" + folder.name, 15, shortened(report.read_bytes(), 131072 - 1))
        for prj in list(folder.glob("*.prj")) + list(folder.glob("*.PRJ")):
            project("project-" + folder.name, folder, prj)
    for folder in sorted((fixtures / "hecras").iterdir()) + sorted((fixtures / "hecras-examples").iterdir()):
        for geometry in sorted(folder.iterdir()):
            if re.fullmatch(r"\.g\d\d", geometry.suffix, re.I):
                seed("geometry-%s-%s" % (folder.name, geometry.suffix[1:]), 1, geometry.read_bytes())
        for prj in folder.glob("*.prj"):
            if folder.parent.name == "hecras-examples":
                project("project-" + folder.name, folder, prj)

print(len(list(out.iterdir())), "seeds in", out)
