#!/usr/bin/env python3
"""Cross-file consistency of the product folder's device descriptions, parameter files and
satellite resource file.

usage: check_product.py PRODUCT_DIR            check the folder, exit 1 with a list of faults
       check_product.py PRODUCT_DIR --self-test  break the files in memory and make sure each
                                                 fault is reported
Only the standard library is used.
"""
import copy
import datetime
import os
import re
import struct
import sys
import xml.etree.ElementTree as ET
import xml.parsers.expat

DD = '{urn:orvfdt:devicedescription:1}'
PF = '{urn:orvfdt:dtmparameter:1}'
DI = '{urn:orvfdt:dtminformation:1}'
NV = '{urn:orvfdt:dtmnavigation:1}'
DC = '{urn:orvfdt:dtmdocumentation:1}'


def parse_xml(data):
    """The root element of a document. A document type declaration is refused by the parser itself,
    in whatever encoding the bytes come, before ElementTree (which would expand internal entities)
    sees the document."""
    if isinstance(data, str):
        data = data.encode('utf-8')
    probe = xml.parsers.expat.ParserCreate()

    def doctype(*_):
        raise ET.ParseError('a document type declaration is not allowed: line %d' % probe.CurrentLineNumber)
    probe.StartDoctypeDeclHandler = doctype
    probe.SetParamEntityParsing(xml.parsers.expat.XML_PARAM_ENTITY_PARSING_NEVER)
    try:
        probe.Parse(data, True)
    except xml.parsers.expat.ExpatError as e:
        raise ET.ParseError(str(e)) from None
    return ET.fromstring(data)


def parse_file(path):
    with open(path, 'rb') as fh:
        return parse_xml(fh.read())


# eDataStorageType: fixed device size (None: given by the size attribute)
SIZES = {
    'DataReal': 4, 'DataInt': 2, 'DataLong': 4, 'DataInt24': 3, 'PackedAc08': 6, 'PackedAc16': 12,
    'PackedAc32': 24, 'DataByte1': 1, 'DataByte2': 2, 'DataByte3': 3, 'DataByte4': 4, 'DataByte5': 5,
    'DataByte6': 6, 'DataByte7': 7, 'DataByte8': 8, 'DataByte9': 9, 'DataByte10': 10, 'DataByte12': 12,
    'DataByte14': 14, 'DataByte16': 16, 'DataByte18': 18, 'DataByte20': 20, 'DataByte24': 24,
    'DataByte25': 25, 'DataByte28': 28, 'DataByte32': 32, 'DataByte48': 48, 'DataByte52': 52,
    'DataByte128': 128, 'DataNOBYTE': 0, 'DataChar6': 6, 'DataChar8': 8, 'DataChar9': 9,
    'DataChar12': 12, 'DataChar14': 14, 'DataChar16': 16, 'DataChar32': 32, 'DataChar96': 96,
    'DataDate1': 3, 'dtI1': 1, 'dtI2': 2, 'dtI4': 4, 'dtUi1': 1, 'dtUi2': 2, 'dtUi4': 4, 'dtR4': 4,
    'dtEnumeration': 1, 'dtBoolean': 1, 'dtString': None, 'dtBinhex': None, 'dtDate': 7,
}
INT_RANGES = {
    'DataByte1': (0, 255), 'dtUi1': (0, 255), 'dtEnumeration': (0, 255), 'dtBoolean': (0, 1),
    'dtI1': (-128, 127), 'DataInt': (-32768, 32767), 'dtI2': (-32768, 32767), 'dtUi2': (0, 65535),
    'DataInt24': (0, 0xFFFFFF), 'DataLong': (-2**31, 2**31 - 1), 'dtI4': (-2**31, 2**31 - 1),
    'dtUi4': (0, 2**32 - 1),
}
PACKED = {'PackedAc08': 8, 'PackedAc16': 16, 'PackedAc32': 32}
CHARS = {'DataChar6': 6, 'DataChar8': 8, 'DataChar9': 9, 'DataChar12': 12, 'DataChar14': 14,
         'DataChar16': 16, 'DataChar32': 32, 'DataChar96': 96}
FLOATS = {'DataReal', 'dtR4'}
DATES = {'DataDate1', 'dtDate'}
PACKED_ALPHABET = set('@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_ !"#$%&\'()*+,-./0123456789:;<=>?')

CLASSES = {
    'byte': {'DataByte1', 'dtUi1', 'dtEnumeration'},
    'int16': {'DataInt', 'dtI2', 'dtUi2'},
    'int32': {'DataLong', 'dtI4', 'dtUi4'},
    'float': FLOATS,
    'string': set(PACKED) | set(CHARS) | {'dtString'},
    'date': DATES,
    'bytes': {t for t in SIZES if t.startswith('DataByte') and t != 'DataByte1'} | {'dtBinhex'},
}


def storage_class(storage):
    for k, v in CLASSES.items():
        if storage in v:
            return k
    return None


def integer(text):
    return int(text, 16) if text.lower().startswith('0x') else int(text)


def cmd_name(number, index):
    return '0x%x' % ((number << 8) | (index or 0))


# ------------------------------------------------------------------ names the system uses per bus
def seq(fmt, n):
    return [fmt % i for i in range(n)]


CONNECT_UPLOAD = ['SENPLT', 'SERNO', 'MODELCODE', 'WPROTECT', 'TAGNMB', 'FW_REV_EXT', 'FINASS', 'REVMIN',
                  'DIAGER', 'NUMPAIRS', 'TAGNMBL', 'CONFIGMODE', 'LCURRMODE', 'ALMLEVEL']
DIAGNOSIS_RELOAD = ['STAT1', 'STAT2', 'DIAGER', 'DIAGER1', 'NAMURSTATUS', 'DIAGER_EXT']
SIL_UPLOAD = ['SMOOTHDMP', 'SMOOTHDED', 'ZEROSPCLM', 'ZEROBASIC', 'ZEROCORR', 'ZEROSPCLOFF', 'URV', 'LRV',
              'CHARPV', 'DAMPING', 'NUMCFMBLK'] + seq('CONFIRM_BLK%d', 8)
FACTORY_WRITE = ['FINASS', 'SENPLT', 'MFGDAT', 'EGUUSL', 'MINSPAN', 'LSL', 'USL', 'SMOOTHDED', 'SMOOTHDMP',
                 'LWL', 'UWL', 'MODELCODE', 'DEVID', 'CALPTPAIRS', 'CAL_XVAL0', 'CAL_YVAL0', 'CAL_XVAL1',
                 'CAL_YVAL1', 'FACSET']
MIGRATED = ['ALMLEVEL', 'FAULTS', 'FSCTRL', 'FSLEVEL', 'EGUUSL', 'EGUULRV', 'EGUDEST', 'OUT_UNIT', 'CHARPV']

