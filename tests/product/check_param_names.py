#!/usr/bin/env python3
"""Parameter names used in the system's code against the device descriptions.

usage: check_param_names.py PRODUCT_DIR SOURCE_ROOT            check the sources, exit 1 with a list
       check_param_names.py PRODUCT_DIR SOURCE_ROOT --self-test  run the checker on small made-up
                                                                 sources and make sure it reports
The rule:
- A parameter name is a quoted literal of upper-case letters, digits and underscores of two or more
  characters ("SENPLT", "FW_REV_EXT"), or an underscore followed by a name ("_DTMClassification").
  Mixed-case names ("DeviceId", "PdTag") and fieldbus paths are outside the rule, as are names built
  at run time ("XVAL%d").
- The sources are the .cpp and .h files under dtm/, base/, fingerprint/ and framework/ of the source
  root; comments, preprocessor lines and character literals are skipped.
- Every name must be a parameter or an alias of at least one device description.
- Where the code marks the bus, the name must be in the description of a bus the code can run on
  there: the branches of an `if` and the two sides of a `?:` whose condition tests IsRunningWithFFh1(),
  IsRunningWithHART() or IsRunningWithBeamlink2() (called on any object, negated with !, combined with
  && and ||). An if's then-branch on IsRunningWithFFh1() runs on fieldbus only, its else-branch on
  HART and Beamlink2; nested conditions narrow each other. Other conditions mark nothing.
- Literals that are not parameter names are listed in EXCEPTIONS with the reason, either for one file
  or for every file. An exception that is itself a parameter name is a fault (it would hide a use);
  a file's exception that no longer occurs is reported as a warning.
Only the standard library is used.
"""
import fnmatch
import os
import re
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from check_product import parse_file  # noqa: E402  (the one reader that refuses a DOCTYPE)

DD = '{urn:orvfdt:devicedescription:1}'
DESCRIPTION_FILE = {'hart': 'qlm730hartdevparameter.xml', 'bl2': 'qlm730beamlink2devparameter.xml',
                    'ff': 'qlm730ffdevparameter.xml'}
BUS_NAME = {'hart': 'HART', 'bl2': 'Beamlink2', 'ff': 'fieldbus'}
BUS_ORDER = ('hart', 'bl2', 'ff')
ALL = frozenset(DESCRIPTION_FILE)
PREDICATES = {'IsRunningWithFFh1': frozenset({'ff'}), 'IsRunningWithHART': frozenset({'hart'}),
              'IsRunningWithBeamlink2': frozenset({'bl2'})}
SOURCE_FOLDERS = ('dtm', 'base', 'fingerprint', 'framework')
NAME = re.compile(r'[A-Z][A-Z0-9_]+|_[A-Za-z][A-Za-z0-9_]*')

