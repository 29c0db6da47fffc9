// Reads a DWG file with a WebAssembly build of a free DWG library (tests only, never linked or
// shipped) and prints JSON: the reader's error bit mask, entities it could not convert, the header,
// the LAYER, LTYPE, STYLE, BLOCK_RECORD, DIMSTYLE and VPORT tables, the LAYOUT objects, the names
// each control object lists, every dictionary, multiline style and placeholder as read from the
// objects themselves, the model-space entities, every vertex and end-of-sequence object with its own
// and its owner's handle, and each old-style polyline's links to its first and last vertex and its
// end of sequence. Handles are hexadecimal.
// Usage: node dwgread.mjs FILE. Exit status 0 when the file was read, whatever its error mask.
import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { LibreDwg } from '@mlightcad/libredwg-web';

const here = dirname(fileURLToPath(import.meta.url));
const wasmFolder = join(here, 'node_modules/@mlightcad/libredwg-web/wasm/');

function names(table) {
  const keys = ['handle', 'colorIndex', 'lineType', 'fontFileName', 'standardFlag'];
  return (table?.entries ?? []).map((e) => ({ name: e.name, ...pick(e, keys) }));
}

function hex(value) {
  return BigInt(value).toString(16).toUpperCase();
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

function value(tio, field) {
  const got = libredwg.dwg_dynapi_entity_value(tio, field);
  if (!got.success) throw new Error(got.message);
  return got.data;
}

function objectHandles(object) {
  const own = libredwg.dwg_object_get_handle_object(object);
  const owner = libredwg.dwg_object_object_get_ownerhandle_object(libredwg.dwg_object_to_object(object));
  return { handle: hex(own.value), owner: hex(owner.absolute_ref) };
}

// The item names are read as the 8-bit strings they are: the wrapper's own conversion takes them for
// 16-bit ones.
function dictionary(object) {
  const tio = libredwg.dwg_object_to_object_tio(object);
  const count = value(tio, 'numitems');
  const texts = value(tio, 'texts');
  const refs = count ? libredwg.dwg_ptr_to_object_ref_ptr_array(value(tio, 'itemhandles'), count) : [];
  const items = [];
  for (let i = 0; i < count; i++)
    items.push([wasm.UTF8ToString(wasm.HEAPU32[(texts >> 2) + i]), hex(libredwg.dwg_ref_get_absref(refs[i]))]);
  return { ...objectHandles(object), items };
}

const controlTypes = {
  48: 'BLOCK', 50: 'LAYER', 52: 'STYLE', 56: 'LTYPE', 60: 'VIEW', 62: 'UCS', 64: 'VPORT', 66: 'APPID', 68: 'DIMSTYLE',
  70: 'VX',
};

// The names of the entries a table's control object lists, each read from the object its handle
// leads to.
function control(data, object) {
  const tio = libredwg.dwg_object_to_object_tio(object);
  const count = value(tio, 'num_entries');
  const refs = count ? libredwg.dwg_ptr_to_object_ref_ptr_array(value(tio, 'entries'), count) : [];
  return refs.map((ref) => {
    const entry = libredwg.dwg_ref_object(data, ref);
    if (!entry) return 'missing ' + hex(libredwg.dwg_ref_get_absref(ref));
    return value(libredwg.dwg_object_to_object_tio(entry), 'name');
  });
}

function multiLineStyle(object) {
  const tio = libredwg.dwg_object_to_object_tio(object);
  const lines = [];
  const size = libredwg.dwg_dynapi_subclass_size('MLINESTYLE_line');
  const first = value(tio, 'lines');
  for (let i = 0; i < value(tio, 'num_lines'); i++) {
    const line = (field) => libredwg.dwg_dynapi_subclass_value(first + i * size, 'MLINESTYLE_line', field).data;
    lines.push([line('offset'), line('color').index]);
  }
  return {
    ...objectHandles(object), name: value(tio, 'name'), flag: value(tio, 'flag'),
    fillColor: value(tio, 'fill_color').index, angles: [value(tio, 'start_angle'), value(tio, 'end_angle')], lines,
  };
}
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
  out.BLOCK_RECORD = database.tables.BLOCK_RECORD.entries.map((e) => pick(e, ['name', 'handle', 'layout']));
  const dimKeys = ['name', 'handle', 'DIMASZ', 'DIMTXT', 'DIMFIT', 'DIMATFIT', 'DIMCLRT'];
  out.DIMSTYLE = database.tables.DIMSTYLE.entries.map((e) => ({ ...pick(e, dimKeys), DIMTXSTY: hex(e.DIMTXSTY) }));
  const vportKeys = ['name', 'handle', 'center', 'viewHeight', 'aspectRatio', 'ucsXAxis', 'ucsYAxis'];
  out.VPORT = database.tables.VPORT.entries.map((e) => pick(e, vportKeys));
  const layoutKeys = ['layoutName', 'handle', 'ownerHandle', 'tabOrder', 'paperSpaceTableId', 'minLimit', 'maxLimit',
    'minExtent', 'maxExtent'];
  out.LAYOUT = database.objects.LAYOUT.map((e) => pick(e, layoutKeys));
  out.CMLSTYLE = hex(libredwg.dwg_ref_get_absref(libredwg.dwg_dynapi_header_value(result.data, 'CMLSTYLE').data));
  out.entities = database.entities;
  out.vertexObjects = [];
  out.seqEnds = [];
  out.polylineChains = [];
  out.dictionaries = [];
  out.MLINESTYLE = [];
  out.PLACEHOLDER = [];
  out.controls = {};
  const count = libredwg.dwg_get_num_objects(result.data);
  for (let i = 0; i < count; i++) {
    const object = libredwg.dwg_get_object(result.data, i);
    const type = libredwg.dwg_object_get_fixedtype(object);
    if (type == 42 || type == 625) out.dictionaries.push(dictionary(object)); // DICTIONARY, DICTIONARYWDFLT
    if (type == 73) out.MLINESTYLE.push(multiLineStyle(object));
    if (type == 80) out.PLACEHOLDER.push(objectHandles(object));
    if (controlTypes[type]) out.controls[controlTypes[type]] = control(result.data, object);
    if (type == 15 || type == 16) { // POLYLINE_2D, POLYLINE_3D
      const tio = libredwg.dwg_object_to_entity_tio(object);
      const link = (field) => hex(libredwg.dwg_ref_get_absref(value(tio, field)));
      out.polylineChains.push({
        handle: hex(libredwg.dwg_object_get_handle_object(object).value),
        first: link('first_vertex'), last: link('last_vertex'), seqend: link('seqend'),
      });
    }
    if (type != 6 && type != 10 && type != 11) continue; // SEQEND, VERTEX_2D, VERTEX_3D
    const owner = libredwg.dwg_object_entity_get_ownerhandle_object(libredwg.dwg_object_to_entity(object));
    const own = {
      handle: hex(libredwg.dwg_object_get_handle_object(object).value),
      owner: BigInt(owner.absolute_ref).toString(16).toUpperCase(),
    };
    if (type == 6) {
      out.seqEnds.push(own);
      continue;
    }
    const tio = libredwg.dwg_object_to_entity_tio(object);
    out.vertexObjects.push({ ...own, point: libredwg.dwg_dynapi_entity_data(tio, 'point') });
  }
  libredwg.dwg_free(result.data);
}
process.stdout.write(JSON.stringify(out, replacer) + '\n');
