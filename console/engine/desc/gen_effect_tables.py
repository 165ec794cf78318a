#!/usr/bin/env python3
"""Writes the effect rack's constant tables and the effect parameter maximum table.

Reads the effect_*.tsv tables of this folder (types, effect list and rack, parameter map, special
positions, display layout, display kinds and their defaults, attributes, tempo links, value lists
and number tables), checks that they agree with each other and writes into the output folder:

  effect_tables.h, effect_tables.cpp  the tables of the effect model (namespace EffectTables),
                                      the per-type parameter defaults among them
  mem_effect_maxima.cpp               per effect type the highest raw value of every parameter,
                                      derived from the layout and the kinds' counts

Every inconsistency stops the run with the file and line at fault.
"""

import math
import os
import re
import sys

from gen_desc_set import DescError, read_tsv, number, write_if_changed

TYPES = 70
POSITIONS = 32
MAXIMA_ROWS = 68  # the range procedure's table ends at the last type the console's memory holds
NONE8 = 255
NONE16 = 0xFFFF
# The vintage EQ frequencies reach 136 at the high sampling frequencies, one step beyond the
# frequency series; their text there is empty (result 4).
FREQUENCY_BOUND_KINDS = (246, 250, 254, 258, 262, 266)
# The highest raw value of the kinds whose maximum follows the sampling frequency, at the low
# frequencies: a default holds at every frequency.
LOW_FREQUENCY_MAXIMA = {139: 131000, 140: 131000, 141: 131000, **{k: 124 for k in FREQUENCY_BOUND_KINDS}}
# Value lists that print a number computed from any display value.
NUMERIC_LISTS = {8: lambda v: v * 5, 11: lambda v: v * 5, 51: lambda v: v * 5, 41: lambda v: v,
                 58: lambda v: v * 2 - 600, 63: lambda v: v * 2 - 200, 71: lambda v: v, 88: lambda v: v * 2 + 4}


def int_list(text, where, none=None):
    out = []
    for cell in text.split():
        out.append(none if cell == '-' else number(cell, where))
    return out


def type_set(text, where):
    types = set()
    for part in text.split(','):
        a, _, b = part.partition('-')
        types.update(range(number(a, where), number(b or a, where) + 1))
    if not types <= set(range(TYPES)):
        raise DescError('%s: a type outside 0..%d' % (where, TYPES - 1))
    return types


def printed_width(value, decimals):
    """Characters the fixed-point text of a whole number needs (sign included)."""
    text = '%d' % abs(value)
    if decimals:
        text = text.rjust(decimals + 1, '0')
    return len(text) + (1 if value < 0 else 0) + (1 if decimals else 0)