# (file pattern relative to the source root, literal, reason)
EXCEPTIONS = [
    ('*', 'OOS', 'block mode name'),
    ('*', 'LO', 'block mode name'),
    ('*', 'RB', 'function block abbreviation'),
    ('*', 'TB', 'function block abbreviation'),
    ('*', 'AI', 'function block abbreviation'),
    ('*', 'AI2', 'function block abbreviation'),
    ('*', 'PID', 'function block abbreviation'),
    ('*', 'IS', 'function block abbreviation'),
    ('*', 'OS', 'function block abbreviation'),
    ('*', 'AR', 'function block abbreviation'),
    ('*', 'CLASSID', 'registry-script replacement'),
    ('*', 'PROGID', 'registry-script replacement'),
    ('*', 'VIPROGID', 'registry-script replacement'),
    ('*', 'TLBID', 'registry-script replacement'),
    ('*', 'THREADINGMODEL', 'registry-script replacement'),
    ('*', 'MODULE', 'registry-script replacement'),
    ('*', 'TYPELIB', 'resource type'),
    ('*', 'REGISTRY', 'resource type'),
    ('*', 'ERROR', 'default answer of a profile-string read'),
    ('fingerprint/fp.cpp', 'BEGIN', 'fingerprint file keyword'),
    ('fingerprint/fp.cpp', 'END', 'fingerprint file keyword'),
    ('fingerprint/fp.cpp', 'LIN', 'fingerprint file keyword'),
    ('fingerprint/fp.cpp', 'TEMP', 'fingerprint file keyword'),
    ('fingerprint/fp.cpp', 'DEBUG', 'fingerprint file keyword'),
    ('fingerprint/fp.cpp', 'CHECKSUM', 'fingerprint file keyword'),
    ('fingerprint/fp.cpp', 'SENSOR_IDENT', 'fingerprint file keyword'),
    ('fingerprint/fingerprintdialog.cpp', 'CAL', 'default extension of the fingerprint file dialog'),
    ('framework/model/devdescriptionloader.cpp', 'HART', 'protocol attribute of a description'),
    ('framework/model/devdescriptionloader.cpp', 'FFH1', 'protocol attribute of a description'),
    ('framework/model/devdescriptionloader.cpp', 'MODE', 'enumeration id of block modes'),
    ('framework/model/devparam.h', 'MODE', 'enumeration id of block modes'),
    ('framework/model/devvalue.cpp', 'ASCII', 'name of a character set in a message'),
    ('framework/xml/*', 'HART', 'protocol name in communication documents'),
    ('framework/xml/*', 'FFH1', 'protocol name in communication documents'),
    ('framework/xml/*', 'FFHSE', 'protocol name in communication documents'),
    ('framework/xml/*', 'FFSTDBLK', 'protocol name in communication documents'),
    ('framework/xml/*', 'PBDPV0', 'protocol name in communication documents'),
    ('framework/xml/*', 'PBDPV1', 'protocol name in communication documents'),
    ('framework/xml/*', 'FDT', 'root element of the FDT documents'),
    ('framework/xml/*', 'ORVFDT_SCHEMA_DIR', 'environment variable'),
    ('framework/xml/*', 'ORVFDT_XML_VALIDATE', 'environment variable'),
    ('framework/bo/dtmbo_fdt.cpp', '_NewEnum', 'member name of an automation collection'),
    ('dtm/core/QLM730.h', '_h', 'default-file suffix of the HART class'),
    ('dtm/core/QLM730.h', '_i', 'default-file suffix of the Beamlink2 class'),
    ('dtm/core/QLM730Migration.cpp', 'SENTYP', 'variable of HART 5 parameter files'),
    ('dtm/core/QLM730Migration.cpp', 'XFERFCT', 'variable of HART 5 parameter files'),
    ('dtm/core/QLM730Migration.cpp', 'EGUSRC', 'variable of HART 5 parameter files'),
    ('dtm/core/QLM730Migration.cpp', 'DVENTMAT', 'variable of HART 5 parameter files'),
    ('dtm/core/QLM730Migration.cpp', 'SEALTYP', 'variable of HART 5 parameter files'),
    ('dtm/core/QLM730Migration.cpp', 'SEALFF', 'variable of HART 5 parameter files'),
    ('dtm/core/QLM730Migration.cpp', 'SEALIMAT', 'variable of HART 5 parameter files'),
    ('dtm/core/QLM730Migration.cpp', 'CAPTYP', 'variable of HART 5 parameter files'),
    ('dtm/core/QLM730Migration.cpp', 'LFREQ', 'variable of HART 5 parameter files'),
    ('dtm/core/QLM730Migration.cpp', 'UXMTREGU', 'variable of HART 5 parameter files'),
    ('dtm/core/QLM730Migration.cpp', 'UXMTRVAR', 'variable of HART 5 parameter files'),
    ('dtm/core/QLM730Migration.cpp', 'LXMTREGU', 'variable of HART 5 parameter files'),
    ('dtm/core/QLM730Migration.cpp', 'LXMTRVAR', 'variable of HART 5 parameter files'),
    ('dtm/core/QLM730Migration.cpp', 'ALMLIMIT', 'variable of HART 5 parameter files'),
    ('dtm/core/QLM730Tree.cpp', 'LCD', 'caption of a navigation item'),
    ('dtm/core/QLM730PO2OCX.cpp', 'SETTINGS', 'caption of a navigation item'),
    ('dtm/core/QLM730PO2OCX.cpp', 'MESSAGES', 'caption of a navigation item'),
    ('dtm/pages/X730PreSettingPage.cpp', '_h', 'default-file suffix of the HART bus'),
    ('dtm/pages/X730PreSettingPage.cpp', '_f', 'default-file suffix of the fieldbus'),
    ('base/pages/FBCyclicLists.cpp', 'BLOCK_ERR', 'fieldbus parameter named behind a block prefix'),
    ('base/pages/FBCyclicLists.cpp', 'BLK_ERR_DESC', 'fieldbus parameter named behind a block prefix'),
    ('base/pages/InterfaceTestPage.cpp', 'XML', 'default extension of a file dialog'),
    ('dtm/pages/X730CharacterizationFile.cpp', 'CHR', 'default extension of a file dialog'),
    ('base/pages/LinkObject.cpp', 'UNDEFINED', 'text of an index cell'),
    ('base/pages/TrendFile.cpp', 'TRD', 'default extension of the trend file dialogs'),
    ('base/wizards/FacAccessCodeGenerate.cpp', 'TXT', 'default extension of the access-code file dialog'),
    ('base/fbviews/*', 'BLOCK_ERR', 'fieldbus parameter named behind a block prefix, and its box caption'),
    ('base/fbviews/*', 'BLK_ERR_DESC', 'fieldbus parameter named behind a block prefix, and its box caption'),
    ('base/fbviews/*', 'ARITH_TYPE', 'caption in a function-block diagram'),
    ('base/fbviews/*', 'BAL_TIME', 'caption in a function-block diagram'),
    ('base/fbviews/*', 'BKCAL_HYS', 'caption in a function-block diagram'),
    ('base/fbviews/*', 'BKCAL_IN', 'caption in a function-block diagram'),
    ('base/fbviews/*', 'BKCAL_IN_1', 'caption in a function-block diagram'),
    ('base/fbviews/*', 'BKCAL_IN_2', 'caption in a function-block diagram'),
    ('base/fbviews/*', 'BKCAL_OUT', 'caption in a function-block diagram'),
    ('base/fbviews/*', 'BKCAL_OUT_D', 'caption in a function-block diagram'),
    ('base/fbviews/*', 'BYPASS', 'caption in a function-block diagram'),
    ('base/fbviews/*', 'CAS_IN', 'caption in a function-block diagram'),
    ('base/fbviews/*', 'CAS_IN_D', 'caption in a function-block diagram'),
    ('base/fbviews/*', 'CHANNEL', 'caption in a function-block diagram'),
    ('base/fbviews/*', 'COMP_HI_LIM', 'caption in a function-block diagram'),
    ('base/fbviews/*', 'COMP_LO_LIM', 'caption in a function-block diagram'),
    ('base/fbviews/*', 'DISC', 'caption in a function-block diagram'),
    ('base/fbviews/*', 'FF_VAL', 'caption in a function-block diagram'),
    ('base/fbviews/*', 'FIELD_VAL', 'caption in a function-block diagram'),
    ('base/fbviews/*', 'FIELD_VAL_D', 'caption in a function-block diagram'),
    ('base/fbviews/*', 'IN', 'caption in a function-block diagram'),
    ('base/fbviews/*', 'IN_1', 'caption in a function-block diagram'),
    ('base/fbviews/*', 'IN_2', 'caption in a function-block diagram'),
    ('base/fbviews/*', 'IN_3', 'caption in a function-block diagram'),
    ('base/fbviews/*', 'IN_ARRAY', 'caption in a function-block diagram'),
    ('base/fbviews/*', 'IN_LO', 'caption in a function-block diagram'),
    ('base/fbviews/*', 'LOCKVAL', 'caption in a function-block diagram'),
    ('base/fbviews/*', 'LOW_CUT', 'caption in a function-block diagram'),
    ('base/fbviews/*', 'MIN_GOOD', 'caption in a function-block diagram'),
    ('base/fbviews/*', 'MODE', 'caption in a function-block diagram'),
    ('base/fbviews/*', 'OP_SELECT', 'caption in a function-block diagram'),
    ('base/fbviews/*', 'OUT', 'caption in a function-block diagram'),
    ('base/fbviews/*', 'OUT_1', 'caption in a function-block diagram'),
    ('base/fbviews/*', 'OUT_2', 'caption in a function-block diagram'),
    ('base/fbviews/*', 'OUT_ARRAY', 'caption in a function-block diagram'),
    ('base/fbviews/*', 'OUT_D', 'caption in a function-block diagram'),
    ('base/fbviews/*', 'OUT_HI_LIM', 'caption in a function-block diagram'),
    ('base/fbviews/*', 'OUT_LO_LIM', 'caption in a function-block diagram'),
    ('base/fbviews/*', 'PV', 'caption in a function-block diagram'),
    ('base/fbviews/*', 'PV_D', 'caption in a function-block diagram'),
    ('base/fbviews/*', 'PV_FTIME', 'caption in a function-block diagram'),
    ('base/fbviews/*', 'RANGE_HI', 'caption in a function-block diagram'),
    ('base/fbviews/*', 'RANGE_LO', 'caption in a function-block diagram'),
    ('base/fbviews/*', 'RCAS_IN', 'caption in a function-block diagram'),
    ('base/fbviews/*', 'RCAS_IN_D', 'caption in a function-block diagram'),
    ('base/fbviews/*', 'RCAS_OUT', 'caption in a function-block diagram'),
    ('base/fbviews/*', 'RCAS_OUT_D', 'caption in a function-block diagram'),
    ('base/fbviews/*', 'READBACK', 'caption in a function-block diagram'),
    ('base/fbviews/*', 'READBACK_D', 'caption in a function-block diagram'),
    ('base/fbviews/*', 'ROUT_IN', 'caption in a function-block diagram'),
    ('base/fbviews/*', 'ROUT_OUT', 'caption in a function-block diagram'),
    ('base/fbviews/*', 'SELECTED', 'caption in a function-block diagram'),
    ('base/fbviews/*', 'SELECT_TYPE', 'caption in a function-block diagram'),
    ('base/fbviews/*', 'SHED_OPT', 'caption in a function-block diagram'),
    ('base/fbviews/*', 'SIMULATE', 'caption in a function-block diagram'),
    ('base/fbviews/*', 'SIMULATE_D', 'caption in a function-block diagram'),
    ('base/fbviews/*', 'SP', 'caption in a function-block diagram'),
    ('base/fbviews/*', 'SP_D', 'caption in a function-block diagram'),
    ('base/fbviews/*', 'TRK_IN_D', 'caption in a function-block diagram'),
    ('base/fbviews/*', 'TRK_SCALE', 'caption in a function-block diagram'),
    ('base/fbviews/*', 'TRK_VAL', 'caption in a function-block diagram'),
]