# expected storage class of what the system reads, per bus family
NONFF_TYPES = {
    'byte': ['SENPLT', 'WPROTECT', 'CONFIGMODE', 'NUMPAIRS', 'REVMIN', 'FW_REV', 'HDWRREV', 'LCURRMODE',
             'POLL_ADDR', 'OUT_UNIT', 'OUT_DECPT', 'MEAS2EGU', 'EGUULRV', 'EGUDEST', 'EGUUSL', 'MEATASK',
             'DENEGU', 'CHARPV', 'FAULTS', 'FSCTRL', 'DISPLAY', 'LKEYS', 'LCDCFG', 'LCDCTRAST', 'STAT1',
             'STAT2', 'DIAGER', 'DIAGER1', 'NAMURSTATUS', 'SILMODE', 'SILMODESET', 'ZEROSPCLM', 'ZXMTREGU',
             'FACZXMTREGU', 'CALPTPAIRS', 'RCHGFLG', 'SPV_ZERO', 'FACSET', 'RSTATUS', 'WD_STATE', 'WAITTIME',
             'PNODE', 'COMMSTATE', 'MNU_NBR', 'MEAS1EGU', 'RXMTREGU', 'LCPSET', 'UCPSET', 'LSENTPU',
             'USENTPU', 'DEVTYPEID', 'NUMCFMBLK', 'DISHEAD', 'NPRESS', 'FLFAC', 'HEADMAT', 'TUBEMAT', 'FLTYP',
             'FLMAT', 'SENIMAT', 'SEALMAT', 'SENFF', 'PROCONN', 'DIAEXT', 'DISMAT'] + seq('YVAL%d', 32),
    'int32': ['FW_REV_EXT', 'FINASS', 'DEVID', 'SERNO', 'HRTFWREV', 'LIFETIME'],
    'int16': ['SMOOTHDMP', 'EPRODNUM', 'NODETIME', 'MA_FS', 'MA_OFF', 'MA_ADJ'] + seq('XVAL%d', 32),
    'float': ['URV', 'LRV', 'DAMPING', 'MEAS1', 'MEAS2', 'MEAS3', 'RAWINP', 'PV_MA', 'PV_EQ', 'PV_PERC',
              'FORCE_EQ', 'OUT_EU0', 'OUT_EU100', 'USL', 'LSL', 'MINSPAN', 'LWL', 'UWL', 'GRAVITY', 'DISLEN',
              'DISVOL', 'DISWEI', 'DISPDIAM', 'SUSPLEN', 'DISP_LRP', 'DISPMLEN', 'UPDEN', 'LOWDEN', 'CONGAIN',
              'CONOFFS', 'HYSTERESIS', 'HIHI_LIM', 'HI_LIM', 'LO_LIM', 'LOLO_LIM', 'FSLEVEL', 'FPV_CL',
              'TPV_ZERO', 'TPV_GAIN', 'ZEROPT', 'FACZEROPT', 'ZEROBASIC', 'ZEROCORR', 'ZEROSPCLOFF',
              'SMOOTHDED', 'LSENTP', 'USENTP', 'LCPSET2', 'UCPSET2', 'EGUFAC', 'EGUOFF', 'SECFAC',
              'SECOFF'] + seq('CAL_XVAL%d', 2) + seq('CAL_YVAL%d', 2),
    'string': ['TAGNMB', 'TAGNME', 'MSG', 'TAGNMBL', 'MODELCODE', 'DISPMCODE', 'ECEPINFO', 'DEVNAM', 'LOCATE',
               'EGUDESC', 'OUT_UNIT_DESC', 'MENU_ID', 'MNU_TXT', 'EGUNAM', 'EGUNAM2', '_DTMClassification',
               '_DTMDevtype'] + seq('CONFIRM_BLK%d', 8),
    'date': ['TAGDATE', 'MFGDAT', 'ECALDATE'],
    'bytes': ['DIAGER_EXT', 'ALMLEVEL'],
}
NONFF_OTHER = ['RESET', 'SLFTEST', 'MABURN']          # saved as the cache holds them
FF_TYPES = {
    'string': ['FW_REV', 'SERNO', 'DEVSERNUM', 'DeviceId', 'HDWRREV', 'PdTag', 'MODELCODE', 'MSG', 'MSG2',
               'MSG3', 'MSG4', 'MSG5', 'ECEPINFO', 'EGUDESC', 'OUT_UNIT_DESC', 'DISPMCODE',
               '_DTMClassification', '_DTMDevtype', 'TAGNMB'],
    'int16': ['OUT_UNIT', 'MEAS2EGU', 'EGUDEST', 'EGUULRV', 'EGUUSL', 'MEATASK', 'DENEGU', 'MEAS1EGU',
              'IO_OPTS', 'STATUS_OPTS', 'SMOOTHDMP', 'EPRODNUM', 'NODETIME', '_NumberOfLinkObjects'],
    'int32': ['FD_FAIL_MAP', 'FD_CHECK_MAP', 'FD_OFFSPEC_MAP', 'FD_MAINT_MAP', 'FD_FAIL_ACTIVE',
              'FD_CHECK_ACTIVE', 'FD_OFFSPEC_ACTIVE', 'FD_MAINT_ACTIVE', '_FirstFBlockIndex', '_FBCount',
              'FINASS', 'DEVID'],
    'byte': ['WPROTECT', 'CONFIGMODE', 'SENPLT', 'CHARPV', 'NUMPAIRS', 'DISPLAY', 'LKEYS', 'LCDCFG',
             'LCDCTRAST', 'OUT_DECPT', 'RESTART', 'RESET', 'RSTATUS', 'SPV_ZERO', 'FACSET', 'WD_STATE',
             'ZEROSPCLM', 'WAITTIME', 'PNODE', 'COMMSTATE', 'SILMODE', 'CALPTPAIRS', 'DISHEAD', 'NPRESS',
             'FLFAC', 'HEADMAT', 'TUBEMAT', 'FLTYP', 'FLMAT', 'SENIMAT', 'SEALMAT', 'SENFF', 'PROCONN',
             'DIAEXT', 'DISMAT', 'ThisNode'],
    'float': ['URV', 'LRV', 'DAMPING', 'MEAS1', 'MEAS2', 'MEAS3', 'RAWINP', 'PV_EQ', 'FORCE_EQ', 'OUT_EU0',
              'OUT_EU100', 'PRIM_EU0', 'PRIM_EU100', 'USL', 'LSL', 'MINSPAN', 'LWL', 'UWL', 'GRAVITY',
              'DISLEN', 'DISVOL', 'DISWEI', 'DISPDIAM', 'SUSPLEN', 'DISP_LRP', 'DISPMLEN', 'UPDEN', 'LOWDEN',
              'ALARM_HYS', 'HIHI_LIM', 'HI_LIM', 'LO_LIM', 'LOLO_LIM', 'FACZEROPT', 'ZEROBASIC', 'ZEROCORR',
              'ZEROSPCLOFF', 'SMOOTHDED', 'LSENTP', 'USENTP'] + seq('XVAL%d', 32) + seq('YVAL%d', 32),
    'date': ['MFGDAT', 'ECALDATE'],
    'bytes': ['DIAGNOSIS'],
}
# buffer reads with a fixed room (bytes of text or data)
NONFF_ROOM = {'DIAGER_EXT': 11, 'ALMLEVEL': 32, 'EGUDESC': 10, 'OUT_UNIT_DESC': 10, 'MENU_ID': 35,
              'TAGNMB': 35, 'TAGNME': 35, 'TAGNMBL': 35, 'MODELCODE': 35, 'ECEPINFO': 35, 'MSG': 35}
