// Turns a DWG file into an ASCII DXF file through LibreDWG (the @mlightcad/libredwg-web package,
// installed by scripts/setup into build-tools/dwg). Run by the drawing document's DWG open:
//
//     node dwg2dxf.mjs MODULES_FOLDER INPUT.dwg OUTPUT.dxf
//
// MODULES_FOLDER is the node_modules folder holding the package. Exit codes: 0 written, 1 the
// conversion failed (a line on standard error says why), 2 the converter is not installed there.
import { readFile, writeFile } from 'node:fs/promises';
import { existsSync } from 'node:fs';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

const [modules, input, output] = process.argv.slice(2);
if (!modules || !input || !output) {
  process.stderr.write('usage: node dwg2dxf.mjs MODULES_FOLDER INPUT.dwg OUTPUT.dxf\n');
  process.exit(2);
}
const packageFolder = path.join(modules, '@mlightcad', 'libredwg-web');
const entry = path.join(packageFolder, 'dist', 'libredwg-web.js');
if (!existsSync(entry)) {
  process.stderr.write(`the DWG converter @mlightcad/libredwg-web is not installed in ${modules}\n`);
  process.exit(2);
}
let bytes;
try {
  bytes = await readFile(input);
} catch (e) {
  process.stderr.write(`cannot read ${input}: ${e.message}\n`);
  process.exit(1);
}
try {
  const { LibreDwg } = await import(pathToFileURL(entry).href);
  const libredwg = await LibreDwg.create(path.join(packageFolder, 'wasm') + path.sep);
  const dxf = libredwg.dwg_write_dxf(bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength));
  if (!dxf || dxf.length === 0) {
    process.stderr.write('LibreDWG could not read the DWG file\n');
    process.exit(1);
  }
  await writeFile(output, dxf);
} catch (e) {
  process.stderr.write(`LibreDWG could not convert the file: ${e && e.message ? e.message : e}\n`);
  process.exit(1);
}