# ------------------------------------------------------------------ tokens
class Tok:
    __slots__ = ('kind', 'text', 'line')

    def __init__(self, kind, text, line):
        self.kind, self.text, self.line = kind, text, line

    def __repr__(self):
        return '%s:%r@%d' % (self.kind, self.text, self.line)


STRING_PREFIX = re.compile(r'(u8|u|U|L)?(R)?"')
PUNCT3 = ('<<=', '>>=', '...', '->*')
PUNCT2 = ('::', '->', '&&', '||', '==', '!=', '<=', '>=', '++', '--', '<<', '>>', '+=', '-=', '*=', '/=',
          '%=', '&=', '|=', '^=', '.*')


def tokenize(text):
    """Identifiers, numbers, string literals and punctuation; comments, preprocessor lines and
    character literals are dropped."""
    toks = []
    i, n, line = 0, len(text), 1
    at_line_start = True
    while i < n:
        c = text[i]
        if c == '\n':
            line += 1
            i += 1
            at_line_start = True
            continue
        if c in ' \t\r\f\v':
            i += 1
            continue
        if at_line_start and c == '#':
            while i < n and text[i] != '\n':  # the directive with its continuations
                if text[i] == '\\' and i + 1 < n and text[i + 1] == '\n':
                    line += 1
                    i += 1
                i += 1
            continue
        at_line_start = False
        if text.startswith('//', i):
            while i < n and text[i] != '\n':
                i += 1
            continue
        if text.startswith('/*', i):
            j = text.find('*/', i + 2)
            j = n if j < 0 else j + 2
            line += text.count('\n', i, j)
            i = j
            continue
        m = STRING_PREFIX.match(text, i)
        if m and (m.start() == 0 or not (text[i - 1].isalnum() or text[i - 1] == '_')):
            start_line = line
            j = m.end()
            if m.group(2):  # raw string
                k = text.find('(', j)
                delim = ')' + text[j:k] + '"'
                e = text.find(delim, k + 1)
                e = n if e < 0 else e
                body = text[k + 1:e]
                i = min(n, e + len(delim))
            else:
                out = []
                while j < n and text[j] != '"':
                    if text[j] == '\\' and j + 1 < n:
                        out.append(text[j:j + 2])
                        j += 2
                        continue
                    if text[j] == '\n':
                        break
                    out.append(text[j])
                    j += 1
                body = ''.join(out)
                i = j + 1
            line += body.count('\n')
            toks.append(Tok('str', body, start_line))
            continue
        if c == "'":
            j = i + 1
            while j < n and text[j] != "'" and text[j] != '\n':
                j += 2 if text[j] == '\\' else 1
            i = j + 1
            continue
        if c.isalpha() or c == '_':
            j = i + 1
            while j < n and (text[j].isalnum() or text[j] == '_'):
                j += 1
            toks.append(Tok('id', text[i:j], line))
            i = j
            continue
        if c.isdigit():
            j = i + 1
            while j < n and (text[j].isalnum() or text[j] in '._\''):
                j += 1
            toks.append(Tok('num', text[i:j], line))
            i = j
            continue
        for p in PUNCT3 + PUNCT2:
            if text.startswith(p, i):
                toks.append(Tok('p', p, line))
                i += len(p)
                break
        else:
            toks.append(Tok('p', c, line))
            i += 1
    return toks