FF_ROOM = {'DIAGNOSIS': 14, 'FW_REV': 19, 'EGUDESC': 10, 'OUT_UNIT_DESC': 10}

STD_BLOCK = ['BlockTag', 'MODE_BLK.Target', 'MODE_BLK.Actual', 'BLOCK_ERR', 'BLK_ERR_DESC']


def vs(*names):
    out = []
    for n in names:
        out += [n + '.Value', n + '.Status']
    return out


BLOCK_PATHS = {
    1: ['Manufacturer', 'DeviceType', 'DeviceRevision', 'DDRevision'],
    2: vs('Primary_Value', 'Sensor_Temp', 'Electronic_Temp') + ['Raw_Value', 'Force_Equivalent',
                                                                'Primary_Value_Range.Units'],
    3: vs('Pv', 'Out', 'Field_Val') + ['Channel', 'Out_Scale.Units', 'Xd_Scale.Units'],
    4: vs('Pv', 'Out', 'Field_Val') + ['Channel', 'Out_Scale.Units', 'Xd_Scale.Units'],
    5: vs('Pv', 'Out', 'Cas_In', 'Rcas_In', 'In', 'Bkcal_In', 'Rout_In', 'Trk_In_D', 'Trk_Val', 'FF_Val',
          'Bkcal_Out', 'Rcas_Out', 'Setpoint', 'Rout_Out') + ['Pv_Scale.Units', 'Out_Scale.Units',
                                                              'FF_Scale.Units', 'Trk_Scale.Units'],
    6: vs('Out', 'IN_1', 'IN_2', 'IN_3', 'IN_4') + ['Disable_%d.Value' % i for i in range(1, 5)] +
       ['Selected.Value', 'Op_Select.Value', 'Select_Type', 'Min_Good', 'Status_Opts'],
    7: vs('Out_1', 'Out_2', 'Cas_In', 'Bkcal_In_1', 'Bkcal_In_2', 'Bkcal_Out', 'Setpoint') +
       ['InArray', 'OutArray', 'LockVal'],
    8: vs('Pv', 'Out', 'In', 'In_Lo', 'In_1', 'In_2', 'In_3') + ['Pv_Scale.Units', 'Out_Range.Units'],
}
FF_DEVICE_LEVEL = ['LinkObject[1].ServiceOperation', 'LinkObject[1].LocalIndex', 'LinkObject[1].RemoteIndex',
                   'LinkObject[1].VCRNumber', 'LinkObject[1].StaleCountLimit']

# files the DTM names or builds (the default files from the preset and model texts and bus suffixes)
PRODUCT_FILES = {
    'qlm730hartdevparameter.xml': 'devdescription.xsd', 'qlm730beamlink2devparameter.xml': 'devdescription.xsd',
    'qlm730ffdevparameter.xml': 'devdescription.xsd',
    'qlm730HartDtmParameter.xml': 'parameterfile.xsd', 'qlm730Beamlink2DtmParameter.xml': 'parameterfile.xsd',
    'qlm730hartDtmInformation.xml': 'dtminformation.xsd', 'qlm730beamlink2DtmInformation.xml': 'dtminformation.xsd',
    'qlm730hartdocumentation.xml': 'documentation.xsd', 'qlm730navigation.xml': 'navigation.xsd',
}
DEFAULT_FILES = {  # file -> (bus, sensor code)
    'def734sa_h': ('hart', 12), 'def734sa_i': ('bl2', 12),
    'def734SA_h': ('hart', 12), 'def734SB_h': ('hart', 18), 'def734SA_i': ('bl2', 12), 'def734SB_i': ('bl2', 18),
    'def734SA': ('bl2', 12), 'def734SB': ('bl2', 18), 'def734SA_f': ('ff', 12), 'def734SB_f': ('ff', 18),
}
SATELLITE = 'orvfdtqlm730.en.xml'  # the English satellite resource library
SENSOR_VARIANTS = 27818, 27895, 28641      # variant names, presets, classification by sensor code
SAME_CONTENT = [('def734sa_h', 'def734SA_h'), ('def734sa_i', 'def734SA_i'), ('def734SA', 'def734SA_i'),
                ('def734SB', 'def734SB_i')]
BUS_CATEGORY = {'hart': 2, 'bl2': 8, 'ff': 3}
DESCRIPTION_FILE = {'hart': 'qlm730hartdevparameter.xml', 'bl2': 'qlm730beamlink2devparameter.xml',
                    'ff': 'qlm730ffdevparameter.xml'}
BUS_GUID = {'hart': '{036D1498-387B-11D4-86E1-00E0987270B9}', 'bl2': '{e0c4ef39-1cb7-4e15-8b6f-f4cd5e290f2d}'}


# ------------------------------------------------------------------ model of one description
class Description:
    def __init__(self, bus, root):
        self.bus = bus
        self.root = root
        self.params = {}
        self.aliases = {}
        self.commands = {}
        for p in root.iter(DD + 'Parameter'):
            self.params.setdefault(p.get('name'), p)
        for a in root.iter(DD + 'Alias'):
            self.aliases[a.get('name')] = a.get('target')
        for c in root.iter(DD + 'Command'):
            self.commands.setdefault(c.get('name'), c)

    def resolve(self, name):
        name = self.aliases.get(name, name)
        return self.params.get(name)

    def device_storage(self, p):
        return p.get('devicestorage') or p.get('storage')

    def default_of(self, name):
        p = self.resolve(name)
        return None if p is None else p.get('defaultvalue')


def parse_value(kind, storage, text, size, maxlen=None):
    """Returns (value, error)."""
    try:
        if kind == 'string':
            if storage in PACKED:
                if len(text) > PACKED[storage] or not set(text) <= PACKED_ALPHABET:
                    return None, 'not %d packed-ASCII characters' % PACKED[storage]
            elif storage in CHARS:
                if len(text.encode('latin-1')) > CHARS[storage]:
                    return None, 'longer than %d bytes' % CHARS[storage]
            elif storage == 'dtString' and size and len(text.encode('utf-8')) > size:
                return None, 'longer than %d bytes' % size
            if maxlen is not None and len(text) > maxlen:
                return None, 'longer than maxLength %d' % maxlen
            return text, None
        if kind == 'date':
            return datetime.date.fromisoformat(text), None
        if kind == 'bytes':
            parts = text.split(' ') if text else []
            if any(not re.fullmatch('[0-9A-F]{2}', x) for x in parts):
                return None, 'not hexadecimal byte pairs'
            if len(parts) > size or (storage != 'dtBinhex' and len(parts) != size):
                return None, '%d bytes for a size of %d' % (len(parts), size)
            return bytes(int(x, 16) for x in parts), None
        if storage in FLOATS:
            v = float(text)
            struct.pack('>f', v)
            return v, None
        v = int(text)
        lo, hi = INT_RANGES.get(storage, (None, None))
        if lo is not None and not lo <= v <= hi:
            return None, 'outside the range of %s' % storage
        return v, None
    except (ValueError, OverflowError, UnicodeEncodeError) as e:
        return None, str(e)


