// Generates the extension API's typed records, their readers and writers,
// the per-function argument checkers and the schema table from the JSON
// schema files. Usage: node generate.mjs <header out> <source out> <schema>...
import fs from 'node:fs';
import path from 'node:path';

const [headerOut, sourceOut, ...schemaFiles] = process.argv.slice(2);
if (!headerOut || !sourceOut || schemaFiles.length === 0) {
  console.error('usage: generate.mjs <header> <source> <schema.json>...');
  process.exit(2);
}

function fail(message) {
  console.error(`generate.mjs: ${message}`);
  process.exit(1);
}

const schemas = schemaFiles.map((file) => {
  const text = fs.readFileSync(file, 'utf8');
  let schema;
  try {
    schema = JSON.parse(text);
  } catch (error) {
    fail(`${path.basename(file)}: ${error.message}`);
  }
  if (typeof schema.namespace !== 'string') fail(`${file}: no namespace`);
  return {schema, text: JSON.stringify(schema)};
});

// Every type id is known by its bare name; a reference may carry its
// namespace ("extensionTypes.RunAt").
const types = new Map();
for (const {schema} of schemas) {
  for (const type of schema.types || []) {
    if (types.has(type.id)) fail(`type ${type.id} is defined twice`);
    types.set(type.id, type);
  }
}
function resolve(ref) {
  const name = ref.includes('.') ? ref.slice(ref.lastIndexOf('.') + 1) : ref;
  const type = types.get(name);
  if (!type) fail(`unknown type ${ref}`);
  return type;
}

const upperFirst = (s) => s.charAt(0).toUpperCase() + s.slice(1);
const snake = (s) => s.replace(/([a-z0-9])([A-Z])/g, '$1_$2').toLowerCase();
const enumerator = (text) =>
  'k' + text.toLowerCase().split(/[^a-z0-9]+/).filter(Boolean).map(upperFirst).join('');
const cString = (s) => JSON.stringify(s);

// The C++ type of a field (without its presence flag) and how it is read
// from and written to a value.
function kindOf(spec, owner) {
  if (spec.$ref) {
    const type = resolve(spec.$ref);
    return type.enum ? {kind: 'enum', cpp: type.id, type} : {kind: 'record', cpp: type.id, type};
  }
  if (spec.choices) {
    const [first, second] = spec.choices;
    if (spec.choices.length !== 2 || first.type !== 'string' || second.type !== 'array' ||
        second.items.type !== 'string') {
      fail(`${owner}: only string-or-strings choices are supported`);
    }
    return {kind: 'choices', cpp: 'StringOrStrings'};
  }
  switch (spec.type) {
    case 'boolean': return {kind: 'plain', cpp: 'bool', init: 'false'};
    case 'integer': return {kind: 'plain', cpp: 'int', init: '0'};
    case 'number': return {kind: 'plain', cpp: 'double', init: '0.0'};
    case 'string': return {kind: 'plain', cpp: 'std::string'};
    case 'object': return {kind: 'plain', cpp: 'base::Value::Dict'};
    case 'any': return {kind: 'any', cpp: 'base::Value'};
    case 'array': {
      const items = spec.items || {};
      if (items.type === 'any') return {kind: 'plain', cpp: 'base::Value::List'};
      const item = kindOf(items, owner);
      if (item.kind === 'record') {
        return {kind: 'records', cpp: `std::vector<${item.cpp}>`, item};
      }
      if (item.kind !== 'plain' || !['std::string', 'int'].includes(item.cpp)) {
        fail(`${owner}: unsupported array items`);
      }
      return {kind: 'plain', cpp: `std::vector<${item.cpp}>`};
    }
    default: fail(`${owner}: unsupported type ${JSON.stringify(spec)}`);
  }
}

function fieldOf(spec, owner) {
  const k = kindOf(spec, `${owner}.${spec.name}`);
  const optional = !!spec.optional && k.kind !== 'enum';
  return {...k, key: spec.name, member: snake(spec.name), optional, required: !spec.optional};
}

// Reads `value` (a const base::Value&) into `target` (a pointer); an
// expression that is true on success.
function readExpr(field, value, target) {
  switch (field.kind) {
    case 'enum': return `ReadEnum(${value}, &Parse${field.cpp}, ${target})`;
    case 'record': return `((${value}).is_dict() && ${field.cpp}::ReadFromDictionary((${value}).GetDict(), ${target}))`;
    case 'records': return `ReadRecords(${value}, ${target})`;
    case 'choices': return `StringOrStrings::ReadFromValue(${value}, ${target})`;
    default: return `ReadValue(${value}, ${target})`;
  }
}