# ------------------------------------------------------------------ conditions
OPEN, CLOSE = '([{', ')]}'


def matching(toks, i):
    """Index after the bracket that closes toks[i]."""
    depth = 0
    for j in range(i, len(toks)):
        t = toks[j]
        if t.kind == 'p' and t.text in OPEN:
            depth += 1
        elif t.kind == 'p' and t.text in CLOSE:
            depth -= 1
            if depth == 0:
                return j + 1
    return len(toks)


def split_top(toks, op):
    parts, cur, depth = [], [], 0
    for t in toks:
        if t.kind == 'p' and t.text in OPEN:
            depth += 1
        elif t.kind == 'p' and t.text in CLOSE:
            depth -= 1
        if depth == 0 and t.kind == 'p' and t.text == op:
            parts.append(cur)
            cur = []
        else:
            cur.append(t)
    parts.append(cur)
    return parts


def condition(toks):
    """(buses where the condition can hold, buses where it can fail)."""
    parts = split_top(toks, '||')
    if len(parts) > 1:
        sets = [condition(p) for p in parts]
        return frozenset().union(*(s[0] for s in sets)), ALL.intersection(*(s[1] for s in sets))
    parts = split_top(toks, '&&')
    if len(parts) > 1:
        sets = [condition(p) for p in parts]
        return ALL.intersection(*(s[0] for s in sets)), frozenset().union(*(s[1] for s in sets))
    if not toks:
        return ALL, ALL
    if toks[0].kind == 'p' and toks[0].text == '!':
        yes, no = condition(toks[1:])
        return no, yes
    if toks[0].kind == 'p' and toks[0].text == '(' and matching(toks, 0) == len(toks):
        return condition(toks[1:-1])
    # [object (-> | . | ::)]* predicate ( )
    if len(toks) >= 3 and toks[-1].text == ')' and toks[-2].text == '(' and toks[-3].kind == 'id' and \
            toks[-3].text in PREDICATES:
        chain = toks[:-3]
        ok = all((k % 2 == 0 and t.kind == 'id') or (k % 2 == 1 and t.text in ('->', '.', '::'))
                 for k, t in enumerate(chain))
        if ok and len(chain) % 2 == 0:
            p = PREDICATES[toks[-3].text]
            return p, ALL - p
    return ALL, ALL