def kind_for(storage):
    c = storage_class(storage)
    return {'string': {'string'}, 'date': {'date'}, 'bytes': {'bytes'}}.get(c, {'number', 'index'})


def check_parameters(d, err):
    seen = set()
    for p in d.root.iter(DD + 'Parameter'):
        n = p.get('name')
        where = '%s %s' % (d.bus, n)
        if n in seen or n in d.aliases:
            err('%s: name given twice' % where)
        seen.add(n)
        st, dev = p.get('storage'), d.device_storage(p)
        size = int(p.get('size'))
        fixed = SIZES.get(dev)
        if dev not in SIZES or st not in SIZES:
            err('%s: storage %s/%s unknown' % (where, st, dev))
            continue
        if fixed is not None and size != fixed:
            err('%s: size %d, %s takes %d' % (where, size, dev, fixed))
        if fixed is None and size <= 0:
            err('%s: %s needs a size' % (where, dev))
        if dev != st and dev != 'DataNOBYTE' and storage_class(dev) != storage_class(st) and \
                not (st == 'DataLong' and dev == 'DataInt24'):
            err('%s: devicestorage %s does not fit storage %s' % (where, dev, st))
        kind = p.get('valuekind')
        if kind not in kind_for(st):
            err('%s: valuekind %s does not fit %s' % (where, kind, st))
        maxlen = int(p.get('maxLength')) if p.get('maxLength') else None
        val = None
        if p.get('defaultvalue') is not None:
            val, e = parse_value(kind, st, p.get('defaultvalue'), size or 10**6, maxlen)
            if e:
                err('%s: default value %r: %s' % (where, p.get('defaultvalue'), e))
        for lim, op in (('lowerLimit', lambda v, l: v >= l), ('upperLimit', lambda v, l: v <= l)):
            if p.get(lim) is not None and isinstance(val, (int, float)) and not op(val, float(p.get(lim))):
                err('%s: default value outside %s %s' % (where, lim, p.get(lim)))
        if p.get('unitparam') and d.resolve(p.get('unitparam')) is None:
            err('%s: unit parameter %s missing' % (where, p.get('unitparam')))
        if d.bus == 'ff':
            b, path = int(p.get('block', -1)), p.get('path')
            expect = ('Block[%d].%s' % (b, path)) if b > 0 else path
            if n != expect:
                err('%s: name does not match block %s and path %s' % (where, b, path))
            if p.get('enum') and p.get('enum') != 'MODE' and \
                    p.get('enum') not in {e.get('id') for e in d.root.iter(DD + 'Enumeration')}:
                err('%s: enumeration %s missing' % (where, p.get('enum')))
            continue
        # HART and Beamlink2: device parameters need commands, and the commands must carry them
        if dev == 'DataNOBYTE':
            if p.get('read') or p.get('write'):
                err('%s: a DTM-held value has commands' % where)
            continue
        if not p.get('read') and not p.get('write'):
            err('%s: neither read nor written by any command' % where)
        status = d.root.find(DD + 'ResponseStatus')
        status_names = {status.get('responseCode'), status.get('deviceStatus')} if status is not None else set()
        for attr, lay, tags in (('read', 'ReadParams', ('Param',)), ('write', 'WriteParams', ('Param', 'Trigger'))):
            cn = p.get(attr)
            if not cn:
                continue
            c = d.commands.get(cn)
            if c is None:
                err('%s: %s command %s missing' % (where, attr, cn))
                continue
            if attr == 'read' and n in status_names:
                continue
            node = c.find(DD + lay)
            carried = [e for e in (list(node) if node is not None else [])
                       if e.tag[len(DD):] in tags and e.get('name') == n]
            if not carried:
                err('%s: %s command %s does not carry it' % (where, attr, cn))
            if attr == 'write' and c.get('issecure') == 'true' and p.get('download') not in ('nodownload', 'nodownloadcmd'):
                err('%s: written by a factory command but downloaded' % where)
        if not p.get('read') and p.get('upload') != 'nouploadcmd':
            err('%s: no read command but upload %s' % (where, p.get('upload', 'uploadEveryTime')))
        if not p.get('write') and p.get('download') not in ('nodownloadcmd', 'nodownload'):
            err('%s: no write command but download %s' % (where, p.get('download', 'onlyIfChanged')))
    for a, t in d.aliases.items():
        if t not in d.params:
            err('%s alias %s: target %s missing' % (d.bus, a, t))


def element_span(d, e, where, err):
    tag = e.tag[len(DD):]
    pos = int(e.get('position')) if e.get('position') is not None else None
    if tag == 'Param':
        p = d.params.get(e.get('name'))
        if p is None:
            err('%s: parameter %s missing' % (where, e.get('name')))
            return None
        if d.device_storage(p) == 'DataNOBYTE':
            err('%s: DTM-held %s in a command' % (where, e.get('name')))
        return pos, int(p.get('size'))
    if tag in ('Const', 'Address'):
        return pos, int(e.get('size'))
    if tag == 'Value':
        return pos, SIZES[e.get('storage')]
    if tag in ('Function', 'Option', 'Length', 'Mode'):
        return pos, 1
    if tag == 'Data':
        return pos, int(e.get('maxsize'))
    return None


def in_use(number, index, numpairs=32, confirmation=True):
    """The device's answer whether a checked command is in use, with the per-class overrides."""
    if number in (197, 198) and index < numpairs:
        return True
    if number == 226:
        return True
    if number == 130 and index in (0x21, 0x24, 0x91, 0x92):
        return True
    if number == 131 and index == 0x24:
        return True
    if number == 136 and confirmation:
        return True
    return number in (208, 209) or (number == 198 and index == 0x60)


