#!/usr/bin/env python3
"""Writes the console memory's built-in description set and its parameter name directory.

Reads the text tables of this folder (elements, parameters, ranges, libraries and their parts,
collections, content lists, initial data, presets and procedures) and writes three files into
the output folder:

  mem_desc_set.cpp        the sixteen tables of the description set in their engine layouts
  mem_desc_names.h        enumerations of the element numbers and of the parameter numbers
  mem_name_directory.cpp  the parameter name directory: every element's name and parameter names
  mem_user_level_map.cpp  the user-level permission map: the key of every guarded parameter

Every inconsistency of the tables stops the run with the file and line at fault.
"""

import os
import re
import sys

KINDS = {'bit': 0x00, 'u8': 0x01, 'u16': 0x02, 'u32': 0x04, 's8': 0x81, 's16': 0x82, 's32': 0x84}
FILLS = {'none': 0, 'min': 1, 'max': 2, 'default': 3}
AREAS = {'scene': 0x00000000, 'setup': 0x40000000, 'backup': 0x50000000, 'void': 0xF8000000}
SELECTIONS = {'all': 0x0000, 'caller': 0x1000, 'datatype': 0x1800, 'slice': 0x2000}
ITEM_FLAGS = {'recalled': 0x4000, 'values': 0x8000}
# Procedure tables: name -> (description set word, entries, C type, union member or None).
PROC_TABLES = {
    'range': (4, 26, 'TRangeProc', None),
    'default': (5, 15, 'TDefaultProc', None),
    'related': (6, 132, 'TRelatedProc', None),
    'check': (7, 67, 'TCheckTableEntry', 'check'),
    'validate': (8, 11, 'TValidateProc', None),
    'filter': (9, 6, 'TFilterProc', None),
    'prestore': (12, 9, 'TPreRecallProc', None),
    'poststore': (13, 11, 'TPreRecallProc', None),
    'postrecall': (15, 23, 'TPreRecallProc', None),
}
INITIALISE_FIRST, INITIALISE_LAST = 52, 66
# The signature of a table's procedures (by union member for the check table), declared by the
# generated tables so that a procedure needs no header of its own.
SIGNATURES = {
    'range': 'int32_t %s(CElement**, TProcRecord*, int32_t);',
    'default': 'int32_t %s(CElement**, CLibraryBase**, uint32_t, uint32_t, uint32_t);',
    'related': 'bool %s(CElement**, TProcRecord*, uint32_t);',
    'check': 'MemResult %s(CElement**, TProcRecord*, uint32_t);',
    'initialise': 'void %s(CElement**);',
    'validate': 'MemResult %s(CElement**, TProcRecord*);',
    'filter': 'bool %s(CElement**, uint32_t, uint32_t, uint32_t, uint32_t);',
    'prestore': 'void %s(CElement**, const TRecallRecord*, uint32_t, uint32_t, uint32_t);',
    'poststore': 'void %s(CElement**, const TRecallRecord*, uint32_t, uint32_t, uint32_t);',
    'postrecall': 'void %s(CElement**, const TRecallRecord*, uint32_t, uint32_t, uint32_t);',
}
ELEMENT_COUNT, CONTENT_ENTRIES, INITIAL_ENTRIES = 530, 56, 24
HEADER_BYTES = 28
# Sub-pool capacities the libraries allocate from (CMixerMemory): scene entries, other entries,
# undo and work buffers, index maps. A block that would reach the capacity goes to the heap.
LIBRARY_POOLS = {'scene entries': 4484000, 'entries': 190720, 'buffers': 131072, 'index maps': 1024}


class DescError(Exception):
    pass


def read_tsv(folder, name, columns):
    """Rows of a tab-separated table as dictionaries; '#' lines are comments."""
    path = os.path.join(folder, name)
    rows = []
    with open(path, encoding='ascii') as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip('\n')
            if not line or line.startswith('#'):
                continue
            cells = line.split('\t')
            if len(cells) != len(columns):
                raise DescError('%s:%d: %d columns, expected %d' % (name, number, len(cells), len(columns)))
            row = dict(zip(columns, cells))
            row['_where'] = '%s:%d' % (name, number)
            rows.append(row)
    return rows


def number(text, where):
    """A number cell: decimal, 0x hexadecimal or four characters in double quotes."""
    text = text.strip()
    try:
        if text.startswith('"') and text.endswith('"') and len(text) == 6:
            return int.from_bytes(text[1:5].encode('ascii'), 'big')
        return int(text, 0)
    except ValueError:
        raise DescError('%s: not a number: %r' % (where, text))