# ------------------------------------------------------------------ walking the code
class Walker:
    def __init__(self, toks, report):
        self.t = toks
        self.report = report  # (token, allowed buses)

    def text(self, i):
        return self.t[i].text if i < len(self.t) else None

    def statement_end(self, i):
        t = self.t
        if i >= len(t):
            return i
        w = t[i].text
        if t[i].kind == 'p' and w == '{':
            return matching(t, i)
        if t[i].kind == 'id':
            if w == 'if':
                j = i + 1
                if self.text(j) == 'constexpr':
                    j += 1
                j = matching(t, j)
                j = self.statement_end(j)
                if self.text(j) == 'else':
                    j = self.statement_end(j + 1)
                return j
            if w in ('for', 'while', 'switch'):
                return self.statement_end(matching(t, i + 1))
            if w == 'do':
                j = self.statement_end(i + 1)
                if self.text(j) == 'while':
                    j = matching(t, j + 1)
                return j + 1 if self.text(j) == ';' else j
            if w == 'try':
                j = self.statement_end(i + 1)
                while self.text(j) == 'catch':
                    j = self.statement_end(matching(t, j + 1))
                return j
        depth = 0
        for j in range(i, len(t)):
            x = t[j]
            if x.kind == 'p' and x.text in OPEN:
                depth += 1
            elif x.kind == 'p' and x.text in CLOSE:
                if depth == 0:
                    return j  # the end of an enclosing bracket
                depth -= 1
            elif depth == 0 and x.kind == 'p' and x.text == ';':
                return j + 1
        return len(t)

    def expression_end(self, i):
        """Index of the ',' ';' or closing bracket that ends the expression starting at i."""
        depth = 0
        for j in range(i, len(self.t)):
            x = self.t[j]
            if x.kind == 'p' and x.text in OPEN:
                depth += 1
            elif x.kind == 'p' and x.text in CLOSE:
                if depth == 0:
                    return j
                depth -= 1
            elif depth == 0 and x.kind == 'p' and x.text in (',', ';'):
                return j
        return len(self.t)

    def ternary_condition(self, q):
        """The tokens of the condition in front of the '?' at q."""
        depth = 0
        j = q - 1
        while j >= 0:
            x = self.t[j]
            if x.kind == 'p' and x.text in CLOSE:
                depth += 1
            elif x.kind == 'p' and x.text in OPEN:
                if depth == 0:
                    break
                depth -= 1
            elif depth == 0 and ((x.kind == 'p' and x.text in (',', ';', '=', '?', ':', '{', '}', '+=',
                                                                  '<<', 'return')) or
                                 (x.kind == 'id' and x.text == 'return')):
                break
            j -= 1
        return self.t[j + 1:q]

    def colon_of(self, q):
        depth, nested = 0, 0
        for j in range(q + 1, len(self.t)):
            x = self.t[j]
            if x.kind == 'p' and x.text in OPEN:
                depth += 1
            elif x.kind == 'p' and x.text in CLOSE:
                if depth == 0:
                    return None
                depth -= 1
            elif depth == 0 and x.text == '?':
                nested += 1
            elif depth == 0 and x.text == ':':
                if nested == 0:
                    return j
                nested -= 1
            elif depth == 0 and x.text in (';', ','):
                return None
        return None

    def walk(self, i, end, allowed):
        t = self.t
        while i < end:
            x = t[i]
            if x.kind == 'id' and x.text == 'if':
                j = i + 1
                if self.text(j) == 'constexpr':
                    j += 1
                if self.text(j) != '(':
                    i += 1
                    continue
                close = matching(t, j)
                yes, no = condition(t[j + 1:close - 1])
                self.walk(j + 1, close - 1, allowed)
                body_end = self.statement_end(close)
                self.walk(close, body_end, allowed & yes)
                i = body_end
                if self.text(i) == 'else':
                    else_end = self.statement_end(i + 1)
                    self.walk(i + 1, else_end, allowed & no)
                    i = else_end
                continue
            if x.kind == 'p' and x.text == '?':
                colon = self.colon_of(i)
                if colon is not None:
                    yes, no = condition(self.ternary_condition(i))
                    self.walk(i + 1, colon, allowed & yes)
                    e = min(self.expression_end(colon + 1), end)
                    self.walk(colon + 1, e, allowed & no)
                    i = e
                    continue
            if x.kind == 'str':
                self.report(x, allowed)
            i += 1