def check_commands(d, err):
    seen = set()
    for c in d.root.iter(DD + 'Command'):
        n = c.get('name')
        num, idx = int(c.get('number')), c.get('index')
        idx = int(idx) if idx is not None else None
        where = '%s command %s' % (d.bus, n)
        if n in seen:
            err('%s: given twice' % where)
        seen.add(n)
        if n != cmd_name(num, idx):
            err('%s: name does not match number %d and index %s' % (where, num, idx))
        if c.get('checknotinuse') == 'true' and not in_use(num, idx or 0):
            err('%s: the device never reports it in use' % where)
        if num in (130, 131, 136, 197, 198, 208, 209, 226) and c.get('checknotinuse') != 'true':
            err('%s: its use depends on the device but checknotinuse is not set' % where)
        for lay, length_attr in (('WriteParams', 'reqlength'), ('ReadParams', 'replylength')):
            length = int(c.get(length_attr))
            first = 1 if idx is not None else 0
            if idx is not None and length < 1:
                err('%s: %s leaves no room for the index' % (where, length_attr))
            spans = []
            node = c.find(DD + lay)
            for e in (list(node) if node is not None else []):
                if e.tag == DD + 'Trigger':
                    if lay != 'WriteParams':
                        err('%s: trigger in an answer' % where)
                    if e.get('name') not in d.params:
                        err('%s: trigger %s missing' % (where, e.get('name')))
                    continue
                s = element_span(d, e, where, err)
                if s is None:
                    continue
                pos, size = s
                if pos < first or pos + size > length:
                    err('%s: %s at %d+%d outside %d..%d' % (where, e.get('name') or e.tag[len(DD):], pos, size, first, length))
                if e.tag == DD + 'Data' and pos + size != length:
                    err('%s: data does not run to the end' % where)
                for p0, s0, what in spans:
                    if pos < p0 + s0 and p0 < pos + size:
                        err('%s: %s overlaps %s' % (where, e.get('name') or e.tag[len(DD):], what))
                spans.append((pos, size, e.get('name') or e.tag[len(DD):]))


def check_device_commands(d, err):
    dcs = list(d.root.iter(DD + 'DeviceCommand'))
    codes = [int(x.get('code')) for x in dcs]
    if sorted(codes) != list(range(23)):
        err('%s: device commands do not list the codes 0 to 22 once each' % d.bus)
    if d.bus == 'ff':
        node = d.root.find(DD + 'DeviceCommands')
        for attr in ('functionPath', 'optionPath', 'valuePath'):
            if 'Block[%s].%s' % (node.get('block'), node.get(attr)) not in d.params:
                err('ff: device command parameter %s missing' % node.get(attr))
    for x in dcs:
        if x.get('supported') == 'false' or d.bus == 'ff':
            continue
        c = d.commands.get(x.get('command'))
        if c is None:
            err('%s device command %s: command %s missing' % (d.bus, x.get('name'), x.get('command')))
            continue
        req = c.find(DD + 'WriteParams')
        tags = {e.tag[len(DD):] for e in (req if req is not None else [])}
        need = {'Function', 'Option'} | ({'Value'} if x.get('usesvalue') == 'true' else set())
        if not need <= tags:
            err('%s device command %s: request lacks %s' % (d.bus, x.get('name'), ', '.join(sorted(need - tags))))
    for code in (0, 1, 2, 3, 4, 16, 17) + (() if d.bus == 'ff' else (5, 18, 19)):
        x = [y for y in dcs if int(y.get('code')) == code]
        if x and x[0].get('supported') == 'false':
            err('%s: device command %d is needed but not supported' % (d.bus, code))


def check_version(d, err):
    b = [int(x.get('value')) for x in d.root.find(DD + 'Version')]
    pos = [int(x.get('position')) for x in d.root.find(DD + 'Version')]
    if pos != list(range(16)):
        err('%s: version record is not bytes 0 to 15 in order' % d.bus)
        return
    senplt = d.default_of('SENPLT')
    if senplt is None or b[9] != int(senplt):
        err('%s: version byte 9 (%d) is not the default sensor byte %s' % (d.bus, b[9], senplt))
    if b[4] != int(d.root.get('busCategory')):
        err('%s: version byte 4 is not the bus category' % d.bus)
    if d.bus != 'ff':
        if b[5] != int(d.default_of('FW_REV')) or b[7] != int(d.default_of('HDWRREV')):
            err('%s: version bytes 5 and 7 differ from FW_REV and HDWRREV' % d.bus)
    devtype = integer(d.root.find(DD + 'Device').get('deviceTypeId'))
    if (b[0] << 8 | b[1]) != devtype:
        err('%s: version bytes 0-1 are not the device type' % d.bus)
    if d.bus != 'ff' and int(d.default_of('DEVTYPEID')) != devtype & 0x0F:
        err('%s: DEVTYPEID default is not the low four bits of the device type' % d.bus)


def check_memory(d, err):
    m = d.root.find(DD + 'FactoryMemory')
    if m is None:
        err('%s: no factory memory' % d.bus)
        return
    regions = [(integer(r.get('start')), integer(r.get('size')), r.get('access')) for r in m.iter(DD + 'Region')]
    for ptr in m.iter(DD + 'Pointer'):
        a, s, t = integer(ptr.get('address')), integer(ptr.get('size')), integer(ptr.get('target'))
        if not any(r0 <= a and a + s <= r0 + rs for r0, rs, _ in regions):
            err('%s: pointer at 0x%04X is in no region' % (d.bus, a))
        if not any(r0 == t for r0, _, _ in regions):
            err('%s: pointer target 0x%04X starts no region' % (d.bus, t))
    if d.bus == 'ff':
        for attr in ('addressPath', 'lengthPath', 'modePath', 'dataPath'):
            if 'Block[%s].%s' % (m.get('block'), m.get(attr)) not in d.params:
                err('ff: factory memory parameter %s missing' % m.get(attr))
        return
    for attr, need_req, need_rep in (('readCommand', {'Address', 'Length', 'Mode'}, {'Data'}),
                                     ('writeCommand', {'Address', 'Length', 'Mode', 'Data'}, set())):
        c = d.commands.get(m.get(attr))
        if c is None:
            err('%s: factory memory %s missing' % (d.bus, attr))
            continue
        for lay, need in (('WriteParams', need_req), ('ReadParams', need_rep)):
            node = c.find(DD + lay)
            tags = {e.tag[len(DD):] for e in (node if node is not None else [])}
            if not need <= tags:
                err('%s: %s lacks %s' % (d.bus, m.get(attr), ', '.join(sorted(need - tags))))
            for e in (node if node is not None else []):
                if e.tag == DD + 'Data' and int(e.get('maxsize')) < int(m.get('maxTransfer')):
                    err('%s: %s carries less than maxTransfer' % (d.bus, m.get(attr)))