function memberDecl(field) {
  if (field.kind === 'enum') return `  ${field.cpp} ${field.member} = ${field.cpp}::kNone;`;
  if (field.optional) return `  std::optional<${field.cpp}> ${field.member};`;
  return `  ${field.cpp} ${field.member}${field.init ? ` = ${field.init}` : ''};`;
}

// Statements reading one field of `dict` into `out`.
function readField(field) {
  const reset = field.kind === 'enum'
    ? `out->${field.member} = ${field.cpp}::kNone;`
    : field.optional ? `out->${field.member}.reset();` : `out->${field.member} = ${field.cpp}();`;
  const lines = [`  if (const base::Value* value = dict.Find(${cString(field.key)})) {`];
  if (field.optional) {
    lines.push(`    ${field.cpp} read{};`,
               `    if (!${readExpr(field, '*value', '&read')}) {`,
               `      ${reset}`, '      return false;', '    }',
               `    out->${field.member} = std::move(read);`);
  } else {
    lines.push(`    if (!${readExpr(field, '*value', `&out->${field.member}`)}) {`,
               `      ${reset}`, '      return false;', '    }');
  }
  lines.push('  }');
  if (field.required) lines.push('  else {', '    return false;', '  }');
  return lines.join('\n').replace('  }\n  else {', '  } else {');
}

function valueExpr(field, expr) {
  switch (field.kind) {
    case 'enum': return `base::Value(ToString(${expr}))`;
    case 'record': return `base::Value(${expr}.WriteToDictionary())`;
    case 'any': return `${expr}.Clone()`;
    case 'choices': return `${expr}.ToValue()`;
    case 'records': fail('records lists are not written');
  }
  switch (field.cpp) {
    case 'std::vector<std::string>':
    case 'std::vector<int>': return `ToListValue(${expr})`;
    case 'base::Value::List':
    case 'base::Value::Dict': return `base::Value(${expr}.Clone())`;
    default: return `base::Value(${expr})`;
  }
}

function writeField(field) {
  const set = (expr) => `dict.Set(${cString(field.key)}, ${valueExpr(field, expr)});`;
  if (field.kind === 'enum') {
    return `  if (${field.member} != ${field.cpp}::kNone) {\n    ${set(field.member)}\n  }`;
  }
  if (field.optional) return `  if (${field.member}) {\n    ${set('(*' + field.member + ')')}\n  }`;
  return `  ${set(field.member)}`;
}

const header = [];
const source = [];
const enums = [];
const records = [];
const functions = [];

for (const {schema} of schemas) {
  for (const type of schema.types || []) {
    if (type.enum) enums.push(type);
    else if (type.type === 'object') records.push({type, fields: type.properties.map((p) => fieldOf(p, type.id))});
    else fail(`${type.id}: a type is an enumeration or an object`);
  }
  for (const fn of schema.functions || []) {
    const name = `${schema.namespace}.${fn.name}`;
    const record = fn.parametersType || `${upperFirst(schema.namespace)}${upperFirst(fn.name)}Arguments`;
    if (types.has(record)) fail(`${record} is both a type and a function's arguments`);
    const signature = (fn.parameters || []).map((p) => {
      const type = p.$ref ? p.$ref.slice(p.$ref.lastIndexOf('.') + 1) : p.choices ? 'string or array' : p.type;
      return `${p.optional ? 'optional ' : ''}${type} ${p.name}`;
    }).join(', ');
    functions.push({name, record, signature, params: (fn.parameters || []).map((p) => fieldOf(p, name))});
  }
}
functions.sort((a, b) => (Buffer.compare(Buffer.from(a.name), Buffer.from(b.name))));
for (let i = 1; i < functions.length; ++i) {
  if (functions[i - 1].name === functions[i].name) fail(`${functions[i].name} is defined twice`);
}

// Records are declared after the records they hold.
const ordered = [];
const placed = new Set();
function place(record) {
  if (placed.has(record.type.id)) return;
  placed.add(record.type.id);
  for (const field of record.fields) {
    const nested = field.kind === 'record' ? field.type : field.kind === 'records' ? field.item.type : null;
    if (nested) place(records.find((r) => r.type.id === nested.id));
  }
  ordered.push(record);
}
records.forEach(place);

header.push(
  '// Generated by tools/extension-api/generate.mjs from',
  '// src/extensions/api/schemas; do not edit.',
  '#ifndef SRC_EXTENSIONS_API_GENERATED_API_H_',
  '#define SRC_EXTENSIONS_API_GENERATED_API_H_',
  '',
  '#include <optional>',
  '#include <string>',
  '#include <string_view>',
  '#include <vector>',
  '',
  '#include "platform/base/values.h"',
  '',
  'namespace vireo::extension_api {',
  '',
  '// One string or a list of strings, never both.',
  'struct StringOrStrings {',
  '  std::optional<std::string> as_string;',
  '  std::optional<std::vector<std::string>> as_strings;',
  '',
  '  static bool ReadFromValue(const base::Value& value, StringOrStrings* out);',
  '  base::Value ToValue() const;',
  '};',
  '');