# ------------------------------------------------------------------ the check
def description_names(folder):
    names = {}
    for bus, f in DESCRIPTION_FILE.items():
        root = parse_file(os.path.join(folder, f))
        names[bus] = {p.get('name') for p in root.iter(DD + 'Parameter')} | \
                     {a.get('name') for a in root.iter(DD + 'Alias')}
    return names


def source_files(root):
    for top in SOURCE_FOLDERS:
        base = os.path.join(root, top)
        for dirpath, dirnames, filenames in os.walk(base):
            dirnames.sort()
            for f in sorted(filenames):
                if f.endswith(('.cpp', '.h')):
                    path = os.path.join(dirpath, f)
                    yield os.path.relpath(path, root).replace(os.sep, '/'), path


def excepted(rel, word):
    return any(w == word and fnmatch.fnmatch(rel, pattern) for pattern, w, _ in EXCEPTIONS)


def check_sources(root, names, warn=None):
    faults = []
    known = set().union(*names.values())
    for pattern, word, reason in EXCEPTIONS:
        if word in known:
            faults.append('exception %s (%s) is a parameter name: it would hide a use' % (word, reason))
    used = set()
    for rel, path in source_files(root):
        with open(path, encoding='utf-8', errors='replace') as fh:
            toks = tokenize(fh.read())

        def report(tok, allowed, rel=rel):
            word = tok.text
            if not NAME.fullmatch(word):
                return
            for pattern, w, _ in EXCEPTIONS:
                if w == word and fnmatch.fnmatch(rel, pattern):
                    used.add((pattern, w))
                    return
            buses = allowed or ALL  # code no bus reaches: any description
            if not any(word in names[b] for b in buses):
                if buses == ALL:
                    what = 'is in no device description'
                else:
                    what = 'is not in the %s description' % ' or '.join(BUS_NAME[b] for b in BUS_ORDER if b in buses)
                faults.append('%s:%d: "%s" %s' % (rel, tok.line, word, what))

        Walker(toks, report).walk(0, len(toks), ALL)
    for pattern, word, reason in EXCEPTIONS:
        if pattern != '*' and (pattern, word) not in used and warn:
            warn('warning: exception %s for %s no longer occurs' % (word, pattern))
    return faults