def check_names(d, err):
    """Every name the system reads exists on its bus, with the data type it is read as."""
    if d.bus == 'ff':
        types, room = FF_TYPES, FF_ROOM
        extra = FF_DEVICE_LEVEL + ['DIAGNOSIS'] + ['Block[%d].%s' % (b, p) for b in range(1, 9) for p in STD_BLOCK]
        extra += ['Block[%d].%s' % (b, p) for b, ps in BLOCK_PATHS.items() for p in ps]
        extra += ['Block[%d].MODE_BLK.Target' % b for b in range(1, 9)]
    else:
        types, room = NONFF_TYPES, NONFF_ROOM
        extra = CONNECT_UPLOAD + DIAGNOSIS_RELOAD + SIL_UPLOAD + FACTORY_WRITE + MIGRATED + NONFF_OTHER
    for cls, names in types.items():
        for n in names:
            p = d.resolve(n)
            if p is None:
                err('%s: %s missing' % (d.bus, n))
            elif storage_class(p.get('storage')) != cls:
                err('%s: %s is %s, read as %s' % (d.bus, n, p.get('storage'), cls))
    for n in extra:
        if d.resolve(n) is None:
            err('%s: %s missing' % (d.bus, n))
    for n, r in room.items():
        p = d.resolve(n)
        if p is None:
            continue
        cap = int(p.get('maxLength') or p.get('size'))
        if cap > r:
            err('%s: %s holds %d, read into room for %d' % (d.bus, n, cap, r))
    if d.bus != 'ff':
        for n in CONNECT_UPLOAD + DIAGNOSIS_RELOAD + SIL_UPLOAD:
            p = d.resolve(n)
            if p is not None and not p.get('read'):
                err('%s: %s is uploaded but has no read command' % (d.bus, n))
        for n in FACTORY_WRITE:
            p = d.resolve(n)
            if p is not None and not p.get('write'):
                err('%s: %s is saved but has no write command' % (d.bus, n))
    else:
        for b in range(1, 9):
            for p in BLOCK_PATHS.get(b, []):
                prm = d.params.get('Block[%d].%s' % (b, p))
                if prm is None:
                    continue
                if p.endswith('.Status') and prm.get('enum') != 'STATUS':
                    err('ff: Block[%d].%s renders no status text' % (b, p))
                if p.endswith('.Units') and not prm.get('tokenizeid'):
                    err('ff: Block[%d].%s names no unit list' % (b, p))
            for part in ('Target', 'Actual'):
                prm = d.params.get('Block[%d].MODE_BLK.%s' % (b, part))
                if prm is not None and prm.get('enum') != 'MODE':
                    err('ff: Block[%d].MODE_BLK.%s renders no mode names' % (b, part))
        blocks = {int(b.get('index')): b.get('name') for b in d.root.iter(DD + 'Block')}
        if sorted(blocks) != list(range(1, 9)) or [blocks[i] for i in (1, 2, 3)] != ['RB', 'TB', 'AI']:
            err('ff: blocks are not 1 to 8 with RB, TB, AI first')
        modes = [m.get('name') for m in d.root.iter(DD + 'Mode') if m.get('mask')]
        for m in ('OOS', 'Man', 'Auto', 'Cas', 'RCas', 'ROut'):
            if m not in modes:
                err('ff: mode name %s missing' % m)


# ------------------------------------------------------------------ parameter files
def check_parameter_file(name, text, d, sensor, err, dtm=False):
    lines = text.split('\n')
    if '<!--' in text:
        err('%s: comments are not allowed' % name)
    try:
        root = parse_xml(text)
    except ET.ParseError as e:
        err('%s: %s' % (name, e))
        return
    dt = root.find(PF + 'DtmDeviceType')
    marker = [i for i, l in enumerate(lines) if 'deviceTypeId=' in l]
    if not marker or '<fdt:DtmDeviceType' not in lines[marker[0]]:
        err('%s: the device type start tag is not on one line with deviceTypeId' % name)
    else:
        if 'deviceTypeId="5"' in lines[marker[0]]:
            err('%s: marked as a file of the earlier device generation' % name)
        ver = [i for i in range(marker[0] + 1, len(lines)) if 'version=' in lines[i]]
        if not ver:
            err('%s: no version line after the device type' % name)
        else:
            line = lines[ver[0]]
            p = line.find('version=', 30)
            if p < 0:
                err('%s: "version=" before character 30' % name)
            else:
                q = line.find('"', p + 9)
                value = line[line.rfind('"', 0, q) + 1:q]
                if not value.isdigit() or int(value) < 6:
                    err('%s: version %r would be refused' % (name, value))
                elif d.bus != 'ff' and int(value) != int(d.default_of('FW_REV')):
                    err('%s: version is not the firmware revision' % name)
    if int(dt.get('deviceTypeId')) != 16135:
        err('%s: device type %s' % (name, dt.get('deviceTypeId')))
    if int(dt.get('busCategory')) != BUS_CATEGORY[d.bus]:
        err('%s: bus category %s' % (name, dt.get('busCategory')))
    # three lines per variable
    for i, l in enumerate(lines):
        if '<fdt:DtmVariable ' in l:
            if not (i + 2 < len(lines) and '<fdt:Value ' in lines[i + 1] and '</fdt:DtmVariable>' in lines[i + 2]
                    and l.rstrip().endswith('>') and not l.rstrip().endswith('/>')):
                err('%s: variable on line %d does not take three lines' % (name, i + 1))
    values = {}
    for v in root.iter(PF + 'DtmVariable'):
        n = v.get('name')
        p = d.resolve(n)
        if p is None:
            err('%s: %s is not in the %s description' % (name, n, d.bus))
            continue
        if v.get('storage') != p.get('storage'):
            err('%s: %s stored as %s, described as %s' % (name, n, v.get('storage'), p.get('storage')))
        val = v.find(PF + 'Value')
        attrs = [a for a in ('number', 'index', 'string', 'date', 'bytes') if val.get(a) is not None]
        if attrs != [p.get('valuekind')]:
            err('%s: %s written as %s, valuekind %s' % (name, n, attrs, p.get('valuekind')))
            continue
        size = int(p.get('size')) or 10**6
        x, e = parse_value(attrs[0], p.get('storage'), val.get(attrs[0]), size,
                           int(p.get('maxLength')) if p.get('maxLength') else None)
        if e:
            err('%s: %s: %s' % (name, n, e))
        values[n] = val.get(attrs[0])
    senplt = values.get('SENPLT')
    if senplt is None or int(senplt) & 0x3F != sensor:
        err('%s: SENPLT %s is not sensor %d' % (name, senplt, sensor))
    elif int(dt.get('subDeviceType')) != int(senplt):
        err('%s: subDeviceType is not SENPLT' % name)
    if d.bus == 'ff' and senplt is not None and int(senplt) >> 6 != 1:
        err('%s: fieldbus electronics code missing in SENPLT' % name)
    if sensor == 12:
        for n, v in values.items():
            dv = d.default_of(n)
            if dv is not None and v != dv:
                err('%s: %s is %s, the description default %s' % (name, n, v, dv))
    if dtm:
        ex = root.find(PF + 'ExportedVariables')
        for v in (ex if ex is not None else []):
            p = d.resolve(v.get('name'))
            if p is None or p.get('isexportedvariable') != 'true':
                err('%s: exported %s is not an exported parameter' % (name, v.get('name')))
    return values


# ------------------------------------------------------------------ the satellite resource file
def satellite_strings(name, text, err):
    """id -> text of every string, in file order; faults for ids out of order or twice."""
    try:
        root = parse_xml(text)
    except ET.ParseError as e:
        err('%s: %s' % (name, e))
        return {}
    if root.tag != 'resources':
        err('%s: the root element is not <resources>' % name)
    strings = {}
    last = -1
    for e in root.iter('string'):
        i = integer(e.get('id'))
        if i in strings:
            err('%s: string %d twice' % (name, i))
        elif i < last:
            err('%s: string %d after %d: strings stand in the order of their ids' % (name, i, last))
        last = max(last, i)
        strings[i] = e.text or ''
    return strings