for (const type of enums) {
  header.push(`enum class ${type.id} {`, '  kNone = 0,');
  type.enum.forEach((text) => header.push(`  ${enumerator(text)},`));
  header.push(`  kMaxValue = ${enumerator(type.enum[type.enum.length - 1])},`, '};',
              `// kNone for a text that names no value.`,
              `${type.id} Parse${type.id}(std::string_view text);`,
              `// Dies on kNone or a code outside the named values.`,
              `const char* ToString(${type.id} value);`, '');
}
function declareRecord(name, fields, ops) {
  header.push(`struct ${name} {`, `  ${name}();`, `  ~${name}();`,
              `  ${name}(${name}&& other);`, `  ${name}& operator=(${name}&& other);`,
              `  ${name}(const ${name}&) = delete;`, `  ${name}& operator=(const ${name}&) = delete;`, '');
  header.push(...ops, '');
  fields.forEach((field) => header.push(memberDecl(field)));
  header.push('};', '');
  source.push(`${name}::${name}() = default;`, `${name}::~${name}() = default;`,
              `${name}::${name}(${name}&& other) = default;`,
              `${name}& ${name}::operator=(${name}&& other) = default;`, '');
}
for (const {type, fields} of ordered) {
  const ops = [];
  if (type.read) {
    ops.push('  // Fills `out` from `dict`; false at the first field that is missing',
             '  // or has the wrong form (that field is left unset).',
             `  static bool ReadFromDictionary(const base::Value::Dict& dict, ${type.id}* out);`);
  }
  if (type.write) ops.push('  base::Value::Dict WriteToDictionary() const;');
  // Records nested in a read record must read too.
  declareRecord(type.id, fields, ops);
  if (type.read) {
    source.push(`bool ${type.id}::ReadFromDictionary(const base::Value::Dict& dict, ${type.id}* out) {`);
    fields.filter((f) => f.kind === 'enum').forEach((f) => source.push(`  out->${f.member} = ${f.cpp}::kNone;`));
    fields.forEach((field) => source.push(readField(field)));
    source.push('  return true;', '}', '');
  }
  if (type.write) {
    source.push(`base::Value::Dict ${type.id}::WriteToDictionary() const {`, '  base::Value::Dict dict;');
    fields.forEach((field) => source.push(writeField(field)));
    source.push('  return dict;', '}', '');
  }
}
for (const fn of functions) {
  declareRecord(fn.record, fn.params, [
    '  // The arguments of a call, or none when they do not match the schema.',
    `  static std::optional<${fn.record}> ParseArgumentList(const base::Value::List& args);`]);
  source.push(`std::optional<${fn.record}> ${fn.record}::ParseArgumentList(const base::Value::List& args) {`,
              `  if (args.size() > ${fn.params.length}) {`, '    return std::nullopt;', '  }',
              `  ${fn.record} out;`);
  fn.params.forEach((field, index) => {
    source.push(`  if (args.size() <= ${index} || args[${index}].is_none()) {`);
    source.push(field.required ? '    return std::nullopt;' : '    // Absent.');
    source.push('  } else {');
    if (field.optional) {
      source.push(`    ${field.cpp} read{};`,
                  `    if (!${readExpr(field, `args[${index}]`, '&read')}) {`,
                  '      return std::nullopt;', '    }', `    out.${field.member} = std::move(read);`);
    } else {
      source.push(`    if (!${readExpr(field, `args[${index}]`, `&out.${field.member}`)}) {`,
                  '      return std::nullopt;', '    }');
    }
    source.push('  }');
  });
  source.push('  return out;', '}', '');
}

header.push(
  '// A function the schemas define: its full name and a check that a call\'s',
  '// arguments match its parameters.',
  'struct FunctionSchema {',
  '  const char* name;',
  '  bool (*check_arguments)(const base::Value::List& args);',
  '  // Its parameters as a script developer reads them:',
  '  // "optional integer tabId, TabUpdateProperties updateProperties".',
  '  const char* signature;',
  '};',
  '',
  '// Every function of the schemas, in byte order of name.',
  'const std::vector<FunctionSchema>& FunctionSchemas();',
  '// The function named `name` ("tabs.update"), or null.',
  'const FunctionSchema* FindFunctionSchema(std::string_view name);',
  '',
  '// One schema: its namespace and its JSON text.',
  'struct ApiSchema {',
  '  const char* name;',
  '  const char* json;',
  '};',
  '// The schemas, in byte order of name.',
  'const std::vector<ApiSchema>& ApiSchemas();',
  '',
  '}  // namespace vireo::extension_api',
  '',
  '#endif  // SRC_EXTENSIONS_API_GENERATED_API_H_');

