# A copy of a HEC-RAS project (every file of the folder argv[1], into the folder argv[2]) whose
# report gives the cross section at river station argv[3] the channel reach length argv[4] in the
# program's profile output table ("Profile Output Table - TAMBRIL"), as HEC-RAS 6 and cut-down
# models give the most downstream section one.
#
# The table is HEC-RAS's border-boxed table: cells between asterisks, the eighth cell (after the
# reach, the river station and five result cells) is "Length Chnl", right-aligned in its width;
# its header line says so, and the script stops when it does not. Only that cell of that station's
# rows changes, kept to its width; every other byte of every file is left as it was, which the
# script checks on the copy. Prints "made".
import os
import shutil
import sys

src, out, station, length = sys.argv[1], sys.argv[2], sys.argv[3], float(sys.argv[4])
LENGTH_CELL = 8

report = None
for name in os.listdir(src):
    shutil.copyfile(os.path.join(src, name), os.path.join(out, name))
    if name.lower().endswith(".rep"):
        report = name
assert report, "no report in " + src

with open(os.path.join(src, report), "rb") as f:
    lines = f.read().split(b"\r\n")
in_table, changed = False, 0
edited = []
for line in lines:
    if line.strip() == b"Profile Output Table - TAMBRIL":
        in_table = True
    elif in_table and b"Length Chnl" in line:
        assert line.split(b"*")[LENGTH_CELL].strip() == b"Length Chnl", line
    elif in_table and line.startswith(b"*"):
        cells = line.split(b"*")
        if len(cells) > LENGTH_CELL and cells[2].strip() == station.encode():
            width = len(cells[LENGTH_CELL])
            text = (b"%.2f " % length).rjust(width)
            assert len(text) == width, "the length does not fit its cell"
            cells[LENGTH_CELL] = text
            line = b"*".join(cells)
            changed += 1
    elif in_table and line.startswith(b"Profile Output Table"):
        in_table = False
    edited.append(line)
assert changed > 0, "no row of station %s in the table" % station
with open(os.path.join(out, report), "wb") as f:
    f.write(b"\r\n".join(edited))

# The copy differs from the source in that cell of those rows only.
for before, after in zip(lines, edited):
    if before == after:
        continue
    assert len(before) == len(after)
    b, a = before.split(b"*"), after.split(b"*")
    assert [c for i, c in enumerate(b) if i != LENGTH_CELL] == [c for i, c in enumerate(a) if i != LENGTH_CELL]
assert len(lines) == len(edited)
print("made")
