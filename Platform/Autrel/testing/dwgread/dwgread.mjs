// Reads a DWG file with a WebAssembly build of a free DWG library (tests only, never linked or
// shipped) and prints JSON: the reader's error bit mask, entities it could not convert, the header,
// the LAYER, LTYPE, STYLE and BLOCK_RECORD tables and the model-space entities.
// Usage: node dwgread.mjs FILE. Exit status 0 when the file was read, whatever its error mask.
import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { LibreDwg } from '@mlightcad/libredwg-web';

const here = dirname(fileURLToPath(import.meta.url));
const wasmFolder = join(here, 'node_modules/@mlightcad/libredwg-web/wasm/');

function names(table) {
  return (table?.entries ?? []).map((e) => ({ name: e.name, ...pick(e, ['colorIndex', 'lineType', 'fontFileName', 'standardFlag']) }));
}

function pick(object, keys) {
  const out = {};
  for (const k of keys) if (object[k] !== undefined) out[k] = object[k];
  return out;
}

function replacer(key, value) {
  if (typeof value === 'bigint') return value.toString();
  if (value instanceof Uint8Array) return Array.from(value);
  return value;
}

const libredwg = await LibreDwg.create(wasmFolder);
const wasm = libredwg.wasmInstance;
wasm.FS.writeFile('in.dwg', new Uint8Array(readFileSync(process.argv[2])));
const result = wasm.dwg_read_file('in.dwg');
const out = { error: result.error };
if (result.data) {
  const { database, stats } = libredwg.convertEx(result.data);
  out.unknownEntityCount = stats.unknownEntityCount;
  out.header = database.header;
  out.LAYER = names(database.tables.LAYER);
  out.LTYPE = names(database.tables.LTYPE);
  out.STYLE = names(database.tables.STYLE);
  out.BLOCK_RECORD = names(database.tables.BLOCK_RECORD);
  out.entities = database.entities;
  libredwg.dwg_free(result.data);
}
process.stdout.write(JSON.stringify(out, replacer) + '\n');