def coded_list(text):
    """[(code, text)] of a coded list, or None when it is not one."""
    if not text.endswith('~'):
        return None
    items = text[:-1].split('~')
    if len(items) % 2:
        return None
    pairs = []
    for i in range(0, len(items), 2):
        if not re.fullmatch(r'-?[0-9]+', items[i]) or not items[i + 1]:
            return None
        pairs.append((int(items[i]), items[i + 1]))
    if len({c for c, _ in pairs}) != len(pairs):
        return None
    return pairs


def check_satellite(name, text, descs, defaults, err):
    strings = satellite_strings(name, text, err)
    lists = {}
    for d in descs.values():
        for p in d.root.iter(DD + 'Parameter'):
            tid = p.get('tokenizeid')
            if tid is None:
                continue
            tid = int(tid)
            where = '%s %s: tokenizeid %d' % (d.bus, p.get('name'), tid)
            if tid not in strings:
                err('%s is not in %s' % (where, name))
                continue
            pairs = coded_list(strings[tid])
            if pairs is None:
                err('%s: string %d is not a coded list' % (where, tid))
                continue
            codes = {c for c, _ in pairs}
            lists[tid] = codes
            dv = p.get('defaultvalue')
            if p.get('valuekind') == 'index' and dv is not None and int(dv) not in codes:
                err('%s: the default %s is not in the list' % (where, dv))
            for f, values in defaults.items():
                v = values.get(p.get('name'))
                if DEFAULT_FILES[f][0] == d.bus and v is not None and int(v) not in codes:
                    err('%s: %s holds %s, which is not in the list' % (where, f, v))
    variants, presets, classes = (coded_list(strings.get(i, '')) for i in SENSOR_VARIANTS)
    if not variants or not presets or not classes:
        err('%s: the sensor variant lists %s are missing or not coded lists' % (name, SENSOR_VARIANTS))
        return
    # Default file names are built from the preset texts.
    if sorted(t for _, t in presets) != ['734SA', '734SB']:
        err('%s: presets %s are not exactly 734SA and 734SB' % (name, [t for _, t in presets]))
    for _, t in presets:
        for suffix in ('_h', '_i', '_f', ''):
            if 'def' + t + suffix not in DEFAULT_FILES:
                err('%s: preset %s: no default file def%s%s' % (name, t, t, suffix))
    names = dict(variants)
    for code, t in classes:
        if code not in names or '(' + names[code] + ')' not in t:
            err('%s: classification %d "%s" does not name its variant in parentheses' % (name, code, t))
    for code in (12, 18):
        if code not in names:
            err('%s: no variant name for sensor code %d' % (name, code))
    # A new instance's classification is the one the connect writes for its sensor.
    for d in descs.values():
        sensor = int(d.default_of('SENPLT')) & 0x3F
        if dict(classes).get(sensor) != d.default_of('_DTMClassification'):
            err('%s: the %s default classification is not the text of sensor code %d' % (name, d.bus, sensor))


def load_descriptions(folder):
    return {bus: Description(bus, parse_file(os.path.join(folder, f))) for bus, f in DESCRIPTION_FILE.items()}


def check_folder(folder, descs=None, texts=None):
    faults = []
    err = faults.append
    descs = descs or load_descriptions(folder)
    for d in descs.values():
        check_parameters(d, err)
        if d.bus != 'ff':
            check_commands(d, err)
        check_device_commands(d, err)
        check_version(d, err)
        check_memory(d, err)
        check_names(d, err)

    def text_of(f):
        if texts and f in texts:
            return texts[f]
        with open(os.path.join(folder, f), encoding='utf-8') as fh:
            return fh.read()

    known = set(PRODUCT_FILES) | set(DEFAULT_FILES) | {SATELLITE}
    # "__" files are the DTM's copies of the parameter files it loaded.
    for f in sorted(os.listdir(folder)):
        if f.startswith('__'):
            continue
        if (f.endswith('.xml') or f.startswith('def')) and f not in known:
            err('%s: a data file that nothing checks' % f)
    for f in sorted(known):
        if not os.path.isfile(os.path.join(folder, f)):
            err('%s: missing' % f)
    defaults = {}
    for f, (bus, sensor) in DEFAULT_FILES.items():
        if os.path.isfile(os.path.join(folder, f)):
            defaults[f] = check_parameter_file(f, text_of(f), descs[bus], sensor, err) or {}
    if os.path.isfile(os.path.join(folder, SATELLITE)):
        check_satellite(SATELLITE, text_of(SATELLITE), descs, defaults, err)
    for f, bus in (('qlm730HartDtmParameter.xml', 'hart'), ('qlm730Beamlink2DtmParameter.xml', 'bl2')):
        check_parameter_file(f, text_of(f), descs[bus], 12, err, dtm=True)
    for a, b in SAME_CONTENT:
        if text_of(a) != text_of(b):
            err('%s and %s differ' % (a, b))
    for f in ('def734SB_h', 'def734SB_i', 'def734SB_f'):
        if text_of(f) == text_of(f.replace('SB', 'SA')):
            err('%s is the same as the first sensor variant' % f)

    for f, bus, cls in (('qlm730hartDtmInformation.xml', 'hart', 'QLM730'),
                        ('qlm730beamlink2DtmInformation.xml', 'bl2', 'QLM730I')):
        r = parse_file(os.path.join(folder, f))
        d = descs[bus]
        if r.find(DI + 'Dtm').get('businessObjectClass') != cls:
            err('%s: business-object class' % f)
        prots = [(p.get('busCategory'), int(p.get('category'))) for p in r.iter(DI + 'Protocol')]
        if prots != [(BUS_GUID[bus], BUS_CATEGORY[bus])]:
            err('%s: supported protocols %s' % (f, prots))
        for t in r.iter(DI + 'DtmDeviceType'):
            if int(t.get('deviceTypeId')) != integer(d.root.find(DD + 'Device').get('deviceTypeId')) or \
                    int(t.get('manufacturerId')) != int(d.default_of('MANUFID')) or \
                    int(t.get('subDeviceType')) != int(d.default_of('SENPLT')) or t.get('protocol') != BUS_GUID[bus]:
                err('%s: device type ids differ from the description' % f)
        files = r.find(DI + 'Files')
        for attr in ('deviceDescription', 'dtmParameter', 'documentation', 'navigation', 'defaults'):
            rel = files.get(attr)
            if not rel.startswith('sdrx730\\') or not os.path.isfile(os.path.join(folder, rel[len('sdrx730\\'):])):
                err('%s: %s names %s, which is not in the folder' % (f, attr, rel))
        if files.get('deviceDescription') != 'sdrx730\\' + DESCRIPTION_FILE[bus]:
            err('%s: names another description' % f)

    doc = parse_file(os.path.join(folder, 'qlm730hartdocumentation.xml'))
    for v in doc.iter(DC + 'Variable'):
        for bus in ('hart', 'bl2'):
            if descs[bus].resolve(v.get('name')) is None:
                err('documentation: %s is not in the %s description' % (v.get('name'), bus))
    nav = parse_file(os.path.join(folder, 'qlm730navigation.xml'))
    entries = [(e.get('progId'), int(e.get('functionId'))) for e in nav.iter(NV + 'Entry')]
    if entries != [('Orvfdtqlm730_3l.QLM730POOCX', 2), ('Orvfdtqlm730_3l.QLM730PO2OCX', 3)]:
        err('navigation: entries %s' % entries)
    return faults


