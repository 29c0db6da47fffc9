// Reads a DWG file with a WebAssembly build of a free DWG library (tests only, never linked or
// shipped) and prints JSON: the reader's error bit mask, entities it could not convert, the header,
// the LAYER, LTYPE, STYLE and BLOCK_RECORD tables, the model-space entities, and every vertex object
// with its owner's handle (hexadecimal) as read from the object itself.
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
  out.vertexObjects = [];
  const count = libredwg.dwg_get_num_objects(result.data);
  for (let i = 0; i < count; i++) {
    const object = libredwg.dwg_get_object(result.data, i);
    const type = libredwg.dwg_object_get_fixedtype(object);
    if (type != 10 && type != 11) continue; // VERTEX_2D, VERTEX_3D
    const owner = libredwg.dwg_object_entity_get_ownerhandle_object(libredwg.dwg_object_to_entity(object));
    const tio = libredwg.dwg_object_to_entity_tio(object);
    out.vertexObjects.push({
      owner: BigInt(owner.absolute_ref).toString(16).toUpperCase(),
      point: libredwg.dwg_dynapi_entity_data(tio, 'point'),
    });
  }
  libredwg.dwg_free(result.data);
}
process.stdout.write(JSON.stringify(out, replacer) + '\n');