# ------------------------------------------------------------------ self test
SELF_TEST = {
    'dtm/core/status.cpp': '''
// "NOSUCHNAME" in a comment is no use; nor /* "NOSUCHNAME" */ or a character like '"'.
#include "dtm/core/NOSUCHNAME.h"
#define LIST "NOSUCHNAME" \\
    "NOSUCHNAME"
void Status(Doc& doc, Doc* pDoc)
{
    BYTE b;
    doc.GetVariable("SENPLT", &b);
    doc.GetVariable("NOSUCH_1", &b);  // fault
    if (doc.IsRunningWithFFh1()) {
        doc.GetStringVariable("DEVSERNUM", text);
    } else {
        doc.GetStringVariable("DEVSERNUM", text);  // fault
        doc.GetVariable("DIAGER", &b);
    }
    if (!pDoc->IsRunningWithFFh1())
        pDoc->GetVariable("FD_FAIL_MAP", &l);  // fault
    else
        pDoc->GetVariable("FD_FAIL_MAP", &l);
    const char* name = doc.IsRunningWithFFh1() ? "PRIM_EU100" : "PRIM_EU0";  // fault: PRIM_EU0
    doc.GetVariable(doc.IsRunningWithFFh1() ? "CONGAIN" : "DIAGER", &f);  // fault: CONGAIN
    doc.GetVariable((doc.IsRunningWithFFh1()) ? "DIAGNOSIS" : "DIAGER_EXT", &f);
    if (doc.IsRunningWithFFh1() && doc.ConnectedToXmtr()) {
        doc.GetVariable("ALMLEVEL", &b);  // fault
    }
    if (doc.IsRunningWithFFh1() || doc.IsRunningWithHART())
        doc.GetVariable("DIAGER", &b);
    else
        doc.GetVariable("DIAGNOSIS", &b);  // fault
    if (doc.IsRunningWithFFh1()) {
    } else if (doc.IsRunningWithHART()) {
        doc.GetVariable("ONLY_BL2", &b);  // fault
        for (int i = 0; i < 3; ++i)
            if (x)
                doc.GetVariable("ONLY_HART", &b);
    } else {
        doc.GetVariable("ONLY_HART", &b);  // fault
        doc.GetVariable("ONLY_BL2", &b);
    }
    doc.GetVariable("DIAGNOSIS", &b);
    doc.CheckFBlockMode(2, "OOS");
    static const char* const kList[] = {"SERNO", "_DTMClassification", "_NOSUCH"};  // fault: _NOSUCH
    auto s = R"x(RAWNAME)x";  // fault: RAWNAME
    CString mixed = "DeviceId";
    CString text = "SENPLT " "NOSUCH_2";  // fault: NOSUCH_2
}
''',
}