def classes(text, where):
    """A change-class list such as '0-4' or '0-5,7-10'; '-' for none."""
    if text == '-':
        return 0
    mask = 0
    for part in text.split(','):
        a, _, b = part.partition('-')
        lo, hi = int(a), int(b or a)
        if not 0 <= lo <= hi <= 10:
            raise DescError('%s: bad change classes %r' % (where, text))
        for k in range(lo, hi + 1):
            mask |= 1 << k
    return mask


def signed(kind, value):
    """The value as the engine's signed 32-bit word."""
    value &= 0xFFFFFFFF
    return value - (1 << 32) if value & 0x80000000 else value


class DescSet:
    def __init__(self, folder):
        self.folder = folder
        self.load_ranges()
        self.load_elements()
        self.load_libraries()
        self.load_collections()
        self.load_contents()
        self.load_initial_data()
        self.load_procedures()
        self.load_user_level_keys()
        self.load_effect_defaults()

    # ------------------------------------------------------------------ loading and checking

    def load_ranges(self):
        rows = read_tsv(self.folder, 'ranges.tsv', ['id', 'name', 'kind', 'minimum', 'maximum', 'default', 'check',
                                                    'rangeproc', 'defaultproc', 'validate', 'pairgroup', 'pairrole',
                                                    'fill', 'source'])
        self.ranges = []
        self.range_index = {}
        for row in rows:
            w = row['_where']
            if number(row['id'], w) != len(self.ranges):
                raise DescError('%s: range ids must run 0, 1, 2, ... in order' % w)
            if row['name'] in self.range_index:
                raise DescError('%s: range %s defined twice' % (w, row['name']))
            if row['kind'] not in KINDS or row['fill'] not in FILLS:
                raise DescError('%s: unknown kind or start fill' % w)
            r = {'name': row['name'], 'kind': row['kind'], 'where': w, 'fill': row['fill']}
            for key in ('minimum', 'maximum', 'default'):
                r[key] = signed(row['kind'], number(row[key], w))
            for key in ('check', 'rangeproc', 'defaultproc', 'validate', 'pairgroup', 'pairrole'):
                r[key] = number(row[key], w)
                if not 0 <= r[key] <= 255:
                    raise DescError('%s: %s must be a byte' % (w, key))
            if not self.ordered(r, r['minimum'], r['default']) or not self.ordered(r, r['default'], r['maximum']):
                raise DescError('%s: minimum <= default <= maximum does not hold' % w)
            self.range_index[row['name']] = len(self.ranges)
            self.ranges.append(r)

    @staticmethod
    def ordered(r, a, b):
        if r['kind'] == 'u32':
            return (a & 0xFFFFFFFF) <= (b & 0xFFFFFFFF)
        return a <= b

    def load_elements(self):
        rows = read_tsv(self.folder, 'elements.tsv', ['index', 'name', 'area', 'channels', 'classes', 'rule',
                                                      'groups', 'source'])
        prows = read_tsv(self.folder, 'params.tsv', ['element', 'parameter', 'name', 'group', 'range', 'source'])
        self.elements = []
        names = set()
        for row in rows:
            w = row['_where']
            if number(row['index'], w) != len(self.elements):
                raise DescError('%s: element numbers must run 0, 1, 2, ... in order' % w)
            if row['name'] in names or not re.fullmatch(r'k\w+', row['name']):
                raise DescError('%s: element name %r is not a unique k-name' % (w, row['name']))
            names.add(row['name'])
            if row['area'] not in AREAS:
                raise DescError('%s: unknown area %r' % (w, row['area']))
            e = {'name': row['name'], 'area': row['area'], 'channels': number(row['channels'], w),
                 'classes': classes(row['classes'], w), 'rule': number(row['rule'], w),
                 'groups': number(row['groups'], w), 'params': [], 'where': w}
            if not 1 <= e['channels'] <= 2000 or not 0 <= e['rule'] <= 131 or not 1 <= e['groups'] <= 0xFFFF:
                raise DescError('%s: channels, rule kind or group count out of range' % w)
            self.elements.append(e)
        if len(self.elements) != ELEMENT_COUNT:
            raise DescError('elements.tsv: %d elements, expected %d' % (len(self.elements), ELEMENT_COUNT))
        for row in prows:
            w = row['_where']
            ei, pi = number(row['element'], w), number(row['parameter'], w)
            if not 0 <= ei < len(self.elements):
                raise DescError('%s: no element %d' % (w, ei))
            e = self.elements[ei]
            if pi != len(e['params']):
                raise DescError('%s: parameters of %s must run 0, 1, 2, ... in order' % (w, e['name']))
            if row['range'] not in self.range_index:
                raise DescError('%s: unknown range %r' % (w, row['range']))
            if any(p['name'] == row['name'] for p in e['params']) or not re.fullmatch(r'k\w+', row['name']):
                raise DescError('%s: parameter name %r is not a unique k-name of its element' % (w, row['name']))
            group = number(row['group'], w)
            if not 0 <= group < e['groups']:
                raise DescError('%s: change group %d beyond the element\'s %d groups' % (w, group, e['groups']))
            e['params'].append({'name': row['name'], 'group': group, 'range': self.range_index[row['range']]})
        for e in self.elements:
            if not e['params'] or len(e['params']) > 88:
                raise DescError('%s: %s has %d parameters' % (e['where'], e['name'], len(e['params'])))

    def element_number(self, name, where):
        for i, e in enumerate(self.elements):
            if e['name'] == name:
                return i
        raise DescError('%s: unknown element %r' % (where, name))

    def load_libraries(self):
        rows = read_tsv(self.folder, 'libraries.tsv', ['id', 'name', 'last', 'first_shown', 'last_readonly',
                                                       'source'])
        prows = read_tsv(self.folder, 'library_parts.tsv',
                         ['library', 'part', 'name', 'content', 'filter', 'initial', 'prestore', 'poststore',
                          'prerecall', 'postrecall', 'divisor', 'flags', 'extra', 'source'])
        self.libraries = []
        for row in rows:
            w = row['_where']
            if number(row['id'], w) != len(self.libraries):
                raise DescError('%s: library ids must run 0, 1, 2, ... in order' % w)
            self.libraries.append({'name': row['name'], 'last': number(row['last'], w),
                                   'first': number(row['first_shown'], w),
                                   'readonly': number(row['last_readonly'], w), 'parts': []})
        for row in prows:
            w = row['_where']
            lib = number(row['library'], w)
            if not 0 <= lib < len(self.libraries) or number(row['part'], w) != len(self.libraries[lib]['parts']):
                raise DescError('%s: parts must follow their library in order' % w)
            part = self.record(row, w)
            part['datatype'] = lib
            part['name'] = row['name']
            self.libraries[lib]['parts'].append(part)

    def record(self, row, where):
        """The fields of one collection record (or library part record)."""
        r = {key: number(row[key], where) for key in ('content', 'filter', 'initial', 'prestore', 'prerecall',
                                                      'postrecall', 'divisor', 'extra')}
        r['poststore'] = number(row['poststore'], where) if 'poststore' in row else 0
        r['flags'] = number(row['flags'], where) if 'flags' in row else 0
        r['where'] = where
        return r

    def load_collections(self):
        rows = read_tsv(self.folder, 'collections.tsv', ['index', 'name', 'content', 'filter', 'initial',
                                                         'prestore', 'prerecall', 'postrecall', 'datatype',
                                                         'divisor', 'extra', 'source'])
        self.collections = []
        for row in rows:
            w = row['_where']
            if number(row['index'], w) != len(self.collections):
                raise DescError('%s: collection numbers must run 0, 1, 2, ... in order' % w)
            c = self.record(row, w)
            c['datatype'] = number(row['datatype'], w)
            c['name'] = row['name']
            self.collections.append(c)

    def load_contents(self):
        rows = read_tsv(self.folder, 'contents.tsv', ['list', 'item', 'element', 'first', 'last', 'channels',
                                                      'selection', 'flags', 'source'])
        self.contents = [[] for _ in range(CONTENT_ENTRIES)]
        for row in rows:
            w = row['_where']
            lst = number(row['list'], w)
            if not 0 <= lst < CONTENT_ENTRIES or number(row['item'], w) != len(self.contents[lst]):
                raise DescError('%s: items must run 0, 1, 2, ... within their list' % w)
            ei = self.element_number(row['element'], w)
            e = self.elements[ei]
            first, last = number(row['first'], w), number(row['last'], w)
            if not 0 <= first <= last < len(e['params']):
                raise DescError('%s: parameters %d..%d are not parameters of %s' % (w, first, last, e['name']))
            if row['selection'] not in SELECTIONS:
                raise DescError('%s: unknown channel selection %r' % (w, row['selection']))
            channels = e['channels'] if row['channels'] == 'all' else number(row['channels'], w)
            if not 1 <= channels <= e['channels']:
                raise DescError('%s: %d channels of %s' % (w, channels, e['name']))
            flags = 0
            if row['flags'] != '-':
                for flag in row['flags'].split(','):
                    if flag not in ITEM_FLAGS:
                        raise DescError('%s: unknown item flag %r' % (w, flag))
                    flags |= ITEM_FLAGS[flag]
            self.contents[lst].append({'element': ei, 'first': first, 'last': last, 'channels': channels,
                                       'flags': flags | SELECTIONS[row['selection']]})

    def load_initial_data(self):
        rows = read_tsv(self.folder, 'initial_data.tsv', ['index', 'owner', 'number', 'offset', 'source'])
        prows = read_tsv(self.folder, 'presets.tsv', ['initial', 'entry', 'title', 'settings', 'source'])
        self.initial = {}
        for row in rows:
            w = row['_where']
            index = number(row['index'], w)
            if not 1 <= index < INITIAL_ENTRIES or index in self.initial:
                raise DescError('%s: initial data index %d is out of range or repeated' % (w, index))
            if row['owner'] == 'library':
                lib, _, part = row['number'].partition('.')
                owner = self.libraries[int(lib)]['parts'][int(part)]
                variant = int(part)
            elif row['owner'] == 'collection':
                owner = self.collections[number(row['number'], w)]
                variant = 0
            else:
                raise DescError('%s: owner must be library or collection' % w)
            if owner['initial'] != index:
                raise DescError('%s: the owner names initial data %d' % (w, owner['initial']))
            self.initial[index] = {'owner': owner, 'variant': variant, 'offset': number(row['offset'], w),
                                   'images': []}
        for row in prows:
            w = row['_where']
            index, entry = number(row['initial'], w), number(row['entry'], w)
            if index not in self.initial or entry != len(self.initial[index]['images']):
                raise DescError('%s: presets must follow their initial data in entry order' % w)
            if len(row['title']) > 16:
                raise DescError('%s: a title has at most 16 characters' % w)
            settings = []
            if row['settings'] != '-':
                for setting in row['settings'].split(';'):
                    target, _, value = setting.partition('=')
                    ename, _, pname = target.partition('/')
                    ei = self.element_number(ename, w)
                    pi = [p['name'] for p in self.elements[ei]['params']].index(pname)
                    settings.append((ei, pi, number(value, w)))
            self.initial[index]['images'].append({'title': row['title'], 'settings': settings})
        for index in range(1, INITIAL_ENTRIES):
            if index not in self.initial or not self.initial[index]['images']:
                raise DescError('initial_data.tsv: initial data %d has no image' % index)

    def load_procedures(self):
        rows = read_tsv(self.folder, 'procedures.tsv', ['table', 'index', 'function', 'source'])
        self.procedures = {name: [None] * size for name, (_, size, _, _) in PROC_TABLES.items()}
        self.initialise_standby = None
        standby = {}
        for row in rows:
            w = row['_where']
            table = row['table']
            if table == 'initialise':
                if row['index'] != '*':
                    index = number(row['index'], w)
                    if not INITIALISE_FIRST <= index <= INITIALISE_LAST:
                        raise DescError('%s: initialise procedures are entries %d to %d of the check table'
                                        % (w, INITIALISE_FIRST, INITIALISE_LAST))
                    self.procedures['check'][index] = ('initialise', row['function'])
                else:
                    self.initialise_standby = row['function']
                continue
            if table not in PROC_TABLES:
                raise DescError('%s: unknown procedure table %r' % (w, table))
            if row['index'] == '*':
                standby[table] = row['function']
                continue
            index = number(row['index'], w)
            if not 1 <= index < PROC_TABLES[table][1]:
                raise DescError('%s: index %d beyond the %s table' % (w, index, table))
            self.procedures[table][index] = (PROC_TABLES[table][3], row['function'])
        for table, (_, size, _, member) in PROC_TABLES.items():
            if table not in standby:
                raise DescError('procedures.tsv: no stand-by for the %s table' % table)
            for i in range(size):
                if self.procedures[table][i] is None:
                    if table == 'check' and INITIALISE_FIRST <= i <= INITIALISE_LAST:
                        self.procedures[table][i] = ('initialise', self.initialise_standby)
                    else:
                        self.procedures[table][i] = (member, standby[table])
        if not self.initialise_standby:
            raise DescError('procedures.tsv: no stand-by for the initialise procedures')

    def load_user_level_keys(self):
        """The user-level permission map: one entry per guarded parameter, or per element with
        parameter -1 for all its parameters; sorted by element, then by parameter as a signed number."""
        rows = read_tsv(self.folder, 'user_level_keys.tsv', ['key', 'second', 'element', 'parameters', 'source'])
        entries = {}
        for row in rows:
            w = row['_where']
            key = self.element_number(row['key'], w)
            second = 0 if row['second'] == '-' else self.element_number(row['second'], w)
            for k in (key, second):
                if k and not 362 <= k <= 406:
                    raise DescError('%s: %s is not a user key element' % (w, self.elements[k]['name']))
            ei = self.element_number(row['element'], w)
            names = [p['name'] for p in self.elements[ei]['params']]
            if row['parameters'] == '*':
                params = [-1]
            else:
                params = []
                for name in row['parameters'].split(','):
                    if name not in names:
                        raise DescError('%s: %s has no parameter %s' % (w, row['element'], name))
                    params.append(names.index(name))
            for p in params:
                if (ei, p) in entries or (ei, -1) in entries or (p == -1 and any(e == ei for e, _ in entries)):
                    raise DescError('%s: %s guarded twice' % (w, row['element']))
                entries[(ei, p)] = (key, second)
        self.user_level_map = sorted((e, p, k, s) for (e, p), (k, s) in entries.items())

    def load_effect_defaults(self):
        """The effect parameters' defaults by effect type (D136), from the effect tables: an
        image's effect units take those of the type the image gives them."""
        import gen_effect_tables  # imports this module's helpers, so not at the top
        effects = gen_effect_tables.EffectSet(self.folder)
        effects.check()
        self.effect_defaults = effects.defaults()
        fx = self.element_number('kEffect', 'effect_kinds.tsv')
        names = [p['name'] for p in self.elements[fx]['params']]
        self.effect_params = (fx, names.index('kEffectType'), names.index('kEffectParam1'))

    def effect_default(self, settings, parameter):
        """The default of an effect parameter in an image with these settings: that of the
        image's effect type."""
        fx, type_param, first = self.effect_params
        unit_type = settings.get((fx, type_param),
                                 self.ranges[self.elements[fx]['params'][type_param]['range']]['default'])
        return self.effect_defaults[unit_type][parameter - first]

    # ------------------------------------------------------------------ images

    def list_divisors(self):
        """The channel divisor of each content list, from the collection or library part that uses it."""
        divisors = {}
        owners = list(self.collections) + [part for lib in self.libraries for part in lib['parts']]
        for owner in owners:
            if divisors.setdefault(owner['content'], owner['divisor']) != owner['divisor']:
                raise DescError('%s: content list %d is used with two channel divisors'
                                % (owner['where'], owner['content']))
        return divisors

    def item_count(self, item, divisor):
        """Values per parameter of an item: its channel count, or one slice of the element's channels."""
        if item['flags'] & 0x3800 == SELECTIONS['slice']:
            return self.elements[item['element']]['channels'] // divisor
        return item['channels']

    def value_offsets(self, items, divisor=1):
        """The image offset of every (item, parameter) run, and the image size: each parameter starts
        on a byte boundary, 16-bit and 32-bit values are aligned to their size, bits are packed."""
        offset, pending_bits, runs = 0, 0, []
        for n, item in enumerate(items):
            e = self.elements[item['element']]
            count = self.item_count(item, divisor)
            for p in range(item['first'], item['last'] + 1):
                size = KINDS[self.ranges[e['params'][p]['range']]['kind']] & 0x7F
                if pending_bits:
                    offset, pending_bits = offset + 1, 0
                if size:
                    offset = (offset + size - 1) // size * size
                runs.append((n, p, offset, size, count))
                if size:
                    offset += size * count
                else:
                    offset += count // 8
                    pending_bits = count % 8
        if pending_bits:
            offset += 1
        return runs, (offset + 1) // 2 * 2

    def layout(self, items, divisor=1):
        """Offsets of each item's first value, and the image size."""
        runs, size = self.value_offsets(items, divisor)
        first = {}
        for n, _, offset, _, _ in runs:
            first.setdefault(n, offset)
        return [first[n] for n in range(len(items))], size

    def image(self, items, divisor, title, variant, start_offset, settings):
        """One image: the header, every value at its default (or preset setting) and the checksum."""
        runs, size = self.value_offsets(items, divisor)
        data = bytearray(size)
        overrides = {(e, p): v for (e, p, v) in settings}
        header = title.ljust(16).encode('ascii')
        values = {(323, p): int.from_bytes(header[4 * p:4 * p + 4], 'big') for p in range(4)}
        values.update({(324, 0): 0, (325, 0): 0, (326, 0): variant, (326, 1): 0, (326, 2): start_offset})
        fx, _, first = self.effect_params
        for n, p, offset, width, count in runs:
            item = items[n]
            ei = item['element']
            if ei == fx and first <= p < first + 32:
                default = self.effect_default(overrides, p)
            else:
                default = self.ranges[self.elements[ei]['params'][p]['range']]['default']
            value = values.get((ei, p), overrides.get((ei, p), default))
            for c in range(count):
                if width:
                    data[offset + c * width:offset + (c + 1) * width] = \
                        (value & ((1 << (8 * width)) - 1)).to_bytes(width, 'big')
                elif value:
                    data[offset + c // 8] |= 1 << (c % 8)
        words = size // 4 - 1
        total = sum(int.from_bytes(data[4 * i:4 * i + 4], 'big') for i in range(words)) & 0xFFFFFFFF
        checksum_at = (size & ~3) - 4
        data[checksum_at:checksum_at + 4] = (~total & 0xFFFFFFFF).to_bytes(4, 'big')
        return bytes(data)

    def check_images(self):
        """Every image list starts with the header items and ends with the checksum word."""
        divisors = self.list_divisors()
        for lst, items in enumerate(self.contents):
            divisor = divisors.get(lst, 1)
            for it in items:
                channels = self.elements[it['element']]['channels']
                if it['flags'] & 0x3800 == SELECTIONS['slice'] and (divisor < 2 or channels % divisor):
                    raise DescError('contents.tsv: list %d slices %s into %d parts'
                                    % (lst, self.elements[it['element']]['name'], divisor))
            names = [self.elements[it['element']]['name'] for it in items]
            if names[:4] != ['kBackupLibraryTitle', 'kBackupLibraryVersion', 'kBackupLibraryAttribute',
                             'kBackupLibraryExtra'] or names[-1] != 'kBackupLibraryCheckSum':
                raise DescError('contents.tsv: list %d must begin with the header items and end with the '
                                'checksum item' % lst)
            offsets, size = self.layout(items, divisor)
            if offsets[4 if len(items) > 5 else -1] < HEADER_BYTES or offsets[-1] != (size & ~3) - 4:
                raise DescError('contents.tsv: list %d does not lay out as header, body and checksum' % lst)

    def check_libraries(self):
        """Part 0 is a library's largest part (its image size is the slot size), all parts carry the
        same library flags, every part has an image for each read-only entry, and the libraries'
        blocks fit their sub-pools."""
        used = dict.fromkeys(LIBRARY_POOLS, 0)
        words = lambda n: (n + 3) // 4 * 4
        for lib in self.libraries:
            sizes = [self.layout(self.contents[p['content']], p['divisor'])[1] for p in lib['parts']]
            if max(sizes) != sizes[0]:
                raise DescError('library_parts.tsv: part 0 of library %s is not its largest' % lib['name'])
            flags = lib['parts'][0]['flags']
            if any(p['flags'] != flags for p in lib['parts']):
                raise DescError('library_parts.tsv: the parts of library %s differ in flags' % lib['name'])
            for part in lib['parts']:
                if len(self.initial[part['initial']]['images']) != lib['readonly'] + 1:
                    raise DescError('initial_data.tsv: part %s needs an image for each read-only entry 0 to %d'
                                    % (part['name'], lib['readonly']))
            slot = words(sizes[0])
            used['scene entries' if flags & 0x04 else 'entries'] += (lib['last'] - lib['readonly']) * slot
            buffers = (flags & 0x08 != 0) + 2 * (flags & 0x10 != 0) + (flags & 0x20 != 0) + 2 * (flags & 0x40 != 0)
            used['buffers'] += buffers * slot + slot + words((lib['last'] + 8) // 8) + words(lib['parts'][0]['extra'])
            if flags & 0x40:
                used['index maps'] += 2 * (lib['last'] - lib['first'] + 1)
        for pool, capacity in LIBRARY_POOLS.items():
            if used[pool] >= capacity:
                raise DescError('the libraries need %d bytes of %s, the pool holds %d' % (used[pool], pool, capacity))

    # ------------------------------------------------------------------ writing

    def element_words(self):
        words = [len(self.elements)]
        for e in self.elements:
            words.append(AREAS[e['area']] | e['classes'])
            words.append((e['rule'] << 16) | e['channels'])
            words.append((e['groups'] << 16) | len(e['params']))
            words.extend((p['group'] << 16) | p['range'] for p in e['params'])
        return words

    @staticmethod
    def record_words(r, datatype):
        return [0, r['content'], (r['initial'] << 16) | r['filter'], (r['prestore'] << 16) | r['poststore'],
                (r['prerecall'] << 16) | r['postrecall'],
                (r['flags'] << 24) | (r['divisor'] << 16) | datatype, r['extra']]

    def write_tables(self, path):
        out = [HEADER_NOTE, '#include "mem_desc.h"', '#include "mem_procedures.h"', '']
        declared = set()
        for table in PROC_TABLES:
            for member, function in self.procedures[table]:
                kind = 'initialise' if member == 'initialise' else table
                if function not in declared:
                    declared.add(function)
                    out.append(SIGNATURES[kind] % function)
        out += ['', 'namespace {', '']
        out += c_array('const uint32_t', 'kElementTable', self.element_words(), hexadecimal=True)
        out.append('const TParamRange kRangeTable[%d] = {' % len(self.ranges))
        for r in self.ranges:
            out.append('    {%d, %d, %d, 0x%02X, %d, %d, %d, %d, %d, %d, %d}, // %s' % (
                r['minimum'], r['maximum'], r['default'], KINDS[r['kind']], r['check'], r['rangeproc'],
                r['defaultproc'], r['validate'], r['pairgroup'], r['pairrole'], FILLS[r['fill']], r['name']))
        out += ['};', '']
        words = [len(self.collections)]
        for c in self.collections:
            words += self.record_words(c, c['datatype'])
        out += c_array('const uint32_t', 'kCollectionTable', words, hexadecimal=True)
        words = [len(self.libraries)]
        for lib in self.libraries:
            words += [(lib['first'] << 16) | lib['last'], (lib['readonly'] << 16) | len(lib['parts'])]
            for part in lib['parts']:
                words += self.record_words(part, part['datatype'])
        out += c_array('const uint32_t', 'kLibraryTable', words, hexadecimal=True)
        for table, (_, size, ctype, _) in PROC_TABLES.items():
            out.append('const %s k%sProcs[%d] = {' % (ctype, table.capitalize(), size))
            for member, function in self.procedures[table]:
                out.append('    {.%s = %s},' % (member, function) if member else '    %s,' % function)
            out += ['};', '']
        for lst, items in enumerate(self.contents):
            out.append('const TContentListN<%d> kContentList%d = {%d, {' % (len(items), lst, len(items)))
            for it in items:
                out.append('    {%d, %d, %d, %d, 0x%04X, 0}, // %s' % (
                    it['channels'], it['element'], it['last'], it['first'], it['flags'],
                    self.elements[it['element']]['name']))
            out.append('}};')
            out.append('const TContentVersion kContentEntry%d[1] = {{&kContentList%d.count, nullptr}};' % (lst, lst))
            out.append('')
        out.append('const TContentVersion* const kContentTable[%d] = {' % CONTENT_ENTRIES)
        out += ['    kContentEntry%d,' % lst for lst in range(CONTENT_ENTRIES)]
        out += ['};', '']
        for index in range(1, INITIAL_ENTRIES):
            info = self.initial[index]
            items = self.contents[info['owner']['content']]
            divisor = info['owner']['divisor']
            data = b''.join(self.image(items, divisor, img['title'], info['variant'], info['offset'],
                                       img['settings'])
                            for img in info['images'])
            out.append('// %s: %d image(s)' % (info['owner']['name'], len(info['images'])))
            out += c_array('alignas(4) const uint8_t', 'kInitialImage%d' % index, list(data), per_line=16)
        out.append('const uint8_t* const kInitialDataTable[%d] = {' % INITIAL_ENTRIES)
        out.append('    nullptr,')
        out += ['    kInitialImage%d,' % i for i in range(1, INITIAL_ENTRIES)]
        out += ['};', '']
        out += ['const TMemDescSet kBuiltInSet = {{',
                '    kElementTable, kRangeTable, kCollectionTable, kLibraryTable,',
                '    kRangeProcs, kDefaultProcs, kRelatedProcs, kCheckProcs,',
                '    kValidateProcs, kFilterProcs, kInitialDataTable, kContentTable,',
                '    kPrestoreProcs, kPoststoreProcs, kPoststoreProcs + 2, kPostrecallProcs,',
                '}};', '', '} // namespace', '',
                'const TMemDescSet& GetBuiltInDescSet()', '{', '    return kBuiltInSet;', '}', '']
        write_if_changed(path, '\n'.join(out))

    def write_names(self, path):
        out = [HEADER_NOTE, '#pragma once', '', '#include <cstdint>', '',
               '// Element numbers.', 'enum EMemElement : uint16_t {']
        out += ['    %s = %d,' % (e['name'], i) for i, e in enumerate(self.elements)]
        out += ['    kMemElementCount = %d,' % len(self.elements), '};', '']
        numbers = {}
        for e in self.elements:
            for i, p in enumerate(e['params']):
                numbers.setdefault(p['name'], set()).add(i)
        element_names = {e['name'] for e in self.elements}
        unique = sorted((n, min(v)) for n, v in numbers.items() if len(v) == 1 and n not in element_names)
        clashes = sorted(n for n, v in numbers.items() if len(v) > 1)
        out += ['// Parameter numbers of the names that stand at the same number in every element that has',
                '// them.' + (' Names at different numbers: ' + ', '.join(clashes) + '.' if clashes else ''),
                'enum EMemParam : uint16_t {']
        out += ['    %s = %d,' % (n, v) for n, v in sorted(unique, key=lambda x: (x[1], x[0]))]
        out += ['};', '']
        write_if_changed(path, '\n'.join(out))

    def write_user_level_map(self, path):
        out = [HEADER_NOTE, '#include "mem_user_level.h"', '', 'namespace {', '',
               'const TUserLevelParamEntry kUserLevelParamMap[%d] = {' % len(self.user_level_map)]
        for e, p, k, s in self.user_level_map:
            out.append('    {%d, %d, %d, %d}, // %s' % (e, p, k, s, self.elements[e]['name']))
        out += ['};', '', '} // namespace', '',
                'const TUserLevelParamEntry* GetUserLevelParamMap(uint32_t* count)', '{',
                '    *count = %d;' % len(self.user_level_map), '    return kUserLevelParamMap;', '}', '']
        write_if_changed(path, '\n'.join(out))

    def write_directory(self, path):
        out = [HEADER_NOTE, '#include "mem_names.h"', '', 'namespace {', '']
        for i, e in enumerate(self.elements):
            out.append('const TParamDirectoryEntry kParams%d[] = {' % i)
            out += ['    {"%s", 0x%08Xu},' % (p['name'], (j << 16) | i) for j, p in enumerate(e['params'])]
            out += ['    {nullptr, 0xFFFFFFFFu},', '};']
        out += ['', '} // namespace', '',
                'const TElementDirectoryEntry kParameterAddressDirectory[%d] = {' % len(self.elements)]
        out += ['    {"%s", kParams%d},' % (e['name'], i) for i, e in enumerate(self.elements)]
        out += ['};', '']
        order = sorted(range(len(self.elements)), key=lambda i: self.elements[i]['name'].encode('ascii'))
        out += c_array('const uint16_t', 'kElementNameOrder', order)
        write_if_changed(path, '\n'.join(out))


HEADER_NOTE = ('// Generated by console/engine/desc/gen_desc_set.py from the tables beside it; edit the tables,'
               ' not this file.')


def c_array(ctype, name, values, hexadecimal=False, per_line=8):
    lines = ['%s %s[%d] = {' % (ctype, name, len(values))]
    fmt = (lambda v: '0x%08Xu' % v) if hexadecimal else (lambda v: '%d' % v)
    if ctype.endswith('uint8_t'):
        fmt = lambda v: '0x%02X' % v
    for i in range(0, len(values), per_line):
        lines.append('    ' + ', '.join(fmt(v) for v in values[i:i + per_line]) + ',')
    lines += ['};', '']
    return lines


def write_if_changed(path, text):
    if os.path.exists(path):
        with open(path, encoding='ascii') as f:
            if f.read() == text:
                return
    with open(path, 'w', encoding='ascii') as f:
        f.write(text)


def main(argv):
    if len(argv) != 3:
        print('usage: gen_desc_set.py <table folder> <output folder>', file=sys.stderr)
        return 2
    try:
        desc = DescSet(argv[1])
        desc.check_images()
        desc.check_libraries()
        os.makedirs(argv[2], exist_ok=True)
        desc.write_tables(os.path.join(argv[2], 'mem_desc_set.cpp'))
        desc.write_names(os.path.join(argv[2], 'mem_desc_names.h'))
        desc.write_directory(os.path.join(argv[2], 'mem_name_directory.cpp'))
        desc.write_user_level_map(os.path.join(argv[2], 'mem_user_level_map.cpp'))
    except DescError as error:
        print('gen_desc_set.py: %s' % error, file=sys.stderr)
        return 1
    return 0


if __name__ == '__main__':
    # Run as the module that the effect tables import, so that both raise the same DescError.
    import gen_desc_set
    sys.exit(gen_desc_set.main(sys.argv))