class EffectSet:
    def __init__(self, folder):
        self.types = []
        for row in read_tsv(folder, 'effect_types.tsv',
                            ['type', 'name', 'group', 'params', 'tempo', 'inputs', 'outputs', 'units', 'source']):
            w = row['_where']
            if number(row['type'], w) != len(self.types):
                raise DescError('%s: types must come in order' % w)
            name = row['name']
            if len(name) > 16 or not name.isascii():
                raise DescError('%s: a type name has at most 16 characters' % w)
            self.types.append({
                'name': name.ljust(16), 'group': number(row['group'], w), 'params': number(row['params'], w),
                'tempo': NONE8 if row['tempo'] == '-' else number(row['tempo'], w),
                'inputs': number(row['inputs'], w), 'outputs': number(row['outputs'], w),
                'units': number(row['units'], w), 'where': w})
        if len(self.types) != TYPES:
            raise DescError('effect_types.tsv: %d types, expected %d' % (len(self.types), TYPES))
        self.read_rack(folder)
        self.read_map(folder)
        self.read_layout(folder)
        self.read_kinds(folder)
        self.read_defaults(folder)
        self.read_attributes(folder)
        self.read_tempo(folder)
        self.read_specials(folder)
        self.read_lists(folder)

    def read_rack(self, folder):
        self.effect_list, self.configs, self.units, self.notes = [], [], {}, []
        for row in read_tsv(folder, 'effect_rack.tsv', ['table', 'key', 'values', 'source']):
            w = row['_where']
            values = [number(v, w) for v in row['values'].replace('-', ',').split(',')]
            if row['table'] == 'list':
                keys = [number(v, w) for v in row['key'].split('-')]
                if row['values'].find('-') >= 0:
                    values = list(range(values[0], values[1] + 1))
                if keys[0] != len(self.effect_list) or keys[-1] - keys[0] + 1 != len(values):
                    raise DescError('%s: effect list positions out of order' % w)
                self.effect_list += values
            elif row['table'] == 'config':
                self.configs.append(tuple(values))
            elif row['table'] == 'units':
                flag, config = (number(v, w) for v in row['key'].split('.'))
                self.units[(flag, config)] = values
            elif row['table'] == 'notes':
                self.notes = values
            else:
                raise DescError('%s: unknown rack table %r' % (w, row['table']))
        if len(self.effect_list) != 54 or len(set(self.effect_list)) != 54:
            raise DescError('effect_rack.tsv: the effect list has 54 distinct types')
        if len(self.configs) != 5 or set(self.units) != {(f, c) for f in (0, 1) for c in range(5)}:
            raise DescError('effect_rack.tsv: five configurations, availability for each flag')
        if len(self.notes) != 15 or sorted(self.notes) != self.notes:
            raise DescError('effect_rack.tsv: 15 rising note lengths')

    def read_map(self, folder):
        self.map = [None] * TYPES
        for row in read_tsv(folder, 'effect_map.tsv', ['types', 'map', 'source']):
            w = row['_where']
            for t in type_set(row['types'], w):
                n = self.types[t]['params']
                if row['map'] == 'in order':
                    entries = list(range(n))
                elif row['map'] == 'none':
                    entries = []
                else:
                    entries = int_list(row['map'], w, NONE8)
                entries += [NONE8] * (POSITIONS - len(entries))
                if len(entries) != POSITIONS or any(e != NONE8 and e >= n for e in entries):
                    raise DescError('%s: type %d maps a position beyond its %d parameters' % (w, t, n))
                if self.map[t] is not None:
                    raise DescError('%s: type %d mapped twice' % (w, t))
                self.map[t] = entries
        missing = [t for t in range(TYPES) if self.map[t] is None]
        if missing:
            raise DescError('effect_map.tsv: types without map: %s' % missing)
        # The inverse: parameter index -> its first position.
        self.inverse = []
        for t in range(TYPES):
            inv = [NONE8] * POSITIONS
            for p, k in enumerate(self.map[t]):
                if k != NONE8 and inv[k] == NONE8:
                    inv[k] = p
            self.inverse.append(inv)

    def read_layout(self, folder):
        self.layout = {}
        for row in read_tsv(folder, 'effect_layout.tsv', ['group', 'types', 'kinds', 'source']):
            w = row['_where']
            g = number(row['group'], w)
            kinds = int_list(row['kinds'], w, NONE16)
            for t in type_set(row['types'], w):
                if self.types[t]['group'] != g:
                    raise DescError('%s: type %d has display group %d' % (w, t, self.types[t]['group']))
                if len(kinds) != self.types[t]['params']:
                    raise DescError('%s: %d kinds for the %d parameters of type %d'
                                    % (w, len(kinds), self.types[t]['params'], t))
            self.layout[g] = kinds + [NONE16] * (POSITIONS - len(kinds))
        if sorted(self.layout) != list(range(64)):
            raise DescError('effect_layout.tsv: display groups 0 to 63 each once')

    def read_kinds(self, folder):
        self.kinds = []
        for row in read_tsv(folder, 'effect_kinds.tsv', ['kind', 'name', 'unit', 'count', 'offset', 'format',
                                                         'decimals', 'list', 'default', 'source']):
            w = row['_where']
            if number(row['kind'], w) != len(self.kinds):
                raise DescError('%s: kinds must come in order' % w)
            fmt = number(row['format'], w)
            kind = {'name': row['name'], 'unit': row['unit'], 'count': number(row['count'], w),
                    'offset': number(row['offset'], w), 'format': fmt & 7, 'table': bool(fmt & 8),
                    'decimals': number(row['decimals'], w),
                    'list': NONE16 if row['list'] == '-' else number(row['list'], w),
                    'default': number(row['default'], w), 'where': w}
            if len(kind['name']) > 8 or len(kind['unit']) != 2 or kind['format'] > 6:
                raise DescError('%s: a name of at most 8 characters, a unit of 2, a format 0 to 6' % w)
            if not -32768 <= kind['offset'] <= 32767:
                raise DescError('%s: the offset is a signed 16-bit number' % w)
            self.kinds.append(kind)
        if len(self.kinds) != 383:
            raise DescError('effect_kinds.tsv: %d kinds, expected 383' % len(self.kinds))

    def read_defaults(self, folder):
        """The types whose parameter takes another default than its display kind's."""
        self.type_defaults = {}
        for row in read_tsv(folder, 'effect_defaults.tsv', ['types', 'index', 'default', 'source']):
            w = row['_where']
            k = number(row['index'], w)
            for t in type_set(row['types'], w):
                kinds = self.layout[self.types[t]['group']]
                if k >= self.types[t]['params'] or kinds[k] == NONE16:
                    raise DescError('%s: type %d shows no parameter %d' % (w, t, k))
                if (t, k) in self.type_defaults:
                    raise DescError('%s: type %d parameter %d has two defaults' % (w, t, k))
                self.type_defaults[(t, k)] = (number(row['default'], w), w)

    def read_attributes(self, folder):
        self.attributes = [None] * TYPES
        for row in read_tsv(folder, 'effect_attributes.tsv', ['types', 'attributes', 'source']):
            w = row['_where']
            values = [] if row['attributes'] == 'none' else int_list(row['attributes'], w, NONE8)
            for t in type_set(row['types'], w):
                self.attributes[t] = values + [NONE8] * (POSITIONS - len(values))
        for t in range(TYPES):
            if self.attributes[t] is None:
                raise DescError('effect_attributes.tsv: type %d has no attributes' % t)

    def read_tempo(self, folder):
        self.tempo = {}
        for row in read_tsv(folder, 'effect_tempo.tsv', ['groups', 'entries', 'source']):
            w = row['_where']
            entries = {}
            if row['entries'] != 'none':
                for cell in row['entries'].split():
                    m = re.fullmatch(r'(\d+):(\d+)/(\d+)', cell)
                    if not m:
                        raise DescError('%s: a tempo entry is index:class/linked, not %r' % (w, cell))
                    entries[int(m.group(1))] = (int(m.group(2)), int(m.group(3)))
            for g in type_set(row['groups'], w):
                self.tempo[g] = entries
        if sorted(self.tempo) != list(range(28)):
            raise DescError('effect_tempo.tsv: tempo groups 0 to 27 each once')

    def read_specials(self, folder):
        self.specials = []
        for row in read_tsv(folder, 'effect_specials.tsv', ['position', 'name', 'element', 'parameter', 'types',
                                                            'style', 'change', 'source']):
            w = row['_where']
            pos = number(row['position'], w)
            if pos != 64 + len(self.specials):
                raise DescError('%s: special positions come in order from 64' % w)
            if row['types'] == 'all':
                types = set(range(TYPES))
            elif row['types'] == 'tempo':
                types = {t for t in range(TYPES) if self.types[t]['tempo'] != NONE8}
            else:
                types = type_set(row['types'], w)
            change = row['change']
            if change == '-':
                ce, cp = NONE16, NONE16
            elif change == 'type':
                ce, cp = 127, 0xFFFE
            else:
                ce, cp = (number(v, w) for v in change.split('.'))
            self.specials.append({
                'position': pos, 'name': row['name'], 'types': types, 'style': number(row['style'], w),
                'element': NONE16 if row['element'] == '-' else number(row['element'], w),
                'parameter': NONE16 if row['parameter'] == '-' else number(row['parameter'], w),
                'change_element': ce, 'change_parameter': cp})
        if len(self.specials) != 68:
            raise DescError('effect_specials.tsv: positions 64 to 131')

    def read_lists(self, folder):
        self.lists = {}
        for row in read_tsv(folder, 'effect_lists.tsv', ['list', 'size', 'form', 'entries', 'source']):
            w = row['_where']
            n = number(row['list'], w)
            size = number(row['size'], w)
            words = None
            if row['form'] == 'words':
                words = [e.replace('\\x10', '\x10').replace('\\x11', '\x11') for e in row['entries'].split('|')]
                if len(words) != size or any(len(e) != 6 for e in words):
                    raise DescError('%s: %d words of 6 characters expected' % (w, size))
            elif row['form'] != 'rule':
                raise DescError('%s: a list is words or a rule' % w)
            self.lists[n] = {'size': size, 'words': words}
        self.tables = {}
        for row in read_tsv(folder, 'effect_tables.tsv', ['table', 'entries', 'source']):
            w = row['_where']
            values = int_list(row['entries'], w)
            n = number(row['table'], w)
            # tables whose entries change their number of decimals part-way rise piecewise
            if n in (0, 49, 61, 89, 91) and any(a >= b for a, b in zip(values, values[1:])):
                raise DescError('%s: number table entries rise' % w)
            self.tables[n] = values

    # ---- checks ----------------------------------------------------------------------------
    def check(self):
        for t, ty in enumerate(self.types):
            n = ty['params']
            # every parameter has a position (type 56's index 26 is reached by positions 87, 88)
            unmapped = [k for k in range(n) if self.inverse[t][k] == NONE8]
            if t == 56:
                unmapped = [k for k in unmapped if k != 26]
            if unmapped and t not in (68, 69):
                raise DescError('%s: type %d parameters without position: %s' % (ty['where'], t, unmapped))
            for p in range(POSITIONS):
                if (self.map[t][p] == NONE8) != (self.attributes[t][p] == NONE8):
                    raise DescError('effect_attributes.tsv: type %d position %d: attribute and map disagree'
                                    % (t, p))
                k = self.map[t][p]
                if k != NONE8 and self.inverse[t][k] != p and not (t == 41 and p - 7 == self.inverse[t][k]):
                    raise DescError('effect_map.tsv: type %d position %d repeats index %d' % (t, p, k))
            if t >= 65 and t <= 67 and (self.tempo[ty['tempo']] or 39 in self.layout[ty['group']]):
                raise DescError('%s: types 65 to 67 have no tempo links and no SYNC' % ty['where'])
        for g, entries in self.tempo.items():
            for t in (t for t in range(TYPES) if self.types[t]['tempo'] == g):
                kinds = self.layout[self.types[t]['group']]
                for i, (cls, linked) in entries.items():
                    ki, kl = self.kinds[kinds[i]], self.kinds[kinds[linked]]
                    time_note = cls in (1, 2) and ki['unit'] == 'ms' and kl['format'] == 4 and kl['count'] == 14
                    note_time = cls in (4, 5) and kl['unit'] == 'ms' and ki['format'] == 4 and ki['count'] == 14
                    rate_note = cls == 6 and ki['unit'] == 'Hz' and kl['format'] == 4 and kl['count'] == 12
                    note_rate = cls == 9 and kl['unit'] == 'Hz' and ki['format'] == 4 and ki['count'] == 12
                    if not (time_note or note_time or rate_note or note_rate) or entries.get(linked, (0, i))[1] != i:
                        raise DescError('effect_tempo.tsv: group %d index %d: class %d does not join a time or '
                                        'rate kind to a note kind' % (g, i, cls))
        for k, kind in enumerate(self.kinds):
            self.check_kind(k, kind)
        self.check_defaults()
        stated = {t: [5000, 83, 9, 23, 10, 100, 104, 101, 1000, 100, 61, 120, 215, 159] for t in (0, 1, 2)}
        stated[67] = [251, 1, 251, 1, 250, 250, 1, 250, 250, 1, 1, 1, 3]
        maxima = self.maxima()
        for t, row in stated.items():
            if maxima[t] != row + [0] * (POSITIONS - len(row)):
                raise DescError('effect_kinds.tsv: the derived maxima of type %d differ from the stated row' % t)

    def check_kind(self, k, kind):
        w = kind['where']
        low, high = kind['offset'], kind['offset'] + kind['count']
        if kind['table']:
            table = self.tables.get(kind['list'])
            if table is None or low < 0 or high >= len(table):
                raise DescError('%s: the kind leaves its value table' % w)
            low, high = table[low], table[high]
        if kind['format'] in (2, 3, 4):
            lst = self.lists.get(kind['list'])
            if lst is None:
                raise DescError('%s: value list %s does not exist' % (w, kind['list']))
            shown = NUMERIC_LISTS.get(kind['list'])
            if shown:  # a number of any value, printed in 6 characters
                if max(printed_width(shown(v), kind['decimals']) for v in (low, high)) > 6:
                    raise DescError('%s: the range does not print in 6 characters' % w)
            elif low < 0 or (high >= lst['size'] and k not in FREQUENCY_BOUND_KINDS):
                raise DescError('%s: the kind leaves value list %s' % (w, kind['list']))
        if kind['format'] in (0, 1, 6) and max(printed_width(low, kind['decimals']),
                                               printed_width(high, kind['decimals'])) > 6:
            raise DescError('%s: the range does not print in 6 characters' % w)

    def check_defaults(self):
        """Every default lies in its type's range, the range procedure's limit of the parameter
        (at the low sampling frequencies too)."""
        for k, kind in enumerate(self.kinds):
            if not kind['offset'] <= kind['default'] <= kind['offset'] + kind['count']:
                raise DescError('%s: the default leaves the kind\'s range' % kind['where'])
        for (t, k), (value, w) in self.type_defaults.items():
            kind = self.kinds[self.layout[self.types[t]['group']][k]]
            if not kind['offset'] <= value <= kind['offset'] + kind['count']:
                raise DescError('%s: the default leaves the range of type %d parameter %d' % (w, t, k))
        maxima = self.maxima()
        for t, row in enumerate(self.defaults()):
            kinds = self.layout[self.types[t]['group']]
            for k, value in enumerate(row):
                limit = maxima[t][k] if t < MAXIMA_ROWS else 0
                if k < self.types[t]['params'] and kinds[k] != NONE16:
                    limit = min(limit, LOW_FREQUENCY_MAXIMA.get(kinds[k], limit))
                if not 0 <= value <= limit:
                    raise DescError('effect defaults: the default %d of type %d parameter %d leaves 0..%d'
                                    % (value, t, k, limit))

    def defaults(self):
        """Raw default per type and parameter: the type's own (effect_defaults.tsv), else its display
        kind's, 0 for an unused parameter; the values the rules keep beyond a type's shown
        parameters follow the rules that keep them."""
        rows = []
        for t in range(TYPES):
            ty = self.types[t]
            kinds = self.layout[ty['group']]
            row = [0] * POSITIONS
            for k in range(ty['params']):
                if kinds[k] != NONE16:
                    kind = self.kinds[kinds[k]]
                    row[k] = self.type_defaults.get((t, k), (kind['default'],))[0] - kind['offset']
            rows.append(row)
        rows[41][12:15] = rows[41][5:8]  # the freeze's sample images show start, end and loop
        rows[57][11] = rows[57][1]  # the tape deck's copy and sum
        rows[57][12] = rows[57][1] + rows[57][5]
        # The Doppler's nearest point of its straight path (curve 0) to the listener, as its rule
        # stores it (6400 + the point's coordinates).
        if rows[63][7] != 64:
            raise DescError('effect_kinds.tsv: the Doppler default path is not straight')
        px, py = rows[63][4] - 3200, rows[63][5] - 3200
        theta = (180 - rows[63][6]) * math.pi / 180
        u = -math.cos(theta) * px - math.sin(theta) * py
        rows[63][26] = int(math.cos(theta) * u + px + 6400)
        rows[63][27] = int(math.sin(theta) * u + py + 6400)
        return rows

    def maxima(self):
        """Highest raw value per type and parameter: the kind's count, 0 for an unused parameter;
        the values the rules keep beyond a type's shown parameters take the range of what they
        hold."""
        rows = []
        for t in range(MAXIMA_ROWS):
            ty = self.types[t]
            kinds = self.layout[ty['group']]
            row = [self.kinds[kinds[k]]['count'] if k < ty['params'] and kinds[k] != NONE16 else 0
                   for k in range(POSITIONS)]
            rows.append(row)
        for t in (49, 50, 51, 61):  # the band switches LOW, MID, HIGH
            rows[t][29:32] = [1, 1, 1]
        rows[56][26] = 1  # CLEAN/DRIVE
        rows[57][11] = rows[57][1]  # the tape deck's copy and sum
        rows[57][12] = rows[57][1] + rows[57][5]
        for k in range(27, 32):  # type 62: frame position (two 14-bit parts) and the values after it
            rows[62][k] = 0x3FFF if k in (27, 28) else 0xFFFF
        for k in range(16, 30):  # type 63: three frame positions, the nearest point, the rest
            rows[63][k] = 0x3FFF if k < 22 else 0xFFFF
        rows[64][29] = 1  # the pad selector of positions 107 and 108
        return rows

    # ---- output ------------------------------------------------------------------------------
    def write(self, out):
        h = ['// Generated by gen_effect_tables.py from the effect tables of the description folder.',
             '#pragma once', '', '#include <cstdint>', '', 'namespace EffectTables {', '',
             'constexpr int kTypeCount = %d;' % TYPES, 'constexpr int kListPositions = 54;',
             'constexpr int kKindCount = %d;' % len(self.kinds), 'constexpr int kValueLists = 99;',
             'constexpr uint8_t kNone = 0xFF;', 'constexpr uint16_t kNoKind = 0xFFFF;', '',
             'struct TType {', '    char name[17]; // 16 characters, blank-padded', '    uint8_t group;',
             '    uint8_t params;', '    uint8_t tempoGroup; // kNone: no tempo controls', '    uint8_t inputs;',
             '    uint8_t outputs;', '    uint8_t units;', '};', '',
             'struct TKind {', '    char name[9];', '    char unit[3];', '    uint32_t count;', '    int16_t offset;',
             '    uint8_t format; // bits 0-2 text format, bit 3 value table', '    uint8_t decimals;',
             '    uint16_t list; // 0xFFFF none', '};', '',
             'struct TSpecial {', '    const char* name;', '    uint16_t element; // 0xFFFF: no address',
             '    uint16_t parameter;', '    uint16_t changeElement; // 0xFFFF: no change address',
             '    uint16_t changeParameter; // 0xFFFE: chosen by the type', '    uint8_t style;',
             '    uint64_t types[2]; // bit t of the 70 types', '};', '',
             'struct TList {', '    uint32_t size; // values 0 .. size - 1; 0: no such list',
             '    const char* const* words; // null for a list computed by rule', '};', '',
             'struct TTable {', '    int32_t count;', '    const int32_t* entries;', '};', '',
             'extern const TType kTypes[kTypeCount];', 'extern const uint8_t kEffectList[kListPositions];',
             'extern const uint8_t kParamMap[kTypeCount][32];',
             'extern const uint8_t kParamPosition[kTypeCount][32];',
             'extern const uint16_t kLayout[64][32];', 'extern const TKind kKinds[kKindCount];',
             'extern const uint8_t kAttributes[kTypeCount][32];', 'extern const uint16_t kTempo[28][32];',
             'extern const uint16_t kNoteLengths[15];', 'extern const TSpecial kSpecials[68];',
             'extern const uint8_t kConfigurations[5][2];', 'extern const uint8_t kUnitAvailability[2][5][4];',
             'extern const TList kLists[kValueLists];',
             '// The raw default of every parameter of every type (0 for an unused one).',
             'extern const uint32_t kDefaults[kTypeCount][32];',
             '// A number table by its list index; count 0 when there is none.',
             'TTable NumberTable(int list);', '', '} // namespace EffectTables', '']
        c = ['// Generated by gen_effect_tables.py from the effect tables of the description folder.',
             '#include "effect_tables.h"', '', 'namespace EffectTables {', '']

        def cstr(text):
            return '"' + ''.join(ch if ch.isalnum() or ch in ' .,:;+-<>/&#[]()!%' else '\\x%02X' % ord(ch)
                                 for ch in text) + '"'

        c.append('const TType kTypes[kTypeCount] = {')
        for ty in self.types:
            c.append('    { %s, %d, %d, %d, 0x%02X, 0x%02X, %d },' % (cstr(ty['name']), ty['group'], ty['params'],
                                                                     ty['tempo'], ty['inputs'], ty['outputs'],
                                                                     ty['units']))
        c += ['};', '', 'const uint8_t kEffectList[kListPositions] = { %s };' % ', '.join(map(str, self.effect_list)),
              '']

        def grid(ctype, name, rows, dims):
            lines = ['const %s %s%s = {' % (ctype, name, dims)]
            for r in rows:
                lines.append('    { %s },' % ', '.join(str(v) for v in r))
            return lines + ['};', '']

        c += grid('uint8_t', 'kParamMap', self.map, '[kTypeCount][32]')
        c += grid('uint8_t', 'kParamPosition', self.inverse, '[kTypeCount][32]')
        c += grid('uint16_t', 'kLayout', [self.layout[g] for g in range(64)], '[64][32]')
        c.append('const TKind kKinds[kKindCount] = {')
        for kind in self.kinds:
            c.append('    { %s, %s, %d, %d, %d, %d, %d },' % (cstr(kind['name']), cstr(kind['unit']), kind['count'],
                                                             kind['offset'], kind['format'] | (8 if kind['table'] else 0),
                                                             kind['decimals'], kind['list']))
        c += ['};', '']
        c += grid('uint8_t', 'kAttributes', self.attributes, '[kTypeCount][32]')
        c += grid('uint32_t', 'kDefaults', self.defaults(), '[kTypeCount][32]')
        tempo_rows = []
        for g in range(28):
            none = 0x00FF if g < 25 else 0
            tempo_rows.append(['0x%04X' % ((self.tempo[g][i][0] << 8 | self.tempo[g][i][1]) if i in self.tempo[g]
                                           else none) for i in range(POSITIONS)])
        c += grid('uint16_t', 'kTempo', tempo_rows, '[28][32]')
        c += ['const uint16_t kNoteLengths[15] = { %s };' % ', '.join(map(str, self.notes)), '']
        c.append('const TSpecial kSpecials[68] = {')
        for s in self.specials:
            words = [sum(1 << t for t in s['types'] if t < 64), sum(1 << (t - 64) for t in s['types'] if t >= 64)]
            c.append('    { %s, %d, %d, %d, %d, %d, { 0x%016Xull, 0x%Xull } },'
                     % (cstr(s['name']), s['element'], s['parameter'], s['change_element'], s['change_parameter'],
                        s['style'], words[0], words[1]))
        c += ['};', '']
        c += grid('uint8_t', 'kConfigurations', self.configs, '[5][2]')
        c.append('const uint8_t kUnitAvailability[2][5][4] = {')
        for f in (0, 1):
            c.append('    { %s },' % ', '.join('{ %s }' % ', '.join(map(str, self.units[(f, k)])) for k in range(5)))
        c += ['};', '']
        for n, lst in sorted(self.lists.items()):
            if lst['words']:
                c.append('static const char* const kWords%d[] = { %s };' % (n, ', '.join(cstr(e) for e in lst['words'])))
        c.append('')
        c.append('const TList kLists[kValueLists] = {')
        for n in range(99):
            lst = self.lists.get(n)
            c.append('    { %d, %s },' % (lst['size'], 'kWords%d' % n if lst['words'] else 'nullptr') if lst
                     else '    { 0, nullptr },')
        c += ['};', '']
        for n, values in sorted(self.tables.items()):
            c.append('static const int32_t kTable%d[] = { %s };' % (n, ', '.join(map(str, values))))
        c += ['', 'TTable NumberTable(int list)', '{', '    switch (list) {']
        for n, values in sorted(self.tables.items()):
            c.append('    case %d: return { %d, kTable%d };' % (n, len(values), n))
        c += ['    default: return { 0, nullptr };', '    }', '}', '', '} // namespace EffectTables', '']
        write_if_changed(os.path.join(out, 'effect_tables.h'), '\n'.join(h))
        write_if_changed(os.path.join(out, 'effect_tables.cpp'), '\n'.join(c))
        m = ['// Generated by gen_effect_tables.py: per effect type the highest raw value of kEffectParam1 to',
             '// kEffectParam32 (0 for a parameter the type does not use), from the display layout and counts.',
             '#include "mem_range_proc.h"', '', 'namespace {', '',
             'constexpr uint32_t kRows[%d][32] = {' % MAXIMA_ROWS]
        for row in self.maxima():
            m.append('    { %s },' % ', '.join(map(str, row)))
        m += ['};', '', '} // namespace', '', 'const uint32_t* EffectParameterMaxima(int32_t type)', '{',
              '    if (type < 0 || type >= %d)' % MAXIMA_ROWS, '        return nullptr;', '    return kRows[type];',
              '}', '']
        write_if_changed(os.path.join(out, 'mem_effect_maxima.cpp'), '\n'.join(m))


def main(argv):
    if len(argv) != 3:
        print('usage: gen_effect_tables.py <table folder> <output folder>', file=sys.stderr)
        return 2
    try:
        effects = EffectSet(argv[1])
        effects.check()
        os.makedirs(argv[2], exist_ok=True)
        effects.write(argv[2])
    except DescError as error:
        print('gen_effect_tables.py: %s' % error, file=sys.stderr)
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