def expected_faults(text):
    """(line, name) of the uses the self-test sources mark with a comment "fault" (": NAME" when
    the line holds more than one literal)."""
    out = set()
    for number, line in enumerate(text.split('\n'), 1):
        m = re.search(r'// fault(?:: (\S+))?$', line)
        if m:
            out.add((number, m.group(1) or re.search(r'"([A-Z_][A-Za-z0-9_]*)"', line).group(1)))
    return out


def self_test(folder):
    names = description_names(folder)
    # Names on one of the two HART-style buses only, to see the else-if chain narrow the buses.
    names['hart'] = names['hart'] | {'ONLY_HART'}
    names['bl2'] = names['bl2'] | {'ONLY_BL2'}
    failed = []
    with tempfile.TemporaryDirectory() as root:
        for rel, text in SELF_TEST.items():
            path = os.path.join(root, rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, 'w', encoding='utf-8') as fh:
                fh.write(text)
        faults = check_sources(root, names)
    got = set()
    for f in faults:
        m = re.match(r'dtm/core/status\.cpp:(\d+): "([^"]+)"', f)
        if not m:
            failed.append('unexpected fault: ' + f)
            continue
        got.add((int(m.group(1)), m.group(2)))
    want = set().union(*(expected_faults(t) for t in SELF_TEST.values()))
    for miss in sorted(want - got):
        failed.append('expected a fault for %s on line %d' % (miss[1], miss[0]))
    for extra in sorted(got - want):
        failed.append('unexpected fault for %s on line %d' % (extra[1], extra[0]))
    hidden = dict(names)
    hidden['hart'] = hidden['hart'] | {'OOS'}
    with tempfile.TemporaryDirectory() as root:
        if not any('exception OOS' in f for f in check_sources(root, hidden)):
            failed.append('an exception that is a parameter name is not reported')
    return failed


def main():
    if len(sys.argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    folder, root = sys.argv[1], sys.argv[2]
    if '--self-test' in sys.argv[3:]:
        faults = self_test(folder)
    else:
        faults = check_sources(root, description_names(folder), warn=lambda w: print(w, file=sys.stderr))
    for f in faults:
        print(f)
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main())