const prelude = [
  '// Generated by tools/extension-api/generate.mjs; do not edit.',
  '#include "src/extensions/api/generated_api.h"',
  '',
  '#include <algorithm>',
  '#include <utility>',
  '',
  '#include "platform/base/check.h"',
  '#include "src/extensions/api/value_readers.h"',
  '',
  'namespace vireo::extension_api {',
  '',
  'namespace {',
  '',
  'template <typename Record>',
  'bool ReadRecords(const base::Value& value, std::vector<Record>* out) {',
  '  if (!value.is_list()) {',
  '    return false;',
  '  }',
  '  std::vector<Record> read;',
  '  for (const base::Value& item : value.GetList()) {',
  '    Record record;',
  '    if (!item.is_dict() || !Record::ReadFromDictionary(item.GetDict(), &record)) {',
  '      return false;',
  '    }',
  '    read.push_back(std::move(record));',
  '  }',
  '  *out = std::move(read);',
  '  return true;',
  '}',
  '',
  '}  // namespace',
  '',
  'bool StringOrStrings::ReadFromValue(const base::Value& value, StringOrStrings* out) {',
  '  out->as_string.reset();',
  '  out->as_strings.reset();',
  '  if (value.is_string()) {',
  '    out->as_string = value.GetString();',
  '    return true;',
  '  }',
  '  std::vector<std::string> strings;',
  '  if (!ReadValue(value, &strings)) {',
  '    return false;',
  '  }',
  '  out->as_strings = std::move(strings);',
  '  return true;',
  '}',
  '',
  'base::Value StringOrStrings::ToValue() const {',
  '  if (as_string) {',
  '    return base::Value(*as_string);',
  '  }',
  '  return as_strings ? ToListValue(*as_strings) : base::Value();',
  '}',
  ''];
for (const type of enums) {
  prelude.push(`${type.id} Parse${type.id}(std::string_view text) {`);
  type.enum.forEach((text) => prelude.push(
      `  if (text == ${cString(text)}) {`, `    return ${type.id}::${enumerator(text)};`, '  }'));
  prelude.push(`  return ${type.id}::kNone;`, '}', '',
               `const char* ToString(${type.id} value) {`, '  switch (value) {');
  type.enum.forEach((text) => prelude.push(
      `    case ${type.id}::${enumerator(text)}:`, `      return ${cString(text)};`));
  prelude.push(`    case ${type.id}::kNone:`, '      break;', '  }',
               `  NOTREACHED() << "${type.id} " << static_cast<int>(value);`, '}', '');
}

source.push('namespace {', '');
for (const fn of functions) {
  source.push(`bool Check${fn.record}(const base::Value::List& args) {`,
              `  return ${fn.record}::ParseArgumentList(args).has_value();`, '}', '');
}
source.push('}  // namespace', '',
            'const std::vector<FunctionSchema>& FunctionSchemas() {',
            '  static const std::vector<FunctionSchema> kFunctions = {');
functions.forEach((fn) => source.push(`      {${cString(fn.name)}, &Check${fn.record}, ${cString(fn.signature)}},`));
source.push('  };', '  return kFunctions;', '}', '',
            'const FunctionSchema* FindFunctionSchema(std::string_view name) {',
            '  const std::vector<FunctionSchema>& all = FunctionSchemas();',
            '  auto it = std::lower_bound(all.begin(), all.end(), name,',
            '      [](const FunctionSchema& entry, std::string_view wanted) { return entry.name < wanted; });',
            '  return it != all.end() && it->name == name ? &*it : nullptr;',
            '}', '',
            'const std::vector<ApiSchema>& ApiSchemas() {',
            '  static const std::vector<ApiSchema> kSchemas = {');
const sorted = [...schemas].sort((a, b) =>
  Buffer.compare(Buffer.from(a.schema.namespace), Buffer.from(b.schema.namespace)));
sorted.forEach(({schema, text}) => source.push(`      {${cString(schema.namespace)}, ${cString(text)}},`));
source.push('  };', '  return kSchemas;', '}', '', '}  // namespace vireo::extension_api', '');

function writeFile(file, text) {
  fs.mkdirSync(path.dirname(file), {recursive: true});
  fs.writeFileSync(file, text);
}
writeFile(headerOut, header.join('\n') + '\n');
writeFile(sourceOut, [...prelude, ...source].join('\n'));