# ------------------------------------------------------------------ self test
def self_test(folder):
    base = load_descriptions(folder)

    def mutated(bus, fn):
        descs = {b: Description(b, copy.deepcopy(d.root)) for b, d in base.items()}
        fn(descs[bus].root)
        return {b: Description(b, d.root) for b, d in descs.items()}

    def find(root, tag, **kw):
        for e in root.iter(DD + tag):
            if all(e.get(k) == v for k, v in kw.items()):
                return e
        raise KeyError((tag, kw))

    def overlap(r):
        find(r, 'Command', name='0xd00').find(DD + 'ReadParams')[1].set('position', '3')

    def overflow(r):
        find(r, 'Command', name='0xf00').set('replylength', '12')

    def index_byte(r):
        find(r, 'Command', name='0x8224').find(DD + 'ReadParams')[0].set('position', '0')

    def bad_read(r):
        find(r, 'Parameter', name='TAGNMB').set('read', '0xc00')

    def missing_cmd(r):
        find(r, 'Parameter', name='SERNO').set('read', '0x7700')

    def bad_name(r):
        find(r, 'Command', name='0x8291').set('name', '0x8291a')

    def not_in_use(r):
        c = find(r, 'Command', name='0x8221')
        c.set('index', '34'); c.set('name', '0x8222')
        for p in r.iter(DD + 'Parameter'):
            if p.get('read') == '0x8221':
                p.set('read', '0x8222')

    def out_of_limits(r):
        find(r, 'Parameter', name='POLL_ADDR').set('defaultvalue', '64')

    def wrong_type(r):
        find(r, 'Parameter', name='SERNO').set('storage', 'dtString')

    def sensor_byte(r):
        find(r, 'Byte', position='9').set('value', '18')

    def lost_name(r):
        p = find(r, 'Parameter', name='NAMURSTATUS')
        r.find(DD + 'Parameters').remove(p)

    def lost_mode(r):
        find(r, 'Mode', name='Auto').set('name', 'AUTO')

    def lost_alias(r):
        a = find(r, 'Alias', name='OUT_UNIT')
        r.find(DD + 'Aliases').remove(a)

    cases = [('hart', overlap, 'overlaps'), ('hart', overflow, 'outside'), ('bl2', index_byte, 'outside'),
             ('hart', bad_read, 'does not carry it'), ('hart', missing_cmd, 'command 0x7700 missing'),
             ('hart', bad_name, 'name does not match'), ('hart', not_in_use, 'never reports it in use'),
             ('hart', out_of_limits, 'outside upperLimit'), ('bl2', wrong_type, 'SERNO is dtString'),
             ('hart', sensor_byte, 'version byte 9'), ('hart', lost_name, 'NAMURSTATUS missing'),
             ('ff', lost_mode, 'mode name Auto missing'), ('ff', lost_alias, 'OUT_UNIT missing')]

    def edit(f, old, new):
        with open(os.path.join(folder, f), encoding='utf-8') as fh:
            t = fh.read()
        assert old in t, (f, old)
        return {f: t.replace(old, new, 1)}

    doctype = '<!DOCTYPE fdt:DtmParameter [<!ENTITY x SYSTEM "file:///etc/passwd">]>\n<fdt:DtmParameter'
    file_cases = [
        (edit('def734SA_h', '<fdt:DtmParameter', doctype), 'document type declaration is not allowed'),
        (edit(SATELLITE, '<resources', '<!DOCTYPE resources [<!ENTITY a "b">]>\n<resources'),
         'document type declaration is not allowed'),
        (edit('def734sa_h', '    <fdt:DeviceRevision deviceRevision="1"   version="8"/>',
              '<fdt:DeviceRevision version="8" deviceRevision="1"/>'), 'before character 30'),
        (edit('def734SB_h', 'version="8"', 'version="5"'), 'would be refused'),
        (edit('def734SA_i', '<fdt:DtmVariable name="LWL" storage="DataReal">\n      <fdt:Value',
              '<fdt:DtmVariable name="LWL" storage="DataReal"><fdt:Value'), 'does not take three lines'),
        (edit('def734SA_f', 'name="GRAVITY"', 'name="GRAVITYX"'), 'GRAVITYX is not in the ff description'),
        (edit('qlm730HartDtmParameter.xml', '<fdt:Value index="57"/>', '<fdt:Value number="57"/>'), 'written as'),
        (edit('def734sa_i', 'deviceTypeId="16135"', 'deviceTypeId="5"'), 'earlier device generation'),
        (edit(SATELLITE, '<string id="27970">', '<string id="27971">'), 'tokenizeid 27970 is not in'),
        (edit(SATELLITE, '<string id="28646">0~Manual range~1~Auto range~', '<string id="28646">0~Manual range~1~'),
         'string 28646 is not a coded list'),
        (edit(SATELLITE, '<string id="27819">12~734SA~', '<string id="27819">13~734SA~'),
         'the default 12 is not in the list'),
        (edit(SATELLITE, '57~%~', '58~%~'), 'def734SA_h holds 57, which is not in the list'),
        (edit(SATELLITE, '<string id="27895">12~734SA~18~734SB~', '<string id="27895">12~734 SA~18~734SB~'),
         'not exactly 734SA and 734SB'),
        (edit(SATELLITE, '12~Level (734SA)~', '12~Level 734SA~'), 'does not name its variant'),
        (edit(SATELLITE, '<string id="27803">', '<string id="99999">'), 'strings stand in the order of their ids'),
    ]
    failed = []
    for bus, fn, expect in cases:
        faults = check_folder(folder, descs=mutated(bus, fn))
        if not any(expect in f for f in faults):
            failed.append('%s %s: expected a fault containing %r, got %s' % (bus, fn.__name__, expect, faults))
    for texts, expect in file_cases:
        faults = check_folder(folder, descs=base, texts=texts)
        if not any(expect in f for f in faults):
            failed.append('%s: expected a fault containing %r, got %s' % (list(texts), expect, faults))
    if check_folder(folder, descs=base):
        failed.append('the unchanged folder has faults')
    return failed


def main():
    if len(sys.argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    folder = sys.argv[1]
    faults = self_test(folder) if '--self-test' in sys.argv[2:] else check_folder(folder)
    for f in faults:
        print(f)
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main())
